#include "host/inkstory/GameHost.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "host/inkstory/Screenshot.h"

namespace Host {

bool WantsWindow(const Options& options) {
    if (options.headless) return false;
    static const bool display = HasDisplay();
    return display;
}

bool GameHost::Start(Engine::World& world, const Options& options) {
    world_ = &world;
    screenshot_ = options.screenshot;
    window_ = WantsWindow(options);
    ConfigureRendering(world, window_, !screenshot_.empty() || options.stats);
    if (window_ && !desktop_.Open(world)) {
        Engine::Log::Error(
            "The game needs a window on this display; run with --headless to play without one");
        return false;
    }
    return true;
}

bool GameHost::LoadSceneFile(const Options& options) {
    // Every fault has been logged by the loader.
    return LoadSceneFileAsActive(*world_, options.sceneFile).empty();
}

bool GameHost::Step() {
    if (window_) return desktop_.Frame();
    world_->Step();
    return true;
}

bool GameHost::Finish() {
    const bool ok = screenshot_.empty() || WriteScreenshot(*world_, screenshot_);
    desktop_.Close();
    return ok;
}

}  // namespace Host
