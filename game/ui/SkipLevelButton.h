#pragma once
// The skip-level button: the player watches a rewarded ad and, when the reward is granted, the
// minigame counts as won and the story moves on exactly as after a real win. It is enabled only
// while a rewarded ad is ready and enables itself again when the ad service reports that one
// has loaded. In debug mode the skip is immediate and shows no ad.
//
// SkipLevelOffer shows the button (its `offer` object) only once the player has lost the
// minigame a number of times in a row in this run: the skip is a way out, not a shortcut.
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/ButtonBase.h"

namespace Data {
class ProgressionManager;
}
namespace InGame {
class MiniGameManager;
}
namespace Backend {
class AnalyticsManager;
}

namespace UI {

class SkipLevelButton : public ButtonBase {
public:
    Data::ProgressionManager* progressionManager = nullptr;  // injected
    InGame::MiniGameManager* minigameManager = nullptr;      // injected
    Backend::AnalyticsManager* analyticsManager = nullptr;   // injected
    bool hasRegisteredRewardLoaded = false;

    void OnRewardedVideoLoaded();
    void OnRewardedVideoCompleted(bool isComplete);

protected:
    void Start() override;
    void OnDestroy() override;
    void OnSubmit() override;
};

class SkipLevelOffer : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> offer;
    int lossesBeforeOffer = 1;
    InGame::MiniGameManager* minigameManager = nullptr;  // injected

    // Losses in a row of each minigame scene in this World (this run); a win forgets them.
    int LossesInARow() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnLost();
    void OnWon();
    std::string SceneName() const;
    std::map<std::string, int>& Losses() const;
    Engine::Ref<InGame::MiniGameManager> subscribed_;
};

}  // namespace UI
