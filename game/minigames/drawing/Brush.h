#pragma once
// The brush of the tracing minigames (connect the dots, face paint): the pointer events of a
// drawing surface become strokes stamped on a drawing canvas, and the brush says when a stroke
// opens and when it is finished. Only the first finger (id 0) and mouse pointers draw.
//
// A stroke released outside the surface is not finished: it stays open until a release over
// the surface or a new press, so whoever watches the brush goes on collecting meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class BaseEventData;
}
namespace DrawAI {
class DrawCanvas;
}

namespace InGame {

class Brush : public Engine::Component {
public:
    Engine::Ref<DrawAI::DrawCanvas> drawCanvas;
    // While false every pointer event is ignored.
    bool Active = true;
    Engine::Vec3 lastRecordedPos;
    bool isDrawing = false;
    bool isTouchInside = false;
    Engine::Event<> OnStartDrawing, OnFinishDrawing;

    Engine::Vec3 DrawPos() const { return lastRecordedPos; }
    bool IsDrawing() const { return isDrawing; }
    void SetBrushActive(bool value) { Active = value; }

    // Wired to the drawing surface's pointer events.
    void OnTouchDown(Engine::BaseEventData* eventData);
    void OnTouchDrag(Engine::BaseEventData* eventData);
    void OnTouchUp(Engine::BaseEventData* eventData);
    void OnTouchEnter(Engine::BaseEventData* eventData);
    void OnTouchExit(Engine::BaseEventData* eventData);

protected:
    void Start() override;
};

}  // namespace InGame
