/*
 * Switches two sets of scene objects according to whether the story has passed a given level.
 */
#include "game/hub/StoryStateToggle.h"

#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/story/ProgressionManager.h"

namespace InGame::HUB {

bool StoryStateToggle::IsDone(Data::LevelId current, Data::LevelId levelDone) {
    // Tested first, so the result does not depend on how the completed marker's numbers compare.
    if (current == Data::LevelId::Completed()) return true;
    // Chapter decides first, then hub, then level, and equality is not enough. With levelDone 0,
    // 1, 2, a current level of 0, 1, 2 is not done, while 0, 1, 3 and 0, 2, 0 are.
    return std::tie(current.chapter, current.hub, current.level) > std::tie(levelDone.chapter, levelDone.hub, levelDone.level);
}

void StoryStateToggle::Apply() {
    if (!progressionManager) {
        Engine::Log::Error("StoryStateToggle on '" + gameObject().name + "' has no progression manager; the place stays as it is.");
        return;
    }
    bool done = IsDone(progressionManager->CurrentLevelIndex(), levelDone);
    for (const auto& g : objectsWhenDone) {
        if (g) g->SetActive(done);
    }
    // Runs second, so an object in both lists ends up active only while the level is not done.
    for (const auto& g : objectsUntilDone) {
        if (g) g->SetActive(!done);
    }
}

}  // namespace InGame::HUB

using InGame::HUB::StoryStateToggle;

INKSTORY_COMPONENT(StoryStateToggle, "StoryStateToggle") {
    type.Field("levelDone", &StoryStateToggle::levelDone)
        .Field("objectsWhenDone", &StoryStateToggle::objectsWhenDone)
        .Field("objectsUntilDone", &StoryStateToggle::objectsUntilDone)
        .Inject("progressionManager", &StoryStateToggle::progressionManager)
        .Operation("Apply", &StoryStateToggle::Apply);
}
