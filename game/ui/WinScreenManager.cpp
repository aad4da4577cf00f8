#include "game/ui/WinScreenManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/app/GameApplication.h"
#include "game/korvane/CrossPromo.h"
#include "game/ui/ButtonBase.h"

namespace UI {

void WinScreenManager::Start() {
    if (auto* next = nextButton.Get()) {
        next->OnButtonSubmitted.Add(this, &WinScreenManager::OnNextPressed);
        subscribedNext_ = next;
    } else {
        Engine::Log::Error("WinScreenManager on '" + gameObject().name +
                           "' has no nextButton; the win screen cannot be left.");
    }
    if (auto* fade = fadeOutDirector.Get()) {
        fade->stopped.Add(this, &WinScreenManager::OnFadeOutStopped);
        subscribedFadeOut_ = fade;
    }
    UpdateCrossPromote();
}

void WinScreenManager::OnDestroy() {
    if (auto* next = subscribedNext_.Get()) next->OnButtonSubmitted.Remove(this, &WinScreenManager::OnNextPressed);
    if (auto* fade = subscribedFadeOut_.Get()) fade->stopped.Remove(this, &WinScreenManager::OnFadeOutStopped);
}

void WinScreenManager::ShowWinScreenForLevel(Data::LevelId levelId, std::function<void()> OnCompleted) {
    if (PendingOnCompleted) Engine::Log::Error(MULTIPLE_PENDINGS_ERROR);
    PendingOnCompleted = std::move(OnCompleted);
    gameObject().SetActive(true);
    // Set on every show, so a prompt shown for the rating level does not linger on the
    // screens of the levels after it. No application object: no threshold, no prompt.
    if (auto* rate = objRate.Get()) {
        auto* app = Korvane::GameApplication::Instance();
        rate->SetActive(app && LevelCode(levelId) == app->RateMinLevel);
    }
}

ActionButton* WinScreenManager::WaitingNextButton() const {
    ActionButton* next = nextButton.Get();
    return PendingOnCompleted && next && next->gameObject().activeInHierarchy() ? next : nullptr;
}

void WinScreenManager::OnNextPressed(ActionButton*) {
    // Taken out before it runs: the callback may move the story on to a level that shows this
    // screen again, and that newer callback must stay pending.
    auto completed = std::move(PendingOnCompleted);
    PendingOnCompleted = nullptr;
    if (completed) completed();
    if (auto* fade = fadeOutDirector.Get()) {
        fade->Play();
    } else {
        Hide();  // no closing animation to wait for
    }
}

void WinScreenManager::Hide() {
    gameObject().SetActive(false);
}

void WinScreenManager::UpdateCrossPromote() {
    auto* tile = crossPromoButton ? crossPromoButton->GetComponent<Korvane::CrossPromoButton>() : nullptr;
    auto* promo = Korvane::CrossPromo::Instance();
    if (tile && promo) promo->UpdateButton(*tile, false);
}

void WinScreenManager::OnFadeOutStopped(Engine::PlayableDirector&) {
    Hide();
}

}  // namespace UI

using UI::WinScreenManager;

INKSTORY_COMPONENT(WinScreenManager, "WinScreenManager") {
    type.Field("nextButton", &WinScreenManager::nextButton)
        .Field("fadeOutDirector", &WinScreenManager::fadeOutDirector)
        .Field("crossPromoButton", &WinScreenManager::crossPromoButton)
        .Field("objRate", &WinScreenManager::objRate)
        .Operation("Hide", &WinScreenManager::Hide)
        .Operation("UpdateCrossPromote", &WinScreenManager::UpdateCrossPromote);
}
