#pragma once
// Small vector types used throughout the engine and the game. World units, not pixels.

#include <cmath>

namespace ef {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

/// Unit quaternion (x, y, z, w); the engine only rotates about z.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat fromZDegrees(float deg) {
        float h = deg * 3.14159265358979f / 360.0f;
        return {0, 0, std::sin(h), std::cos(h)};
    }
};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

/// Rotates v by deg degrees counter-clockwise. Exact for multiples of 90.
inline Vec2 rotateDegrees(Vec2 v, float deg) {
    if (deg == 0) return v;
    float c, s;
    float m = std::fmod(deg, 360.0f);
    if (m < 0) m += 360.0f;
    if (m == 90)
        c = 0, s = 1;
    else if (m == 180)
        c = -1, s = 0;
    else if (m == 270)
        c = 0, s = -1;
    else
        c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

/// Moves `from` towards `to` by at most maxStep, landing exactly on `to` when within reach.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float len = d.length();
    if (len <= maxStep || len == 0) return to;
    return from + d * (maxStep / len);
}

}  // namespace ef
