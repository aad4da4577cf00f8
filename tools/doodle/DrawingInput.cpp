#include "tools/doodle/DrawingInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Json.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace DoodleTool {
namespace {

// The game's canvas: 32 canvas-picture pixels per world unit (8 per canvas unit at a brush size
// of 0.25), on a drawing surface 13.5 by 24 world units.
constexpr float PIXELS_PER_WORLD_UNIT = 32.0f;
constexpr float SURFACE_WIDTH_PIXELS = 13.5f * PIXELS_PER_WORLD_UNIT;
constexpr float SURFACE_HEIGHT_PIXELS = 24.0f * PIXELS_PER_WORLD_UNIT;
// Below this grey level a pixel of an image is ink.
constexpr float INK_THRESHOLD = 0.5f;
constexpr float ORIGIN_OFFSET = 0.37f;

}  // namespace

std::optional<PixelStrokes> ParseStrokes(const std::string& json, std::string& error) {
    Engine::JsonFault fault;
    auto parsed = Engine::ReadJson(json, &fault);
    if (!parsed) {
        error = "the strokes file is not valid JSON: " + fault.Text();
        return std::nullopt;
    }
    const Engine::Json& doc = *parsed;
    if (!doc.is_array()) {
        error = "the strokes file is not a JSON list of strokes";
        return std::nullopt;
    }
    PixelStrokes strokes;
    for (const auto& stroke : doc) {
        if (!stroke.is_array()) {
            error = "a stroke is not a list of [x, y] points";
            return std::nullopt;
        }
        std::vector<DrawAI::Point2> points;
        for (const auto& p : stroke) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                error = "a point is not an [x, y] pair of numbers";
                return std::nullopt;
            }
            float x = p[0].get<float>(), y = p[1].get<float>();
            if (!std::isfinite(x) || !std::isfinite(y)) {
                error = "a point is not finite";
                return std::nullopt;
            }
            points.push_back({x, y});
        }
        strokes.push_back(std::move(points));
    }
    return strokes;
}

std::optional<DrawAI::InkImage> CaptureStrokes(const PixelStrokes& strokes, std::string& error) {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& stroke : strokes) {
        for (auto p : stroke) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    if (minX > maxX) {
        error = "the strokes hold no point";
        return std::nullopt;
    }
    // Centred on the surface, a little off the world origin (a sample exactly there reads as
    // "nothing drawn"), and scaled down only when larger than the surface.
    float scale = std::min({1.0f, SURFACE_WIDTH_PIXELS * 0.9f / std::max(maxX - minX, 1.0f),
                            SURFACE_HEIGHT_PIXELS * 0.9f / std::max(maxY - minY, 1.0f)});
    float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    DoodleGen::Doodle doodle;
    for (const auto& stroke : strokes) {
        DoodleGen::Stroke world;
        for (auto p : stroke) {
            world.push_back({(p.x - cx) * scale / PIXELS_PER_WORLD_UNIT + ORIGIN_OFFSET,
                             (cy - p.y) * scale / PIXELS_PER_WORLD_UNIT + ORIGIN_OFFSET});
        }
        doodle.strokes.push_back(std::move(world));
    }
    DrawAI::InkImage picture = DoodleGen::CaptureDoodle(doodle);
    if (picture.width == 0) {
        error = "the strokes give no capture";
        return std::nullopt;
    }
    return picture;
}

std::optional<DrawAI::InkImage> CaptureImage(const std::vector<float>& grey, int width, int height,
                                             std::string& error) {
    DrawAI::InkImage ink(width, height);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float g = grey[static_cast<size_t>(y) * width + x];
            if (g >= INK_THRESHOLD) continue;
            ink.At(x, y) = static_cast<uint8_t>(std::lround((1.0f - g) * 255.0f));
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        error = "the image has no dark ink";
        return std::nullopt;
    }
    // The game's square: anchored at the ink's left and top edges, the larger extent plus its
    // margin on both sides; the margin grows with drawings larger than the phone's surface.
    // The paper is widened first so that the square never has to be clipped to the image.
    int extent = std::max(right - left + 1, bottom - top + 1);
    float margin =
        DrawAI::CAPTURE_MARGIN * std::max(1.0f, static_cast<float>(extent) / SURFACE_WIDTH_PIXELS);
    int pad = extent + static_cast<int>(std::ceil(margin)) + 1;
    DrawAI::InkImage paper(width + 2 * pad, height + 2 * pad);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) paper.At(x + pad, y + pad) = ink.At(x, y);
    }
    float side = static_cast<float>(extent) + 2 * margin;
    DrawAI::CaptureRect rect{left + pad - margin, top + pad - margin, side, side};
    auto box = DrawAI::ClampCapture(rect, paper.width, paper.height);
    if (!box) {
        error = "the image gives no capture";
        return std::nullopt;
    }
    return DrawAI::ScaleToFill(DrawAI::CropImage(paper, *box), DrawAI::PREDICT_SIZE,
                               DrawAI::PREDICT_SIZE);
}

}  // namespace DoodleTool
