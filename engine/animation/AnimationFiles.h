#pragma once
// Reading animation files: every fault is collected with the file and the place, up to a
// limit, and a file with any fault loads nothing (the rule of scene files).
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace Engine {

inline constexpr size_t MAX_ANIMATION_FILE_ERRORS = 50;

class AssetReader {
public:
    AssetReader(std::string path, std::vector<std::string>& errors) : path_(std::move(path)), errors_(errors) {}

    // Always false, so readers can `return Fail(...)`.
    bool Fail(const std::string& at, const std::string& message);
    // A message that already names its file (from a nested reader).
    void Add(const std::string& message) {
        if (errors_.size() < MAX_ANIMATION_FILE_ERRORS) errors_.push_back(message);
    }
    bool TooMany() const { return errors_.size() >= MAX_ANIMATION_FILE_ERRORS; }
    // Unknown members are faults, so a misspelt key never passes silently.
    bool Known(const Json& object, std::initializer_list<const char*> names, const std::string& at);
    // A finite number of seconds, 0 or more.
    bool Seconds(const Json& value, float& out, const std::string& what);
    bool Number(const Json& value, float& out, const std::string& what);
    bool OptionalString(const Json& object, const char* key, std::string& out, const std::string& at);
    bool RequiredString(const Json& object, const char* key, std::string& out, const std::string& at);
    bool Bool(const Json& object, const char* key, bool& out, const std::string& at);
    // "format", when given, must be 1.
    bool Format(const Json& document);

private:
    std::string path_;
    std::vector<std::string>& errors_;
};

// The errors as one text, one per line, for asset loaders that report a single string.
std::string JoinErrors(const std::vector<std::string>& errors);

}  // namespace Engine
