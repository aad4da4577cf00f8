/*
 * Checks a JSON object of named numbers against the caller's list of names and float pointers, and
 * stores each value through its pointer as soon as it passes.
 */
#include "engine/scene/NumberAsset.h"

#include <cmath>

#include "engine/core/Json.h"
#include "engine/platform/Files.h"

namespace Engine {

bool ReadNumberAsset(const std::string& path, const std::vector<std::pair<std::string, float*>>& members,
                     std::string& error) {
    std::string names;
    // Members a and b give "a, b", which two of the error texts list as the expected names.
    for (const auto& [name, target] : members) names += (names.empty() ? "" : ", ") + name;
    auto document = ReadAssetJson(path, "file");
    if (!document) {
        error = document.Error();
        return false;
    }
    const Json& json = document.Value();
    if (!json.is_object()) {
        error = "expected a JSON object with the numbers " + names;
        return false;
    }
    // A name the file leaves out keeps the float its target had, and on false the members before
    // the faulty one are already stored.
    for (auto it = json.begin(); it != json.end(); ++it) {
        float* target = nullptr;
        for (const auto& [name, t] : members) {
            if (name == it.key()) target = t;
        }
        if (!target) {
            error = "unknown member '" + it.key() + "' (expected " + names + ")";
            return false;
        }
        if (!it.value().is_number() || !std::isfinite(it.value().get<double>()) || it.value().get<double>() < 0) {
            error = "'" + it.key() + "' must be a number of 0 or more";
            return false;
        }
        *target = it.value().get<float>();
    }
    return true;
}

}  // namespace Engine
