/*
 * Keeps a list of named commands and a bounded list of printed lines, and runs typed text against
 * them. Execute splits a line into words, echoes it, finds the command, checks the argument count
 * and calls the handler; the echo and its failure reports go through Print, which escapes control
 * bytes and drops the oldest lines. The view object lives only from OnEnable to OnDisable, while
 * commands and lines outlast it.
 */
#include "engine/console/DeveloperConsole.h"

#include <algorithm>
#include <exception>
#include <sstream>

#include "engine/console/ConsoleView.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"

namespace Engine {

// Defined here, where ConsoleView is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
DeveloperConsole::DeveloperConsole() = default;
DeveloperConsole::~DeveloperConsole() = default;

void DeveloperConsole::RegisterCommand(std::string name, int minArguments, int maxArguments, std::string help,
                                       Handler handler) {
    // The minimum is clamped first because the maximum is then raised to it: (-1, -5) becomes 0 to
    // 0, and (3, 1) becomes 3 to 3.
    minArguments = std::max(0, minArguments);
    maxArguments = std::max(minArguments, maxArguments);
    Command command{std::move(name), minArguments, maxArguments, std::move(help), std::move(handler)};
    // Replacing in place keeps names unique and leaves the command at its old position in the help
    // list.
    for (auto& c : commands_) {
        if (c.name == command.name) {
            c = std::move(command);
            return;
        }
    }
    commands_.push_back(std::move(command));
}

void DeveloperConsole::UnregisterCommand(std::string_view name) {
    std::erase_if(commands_, [&](const Command& c) { return c.name == name; });
}

// The pointer leads into commands_, so registering or removing a command may leave it dangling;
// use it at once or copy what you need.
const DeveloperConsole::Command* DeveloperConsole::FindCommand(std::string_view name) const {
    for (const auto& c : commands_) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

namespace {
// A line may carry outside text: control bytes are shown, not obeyed (a NUL ended the line
// on screen and hid the rest).
std::string Visible(std::string line) {
    static constexpr char HEX[] = "0123456789abcdef";
    if (std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) return line;
    std::string out;
    // Reading bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control range. Byte 0x1b
    // gives HEX[1] and HEX[11], so it prints as \x1b.
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
}  // namespace

void DeveloperConsole::Print(std::string line) {
    lines_.push_back(Visible(std::move(line)));
    while (lines_.size() > MAX_LINES) lines_.pop_front();
}

namespace {
// Words the bounds for messages: 0 and 0 give "no arguments", 1 and 1 give "1 argument", 1 and 2
// give "1 to 2 arguments".
std::string Bounds(const DeveloperConsole::Command& c) {
    if (c.minArguments == c.maxArguments) {
        return c.minArguments == 0 ? "no arguments" : std::to_string(c.minArguments) + (c.minArguments == 1 ? " argument" : " arguments");
    }
    return std::to_string(c.minArguments) + " to " + std::to_string(c.maxArguments) + " arguments";
}
}  // namespace

bool DeveloperConsole::Execute(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string name;
    words >> name;
    // A blank line fails silently, before anything is echoed.
    if (name.empty()) return false;
    Arguments arguments;
    for (std::string w; words >> w;) arguments.push_back(w);
    Print("> " + std::string(line));
    // Tested before the lookup, so a registered command called "help" is listed but not run from
    // here. Extra words after it are ignored.
    if (name == "help") {
        for (const auto& c : commands_) Print(c.name + " (" + Bounds(c) + "): " + c.help);
        return true;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        Print("Unknown command '" + name + "'; 'help' lists the commands");
        return false;
    }
    const int count = static_cast<int>(arguments.size());
    if (count < command->minArguments || count > command->maxArguments) {
        Print("'" + name + "' takes " + Bounds(*command) + ", not " + std::to_string(count) + ": " + command->help);
        return false;
    }
    // A command with an empty handler counts as a success. Exceptions not derived from
    // std::exception pass through to the caller.
    try {
        Handler handler = command->handler;  // the command may register or remove commands
        if (handler) handler(arguments);
    } catch (const std::exception& e) {
        Print(std::string("Error: ") + e.what());
        return false;
    }
    return true;
}

void DeveloperConsole::OnEnable() {
    if (!viewer_) viewer_ = std::make_unique<ConsoleView>(*this);
}

void DeveloperConsole::OnDisable() { viewer_.reset(); }

INKSTORY_COMPONENT(DeveloperConsole, "DeveloperConsole") {
    type.Field("showButtons", &DeveloperConsole::showButtons)
        .Field("buttonsRightAligned", &DeveloperConsole::buttonsRightAligned)
        .Operation("ShowSmall", &DeveloperConsole::ShowSmall)
        .Operation("Close", &DeveloperConsole::Close);
}

}  // namespace Engine
