#pragma once
// The win screen of the HUB's win stage: shown for a level with one pending callback, which
// the Next press runs before the closing animation; the end of that animation hides it.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/hub/IWinScreen.h"

namespace Engine {
class PlayableDirector;
}

namespace UI {

class ActionButton;

class WinScreenManager : public Engine::Component, public InGame::HUB::IWinScreen {
public:
    static constexpr const char* MULTIPLE_PENDINGS_ERROR = "Multiple pendings are not supported";

    Engine::Ref<ActionButton> nextButton;
    Engine::Ref<Engine::PlayableDirector> fadeOutDirector;
    // The cross-promotion tile: an object with a CrossPromoButton, filled when the screen starts.
    Engine::Ref<Engine::GameObject> crossPromoButton;
    Engine::Ref<Engine::GameObject> objRate;  // the rate-the-app prompt, may be absent
    std::function<void()> PendingOnCompleted;

    // The packed number compared with the application's RateMinLevel.
    static int LevelCode(Data::LevelId levelId) {
        return levelId.chapter * 10000 + levelId.hub * 100 + levelId.level;
    }

    void ShowWinScreenForLevel(Data::LevelId levelId, std::function<void()> OnCompleted) override;
    void OnNextPressed(ActionButton* button);
    // The Next button while the shown win screen waits on it, else null.
    ActionButton* WaitingNextButton() const;
    void Hide();
    // Asks the cross-promotion service to fill (or hide) the tile.
    void UpdateCrossPromote();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnFadeOutStopped(Engine::PlayableDirector& director);

    Engine::Ref<ActionButton> subscribedNext_;
    Engine::Ref<Engine::PlayableDirector> subscribedFadeOut_;
};

}  // namespace UI
