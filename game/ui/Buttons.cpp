/*
 * Implements the actions of the small buttons on top of the shared click path. Buttons that mirror
 * a manager's state do it in two ways: the language and go-back buttons subscribe to an event in
 * Start and unsubscribe in OnDestroy, while the audio toggle reads the state again on each update.
 * Injected managers are checked for null before use, so a button without one does little more than
 * play its click sound. Buttons derived from ActionButton do their own work first and then call
 * the base to notify listeners.
 */
#include "game/ui/Buttons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/NativeBridge.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/ads/MaxMediation.h"
#include "game/app/CheatManager.h"
#include "game/app/GameApplication.h"
#include "game/audio/AudioManager.h"
#include "game/korvane/Korvane.h"
#include "game/localization/LocalizationManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/ui/UIVisibility.h"

namespace UI {

// The 3 is the length of "{0}". The template must keep that placeholder: without it find returns
// npos and replace throws std::out_of_range.
std::string RateUsButton::RatingURL(const std::string& packageId) {
    std::string url = AndroidRatingURL;
    url.replace(url.find("{0}"), 3, Korvane::Utils::EscapeURL(packageId));
    return url;
}

void RateUsButton::OnSubmit() {
    const std::string url = RatingURL(Korvane::KorvaneSDK::PackageId());
    if (!Engine::NativeBridge::Current().OpenURL(url)) Engine::Log::Warning("The store page could not be opened: " + url);
    // Runs even if the page did not open, so listeners learn of the press and not of its success.
    ActionButton::OnSubmit();
}

// The first UpdateImage shows the present language, since the event only tells of later changes.
void SelectLanguageButton::Start() {
    UpdateImage();
    if (localizationManager) {
        localizationManager->OnLocalizationChanged.Add(this, &SelectLanguageButton::UpdateImage);
        // Remembered apart from the injected pointer, because the manager may be gone before this
        // button is; OnDestroy then gets null and has nothing to remove.
        subscribed_ = localizationManager;
    }
}

void SelectLanguageButton::OnDestroy() {
    if (auto* manager = subscribed_.Get()) manager->OnLocalizationChanged.Remove(this, &SelectLanguageButton::UpdateImage);
}

// Without a manager the mark is switched off, as no language can be said to be selected.
void SelectLanguageButton::UpdateImage() {
    if (auto* image = languageSelectedImage.Get()) {
        image->SetEnabled(localizationManager && localizationManager->CurrentLanguage() == targetLanguage);
    }
}

// Does not touch the mark itself; that is left to UpdateImage, which Start subscribed to the
// manager's change event.
void SelectLanguageButton::OnSubmit() {
    if (localizationManager) localizationManager->SetLanguage(targetLanguage);
    ActionButton::OnSubmit();
}

// The image marks the off state, so it is enabled while music or effects are silent. Reading the
// state on each update also picks up changes made elsewhere, such as by a second toggle.
void ToggleAudioButton::Update() {
    Engine::UI::Image* image = offImage.Get();
    if (!image || !toggleAudioManager) return;
    if (audioType == ToggleAudioOption::music) image->SetEnabled(!toggleAudioManager->MusicOn());
    if (audioType == ToggleAudioOption::sfx) image->SetEnabled(!toggleAudioManager->SFXOn());
}

// Flips the setting, then reports the press to the cheat manager if there is one. The signal is
// '0' for effects and '1' for music, the reverse of the enumeration values (music 0, sfx 1), so it
// cannot be derived by a cast.
void ToggleAudioButton::OnSubmit() {
    if (!toggleAudioManager) return;
    char signal = 0;
    if (audioType == ToggleAudioOption::sfx) {
        toggleAudioManager->SetSFXOn(!toggleAudioManager->SFXOn());
        signal = '0';
    } else if (audioType == ToggleAudioOption::music) {
        toggleAudioManager->SetMusicOn(!toggleAudioManager->MusicOn());
        signal = '1';
    } else {
        return;
    }
    if (auto* cheats = Korvane::CheatManager::Instance()) cheats->AddCheatSignal(signal);
}

void GoBackLevelButton::Start() {
    // Without the visibility manager the button keeps its scene state.
    if (!uiManager) return;
    uiManager->OnGoBackBtnToggle.Add(this, &GoBackLevelButton::SetBackButton);
    subscribed_ = uiManager;
}

void GoBackLevelButton::OnDestroy() {
    if (auto* manager = subscribed_.Get()) manager->OnGoBackBtnToggle.Remove(this, &GoBackLevelButton::SetBackButton);
}

// Applies the state once, on the first update after canSetButton is true, then clears the flag.
// Later changes arrive through the event; setting the flag again asks for one more refresh.
void GoBackLevelButton::Update() {
    if (!canSetButton) return;
    SetBackButton();
    canSetButton = false;
}

// Works through subscribed_, so it does nothing before Start or without a visibility manager.
// Turning interactable off together with the pictures matters: ButtonBase then ignores clicks on
// the hidden button.
void GoBackLevelButton::SetBackButton() {
    UIGlobalManager* manager = subscribed_.Get();
    if (!manager) return;
    const bool on = manager->BackButtonOn();
    interactable = on;
    if (auto* own = gameObject().GetComponent<Engine::UI::Image>()) own->SetEnabled(on);
    if (auto* image = buttonImage.Get()) image->SetActive(on);
}

void GoBackLevelButton::OnSubmit() {
    if (minigameManager) minigameManager->ForceGoBack();
}

void LoadCurrentLevelButton::LoadGame() {
    if (!sceneManager) return;
    // A copy, so that unloading and loading use the same name even if the unload changes the
    // manager's member.
    const std::string scene = sceneManager->lastMinigameSceneName;
    if (scene.empty()) return;
    sceneManager->UnloadMinigame(scene);
    sceneManager->LoadMinigame(scene);
}

void LoadCurrentLevelButton::OnSubmit() {
    if (Korvane::GameApplication::DebugModeOn()) {
        LoadGame();
        return;
    }
    // The ad may outlast the button, so the callback holds a Ref and not a bare this; if the
    // button is gone by then, nothing is reloaded.
    Engine::Ref<LoadCurrentLevelButton> self(this);
    Korvane::MaxMediation::Front().ShowInterstitial([self] {
        if (auto* button = self.Get()) button->LoadGame();
    });
}

// An empty name is a scene setup mistake; the log names the object so that a designer can find it.
void LoadSceneButton::OnSubmit() {
    if (sceneToLoad.empty()) {
        Engine::Log::Error("LoadSceneButton on '" + gameObject().name + "' names no \"sceneToLoad\".");
        return;
    }
    Engine::SceneManager::Of(world()).LoadScene(sceneToLoad, Engine::LoadSceneMode::single);
}

void SustainedButton::Update() {
    if (!isPressed()) return;
    // The real clock: the button repeats on a paused screen too (the settings panel's keys).
    const float now = Engine::Time::unscaledTime();
    // With a last call at 10.0 and a delay of 0.333, an update at 10.3 does nothing and one at
    // 10.35 fires; the next must come after 10.683. The time is set to now, so a slow frame causes
    // one call and no burst to catch up. Releasing does not reset it: a quick second press waits
    // out the rest of the delay, while a press after a long rest fires on its first update.
    if (now > lastSustainedCall + sustainedCallsDelay) {
        OnSustained.Invoke();
        lastSustainedCall = now;
    }
}

}  // namespace UI

