#pragma once
// The installers: each is placed in a scene with references to that scene's services and
// binds them, each to its one instance, when the scene's context is built.
#include "engine/core/Object.h"
#include "engine/di/Installer.h"

namespace Data {
class ProgressionManager;
class TexturesManager;
}  // namespace Data
namespace SceneLoading {
class GameSceneManager;
class SceneTransitionsManager;
}  // namespace SceneLoading
namespace Audio {
class AudioManager;
}
namespace Halvorn {
class HapticFeedbackManager;
}
namespace Backend {
class AnalyticsManager;
}
namespace InGame {
class MiniGameManager;
}
namespace UI {
class UIGlobalManager;
class WinScreenManager;
}  // namespace UI
namespace InGame::HUB::Detail {
class HUBManager;
class HUBEventsManager;
}  // namespace InGame::HUB::Detail

namespace Installers {

// Application-wide: progression, scene flow and the player's saved drawings.
class ProgressionAndSceneInstaller : public Engine::Installer {
public:
    Engine::Ref<Data::ProgressionManager> progressionManager;
    Engine::Ref<SceneLoading::GameSceneManager> sceneManager;
    Engine::Ref<Data::TexturesManager> texturesManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

// Application-wide: every button plays its click through the audio manager.
class AudioInstaller : public Engine::Installer {
public:
    Engine::Ref<Audio::AudioManager> audioManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

class HapticInstaller : public Engine::Installer {
public:
    Engine::Ref<Halvorn::HapticFeedbackManager> hapticManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

// Application-wide: level attempts and completions.
class BackendInstaller : public Engine::Installer {
public:
    Engine::Ref<Backend::AnalyticsManager> analyticsManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

// Application-wide: the interface visibility flags every scene's canvases follow.
class UIInstaller : public Engine::Installer {
public:
    Engine::Ref<UI::UIGlobalManager> uiManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

// The HUB scene: its win screen, for the win stage of its levels.
class HUBUIInstaller : public Engine::Installer {
public:
    Engine::Ref<UI::WinScreenManager> winScreen;
    void InstallBindings(Engine::DiContainer& container) override;
};

// The HUB scene, and the minigame scenes added on it through their parent context.
class HUBInstallers : public Engine::Installer {
public:
    Engine::Ref<InGame::HUB::Detail::HUBManager> hubManager;
    Engine::Ref<InGame::HUB::Detail::HUBEventsManager> eventsManager;
    Engine::Ref<SceneLoading::SceneTransitionsManager> transitionsManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

// The minigame scene: its manager, usually a SequencedPuzzleManager.
class MiniGameContextInstaller : public Engine::Installer {
public:
    Engine::Ref<InGame::MiniGameManager> miniGameManager;
    void InstallBindings(Engine::DiContainer& container) override;
};

}  // namespace Installers
