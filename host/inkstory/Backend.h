#pragma once
// How a run of the game is shown and paced. GameHost picks one backend (the desktop window, or
// headless when --headless is given or no display exists); the frame loop calls Frame until it
// says the run is over and never asks which backend it has.
namespace Engine {
class World;
}

namespace Host {

class Backend {
public:
    virtual ~Backend() = default;
    // Starts showing the world. False, with a log line saying why, when it cannot.
    virtual bool Open(Engine::World& world) = 0;
    // One frame: the backend's events, one step of the world, showing it, pacing. False once the
    // run should end (the window was closed, or the game asked to quit).
    virtual bool Frame() = 0;
    // Stops showing; safe to call twice.
    virtual void Close() = 0;
    // True when a person may be looking: a window follows the wall clock and stays until closed.
    virtual bool windowed() const = 0;
};

}  // namespace Host
