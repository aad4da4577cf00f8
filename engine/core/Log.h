#pragma once
// Engine logging at information, warning and error level. Every line goes to the active sinks
// (standard error by default); tests attach a LogCapture to read what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { info, warning, error };

struct LogRecord {
    LogLevel level;
    std::string text;
};

namespace Log {
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::error, text); }

// Silences the standard-error sink (captures still receive every line); returns the old value.
bool SetConsoleEnabled(bool enabled);
}  // namespace Log

// Collects every record written while it lives. Captures nest; each sees all records.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& Records() const { return records_; }
    // True when some record of the level contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear() { records_.clear(); }
    // All records as one text, for test failure messages.
    std::string Dump() const;

private:
    std::vector<LogRecord> records_;
};

}  // namespace Engine
