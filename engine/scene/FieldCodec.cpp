/*
 * Holds the non-template part of the codecs: reading number arrays and colours. Colours come as
 * hex text or as three or four numbers.
 */
#include "engine/scene/FieldCodec.h"

#include <algorithm>
#include <cctype>

namespace Engine {

// Writes `out` while checking, so a failure at a later element leaves earlier ones changed; `out`
// needs room for maxCount floats. Elements beyond those given keep the caller's defaults.
bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                const char* what) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        ctx.Error(std::string("expected ") + what + ", got " + Describe(v));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            ctx.Error(std::string("expected ") + what + " of numbers, got " + Describe(v));
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

bool ParseHexColor(std::string_view s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); })) {
        return false;
    }
    auto digit = [](char ch) -> unsigned {
        return ch <= '9' ? static_cast<unsigned>(ch - '0') : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10);
    };
    auto channel = [&](size_t at) { return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f; };
    // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because there are no
    // eighth and ninth characters.
    out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    return true;
}

bool FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        if (!ParseHexColor(v.get_ref<const std::string&>(), out)) {
            ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + Describe(v));
            return false;
        }
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!ReadFloats(v, f, 3, 4, ctx, "a colour [r, g, b, a] with channels from 0 to 1")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

}  // namespace Engine
