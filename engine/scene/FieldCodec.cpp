#include "engine/scene/FieldCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Engine {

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

bool FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (ok) {
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
            if (ok && s.size() == 9) ok = std::sscanf(s.c_str() + 7, "%02x", &a) == 1;
        }
        if (!ok) {
            ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + Describe(v));
            return false;
        }
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!ReadFloats(v, f, 3, 4, ctx, "a colour [r, g, b, a] with channels from 0 to 1")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

}  // namespace Engine
