/*
 * Chooses a window or headless backend for a run, drives it frame by frame and writes the
 * requested results at the end. Start comes first, since it stores the world and creates the
 * backend that Step uses without checking. Finish comes last and takes the screenshot before
 * closing the backend.
 */
#include "host/inkstory/GameHost.h"

#include <cstdio>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixInspector.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "host/inkstory/Desktop.h"
#include "host/inkstory/Headless.h"
#include "host/inkstory/Screenshot.h"

namespace Host {

bool WantsWindow(const Options& options) {
    if (options.headless) return false;
    // The display is probed on the first call that is not headless, and the answer is kept for
    // later calls.
    static const bool display = HasDisplay();
    return display;
}

GameHost::GameHost() = default;
// Defined here, where MixInspector is a complete type; the header only declares it, and its
// unique_ptr needs the full type to delete it.
GameHost::~GameHost() = default;

namespace {
constexpr int MIX_RATE = 48000;
constexpr int MIX_CHANNELS = 2;
}  // namespace

bool GameHost::Start(Engine::World& world, const Options& options) {
    world_ = &world;
    screenshot_ = options.screenshot;
    const bool window = WantsWindow(options);
    // Opened before the backend, so an unwritable path ends the start without a window having
    // appeared.
    if (!options.frameDigests.empty()) {
        frameDigests_.open(options.frameDigests, std::ios::trunc);
        if (!frameDigests_) {
            Engine::Log::Error("Cannot write the frame digests to '" + options.frameDigests + "'");
            return false;
        }
    }
    // A headless run needs drawing too when a screenshot, statistics or digests depend on it.
    ConfigureRendering(world, window, !screenshot_.empty() || options.stats || frameDigests_.is_open());
    // On the wall clock large pictures are swapped in when ready; repeatable runs take them
    // at a fixed frame.
    Engine::SetSpritePreparedTakeWhenReady(window || options.realtime);
    if (window) {
        backend_ = std::make_unique<DesktopHost>();
    } else {
        backend_ = std::make_unique<HeadlessBackend>();
    }
    if (!backend_->Open(world)) {
        Engine::Log::Error(
            "The game needs a window on this display; run with --headless to play without one");
        return false;
    }
    if (options.mixReport && !window) {
        // The audio callback holds a plain pointer to this inspector, so the inspector must
        // outlive that audio backend. With a window the option has no effect.
        mix_ = std::make_unique<Engine::MixInspector>(MIX_RATE, MIX_CHANNELS);
        Engine::AudioSystem::Of(world).SetBackend(std::make_unique<Engine::MixingAudioBackend>(
            MIX_RATE, MIX_CHANNELS, [mix = mix_.get()](std::span<const float> frames) { mix->Feed(frames); }));
    }
    return true;
}

bool GameHost::LoadSceneFile(const Options& options) {
    // Every fault has been logged by the loader.
    return LoadSceneFileAsActive(*world_, options.sceneFile).empty();
}

bool GameHost::Step() {
    const bool stepped = backend_->Frame();
    if (stepped && frameDigests_.is_open()) {
        // The hex setting sticks to the stream, so it is reset to keep the next frame number
        // decimal. A step that returns false writes no line.
        frameDigests_ << world_->time().frameCount << ' ' << std::hex << ScreenDigest(*world_) << std::dec << '\n';
    }
    return stepped;
}

// The result reflects the screenshot alone; the mix report and the closing happen even if writing
// it failed.
bool GameHost::Finish() {
    const bool ok = screenshot_.empty() || WriteScreenshot(*world_, screenshot_);
    if (mix_) {
        std::printf("Mix: %s\n", mix_->Summary().c_str());
        for (const auto& j : mix_->jumps()) {
            // Sample frames become seconds through the mix rate: frame 72000 at 48000 a second is
            // 1.5 s.
            std::printf("  jump at %.4f s, channel %d: %.4f against %.4f around it\n",
                        static_cast<double>(j.frame) / MIX_RATE, j.channel, j.size, j.local);
        }
        // Detaches the mixing backend, whose callback points into the inspector.
        if (world_) Engine::AudioSystem::Of(*world_).SetBackend(nullptr);
    }
    if (backend_) backend_->Close();
    return ok;
}

}  // namespace Host
