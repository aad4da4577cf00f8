// The game. With a display it opens a window; with --headless (or without a display) it runs
// on the virtual clock, so a run repeats exactly.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/korvane/Korvane.h"
#include "game/localization/LocalizationManager.h"
#include "game/util/GameRandom.h"
#include "host/inkstory/FrameStats.h"
#include "host/inkstory/GameHost.h"
#include "host/inkstory/Options.h"

namespace {

// Frames a headless run may take before it is called stuck: ten minutes of game time.
constexpr long DEFAULT_HEADLESS_FRAMES = 60L * 60 * 10;

int Run(const Host::Options& options) {
    Engine::Paths::SetApplicationName("inkstory");
    if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataFolder(options.dataDir);
    if (!options.contentDir.empty()) Engine::Paths::SetAssetsFolder(options.contentDir);

    // Chance repeats exactly headless; a windowed run says its seed so it can be played again.
    const bool windowed = Host::WantsWindow(options);
    const uint32_t seed = options.seed.value_or(windowed ? std::random_device{}() : Utility::GameRandom::HEADLESS_SEED);
    Utility::GameRandom::Seed(seed);
    if (windowed && !options.seed) Engine::Log::Info("Random seed " + std::to_string(seed) + " (--seed repeats it)");
    // A headless run talks to no backend unless given one, so it repeats exactly.
    if (!options.backend.empty()) Korvane::GameInfo::SetApiOverride(options.backend);
    if (options.offline || (options.backend.empty() && !Host::WantsWindow(options))) {
        Engine::DesktopDeviceFacts::SetReachabilityOverride([] { return Engine::NetworkReachability::notReachable; });
    } else if (!options.backend.empty()) {
        Engine::DesktopDeviceFacts::SetReachabilityOverride(
            [] { return Engine::NetworkReachability::reachableViaLocalAreaNetwork; });
    }

    if (options.language) {
        auto language = Localization::LocalizationManager::LanguageNamed(*options.language);
        if (!language) {
            std::fprintf(stderr, "inkstory: --language %s: the languages are AR, EN, FR, JA, KO, PT, SP, VI and ZH\n",
                         options.language->c_str());
            return 64;
        }
        Localization::LocalizationManager::SetStartLanguage(language);
    }

    for (const auto& [kindName, faultName] : options.adFaults) {
        Engine::AdKind kind;
        Engine::AdFault fault;
        if (!Engine::ParseAdKind(kindName, kind) || !Engine::ParseAdFault(faultName, fault)) {
            std::fprintf(stderr, "inkstory: --ad-fault %s=%s: the kinds are banner, interstitial and rewarded, the faults "
                                 "none, failLoad, failDisplay, silent, closeEarly and noReward\n",
                         kindName.c_str(), faultName.c_str());
            return 2;
        }
        if (auto* network = dynamic_cast<Engine::DesktopAdNetwork*>(&Engine::AdMediationSdk::Current())) {
            network->SetFault(kind, fault);
        }
    }

    Engine::WorldOptions worldOptions;
    // The window follows the wall clock; headless runs repeat exactly on the virtual one.
    worldOptions.virtualClock = !windowed;
    Engine::World world(worldOptions);
    world.Subsystem<Engine::Injector>();
    world.Subsystem<Engine::Input>();
    world.Subsystem<Engine::EventSystem>();
    auto& scenes = Engine::SceneManager::Of(world);
    Host::GameHost host;
    if (!host.Start(world, options)) return 1;

    std::shared_ptr<Engine::SceneOperation> first;
    if (!options.sceneFile.empty()) {
        if (!host.LoadSceneFile(options)) return 1;
    } else {
        // Work the first frame would do is done before it is due: the saved preferences are
        // opened and the first scene is compiled, so the frame only makes its objects.
        Engine::PreferenceStore::Shared();
        const Engine::SceneInfo* info = options.scene.empty() ? scenes.GetSceneByBuildIndex(0) : scenes.FindBuildScene(options.scene);
        if (info) scenes.PrepareScene(info->buildIndex);
        first = options.scene.empty() ? scenes.LoadScene(0) : scenes.LoadScene(options.scene);
        // A scene that fails to load has said why in the log already.
        if (first->isDone() && !first->succeeded()) return 1;
    }

    // A window stays until it is closed.
    long limit = options.frames.value_or(host.windowed() ? LONG_MAX : DEFAULT_HEADLESS_FRAMES);
    Engine::Ref<Utility::Autoplay> autoplay;
    long frame = 0;
    Host::FrameStats stats;
    auto start = std::chrono::steady_clock::now();
    while (frame < limit && !world.quitRequested()) {
        if (options.stats) stats.Begin(world);
        const bool stepped = host.Step();
        if (options.stats && stepped) stats.End(world);
        if (!stepped) break;
        ++frame;
        if (options.realtime) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * worldOptions.frameTime));
        }
        if (frame == 1) {
            if (first && !first->succeeded()) return 1;
            // After the first scene woke, so the bot is served by the application context.
            if (options.autoplay) {
                Engine::GameObject* bot = Engine::GameObject::Create("Autoplay");
                world.DontDestroyOnLoad(*bot);
                autoplay = bot->AddComponent<Utility::Autoplay>();
                autoplay->mistakesPerMinigame = options.mistakes;
                autoplay->keysOnly = options.keys;
            }
        }
    }
    Engine::Log::Info("Ran " + std::to_string(frame) + " frames (" +
                      std::to_string(static_cast<double>(frame) * worldOptions.frameTime) + " s of game time)");
    if (options.stats) std::fputs(stats.Report().c_str(), stdout);
    if (!host.Finish()) return 1;
    if (autoplay && autoplay->Stalled()) return 3;
    if (!options.frames && !world.quitRequested() && !host.windowed()) {
        Engine::Log::Error("The game did not finish within " + std::to_string(limit) + " frames.");
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = Host::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "inkstory: %s\n%s", error.c_str(), Host::Usage().c_str());
        return 64;
    }
    if (options->help) {
        std::fputs(Host::Usage().c_str(), stdout);
        return 0;
    }
    return Run(*options);
}
