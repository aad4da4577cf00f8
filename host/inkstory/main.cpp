// The game. With a display it opens a window; with --headless (or without a display) it runs
// on the virtual clock, so a run repeats exactly.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "host/inkstory/Options.h"

namespace {

// Frames a headless run may take before it is called stuck: ten minutes of game time.
constexpr long DEFAULT_HEADLESS_FRAMES = 60L * 60 * 10;

int Run(const Host::Options& options) {
    if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataFolder(options.dataDir);
    if (!options.contentDir.empty()) Engine::Paths::SetAssetsFolder(options.contentDir);

    Engine::WorldOptions worldOptions;
    worldOptions.virtualClock = true;
    Engine::World world(worldOptions);
    world.Subsystem<Engine::Injector>();
    auto& scenes = Engine::SceneManager::Of(world);

    std::shared_ptr<Engine::SceneOperation> first =
        options.scene.empty() ? scenes.LoadScene(0) : scenes.LoadScene(options.scene);
    if (first->isDone() && !first->succeeded()) {
        for (const auto& e : first->errors()) std::fprintf(stderr, "inkstory: %s\n", e.c_str());
        return 1;
    }

    long limit = options.frames.value_or(DEFAULT_HEADLESS_FRAMES);
    long frame = 0;
    while (frame < limit && !world.QuitRequested()) {
        world.Step();
        ++frame;
        if (frame == 1 && !first->succeeded()) {
            for (const auto& e : first->errors()) std::fprintf(stderr, "inkstory: %s\n", e.c_str());
            return 1;
        }
    }
    Engine::Log::Info("Ran " + std::to_string(frame) + " frames (" +
                      std::to_string(static_cast<double>(frame) * worldOptions.frameTime) + " s of game time)");
    if (!options.frames && !world.QuitRequested()) {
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
