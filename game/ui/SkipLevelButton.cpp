/*
 * Lets the player win a minigame by watching a rewarded ad, and decides when that offer is
 * visible. A click on the button shows the ad, and its result comes back to
 * OnRewardedVideoCompleted, which logs the skip and forces the win; debug mode and a missing ad
 * service go there directly. SkipLevelOffer listens to the same minigame manager for losses and
 * wins and counts them by scene name in a World subsystem, because the component itself does not
 * survive the reload after a loss.
 */
#include "game/ui/SkipLevelButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/minigame/AnalyticsManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/story/ProgressionManager.h"

namespace UI {

namespace {
// Registering and unregistering must pass the same name, so both take it from here.
constexpr const char* LOADED_CALLBACK = "OnRewardedVideoLoaded";
}

void SkipLevelButton::Start() {
    ButtonBase::Start();
    hasRegisteredRewardLoaded = false;
    Korvane::MaxMediation* ads = Korvane::MaxMediation::Instance();
    // With no ad to wait for, the button is usable at once and no callback is registered; the flag
    // stays false, so OnDestroy has nothing to undo.
    if (Korvane::GameApplication::DebugModeOn() || !ads) {
        interactable = true;
        return;
    }
    interactable = ads->isRewardedVideoReady;
    ads->RegisterRewardedLoadedCallback(this, LOADED_CALLBACK, [this] { OnRewardedVideoLoaded(); });
    hasRegisteredRewardLoaded = true;
}

void SkipLevelButton::OnDestroy() {
    ButtonBase::OnDestroy();
    if (!hasRegisteredRewardLoaded) return;
    hasRegisteredRewardLoaded = false;
    if (auto* ads = Korvane::MaxMediation::Instance()) ads->UnRegisterRewardedLoadedCallback(this, LOADED_CALLBACK);
}

void SkipLevelButton::OnRewardedVideoLoaded() { interactable = true; }

void SkipLevelButton::OnSubmit() {
    if (Korvane::GameApplication::DebugModeOn()) {
        OnRewardedVideoCompleted(true);
        return;
    }
    // Blocks a second click while the ad is showing. In this class only OnRewardedVideoLoaded
    // enables the button again, so after an unfinished ad it waits for the next one to load.
    interactable = false;
    Korvane::MaxMediation* ads = Korvane::MaxMediation::Instance();
    if (!ads) {
        // No ad service at all: there is nothing to watch, so the skip is given.
        OnRewardedVideoCompleted(true);
        return;
    }
    Engine::Ref<SkipLevelButton> self(this);
    ads->ShowRewardedVideo(
        [self](bool isComplete) {
            // The minigame may have ended while the ad showed; then the skip has nothing to win.
            if (SkipLevelButton* button = self.Get()) button->OnRewardedVideoCompleted(isComplete);
        },
        nullptr);
}

void SkipLevelButton::OnRewardedVideoCompleted(bool isComplete) {
    // An ad closed before its reward changes nothing: no event and no win.
    if (!isComplete) return;
    if (analyticsManager && progressionManager) {
        // A level the story cannot find still skips; only its analytics line is left out.
        try {
            // Sent before ForceWin, so the title is read before the win can move the story on.
            analyticsManager->LevelSkipedEvent(progressionManager->GetCurrentChapterLevelData().levelTitle);
        } catch (const std::exception&) {
        }
    }
    if (minigameManager) minigameManager->ForceWin();
}

namespace {
// Outlives the minigame scenes (a loss reloads the scene), not the World.
struct SkipLosses : Engine::WorldSubsystem {
    explicit SkipLosses(Engine::World&) {}
    std::map<std::string, int> byScene;
};
}  // namespace

std::map<std::string, int>& SkipLevelOffer::Losses() const { return world().Subsystem<SkipLosses>().byScene; }

int SkipLevelOffer::LossesInARow() const {
    // Uses find, not the index operator, so that asking about a scene does not add an entry for
    // it.
    auto it = Losses().find(SceneName());
    return it == Losses().end() ? 0 : it->second;
}

std::string SkipLevelOffer::SceneName() const {
    Engine::Scene* scene = gameObject().scene();
    return scene ? scene->name() : std::string();
}

void SkipLevelOffer::Start() {
    // Decided once per scene load. With lossesBeforeOffer at 1, the first visit compares 0 >= 1
    // and hides the offer; after a loss, the reloaded scene compares 1 >= 1 and shows it.
    if (auto* shown = offer.Get()) shown->SetActive(LossesInARow() >= lossesBeforeOffer);
    if (minigameManager) {
        minigameManager->OnLevelFailed.Add(this, &SkipLevelOffer::OnLost);
        minigameManager->OnLevelCompleted.Add(this, &SkipLevelOffer::OnWon);
        subscribed_ = minigameManager;
    }
}

void SkipLevelOffer::OnDestroy() {
    if (auto* manager = subscribed_.Get()) {
        manager->OnLevelFailed.Remove(this, &SkipLevelOffer::OnLost);
        manager->OnLevelCompleted.Remove(this, &SkipLevelOffer::OnWon);
    }
}

// The index operator creates a missing count as 0, so the first loss makes it 1.
void SkipLevelOffer::OnLost() { ++Losses()[SceneName()]; }
// Ends the run of losses for this scene alone; the counts of other scenes stay.
void SkipLevelOffer::OnWon() { Losses().erase(SceneName()); }

}  // namespace UI

INKSTORY_COMPONENT(UI::SkipLevelButton, "SkipLevelButton") {
    using UI::SkipLevelButton;
    type.Base<UI::ButtonBase>()
        .Inject("progressionManager", &SkipLevelButton::progressionManager)
        .Inject("minigameManager", &SkipLevelButton::minigameManager)
        .Inject("analyticsManager", &SkipLevelButton::analyticsManager)
        .Operation("OnRewardedVideoLoaded", &SkipLevelButton::OnRewardedVideoLoaded);
}

INKSTORY_COMPONENT(UI::SkipLevelOffer, "SkipLevelOffer") {
    using UI::SkipLevelOffer;
    type.Field("offer", &SkipLevelOffer::offer)
        .Field("lossesBeforeOffer", &SkipLevelOffer::lossesBeforeOffer)
        .Inject("minigameManager", &SkipLevelOffer::minigameManager);
}
