#pragma once
// What the drawing front ends share (BasicDrawing, DrawingAI and the draw-and-guess game): the
// pointer handlers that turn the drawing surface's events into strokes on a canvas and keep the
// bounding box of the samples, and the capture of the drawn square into the prediction picture.
//
// Only the first finger (id 0) and mouse pointers (negative ids) draw; anything that is not a
// pointer event is ignored.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Picture.h"
#include "game/doodle/StrokeCapture.h"

namespace Engine {
class BaseEventData;
class PointerEventData;
class RenderTexture;
class Texture;
}  // namespace Engine

namespace DrawAI {

class DrawCanvas;
class TensorModel;

// The pointer of an event when it may draw, else null.
const Engine::PointerEventData* DrawingPointer(Engine::BaseEventData* eventData);
// The world point under the pointer on the drawing surface (z of the surface's plane).
Engine::Vec3 PointerWorldPoint(const Engine::PointerEventData& pointer);

class StrokeInput {
public:
    Engine::Vec3 lastPosition;
    bool isTouchInside = false;
    bool isDrawing = false;
    // The bounding box of every sample since the last clear, world units; (0, 0) is unset.
    StrokeBounds bounds;

    Engine::Vec2 minVector() const { return {bounds.minVector.x, bounds.minVector.y}; }
    Engine::Vec2 maxVector() const { return {bounds.maxVector.x, bounds.maxVector.y}; }
    void UpdateRect(Engine::Vec3 p) { bounds.Update({p.x, p.y}); }

    // The handlers: each returns true when it acted on the event.
    bool HandleDown(DrawCanvas* canvas, Engine::BaseEventData* eventData);
    bool HandleDrag(DrawCanvas* canvas, Engine::BaseEventData* eventData);
    // `drawFinalSegment`: the last segment is stamped too (the draw-and-guess game).
    bool HandleUp(DrawCanvas* canvas, Engine::BaseEventData* eventData, bool drawFinalSegment);
    bool HandleEnter(Engine::BaseEventData* eventData);
    bool HandleExit(Engine::BaseEventData* eventData);
};

// The capture pictures of a recogniser: the canvas picture, the picture the crop is scaled
// into, the one-channel prediction picture handed to the classifier and the last crop.
struct CapturePictures {
    std::shared_ptr<Engine::RenderTexture> renderTexture;
    std::shared_ptr<Engine::RenderTexture> predictTexture;
    std::shared_ptr<Engine::Texture> predefinedPredictTex;
    Engine::PixelRect predefinedRect{0, 0, PREDICT_SIZE, PREDICT_SIZE};
    std::shared_ptr<Engine::Texture> cachedTexture;
};

// A 64 by 64 one-channel picture, empty (reads as the classifier's background).
std::shared_ptr<Engine::Texture> NewPredictionPicture(int width = PREDICT_SIZE, int height = PREDICT_SIZE);

// Crops the square around `bounds` out of the canvas picture into `cachedTexture` (24-bit RGB,
// the crop's size). Nothing drawn, no canvas or a crop that lies entirely outside the picture:
// no capture, and a previous capture is dropped. True when there is a capture.
bool GenerateCachedTexture(const DrawCanvas& canvas, const Engine::RenderTexture* renderTexture,
                           const StrokeBounds& bounds, std::shared_ptr<Engine::Texture>& cachedTexture);

// Stretches the crop over `predictTexture` and reads `predefinedRect` of it into
// `predefinedPredictTex`: the ink of the crop's red channel, scaled as the doodle model's
// training pictures were. False when a picture is missing.
bool FillPredictionPicture(const Engine::Texture& cachedTexture, Engine::RenderTexture& predictTexture,
                           Engine::Texture& predefinedPredictTex, const Engine::PixelRect& predefinedRect);

// What a capture for a prediction came to. Only `captured` goes on to the classifier: a lone
// dot says nothing about a word and would only count against the player.
enum class CaptureOutcome { captured, nothingDrawn, singleDot, outsideCanvas, missingPictures };

// GenerateCachedTexture, then FillPredictionPicture; every outcome but `captured` is logged in
// one line naming `owner`.
CaptureOutcome CaptureForPrediction(const DrawCanvas* canvas, const StrokeBounds& bounds, CapturePictures& pictures,
                                    const std::string& owner);

// Asks the classifier about the prediction picture. A missing classifier or one that fails
// (no model loaded, a broken model) is logged and gives no response; false then.
bool AskClassifier(TensorModel* model, const Engine::Texture& picture, const std::string& itemName,
                   const std::string& owner);

}  // namespace DrawAI
