/*
 * Checks JSON values one at a time while an animation file is read. A check that passes returns
 * true; one that fails goes through Fail, which adds a message with the file and place to the
 * caller's error list and returns false. A caller can therefore carry on after a fault, gather
 * more of them, and turn the list into one text with JoinErrors.
 */
#include "engine/animation/AnimationFiles.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/FieldCodec.h"

namespace Engine {

bool AssetReader::Fail(const std::string& at, const std::string& message) {
    // At the limit the message is dropped but the result is still false, so the check counts as
    // failed either way.
    if (errors_.size() < MAX_ANIMATION_FILE_ERRORS) {
        errors_.push_back((path_.empty() ? std::string("(unnamed)") : path_) + ": " + (at.empty() ? "" : at + ": ") + message);
    }
    return false;
}

bool AssetReader::Known(const Json& object, std::initializer_list<const char*> names, const std::string& at) {
    bool ok = true;
    // Goes on after a stray key instead of stopping, so one pass can report several.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::any_of(names.begin(), names.end(), [&](const char* n) { return it.key() == n; })) continue;
        std::string list;
        for (const char* n : names) {
            // A "comment" key is accepted where the caller lists it, but the hint leaves it out.
            if (std::string_view(n) != "comment") list += (list.empty() ? "" : ", ") + std::string(n);
        }
        ok = Fail(at, "unknown member '" + it.key() + "' (expected " + list + ")");
    }
    return ok;
}

bool AssetReader::Number(const Json& value, float& out, const std::string& what) {
    // Judged as a double before narrowing: 1e300 is finite as a double but would not fit a float,
    // while 1e30 does.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || std::fabs(value.get<double>()) > 1e30) {
        return Fail("", what + " must be a finite number, not " + Describe(value));
    }
    out = value.get<float>();
    return true;
}

bool AssetReader::Seconds(const Json& value, float& out, const std::string& what) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 || value.get<double>() > 1e9) {
        return Fail("", what + " must be a number of seconds, 0 or more, not " + Describe(value));
    }
    out = value.get<float>();
    return true;
}

// An absent key is a success and leaves out as it was, so the caller's default stands.
bool AssetReader::OptionalString(const Json& object, const char* key, std::string& out, const std::string& at) {
    if (!object.contains(key)) return true;
    if (!object[key].is_string()) return Fail(at, std::string("'") + key + "' must be a string, not " + Describe(object[key]));
    out = object[key].get<std::string>();
    return true;
}

bool AssetReader::RequiredString(const Json& object, const char* key, std::string& out, const std::string& at) {
    if (!object.contains(key)) return Fail(at, std::string("'") + key + "' is missing");
    // Presence is settled above, so this call only adds the type check and the copy.
    if (!OptionalString(object, key, out, at)) return false;
    if (out.empty()) return Fail(at, std::string("'") + key + "' is empty");
    return true;
}

bool AssetReader::Bool(const Json& object, const char* key, bool& out, const std::string& at) {
    if (!object.contains(key)) return true;
    if (!object[key].is_boolean()) return Fail(at, std::string("'") + key + "' must be true or false, not " + Describe(object[key]));
    out = object[key].get<bool>();
    return true;
}

bool AssetReader::Format(const Json& document) {
    if (!document.contains("format")) return true;
    const Json& f = document["format"];
    if (!f.is_number_integer() || f.get<long long>() != 1) return Fail("", "'format' must be 1, not " + Describe(f));
    return true;
}

std::string JoinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
    return out;
}

}  // namespace Engine
