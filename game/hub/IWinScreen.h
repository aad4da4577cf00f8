#pragma once
#include <functional>

#include "game/story/StoryProgressionScript.h"

namespace InGame::HUB {

// The win stage's screen: shows the win screen for a level and calls OnCompleted once, when
// the player leaves it with its Next button.
class IWinScreen {
public:
    virtual ~IWinScreen() = default;
    virtual void ShowWinScreenForLevel(Data::LevelId levelId, std::function<void()> OnCompleted) = 0;
};

}  // namespace InGame::HUB
