/*
 * Two chains of functions share the coordinates of CanvasView. Drawing runs from
 * AppendSegmentStamps through StampToPicture to StampDisc, which adds ink to the canvas picture;
 * capturing runs from GenerateRect through ClampCapture and CropImage to ScaleToFill, and
 * ModelInput turns a picture into floats. The crop finds the ink only if both projections put a
 * point on the same pixel, so a change to StampToPicture needs its counterpart in ToScreen and
 * GenerateRect.
 */
#include "game/doodle/StrokeCapture.h"

#include <algorithm>
#include <cmath>

namespace DrawAI {

void AppendSegmentStamps(Point2 from, Point2 to, const BrushSettings& brush,
                         std::vector<Point2>& stamps) {
    const Point2 a{from.x / brush.brushSize, from.y / brush.brushSize};
    const Point2 b{to.x / brush.brushSize, to.y / brush.brushSize};
    const float d = std::hypot(b.x - a.x, b.y - a.y);
    if (d <= brush.maxBrushDistance) {
        stamps.push_back(b);
        return;
    }
    // Rounding up keeps the spacing d / n at or below maxBrushDistance. With the default brush,
    // (0, 0) to (0.3, 0) is 1.2 canvas units long: n = ceil(2.4) = 3, with stamps at x = 0.4, 0.8
    // and 1.2.
    const int n = static_cast<int>(std::ceil(d / brush.maxBrushDistance));
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        stamps.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
}

// An unset corner takes the sample whole; a minimum or maximum against (0, 0) would pull the
// origin into the box.
void StrokeBounds::Update(Point2 p) {
    if (minVector == Point2{}) {
        minVector = p;
    } else {
        minVector.x = std::min(minVector.x, p.x);
        minVector.y = std::min(minVector.y, p.y);
    }
    if (maxVector == Point2{}) {
        maxVector = p;
    } else {
        maxVector.x = std::max(maxVector.x, p.x);
        maxVector.y = std::max(maxVector.y, p.y);
    }
}

Point2 CanvasView::ToScreen(Point2 world) const {
    const float ppu = PixelsPerUnit();
    return {pictureWidth * 0.5f + (world.x - cameraPosition.x) * ppu,
            pictureHeight * 0.5f + (world.y - cameraPosition.y) * ppu};
}

Point2 CanvasView::StampToPicture(Point2 pos) const {
    const float ppu = PixelsPerUnit();
    return {pictureWidth * 0.5f + pos.x * ppu, pictureHeight * 0.5f - pos.y * ppu};
}

// World y grows upwards but the rectangle's y counts down, so its top edge comes from maxVector.
// With the default view, a box from (1, 1) to (2, 3) projects to (416, 416) and (448, 480): side =
// 64 + 20 = 84, x = 406, y = 768 - 480 - 10 = 278.
CaptureRect GenerateRect(const CanvasView& view, Point2 minVector, Point2 maxVector) {
    const Point2 p =
        view.ToScreen({CAPTURE_WORLD_SCALE * minVector.x, CAPTURE_WORLD_SCALE * minVector.y});
    const Point2 q =
        view.ToScreen({CAPTURE_WORLD_SCALE * maxVector.x, CAPTURE_WORLD_SCALE * maxVector.y});
    const float side = std::max(q.x - p.x, q.y - p.y) + 2.0f * CAPTURE_MARGIN;
    return {p.x - CAPTURE_MARGIN, CAPTURE_PICTURE_HEIGHT - q.y - CAPTURE_MARGIN, side, side};
}

std::optional<PixelBox> ClampCapture(const CaptureRect& rect, int pictureWidth, int pictureHeight) {
    const float left = std::max(rect.x, 0.0f);
    const float right = std::min(rect.x + rect.width, static_cast<float>(pictureWidth));
    const float top = std::max(rect.y, 0.0f);
    const float bottom = std::min(rect.y + rect.height, static_cast<float>(pictureHeight));
    const float width = std::max(right - left, 0.0f);
    const float height = std::max(bottom - top, 0.0f);
    // The negated comparisons also refuse a NaN width or height, before the casts to int below,
    // which would be undefined for it.
    if (!(width >= 1.0f) || !(height >= 1.0f)) return std::nullopt;
    // floor(left) + trunc(width) never passes `right`, so the box stays inside the picture.
    return PixelBox{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                    static_cast<int>(width), static_cast<int>(height)};
}

void StampDisc(InkImage& image, Point2 centre, float radius) {
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - radius - 1)));
    const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(centre.x + radius + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - radius - 1)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(centre.y + radius + 1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
            // The edge fades over one pixel: for radius 8, coverage is full up to distance 7.5,
            // one half at 8 and none from 8.5 on.
            const float coverage = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            const auto value = static_cast<uint8_t>(std::lround(coverage * 255.0f));
            uint8_t& px = image.At(x, y);
            // Taking the maximum keeps overlapping stamps of a stroke from building up at their
            // soft edges, and repeating a stamp changes nothing.
            px = std::max(px, value);
        }
    }
}

