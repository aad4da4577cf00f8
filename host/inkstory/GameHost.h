#pragma once
// How a run of the game is shown: in the desktop window when a display exists and --headless
// was not given, headless otherwise; the screenshot (--screenshot) written when the run ends;
// a single scene file (--scene-file) loaded in place of the build's first scene; a digest of
// every frame (--frame-digests) for comparing runs; the sound mixed and listened to for faults
// (--mix-report, headless), reported at the end.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/inkstory/Backend.h"
#include "host/inkstory/Options.h"

namespace Engine {
class World;
class MixInspector;
}

namespace Host {

// True when this run gets a window. Decided once per process.
bool WantsWindow(const Options& options);

class GameHost {
public:
    // Opens the window when WantsWindow, and turns the screen's rendering on when it is looked
    // at. False (logged) when a window was wanted and cannot be opened.
    bool Start(Engine::World& world, const Options& options);
    bool windowed() const { return backend_ && backend_->windowed(); }
    // Loads options.sceneFile as the active scene; false (each fault logged) when it fails.
    bool LoadSceneFile(const Options& options);
    // One frame of the backend (the window's events, step, show, pace; or a headless step).
    // False once the window was closed.
    bool Step();
    // Writes the screenshot when one was asked for; false when it could not be written.
    bool Finish();
    GameHost();
    ~GameHost();

private:
    Engine::World* world_ = nullptr;
    std::unique_ptr<Backend> backend_;
    std::string screenshot_;
    std::ofstream frameDigests_;
    std::unique_ptr<Engine::MixInspector> mix_;
};

}  // namespace Host
