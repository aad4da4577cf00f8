#pragma once
// The game's small concrete buttons: rate the app, pick a language, switch music or effects,
// go back a level from a minigame, reload the minigame, load a scene, and one that repeats an
// action while it is held. Each is a ButtonBase: its action runs, then its click sound plays.
#include <string>

#include "engine/core/ActionList.h"
#include "engine/core/Object.h"
#include "engine/platform/Device.h"
#include "game/ui/ButtonBase.h"

namespace Engine::UI {
class Image;
}
namespace Localization {
class LocalizationManager;
}
namespace InGame {
class MiniGameManager;
}
namespace SceneLoading {
class GameSceneManager;
}

namespace UI {

class UIGlobalManager;

class RateUsButton : public ActionButton {
public:
    // The store's web page of an app; {0} is the package id.
    static constexpr const char* AndroidRatingURL = "https://play.google.com/store/apps/details?id={0}";
    static std::string RatingURL(const std::string& packageId);

protected:
    void OnSubmit() override;
};

class SelectLanguageButton : public ActionButton {
public:
    Engine::SystemLanguage targetLanguage = Engine::SystemLanguage::English;
    Engine::Ref<Engine::UI::Image> languageSelectedImage;
    Localization::LocalizationManager* localizationManager = nullptr;  // injected

    void UpdateImage();

protected:
    void Start() override;
    void OnDestroy() override;
    void OnSubmit() override;

private:
    Engine::Ref<Localization::LocalizationManager> subscribed_;
};

enum class ToggleAudioOption : int { music = 0, sfx = 1 };

class ToggleAudioButton : public ButtonBase {
public:
    Audio::AudioManager* toggleAudioManager = nullptr;  // injected, its own reference
    ToggleAudioOption audioType = ToggleAudioOption::music;
    Engine::Ref<Engine::UI::Image> offImage;

protected:
    void Update() override;
    void OnSubmit() override;
};

class GoBackLevelButton : public ButtonBase {
public:
    Engine::Ref<Engine::GameObject> buttonImage;
    InGame::MiniGameManager* minigameManager = nullptr;  // injected
    UIGlobalManager* uiManager = nullptr;                // injected
    bool canSetButton = true;

    void SetBackButton();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnSubmit() override;

private:
    Engine::Ref<UIGlobalManager> subscribed_;
};

class LoadCurrentLevelButton : public ButtonBase {
public:
    SceneLoading::GameSceneManager* sceneManager = nullptr;  // injected

    void LoadGame();

protected:
    void OnSubmit() override;
};

class LoadSceneButton : public ButtonBase {
public:
    std::string sceneToLoad;

protected:
    void OnSubmit() override;
};

class SustainedButton : public ButtonBase {
public:
    Engine::ActionList<> OnSustained;
    float sustainedCallsDelay = 0.333f;
    float lastSustainedCall = 0;

protected:
    void Update() override;
    void OnSubmit() override {}
};

}  // namespace UI
