#pragma once
// Keys the game reads: arrows, the action keys and the letters and digits a desktop player or
// a developer console types. Names (KeyName) are the member names, as scene files and input
// scripts spell them.
#include <optional>
#include <string_view>

namespace Engine {

// clang-format off
#define INKSTORY_KEY_CODES(X)                                                                     \
    X(none) X(upArrow) X(downArrow) X(leftArrow) X(rightArrow) X(space) X(enter) X(escape)        \
    X(backspace) X(tab) X(leftShift) X(rightShift) X(leftControl) X(rightControl) X(backQuote)    \
    X(alpha0) X(alpha1) X(alpha2) X(alpha3) X(alpha4) X(alpha5) X(alpha6) X(alpha7) X(alpha8)     \
    X(alpha9) X(a) X(b) X(c) X(d) X(e) X(f) X(g) X(h) X(i) X(j) X(k) X(l) X(m) X(n) X(o) X(p)     \
    X(q) X(r) X(s) X(t) X(u) X(v) X(w) X(x) X(y) X(z) X(minus) X(period)
// clang-format on

enum class KeyCode : int {
#define INKSTORY_KEY_MEMBER(name) name,
    INKSTORY_KEY_CODES(INKSTORY_KEY_MEMBER)
#undef INKSTORY_KEY_MEMBER
        count
};

constexpr int KEY_COUNT = static_cast<int>(KeyCode::count);

std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);

}  // namespace Engine
