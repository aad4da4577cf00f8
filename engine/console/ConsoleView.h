#pragma once
// The developer console's view: a Dear ImGui window over the game, drawn by the game's own
// renderer as an overlay pass (solid triangles as polygons, glyphs as clipped pieces of the
// font atlas), with the mouse or first finger and the keyboard fed from the engine's input.
// Only a console that is open costs anything per frame.
#include <memory>

namespace Engine {

class DeveloperConsole;

class ConsoleView {
public:
    explicit ConsoleView(DeveloperConsole& console);
    ~ConsoleView();
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Engine
