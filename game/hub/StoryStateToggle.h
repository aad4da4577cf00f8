#pragma once
// A place that remembers what the player did there: objects shown only once a level has been
// won (the lit lamp of the village) and objects shown only until then. Decided when the HUB
// scene starts; the cut scene after the win shows the change as it happens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/story/StoryProgressionScript.h"

namespace Data {
class ProgressionManager;
}

namespace InGame::HUB {

class StoryStateToggle : public Engine::Component {
public:
    Data::LevelId levelDone{0, 0, 0};
    std::vector<Engine::Ref<Engine::GameObject>> objectsWhenDone, objectsUntilDone;
    Data::ProgressionManager* progressionManager = nullptr;  // injected

    // True once the current level lies after `levelDone` in story order, or the story is over.
    static bool IsDone(Data::LevelId current, Data::LevelId levelDone);
    void Apply();

protected:
    void Start() override { Apply(); }
};

}  // namespace InGame::HUB