InkImage CropImage(const InkImage& image, const PixelBox& box) {
    InkImage out(box.width, box.height);
    for (int y = 0; y < box.height; ++y) {
        const uint8_t* row =
            &image.pixels[static_cast<size_t>(box.top + y) * image.width + box.left];
        std::copy(row, row + box.width, &out.pixels[static_cast<size_t>(y) * box.width]);
    }
    return out;
}

InkImage ScaleToFill(const InkImage& image, int width, int height) {
    InkImage out(width, height);
    if (image.width <= 0 || image.height <= 0) return out;
    const float sx = static_cast<float>(image.width) / width;
    const float sy = static_cast<float>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        // Samples at pixel centres, blending two source rows and two columns. Halving 128 to 64
        // puts output 0 at 0.5, the mean of pixels 0 and 1; at a ratio of 4 it sits at 1.5, so
        // pixels 0 and 3 do not contribute.
        const float v = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, image.height - 1.0f);
        const int y0 = static_cast<int>(v);
        const int y1 = std::min(y0 + 1, image.height - 1);
        const float fy = v - y0;
        for (int x = 0; x < width; ++x) {
            const float u = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, image.width - 1.0f);
            const int x0 = static_cast<int>(u);
            const int x1 = std::min(x0 + 1, image.width - 1);
            const float fx = u - x0;
            const float top = image.At(x0, y0) * (1 - fx) + image.At(x1, y0) * fx;
            const float bottom = image.At(x0, y1) * (1 - fx) + image.At(x1, y1) * fx;
            out.At(x, y) = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        }
    }
    return out;
}

float PixelInputValue(float r, float g, float b, float a) {
    const bool background = r == 0.0f && g == 1.0f && b == 1.0f && a == 1.0f;
    const float c = background ? 1.0f : 0.0f;  // white for background, black for ink
    return -std::min(0.299f * c + 0.587f * c + 0.114f * c, 1.0f);
}

std::vector<float> ModelInput(const InkImage& picture) {
    std::vector<float> input;
    input.reserve(picture.pixels.size());
    // Zero divides to exactly 0, so the exact test in PixelInputValue recognises an untouched
    // pixel, while 1 / 255 already counts as ink.
    for (uint8_t v : picture.pixels) input.push_back(PixelInputValue(v / 255.0f, 1, 1, 1));
    return input;
}

StampCanvas::StampCanvas(const CanvasView& view, const BrushSettings& brush)
    : view_(view), brush_(brush), picture_(view.pictureWidth, view.pictureHeight) {}

void StampCanvas::Draw(Point2 lastPosition, Point2 position) {
    // AppendSegmentStamps appends, so without this the previous segment would be stamped again.
    stamps_.clear();
    AppendSegmentStamps(lastPosition, position, brush_, stamps_);
    const float radius = brush_.brushRadius * view_.PixelsPerUnit();
    for (Point2 s : stamps_) StampDisc(picture_, view_.StampToPicture(s), radius);
}

// A single dot is not refused here: equal corners give a square of 20 pixels, the two margins
// alone.
std::optional<InkImage> CapturePrediction(const InkImage& canvas, const CanvasView& view,
                                          const StrokeBounds& bounds) {
    if (!bounds.HasDrawing()) return std::nullopt;
    const auto box = ClampCapture(GenerateRect(view, bounds.minVector, bounds.maxVector),
                                  canvas.width, canvas.height);
    if (!box) return std::nullopt;
    return ScaleToFill(CropImage(canvas, *box), PREDICT_SIZE, PREDICT_SIZE);
}

}  // namespace DrawAI
