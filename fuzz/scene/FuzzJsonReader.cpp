// Differential: whatever the fast reader accepts, nlohmann must accept too and read the same.
#include <string_view>

#include "engine/scene/JsonReader.h"

using Engine::Json;

namespace {

bool Same(const Json& a, const Json& b) {
    // Integers come before the type check because nlohmann has separate signed and unsigned types,
    // and the two readers may store the same number differently.
    if (a.is_number_integer() && b.is_number_integer()) {
        return a.get<unsigned long long>() == b.get<unsigned long long>();
    }
    // Equal sizes also keep the paired loops below from running past the end of b.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!Same(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
            if (it.key() != jt.key() || !Same(*it, *jt)) return false;
        }
        return true;
    }
    // NaN is unequal to itself, so two NaNs are matched explicitly.
    if (a.is_number_float()) return a.get<double>() == b.get<double>() || (a.get<double>() != a.get<double>() && b.get<double>() != b.get<double>());
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto fast = Engine::detail::ReadJsonFast(text, 64);
    // Only acceptance is tested: the fast reader may refuse text that nlohmann would take.
    if (!fast) return 0;
    Json slow;
    try {
        slow = Json::parse(text);
    } catch (const std::exception&) {
        __builtin_trap();  // the fast reader took text the reference reader refuses
    }
    if (!Same(*fast, slow)) __builtin_trap();
    return 0;
}
