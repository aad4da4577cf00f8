#pragma once
// The story's levels as a list to play again, on the coming-soon screen: one entry per level
// (its localized title, a mark once it was replayed from here), made from a template and laid
// out in columns. Picking one plays the story again from that level. The list is also the
// application object's level list, so its played marks live in "game.bin".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/Instantiate.h"
#include "game/story/StoryProgressionScript.h"
#include "game/ui/ButtonBase.h"

namespace Data {
class ProgressionManager;
}
namespace SceneLoading {
class GameSceneManager;
}
namespace Localization {
class LocalizationManager;
}

namespace UI {

class LevelListMenu;

class ReplayLevelButton : public ButtonBase {
public:
    Data::LevelId level;
    Engine::Ref<LevelListMenu> menu;

protected:
    void OnSubmit() override;
};

class LevelListMenu : public Engine::Component {
public:
    Data::ProgressionManager* progressionManager = nullptr;        // injected
    SceneLoading::GameSceneManager* sceneManager = nullptr;        // injected
    Localization::LocalizationManager* localizationManager = nullptr;  // injected
    // An entry: a ReplayLevelButton with a Text child "Label" and an object "Played".
    Engine::ObjectTemplate entryTemplate;
    int columns = 2;
    Engine::Vec2 cellSize{320, 78};

    // The level ids of the entries, in story order.
    const std::vector<Data::LevelId>& levels() const { return levels_; }
    void Play(Data::LevelId level);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Build();
    void Relabel();
    std::string Title(Data::LevelId level) const;
    std::vector<Data::LevelId> levels_;
    std::vector<Engine::Ref<Engine::GameObject>> entries_;
    Engine::Ref<Localization::LocalizationManager> subscribed_;
    bool leaving_ = false;
};

}  // namespace UI
