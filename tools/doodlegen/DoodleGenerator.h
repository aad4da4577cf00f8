#pragma once
// Hand-like doodles of the words the doodle model is trained on, drawn as the finger samples a
// player would produce and captured through the game's own capture path. Every drawing is a
// pure function of (class, seed), so training and held-out sets are reproducible.
#include <cstdint>
#include <string>
#include <vector>

#include "game/doodle/StrokeCapture.h"

namespace DoodleGen {

// One stroke: the world points that pointer events would report, in order.
using Stroke = std::vector<DrawAI::Point2>;

struct Doodle {
    std::vector<Stroke> strokes;
};

// Catalogue labels of the classes this generator can draw, in a fixed order.
const std::vector<std::string>& ClassNames();

// The finger samples of one drawing of class `classIndex` (into ClassNames()), in world units
// on the default canvas view.
Doodle GenerateDoodle(int classIndex, uint64_t seed);

// Plays the strokes onto a canvas as the touch front end does (down: one stamp; drag: a
// segment per sample; the bounding box over every sample) and captures the prediction picture.
// An empty picture when nothing could be captured.
DrawAI::InkImage CaptureDoodle(const Doodle& doodle);

// Seed of sample `index` of class `classIndex` in a set identified by `setSeed`.
uint64_t SampleSeed(uint64_t setSeed, int classIndex, uint64_t index);

}  // namespace DoodleGen
