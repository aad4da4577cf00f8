/*
 * Turns pointer events into line segments on the canvas and into start and finish events for the
 * answers. A press opens the stroke, drags extend it from lastRecordedPos, and a release over the
 * surface closes it; isTouchInside suspends drawing while the pointer is away.
 */
#include "game/minigames/drawing/Brush.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/StrokeInput.h"

namespace InGame {

void Brush::Start() {
    if (DrawAI::DrawCanvas* canvas = drawCanvas.Get()) canvas->ClearImage();
}

void Brush::OnTouchDown(Engine::BaseEventData* eventData) {
    if (!Active) return;
    const auto* pointer = DrawAI::DrawingPointer(eventData);
    if (!pointer) return;
    Engine::Log::Info("Touch");
    lastRecordedPos = DrawAI::PointerWorldPoint(*pointer);
    // A segment of no length, so that a tap alone leaves a mark.
    if (DrawAI::DrawCanvas* canvas = drawCanvas.Get()) canvas->Draw(lastRecordedPos, lastRecordedPos);
    // Position and flags are set before the raise, because listeners read DrawPos and IsDrawing as
    // the stroke opens.
    isDrawing = isTouchInside = true;
    OnStartDrawing.Raise();
}

// After the pointer leaves and comes back, the next drag joins the last point inside to the new
// one with a straight segment.
void Brush::OnTouchDrag(Engine::BaseEventData* eventData) {
    if (!Active || !isDrawing || !isTouchInside) return;
    const auto* pointer = DrawAI::DrawingPointer(eventData);
    if (!pointer) return;
    const Engine::Vec3 p = DrawAI::PointerWorldPoint(*pointer);
    if (DrawAI::DrawCanvas* canvas = drawCanvas.Get()) canvas->Draw(lastRecordedPos, p);
    lastRecordedPos = p;
}

void Brush::OnTouchUp(Engine::BaseEventData* eventData) {
    if (!Active || !isDrawing || !isTouchInside || !DrawAI::DrawingPointer(eventData)) return;
    // Cleared before the raise, so listeners already see the stroke as closed and collect nothing
    // more for it.
    isDrawing = isTouchInside = false;
    OnFinishDrawing.Raise();
}

// Entering without a press draws nothing, since a drag also needs isDrawing.
void Brush::OnTouchEnter(Engine::BaseEventData* eventData) {
    if (Active && DrawAI::DrawingPointer(eventData)) isTouchInside = true;
}

void Brush::OnTouchExit(Engine::BaseEventData* eventData) {
    if (Active && DrawAI::DrawingPointer(eventData)) isTouchInside = false;
}

INKSTORY_COMPONENT(Brush, "Brush") {
    type.Field("drawCanvas", &Brush::drawCanvas)
        .Field("Active", &Brush::Active)
        .Field("lastRecordedPos", &Brush::lastRecordedPos)
        .Field("isDrawing", &Brush::isDrawing)
        .Field("isTouchInside", &Brush::isTouchInside)
        .Operation("SetBrushActive", &Brush::SetBrushActive)
        .Operation("OnTouchDown", &Brush::OnTouchDown)
        .Operation("OnTouchDrag", &Brush::OnTouchDrag)
        .Operation("OnTouchUp", &Brush::OnTouchUp)
        .Operation("OnTouchEnter", &Brush::OnTouchEnter)
        .Operation("OnTouchExit", &Brush::OnTouchExit);
}

}  // namespace InGame
