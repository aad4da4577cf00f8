#pragma once
// The developer console: commands registered with their argument bounds and help texts, typed
// into an input line (or pressed as on-screen buttons), and a view of the lines printed. The
// view is drawn by Dear ImGui over the game (ConsoleView.h); this part knows no drawing, so it
// can be driven and checked without a screen.
//
//   auto* console = object->AddComponent<DeveloperConsole>();
//   console->RegisterCommand("goto", 1, 2, "Go to level", [&](const auto& args) { ... });
//   console->Execute("goto 0_1_2");   // prints "> goto 0_1_2", then what the command prints
//
// A command that throws std::exception is reported as "Error: " + its message; what it did
// before throwing stays done, so commands check before they change anything.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class ConsoleView;

class DeveloperConsole : public Component {
public:
    using Arguments = std::vector<std::string>;
    using Handler = std::function<void(const Arguments& arguments)>;
    struct Command {
        std::string name;
        int minArguments = 0;
        int maxArguments = 0;
        std::string help;
        Handler handler;
    };
    enum class ViewSize { closed, small, full };

    static constexpr size_t MAX_LINES = 200;

    DeveloperConsole();
    ~DeveloperConsole() override;

    // Registering a name again replaces the command. Names have no spaces; bounds are clamped
    // to 0 <= min <= max.
    void RegisterCommand(std::string name, int minArguments, int maxArguments, std::string help, Handler handler);
    void UnregisterCommand(std::string_view name);
    const Command* FindCommand(std::string_view name) const;
    const std::vector<Command>& commands() const { return commands_; }

    // Runs one line: the first word names the command, the rest are its arguments (split at
    // spaces). Unknown commands, wrong argument counts and failures are printed; false then.
    bool Execute(std::string_view line);

    void Print(std::string line);
    const std::deque<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

    // Buttons for the commands that take no arguments, shown beside the input line.
    bool showButtons = true;
    bool buttonsRightAligned = true;

    ViewSize viewSize() const { return view_; }
    void Open(ViewSize size) { view_ = size; }
    void ShowSmall() { view_ = ViewSize::small; }
    void Close() { view_ = ViewSize::closed; }
    bool isOpen() const { return view_ != ViewSize::closed; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Command> commands_;
    std::deque<std::string> lines_;
    ViewSize view_ = ViewSize::closed;
    std::unique_ptr<ConsoleView> viewer_;
};

}  // namespace Engine