using namespace UI;

INKSTORY_ENUM(ToggleAudioOption, "ToggleAudioOption", {"music", ToggleAudioOption::music}, {"sfx", ToggleAudioOption::sfx});

INKSTORY_COMPONENT(RateUsButton, "RateUsButton") { type.Base<ActionButton>(); }

INKSTORY_COMPONENT(SelectLanguageButton, "SelectLanguageButton") {
    type.Base<ActionButton>()
        .Field("targetLanguage", &SelectLanguageButton::targetLanguage)
        .Field("languageSelectedImage", &SelectLanguageButton::languageSelectedImage)
        .Inject("localizationManager", &SelectLanguageButton::localizationManager)
        .Operation("UpdateImage", &SelectLanguageButton::UpdateImage);
}

INKSTORY_COMPONENT(ToggleAudioButton, "ToggleAudioButton") {
    type.Base<ButtonBase>()
        .Field("audioType", &ToggleAudioButton::audioType)
        .Field("offImage", &ToggleAudioButton::offImage)
        .Inject("toggleAudioManager", &ToggleAudioButton::toggleAudioManager);
}

// uiManager is optional here, which matches the null check in Start; minigameManager is a plain
// injection.
INKSTORY_COMPONENT(GoBackLevelButton, "GoBackLevelButton") {
    type.Base<ButtonBase>()
        .Field("buttonImage", &GoBackLevelButton::buttonImage)
        .Inject("minigameManager", &GoBackLevelButton::minigameManager)
        .InjectOptional("uiManager", &GoBackLevelButton::uiManager)
        .Operation("SetBackButton", &GoBackLevelButton::SetBackButton);
}

INKSTORY_COMPONENT(LoadCurrentLevelButton, "LoadCurrentLevelButton") {
    type.Base<ButtonBase>()
        .Inject("sceneManager", &LoadCurrentLevelButton::sceneManager)
        .Operation("LoadGame", &LoadCurrentLevelButton::LoadGame);
}

INKSTORY_COMPONENT(LoadSceneButton, "LoadSceneButton") {
    type.Base<ButtonBase>().Field("sceneToLoad", &LoadSceneButton::sceneToLoad);
}

INKSTORY_COMPONENT(SustainedButton, "SustainedButton") {
    type.Base<ButtonBase>()
        .Field("OnSustained", &SustainedButton::OnSustained)
        .Field("sustainedCallsDelay", &SustainedButton::sustainedCallsDelay);
}
