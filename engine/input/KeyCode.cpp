/*
 * Turns key codes into names and back through one table, and registers the same pairs for scene
 * fields during static initialisation.
 */
#include "engine/input/KeyCode.h"

#include <array>

#include "engine/scene/FieldCodec.h"

namespace Engine {
namespace {
// Built from the list that also makes the enum, so the index equals the key's value.
constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES = {
#define INKSTORY_KEY_NAME(name) #name,
    INKSTORY_KEY_CODES(INKSTORY_KEY_NAME)
#undef INKSTORY_KEY_NAME
};
}  // namespace

std::string_view KeyName(KeyCode key) {
    int i = static_cast<int>(key);
    // KeyCode::count and out-of-range casts give "none".
    return i >= 0 && i < KEY_COUNT ? KEY_NAMES[static_cast<size_t>(i)] : std::string_view("none");
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // Exact, case-sensitive match; "count" is not found.
    for (int i = 0; i < KEY_COUNT; ++i) {
        if (KEY_NAMES[static_cast<size_t>(i)] == name) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

// Scene fields of type KeyCode read the same names.
[[maybe_unused]] static const bool keyCodesRegistered = RegisterEnum(typeid(KeyCode), [] {
    EnumInfo info{"KeyCode", {}};
    for (int i = 0; i < KEY_COUNT; ++i)
        info.members.emplace_back(std::string(KEY_NAMES[static_cast<size_t>(i)]), i);
    return info;
}());

}  // namespace Engine
