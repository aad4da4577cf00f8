#pragma once
// The desktop host: a window shaped like a phone held upright, showing the render system's
// screen (720x1280 logical pixels, letterboxed and scaled to the window, which may be resized),
// feeding the Input subsystem (the mouse as the first touch and primary pointer, the fingers of
// a touch screen as touches, the keyboard's arrows and action keys), playing the audio players
// through the sound device, and reporting pause (minimised) and focus to Engine::Application.
//
// The world steps once per Frame(), paced to 60 frames a second; while the window is minimised
// the game is paused and does not step. Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "host/inkstory/Backend.h"

namespace Engine {
class World;
}

namespace Host {

// True when a display is there to open a window on: DISPLAY or WAYLAND_DISPLAY is set and
// SDL's video can start on it (it then stays started for DesktopHost::Open).
bool HasDisplay();

struct DesktopOptions {
    std::string title = "Inkstory";
    bool audio = true;
    // Frames per second the loop paces itself to (vsync, where the driver gives it, does too).
    int framesPerSecond = 60;
};

class DesktopHost final : public Backend {
public:
    DesktopHost();
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window (and the sound device, without which the game plays silently). False,
    // with a log line saying why, when no window can be opened.
    bool Open(Engine::World& world, const DesktopOptions& options);
    bool Open(Engine::World& world) override { return Open(world, DesktopOptions{}); }
    // Handles the window's events, steps the world once and shows the frame. False once the
    // window was closed (or the game asked to quit): the caller leaves its loop.
    bool Frame() override;
    // Closes the sound device (the game falls back to silent audio) and the window. Safe to call
    // twice; the destructor calls it.
    void Close() override;

    bool isOpen() const;
    bool windowed() const override { return true; }
    // The window's current size in screen points (tests, diagnostics).
    void WindowSize(int& width, int& height) const;
    // Asks for another window size, as a player dragging its edge would; the window manager
    // may take a few frames to apply it.
    void SetWindowSize(int width, int height);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Host
