/*
 * Hands each record to every live LogCapture and then, while the console flag is on, prints it to
 * standard error. A capture registers the address of its own record list when built and takes it
 * out when destroyed, so that list must stay in place meanwhile. The flag and the lists are
 * function-local statics built on first use, so code that runs before main can already log.
 * Nothing locks them: calls must not overlap across threads.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {
namespace {

struct LogState {
    bool console = true;
};

LogState& State() {
    static LogState state;
    return state;
}

// Every live capture's record list; a record goes to all of them.
std::vector<std::vector<LogRecord>*>& CaptureLists() {
    static std::vector<std::vector<LogRecord>*> lists;
    return lists;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "";
        case LogLevel::warning: return "warning: ";
        case LogLevel::error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    for (auto* list : CaptureLists()) list->push_back({level, std::string(text)});
    if (State().console) {
        // A string_view need not end in a null character, so its length goes along as the
        // precision.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
}

bool Log::SetConsoleEnabled(bool enabled) {
    bool old = State().console;
    State().console = enabled;
    return old;
}

LogCapture::LogCapture() { CaptureLists().push_back(&records_); }

LogCapture::~LogCapture() {
    auto& lists = CaptureLists();
    // Removal goes by address, not position, so captures may end in any order.
    lists.erase(std::remove(lists.begin(), lists.end(), &records_), lists.end());
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const LogRecord& r) { return r.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.text.find(text) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    return std::count_if(records_.begin(), records_.end(),
                         [&](const LogRecord& r) { return r.level == level; });
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const auto& r : records_) {
        out += Prefix(r.level);
        out += r.text;
        out += '\n';
    }
    return out;
}

}  // namespace Engine
