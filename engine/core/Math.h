/*
 * Does vector, quaternion and colour arithmetic on plain values with no shared state. Rotations
 * are held as quaternions: AngleAxis builds one from degrees, Euler multiplies three of them, and
 * EulerAngles reads the angles back through rotation matrix entries. Normalizing, inverting and
 * spherical interpolation guard their divisions and fall back to a zero vector, the identity or a
 * linear blend. Turning a vector expects a unit quaternion.
 */
#pragma once
// Small value types for positions, rotations and colours. Angles at the API are in degrees;
// rotations compose like a mainstream engine's: Euler angles apply Z, then X, then Y.
#include <algorithm>
#include <cmath>

namespace Engine {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

namespace Mathf {
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is relative for large values and never below 1e-6: 1000 and 1000.0005 count as
// equal because the limit there is 0.001.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float from, float to) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough: from 350 to 10 gives -340, then 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
}  // namespace Mathf

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float l = Length();
        // A vector too short to have a dependable direction becomes zero, so callers must expect a
        // result of length 0.
        return l > 1e-5f ? *this / l : Vec2{};
    }
    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can stand where a Vec3 is expected; the way back is explicit because it
    // drops z.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    explicit operator Vec2() const { return {x, y}; }
    Vec2 xy() const { return {x, y}; }
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-5f ? *this / l : Vec3{};
    }
    static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

// Starts as the identity. Equality compares components, so q and -q differ here although they are
// the same rotation; Angle gives 0 for them.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 n = axis.Normalized();
        // A quaternion holds the sine and cosine of half the angle: 90 degrees about Y gives (0,
        // 0.7071, 0, 0.7071).
        float h = degrees * DEG2RAD * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation by Z, then X, then Y degrees.
    static Quat Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, so the order of this product is what makes Z apply
        // before X and Y.
        return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

    // Euler angles in [0, 360) that Euler() turns back into this rotation.
    Vec3 EulerAngles() const {
        // Entries of R = Ry * Rx * Rz, where R12 = -sin(x), R02/R22 give y and R10/R11 give z.
        Quat q = Normalized();
        float m12 = 2 * (q.y * q.z - q.w * q.x);
        float ex, ey, ez;
        // Within about a quarter degree of x = 90 or -90 both arguments of each atan2 below shrink
        // towards 0, so Y and Z can no longer be told apart.
        if (std::fabs(m12) < 0.99999f) {
            ex = std::asin(-m12);
            ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
        } else {  // gimbal lock: fold Z into Y
            ex = m12 < 0 ? PI / 2 : -PI / 2;
            // Only a combination of Y and Z is left, and Y takes it all: Euler(90, 30, 10) reads
            // back as (90, 20, 0), which is the same rotation.
            ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
            ez = 0;
        }
        auto wrap = [](float rad) {
            float d = std::fmod(rad * RAD2DEG, 360.0f);
            if (d < 0) d += 360.0f;
            // Rounding can turn an angle of 0 into a tiny negative one, which the line above lifts
            // to almost 360; it is brought back to 0.
            if (d >= 359.9995f) d = 0;
            return d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }

    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Gives q * v * inverse(q) for a unit quaternion without two full products. For 90 degrees
    // about Y and v = (0, 0, 1), t is (1.4142, 0, 0), t * w adds (1, 0, 0) and the last term adds
    // (0, 0, -1), leaving (1, 0, 0).
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    Quat Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return Identity();
        // Dividing by the squared length makes this the true inverse for quaternions that are not
        // of unit length too.
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n < 1e-8f) return Identity();
        return {x / n, y / n, z / n, w / n};
    }
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(Quat a, Quat b) {
        // The absolute value makes q and -q count as one rotation, and the cap keeps rounding from
        // handing acos a value above 1, which would give NaN. Angles below about 0.16 degrees come
        // out as 0.
        float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * RAD2DEG;
    }
    // Spherical interpolation along the shorter arc.
    static Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quat SlerpUnclamped(Quat a, Quat b, float t) {
        a = a.Normalized();
        b = b.Normalized();
        float d = Dot(a, b);
        if (d < 0) {
            // Negating all four parts keeps the rotation but puts b on the near side of a, so the
            // blend takes the shorter arc.
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // For nearly equal rotations sin(th) is close to 0 and the division below would lose its
        // precision, so a normalized straight blend stands in.
        if (d > 0.9995f) {
            Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                   a.w + (b.w - a.w) * t};
            return r.Normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        // Halfway between rotations 90 degrees apart, th is 45 degrees and both weights are 0.3827
        // / 0.7071 = 0.5412, which keeps the result at unit length.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        // Alpha blends like the other channels: White to Clear at 0.25 gives 0.75 in all four.
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace Engine
