/*
 * Turns pointer events into strokes on the canvas, and a drawing into a request to the classifier.
 * The Handle methods share isDrawing, isTouchInside and lastPosition: a press opens a stroke, each
 * accepted drag adds a segment from the last sample, and a release closes it, with the samples
 * also passed to UpdateRect. Given the bounds of a drawing, CaptureForPrediction crops the canvas
 * picture and scales the crop into the prediction pictures; AskClassifier hands a picture to the
 * model.
 */
#include "game/doodle/StrokeInput.h"

#include <cmath>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Texture.h"
#include "engine/core/Log.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/TensorModel.h"

namespace DrawAI {

// Null means the event is not for drawing, and the Handle methods then return false without
// touching their state. Null event data ends up here too, since dynamic_cast passes null through.
// Ids of 0 and below are accepted.
const Engine::PointerEventData* DrawingPointer(Engine::BaseEventData* eventData) {
    const auto* pointer = dynamic_cast<const Engine::PointerEventData*>(eventData);
    if (!pointer || pointer->pointerId > 0) return nullptr;
    return pointer;
}

Engine::Vec3 PointerWorldPoint(const Engine::PointerEventData& pointer) {
    if (!pointer.eventSystem) return {pointer.position.x, pointer.position.y, 0};
    const Engine::Ray ray = pointer.eventSystem->input().ScreenPointToRay(pointer.position);
    // The drawing surface lies in the plane z = 0, where the world's 2D objects are.
    if (std::abs(ray.direction.z) < 1e-6f) return {ray.origin.x, ray.origin.y, 0};
    // Solves origin.z + t * direction.z = 0 for t: an origin at z = -10 with direction z = 1 gives
    // t = 10. The line after it removes what rounding leaves in z.
    Engine::Vec3 p = ray.GetPoint(-ray.origin.z / ray.direction.z);
    p.z = 0;
    return p;
}

bool StrokeInput::HandleDown(DrawCanvas* canvas, Engine::BaseEventData* eventData) {
    const auto* pointer = DrawingPointer(eventData);
    if (!pointer) return false;
    isTouchInside = isDrawing = true;
    lastPosition = PointerWorldPoint(*pointer);
    // Passing the same point twice makes a zero-length segment, so a press without a drag is drawn
    // as well. Without a canvas the stroke state and the bounds still advance.
    if (canvas) canvas->Draw(lastPosition, lastPosition);
    UpdateRect(lastPosition);
    return true;
}

bool StrokeInput::HandleDrag(DrawCanvas* canvas, Engine::BaseEventData* eventData) {
    const auto* pointer = DrawingPointer(eventData);
    // While the pointer is outside, lastPosition stays at the last accepted sample, so the first
    // drag after re-entry draws one segment from there to the new point.
    if (!pointer || !isDrawing || !isTouchInside) return false;
    const Engine::Vec3 p = PointerWorldPoint(*pointer);
    if (canvas) canvas->Draw(lastPosition, p);
    UpdateRect(p);
    lastPosition = p;
    return true;
}

// Closes the stroke for an accepted pointer even when none was open. With drawFinalSegment false
// the release point still goes to UpdateRect, but no ink is drawn to it.
bool StrokeInput::HandleUp(DrawCanvas* canvas, Engine::BaseEventData* eventData, bool drawFinalSegment) {
    const auto* pointer = DrawingPointer(eventData);
    if (!pointer) return false;
    if (isDrawing && isTouchInside) {
        const Engine::Vec3 p = PointerWorldPoint(*pointer);
        UpdateRect(p);
        if (drawFinalSegment && canvas) canvas->Draw(lastPosition, p);
    }
    isTouchInside = isDrawing = false;
    return true;
}

// Entering does not start a stroke, because isDrawing is left alone and HandleDrag needs both
// flags.
bool StrokeInput::HandleEnter(Engine::BaseEventData* eventData) {
    if (!DrawingPointer(eventData)) return false;
    isTouchInside = true;
    return true;
}

bool StrokeInput::HandleExit(Engine::BaseEventData* eventData) {
    if (!DrawingPointer(eventData)) return false;
    // isDrawing survives, so a held stroke pauses here and resumes when HandleEnter sets the flag
    // again.
    isTouchInside = false;
    return true;
}

std::shared_ptr<Engine::Texture> NewPredictionPicture(int width, int height) {
    return std::make_shared<Engine::Texture>(Engine::Picture::Create(width, height, Engine::PictureFormat::r8),
                                             "prediction picture");
}

// On a missing drawing or render texture the old cachedTexture stays; when the crop falls outside
// the picture it is dropped, so no earlier drawing is left to pass for this one.
bool GenerateCachedTexture(const DrawCanvas& canvas, const Engine::RenderTexture* renderTexture,
                           const StrokeBounds& bounds, std::shared_ptr<Engine::Texture>& cachedTexture) {
    if (!bounds.HasDrawing() || !renderTexture) return false;
    const Engine::Picture& picture = renderTexture->picture();
    const CaptureRect rect = canvas.GenerateRect({bounds.minVector.x, bounds.minVector.y},
                                                 {bounds.maxVector.x, bounds.maxVector.y});
    const auto box = ClampCapture(rect, picture.Width(), picture.Height());
    if (!box) {
        cachedTexture.reset();
        return false;
    }
    // For a picture 768 rows tall, a box with top 278 and height 84 starts at row 768 - 278 - 84 =
    // 406 from the bottom.
    auto crop = Engine::Picture::Create(box->width, box->height, Engine::PictureFormat::rgb24);
    // The box counts rows from the top; pictures count them from the bottom.
    crop.CopyRect(picture, {box->left, picture.Height() - box->top - box->height, box->width, box->height}, 0, 0);
    cachedTexture = std::make_shared<Engine::Texture>(std::move(crop), "drawing capture");
    return true;
}

namespace {

// The ink of a picture's red channel, top row first, as the capture math reads pictures.
InkImage InkOf(const Engine::Picture& picture) {
    InkImage ink(picture.Width(), picture.Height());
    const std::vector<Engine::Color> pixels = picture.GetPixels();
    for (int y = 0; y < ink.height; ++y) {
        // Row 0 of the ink reads the picture's last row. WriteInk flips the same way, so a round
        // trip keeps the drawing upright; change both or neither.
        const Engine::Color* row = &pixels[static_cast<size_t>(ink.height - 1 - y) * ink.width];
        for (int x = 0; x < ink.width; ++x)
            ink.At(x, y) = static_cast<uint8_t>(std::lround(std::clamp(row[x].r, 0.0f, 1.0f) * 255.0f));
    }
    return ink;
}

// The ink must have the picture's own size, as the pixel array is built from the ink's dimensions;
// FillPredictionPicture ensures this by scaling to the target first.
void WriteInk(const InkImage& ink, Engine::Picture& picture) {
    std::vector<Engine::Color> pixels(static_cast<size_t>(ink.width) * ink.height);
    for (int y = 0; y < ink.height; ++y) {
        Engine::Color* row = &pixels[static_cast<size_t>(ink.height - 1 - y) * ink.width];
        for (int x = 0; x < ink.width; ++x) {
            const float v = ink.At(x, y) / 255.0f;
            row[x] = {v, v, v, 1};
        }
    }
    picture.SetPixels(pixels);
}

}  // namespace

bool FillPredictionPicture(const Engine::Texture& cachedTexture, Engine::RenderTexture& predictTexture,
                           Engine::Texture& predefinedPredictTex, const Engine::PixelRect& predefinedRect) {
    if (cachedTexture.picture().isEmpty() || predictTexture.picture().isEmpty() ||
        predefinedPredictTex.picture().isEmpty())
        return false;
    // The same bilinear stretch and rounding as the training pictures went through.
    WriteInk(ScaleToFill(InkOf(cachedTexture.picture()), predictTexture.width(), predictTexture.height()),
             predictTexture.picture());
    predictTexture.MarkChanged();
    // Must follow WriteInk: the copy reads the pixels just written, and any earlier it would carry
    // the previous drawing.
    predefinedPredictTex.picture().CopyRect(predictTexture.picture(), predefinedRect, 0, 0);
    predefinedPredictTex.Apply();
    return true;
}

CaptureOutcome CaptureForPrediction(const DrawCanvas* canvas, const StrokeBounds& bounds, CapturePictures& pictures,
                                    const std::string& owner) {
    if (!bounds.HasDrawing()) {
        Engine::Log::Info(owner + ": nothing is drawn since the last clear; no prediction.");
        return CaptureOutcome::nothingDrawn;
    }
    if (!canvas || !pictures.renderTexture || !pictures.predictTexture || !pictures.predefinedPredictTex) {
        Engine::Log::Warning(owner + ": the canvas or a capture picture (renderTexture, predictTexture) is not set; no prediction.");
        return CaptureOutcome::missingPictures;
    }
    // Drawing and render texture were checked above, so a failure here can only mean that the crop
    // lies outside the picture.
    if (!GenerateCachedTexture(*canvas, pictures.renderTexture.get(), bounds, pictures.cachedTexture)) {
        Engine::Log::Warning(owner + ": the drawing lies outside the canvas picture; no prediction.");
        return CaptureOutcome::outsideCanvas;
    }
    // Tested after the crop, so a single dot still refreshes cachedTexture while the prediction
    // pictures keep their earlier content.
    if (bounds.minVector == bounds.maxVector) {
        Engine::Log::Info(owner + ": the drawing is a single dot; no prediction until there is more.");
        return CaptureOutcome::singleDot;
    }
    if (!FillPredictionPicture(*pictures.cachedTexture, *pictures.predictTexture, *pictures.predefinedPredictTex,
                               pictures.predefinedRect))
        return CaptureOutcome::missingPictures;
    return CaptureOutcome::captured;
}

// True means only that PredictClass returned without throwing, not that the drawing was
// recognised.
bool AskClassifier(TensorModel* model, const Engine::Texture& picture, const std::string& itemName,
                   const std::string& owner) {
    if (!model) {
        Engine::Log::Error(owner + ": no tensorModel is set; the drawing cannot be recognised.");
        return false;
    }
    // TensorFlowLiteException derives from std::runtime_error, so a failing runtime call that
    // surfaces as one ends as a log line and false instead of leaving this function.
    try {
        model->PredictClass(&picture.picture(), itemName);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Error(owner + ": the classifier failed (" + e.what() + "); no guess for this drawing.");
        return false;
    }
}

}  // namespace DrawAI
