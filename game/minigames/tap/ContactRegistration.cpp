// Scene-file names of the detectors and the trigger puzzle answers.
#include "engine/scene/Registry.h"
#include "game/minigames/tap/CollisionDetectors.h"
#include "game/minigames/tap/TriggerPuzzleAnswers.h"

using namespace InGame;

namespace {
template <class D>
void DescribeDetector(Engine::TypeBuilder<D>& type) {
    // OnCollided, OnTriggered and the current lists are not registered: code fills them at run
    // time.
    type.Field("OnTriggerEnterActions", &D::OnTriggerEnterActions)
        .Field("OnCollisionEnterActions", &D::OnCollisionEnterActions)
        .Field("useLayerFilter", &D::useLayerFilter)
        .Field("filterLayers", &D::filterLayers);
}
template <class A>
void DescribeTriggerAnswer(Engine::TypeBuilder<A>& type) {
    // The template keyword is needed because type depends on A. Scenes refer to the strings, so
    // their spelling, mantainedTrigger included, must stay even if a member is renamed. Both
    // answer classes need members with these names.
    type.template Base<PuzzleAnswer>()
        .Field("detector", &A::detector)
        .Field("validTargets", &A::validTargets)
        .Field("mantainedTrigger", &A::mantainedTrigger)
        .Field("mantainDuration", &A::mantainDuration)
        .Field("targetsLayers", &A::targetsLayers)
        .Field("disableOnCompleted", &A::disableOnCompleted)
        .Field("alsoDetectCollisions", &A::alsoDetectCollisions)
        .Operation("CompleteAnswer", &A::CompleteAnswer);
}
}  // namespace

// The macro supplies type, and its class picks the template instance, so the 2D and 3D detectors
// expose the same field names.
INKSTORY_COMPONENT(CollisionDetector, "CollisionDetector") { DescribeDetector(type); }
INKSTORY_COMPONENT(CollisionDetector2D, "CollisionDetector2D") { DescribeDetector(type); }
INKSTORY_COMPONENT(TriggerPuzzleAnswer, "TriggerPuzzleAnswer") { DescribeTriggerAnswer(type); }
INKSTORY_COMPONENT(TriggerPuzzleAnswer2D, "TriggerPuzzleAnswer2D") { DescribeTriggerAnswer(type); }
