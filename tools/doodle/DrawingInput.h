#pragma once
// Turns a person's drawing into the classifier's input the way the game captures one: a PNG of
// dark ink on light paper (cropped to a square around the ink with the game's margin, scaled to
// 64 by 64), or strokes of [x, y] pixel points (y downwards) played through the game's brush and
// capture path.
#include <optional>
#include <string>
#include <vector>

#include "game/doodle/StrokeCapture.h"

namespace DoodleTool {

// Strokes in pixels, y downwards, as a JSON list of lists of [x, y] pairs.
using PixelStrokes = std::vector<std::vector<DrawAI::Point2>>;

// Null with `error` set when the text is not such a list.
std::optional<PixelStrokes> ParseStrokes(const std::string& json, std::string& error);

// The prediction picture of the strokes, drawn with the game's brush on the game's canvas.
// Drawings wider or taller than the phone's drawing surface are scaled down to fit it.
std::optional<DrawAI::InkImage> CaptureStrokes(const PixelStrokes& strokes, std::string& error);

// The prediction picture of an image given as rows of grey levels (0 black .. 1 white, top row
// first): pixels darker than mid-grey are ink.
std::optional<DrawAI::InkImage> CaptureImage(const std::vector<float>& grey, int width, int height,
                                             std::string& error);

}  // namespace DoodleTool
