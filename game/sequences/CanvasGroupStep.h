#pragma once
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/sequences/Sequencer.h"

namespace Engine::UI {
class CanvasGroup;
}

namespace Halvorn::Sequences::Detail {

// Fades a canvas group from its present alpha to targetAlpha, then ends.
class CanvasGroupStep : public SequenceStep {
public:
    Engine::Ref<Engine::UI::CanvasGroup> canvasGroup;
    float targetAlpha = 1;
    float duration = 0.5f;
    void ExcecuteStep() override;

protected:
    void Awake() override { WarnIfEndless("CanvasGroupStep", "duration", duration); }

private:
    Engine::Tween fade_;
};

}  // namespace Halvorn::Sequences::Detail
