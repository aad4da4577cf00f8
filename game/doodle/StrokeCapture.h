#pragma once
// The capture path of a doodle, from finger samples to the classifier's input tensor: brush
// stamps along strokes, the bounding box of the samples, the square crop around it, the scale
// to 64 by 64 and the binarisation. Pure functions over points and pixel buffers, so the
// drawing canvas, the tests and the training-data generator share one implementation.
#include <cstdint>
#include <optional>
#include <vector>

namespace DrawAI {

struct Point2 {
    float x = 0, y = 0;
    bool operator==(const Point2&) const = default;
};

// Side of the prediction picture and of the model input.
inline constexpr int PREDICT_SIZE = 64;
// The crop square keeps this many canvas pixels around the larger extent of the drawing.
inline constexpr float CAPTURE_MARGIN = 10.0f;
// The crop flips its vertical coordinate against this fixed canvas height, and projects
// world points scaled by CAPTURE_WORLD_SCALE; a scene frames its strokes only when its canvas
// picture is this tall and its brushSize is 1 / CAPTURE_WORLD_SCALE.
inline constexpr float CAPTURE_PICTURE_HEIGHT = 768.0f;
inline constexpr float CAPTURE_WORLD_SCALE = 4.0f;

// Brush settings of a drawing canvas, in canvas units (world units / brushSize).
struct BrushSettings {
    float maxBrushDistance = 0.5f;  // largest gap between two stamps
    float brushSize = 0.25f;        // world units per canvas unit
    float brushRadius = 1.0f;       // radius of one stamp
};

// Stamp centres of one segment from `from` to `to` (world points), in canvas units relative to
// the canvas camera, appended to `stamps`. A short segment gets one stamp on its end; a longer
// one gets ceil(d / maxBrushDistance) evenly spaced stamps, the last on its end and none on
// its start (the previous sample stamped that).
void AppendSegmentStamps(Point2 from, Point2 to, const BrushSettings& brush,
                         std::vector<Point2>& stamps);

// Bounding box of all stroke samples since the last clear, in world units. (0, 0) means "not
// set", so a sample exactly at the world origin leaves an unset corner unset.
struct StrokeBounds {
    Point2 minVector;
    Point2 maxVector;

    void Update(Point2 p);
    void Reset() { minVector = maxVector = Point2{}; }
    // False when either corner is unset: nothing to capture.
    bool HasDrawing() const { return !(minVector == Point2{}) && !(maxVector == Point2{}); }
};

// The canvas camera: an orthographic view whose target is the canvas picture. The defaults are
// the game's scene: 8 pixels per canvas unit, 32 per world unit, and a square picture wider
// than a phone's drawing surface, so that the crop square (which hangs right and down from the
// drawing's top-left corner) seldom leaves the picture.
struct CanvasView {
    int pictureWidth = 768;
    int pictureHeight = 768;
    float orthoHalfHeight = 48.0f;  // canvas units (mainCameraOrthoSize / brushSize)
    Point2 cameraPosition;          // world position of the canvas camera

    float PixelsPerUnit() const { return pictureHeight / (2.0f * orthoHalfHeight); }
    // Screen-space projection of a world point: pixels, y upwards from the picture's bottom.
    Point2 ToScreen(Point2 world) const;
    // Pixel position of a stamp at canvas units `pos` from the camera, y downwards from the
    // picture's top row (the row order of InkImage).
    Point2 StampToPicture(Point2 pos) const;
};

// The capture square in canvas-picture pixels; y counts downwards from the top row.
struct CaptureRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The square around the world bounding box `minVector`..`maxVector`: anchored at the box's
// left and top edges with CAPTURE_MARGIN pixels of margin, side = larger extent + 2 margins.
CaptureRect GenerateRect(const CanvasView& view, Point2 minVector, Point2 maxVector);

// Whole pixels of a capture inside the picture.
struct PixelBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// Clamps `rect` to a picture of the given size; nothing when less than one pixel remains.
std::optional<PixelBox> ClampCapture(const CaptureRect& rect, int pictureWidth, int pictureHeight);

// A single-channel picture, row 0 at the top. 0 is the background; every other value is ink,
// however faint (the binarisation treats any non-background pixel as ink).
struct InkImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    InkImage() = default;
    InkImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void Clear() { std::fill(pixels.begin(), pixels.end(), uint8_t{0}); }
};

// Stamps an anti-aliased disc (pixel centres at +0.5), keeping the stronger ink per pixel.
void StampDisc(InkImage& image, Point2 centre, float radius);

// The pixels of `box` (which must lie inside `image`), as a picture of their own.
InkImage CropImage(const InkImage& image, const PixelBox& box);

// Stretches `image` to width by height with bilinear filtering (clamped at the edges) and
// rounds to 8 bits, as a filtered copy into an 8-bit render target does.
InkImage ScaleToFill(const InkImage& image, int width, int height);

// The classifier's value for one pixel read as RGBA: any colour other than the background
// colour (0, 1, 1, 1) is substituted by black, the background by white, and the value is
// -min(luma, 1): 0.0 for ink, -1.0 for background.
float PixelInputValue(float r, float g, float b, float a);

// Model input of a picture: width * height floats, top row first, left to right; a
// single-channel value v reads as the colour (v / 255, 1, 1, 1).
std::vector<float> ModelInput(const InkImage& picture);

// A software drawing canvas: brush stamps accumulate in a picture as the canvas camera's
// target would hold them. The game's canvas renders the same stamps through the renderer.
class StampCanvas {
public:
    StampCanvas(const CanvasView& view, const BrushSettings& brush);

    // One segment between two world points, stamped as the drawing canvas does.
    void Draw(Point2 lastPosition, Point2 position);
    void Clear() { picture_.Clear(); }

    const InkImage& Picture() const { return picture_; }
    const CanvasView& View() const { return view_; }
    const BrushSettings& Brush() const { return brush_; }

private:
    CanvasView view_;
    BrushSettings brush_;
    InkImage picture_;
    std::vector<Point2> stamps_;
};

// The prediction picture of a canvas: the square crop around `bounds`, clamped to the picture
// and stretched to PREDICT_SIZE squared. Nothing when nothing was drawn or the crop is empty.
std::optional<InkImage> CapturePrediction(const InkImage& canvas, const CanvasView& view,
                                          const StrokeBounds& bounds);

}  // namespace DrawAI
