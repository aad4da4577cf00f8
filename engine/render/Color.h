#pragma once
// Colours at the API: straight (not premultiplied) alpha, float channels in 0..1, the way a
// mainstream engine's textures and materials speak. Storage formats convert at the boundary.
#include <cmath>
#include <cstdint>

namespace Engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // 8-bit channels, as stored in pictures and image files.
    static constexpr Color FromBytes(uint8_t red, uint8_t green, uint8_t blue,
                                     uint8_t alpha = 255) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Approximate equality: the squared distance of the four channels below 1e-10. It absorbs float
// arithmetic error, not 8-bit quantisation: 0.5 written to a picture reads back as 128/255.
inline bool Approximately(const Color& x, const Color& y) {
    const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// A channel in 0..1 as a byte: clamped, rounded to nearest.
inline uint8_t ChannelToByte(float value) {
    if (!(value > 0.0f)) return 0;  // also catches NaN
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

namespace Colors {
inline constexpr Color clear{0, 0, 0, 0};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color cyan{0, 1, 1, 1};
inline constexpr Color magenta{1, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1};
}  // namespace Colors

}  // namespace Engine
