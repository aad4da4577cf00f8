/*
 * Starts a tween on the canvas group and ends the step from the tween's completion callback, so
 * the sequence waits for the fade.
 */
#include "game/sequences/CanvasGroupStep.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace Halvorn::Sequences::Detail {

void CanvasGroupStep::ExcecuteStep() {
    Engine::UI::CanvasGroup* group = canvasGroup.Get();
    if (!group) {
        // Without its panel the sequence would stop here for good; go on instead.
        Engine::Log::Error("CanvasGroupStep on '" + gameObject().name + "' has no canvas group; skipping the fade.");
        EndStep();
        return;
    }
    // The callback can run long after this method returns, when the step may be destroyed, so it
    // looks the step up through a Ref instead of keeping a raw pointer.
    Engine::Ref<CanvasGroupStep> self = this;
    // Linear: from alpha 0 to 1 over 0.5 seconds, the group is at 0.5 after 0.25 seconds.
    fade_ = Engine::Tween::Fade(*group, targetAlpha, duration).SetEase(Engine::Ease::linear).OnComplete([self] {
        if (auto* step = self.Get()) step->EndStep();
    });
}

}  // namespace Halvorn::Sequences::Detail

using Halvorn::Sequences::Detail::CanvasGroupStep;

INKSTORY_COMPONENT(CanvasGroupStep, "CanvasGroupStep") {
    type.Base<Halvorn::Sequences::Detail::SequenceStep>()
        .Field("canvasGroup", &CanvasGroupStep::canvasGroup)
        .Field("targetAlpha", &CanvasGroupStep::targetAlpha)
        .Field("duration", &CanvasGroupStep::duration);
}
