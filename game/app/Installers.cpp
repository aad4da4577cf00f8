/*
 * Hands the managers referenced by a scene to the dependency container, so that other objects can
 * be given them without looking them up. Each installer reads its references in InstallBindings,
 * and the registrations at the end make those references settable by name. Required checks a
 * reference and logs when it is empty, and the binding is then skipped while the installer's other
 * bindings go ahead.
 */
#include "game/app/Installers.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/audio/AudioManager.h"
#include "game/hub/HUBEvents.h"
#include "game/hub/HUBManager.h"
#include "game/minigame/AnalyticsManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "game/sequences/CommonSteps.h"
#include "game/story/ProgressionManager.h"
#include "game/story/TexturesManager.h"
#include "game/ui/UIVisibility.h"
#include "game/ui/WinScreenManager.h"

namespace Installers {

namespace {
// A reference the scene left empty is a wiring mistake worth one line, not a crash.
template <class T>
T* Required(const Engine::Ref<T>& ref, const Engine::Installer& installer, const char* field) {
    T* value = ref.Get();
    // The message names the installer, its object and the field, so the empty reference can be
    // found in the scene. Null is still returned, and every caller must test it before binding.
    if (!value) {
        Engine::Log::Error(installer.TypeName() + " on '" + installer.gameObject().name + "' has no " +
                           field + " set; nothing is bound for it.");
    }
    return value;
}
}  // namespace

void ProgressionAndSceneInstaller::InstallBindings(Engine::DiContainer& container) {
    // With no type given, the binding type follows from the pointer, so changing the field's
    // declared type also changes what is bound.
    if (auto* p = Required(progressionManager, *this, "progressionManager")) container.Bind(p);
    if (auto* s = Required(sceneManager, *this, "sceneManager")) container.Bind(s);
    // Optional until every boot scene carries one: a scene that shows saved drawings without it
    // is still reported, by the injector, naming the TextureLoader that needed it.
    if (auto* t = texturesManager.Get()) container.Bind(t);
}

void AudioInstaller::InstallBindings(Engine::DiContainer& container) {
    if (auto* a = Required(audioManager, *this, "audioManager")) container.Bind(a);
}

void HapticInstaller::InstallBindings(Engine::DiContainer& container) {
    if (auto* h = Required(hapticManager, *this, "hapticManager")) container.Bind(h);
}

void BackendInstaller::InstallBindings(Engine::DiContainer& container) {
    if (auto* a = Required(analyticsManager, *this, "analyticsManager")) container.Bind(a);
}

void UIInstaller::InstallBindings(Engine::DiContainer& container) {
    if (auto* u = Required(uiManager, *this, "uiManager")) container.Bind(u);
}

void HUBUIInstaller::InstallBindings(Engine::DiContainer& container) {
    if (auto* w = Required(winScreen, *this, "winScreen")) {
        // The interface is listed beside the concrete class, so hub code can ask for IWinScreen
        // without depending on the UI class.
        container.Bind<InGame::HUB::IWinScreen, UI::WinScreenManager>(w);
    }
}

void HUBInstallers::InstallBindings(Engine::DiContainer& container) {
    using namespace InGame::HUB;
    // The hub manager is bound under its interface as well as its own class, while the transitions
    // manager below goes by its concrete type.
    if (auto* h = Required(hubManager, *this, "hubManager")) container.Bind<IHUBManager, HUBManager>(h);
    if (auto* e = Required(eventsManager, *this, "eventsManager")) {
        // One object stands behind both the submitting and the raising interface. Binding separate
        // objects would split the two sides, and events submitted through one would not belong to
        // the manager reached through the other.
        container.Bind<IHUBEventsSubmitter, IHUBEventRaiser, HUBEventsManager>(e);
    }
    if (auto* t = Required(transitionsManager, *this, "transitionsManager")) container.Bind(t);
}

void MiniGameContextInstaller::InstallBindings(Engine::DiContainer& container) {
    // The type is spelled out, so the binding stays under MiniGameManager even if the field is
    // declared with a derived class.
    if (auto* m = Required(miniGameManager, *this, "miniGameManager")) container.Bind<InGame::MiniGameManager>(m);
}

}  // namespace Installers

using namespace Installers;

// The field strings match the names that the installers pass to Required; keep them equal, or the
// error would point to a field that the scene does not have.
INKSTORY_COMPONENT(ProgressionAndSceneInstaller, "ProgressionAndSceneInstaller") {
    type.Field("progressionManager", &ProgressionAndSceneInstaller::progressionManager)
        .Field("sceneManager", &ProgressionAndSceneInstaller::sceneManager)
        .Field("texturesManager", &ProgressionAndSceneInstaller::texturesManager);
}
INKSTORY_COMPONENT(AudioInstaller, "AudioInstaller") { type.Field("audioManager", &AudioInstaller::audioManager); }
INKSTORY_COMPONENT(HapticInstaller, "HapticInstaller") { type.Field("hapticManager", &HapticInstaller::hapticManager); }
INKSTORY_COMPONENT(BackendInstaller, "BackendInstaller") {
    type.Field("analyticsManager", &BackendInstaller::analyticsManager);
}
INKSTORY_COMPONENT(UIInstaller, "UIInstaller") { type.Field("uiManager", &UIInstaller::uiManager); }
INKSTORY_COMPONENT(HUBUIInstaller, "HUBUIInstaller") { type.Field("winScreen", &HUBUIInstaller::winScreen); }
INKSTORY_COMPONENT(HUBInstallers, "HUBInstallers") {
    type.Field("hubManager", &HUBInstallers::hubManager)
        .Field("eventsManager", &HUBInstallers::eventsManager)
        .Field("transitionsManager", &HUBInstallers::transitionsManager);
}
INKSTORY_COMPONENT(MiniGameContextInstaller, "MiniGameContextInstaller") {
    type.Field("miniGameManager", &MiniGameContextInstaller::miniGameManager);
}
