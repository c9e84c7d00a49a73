#pragma once
// Small vector and rotation types for a runner: enough for transforms,
// placement and distances. No matrices beyond what transforms need.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vec4&, const Vec4&) = default;
};

// Unit quaternion. Euler angles are degrees applied z, then x, then y
// (the usual convention of engines with +y up and +z forward).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, const Vec3& axis) {
        float len = axis.Length();
        if (len <= 0) return {};
        float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
        float s = std::sin(half) / len;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    static Quat Euler(const Vec3& deg) {
        return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
    }
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Degrees in 0..360, the inverse of Euler.
    Vec3 EulerAngles() const {
        const float rad = 180.0f / 3.14159265358979f;
        float sx = 2.0f * (w * x - y * z);
        sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
        Vec3 e{std::asin(sx) * rad, std::atan2(2.0f * (w * y + x * z), 1 - 2.0f * (x * x + y * y)) * rad,
               std::atan2(2.0f * (w * z + x * y), 1 - 2.0f * (x * x + z * z)) * rad};
        auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
        return {wrap(e.x), wrap(e.y), wrap(e.z)};
    }
    friend bool operator==(const Quat&, const Quat&) = default;
};

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int RoundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }
inline long long RoundToLong(double v) { return static_cast<long long>(std::nearbyint(v)); }

}  // namespace eng
