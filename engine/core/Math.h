/*
 * Provides value types for vectors, rotations and 4x4 transforms, with rounding and motion
 * helpers, and keeps no shared state. Angles are taken in degrees and turned into radians inside.
 * Mat4::TRS folds a position, a Quat and a scale into one matrix that multiplies column vectors,
 * so in a product of two Quats or two Mat4s the right factor acts first. The rotation formulas
 * rely on unit quaternions, and nothing here renormalises them. The motion helpers advance one
 * step per call; SmoothDamp also needs its caller to keep the velocity between calls.
 */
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

// The operators work component by component and do not guard division, so dividing by zero gives
// infinities or NaN. Equality is exact, with no tolerance.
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
    // Order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the two flips the
    // sign.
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
    // The sine is divided by the axis length, so the axis need not be unit: 90 degrees about (0,
    // 2, 0) gives s = 0.707 / 2 and the result y = w = 0.707. A zero axis has no direction and
    // yields the identity.
    static Quat AngleAxis(float degrees, const Vec3& axis) {
        float len = axis.Length();
        if (len <= 0) return {};
        float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
        float s = std::sin(half) / len;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    // The rightmost factor turns a vector first, which is what puts z before x before y.
    // EulerAngles assumes this same order, so the two must change together.
    static Quat Euler(const Vec3& deg) {
        return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
    }
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Equals q * v * inverse(q) but needs only two cross products. The shortcut holds for unit
    // quaternions only.
    Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    // Negating the vector part gives the inverse only at unit length, since nothing is divided by
    // the squared length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Degrees in 0..360, the inverse of Euler.
    Vec3 EulerAngles() const {
        const float rad = 180.0f / 3.14159265358979f;
        float sx = 2.0f * (w * x - y * z);
        // Rounding can push the sine slightly past 1 or -1, where asin would return NaN.
        sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
        // These terms are entries of the matrix TRS builds at unit scale: sx is minus entry (1,
        // 2), y comes from (0, 2) and (2, 2), and z from (1, 0) and (1, 1).
        Vec3 e{std::asin(sx) * rad, std::atan2(2.0f * (w * y + x * z), 1 - 2.0f * (x * x + y * y)) * rad,
               std::atan2(2.0f * (w * z + x * y), 1 - 2.0f * (x * x + z * z)) * rad};
        // asin and atan2 can return negative angles; -90 becomes 270.
        auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
        return {wrap(e.x), wrap(e.y), wrap(e.z)};
    }
    // Compares components, so q and -q are unequal although they stand for the same rotation.
    friend bool operator==(const Quat&, const Quat&) = default;
};

// Column-major 4x4 matrix (m[column * 4 + row]), as GL reads it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    // The product is built in a separate matrix, so an assignment such as a = a * b still reads
    // the old values throughout.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float v = 0;
                for (int k = 0; k < 4; ++k) v += at(rr, k) * o.at(k, c);
                r.at(rr, c) = v;
            }
        return r;
    }
    // The point counts as having w = 1, so translation applies. The divide matters for
    // projections; a TRS matrix leaves w at 1 and skips it, and w = 0 returns the undivided
    // coordinates.
    Vec3 MultiplyPoint(const Vec3& p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }
    // Leaves out the fourth column, so a direction is turned and scaled but never moved.
    Vec3 MultiplyVector(const Vec3& v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    // Translation, then rotation, then scale applied to a point (T * R * S).
    static Mat4 TRS(const Vec3& t, const Quat& q, const Vec3& s) {
        Mat4 r;
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        // Each scale factor multiplies a whole column because scaling happens before the rotation:
        // s.x stretches the object's own x axis, whichever way it faces.
        r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x; r.at(0, 1) = 2 * (xy - wz) * s.y;       r.at(0, 2) = 2 * (xz + wy) * s.z;
        r.at(1, 0) = 2 * (xy + wz) * s.x;       r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y; r.at(1, 2) = 2 * (yz - wx) * s.z;
        r.at(2, 0) = 2 * (xz - wy) * s.x;       r.at(2, 1) = 2 * (yz + wx) * s.y;       r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }
    // Right-handed view space looking down -z, GL clip depth -1..1.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 r;
        // Dividing by 360 rather than 180 halves the angle while converting it: 90 degrees gives
        // tan(45 degrees) = 1, so f = 1.
        float f = 1.0f / std::tan(fovYDegrees * 3.14159265358979f / 360.0f);
        r.at(0, 0) = f / aspect; r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ); r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        // This row makes w equal to -z, the distance in front of the eye, and the identity's 1 at
        // (3, 3) must be cleared for that. After the divide, z = -nearZ lands on depth -1 and z =
        // -farZ on 1.
        r.at(3, 2) = -1; r.at(3, 3) = 0;
        return r;
    }
    // Maps the box linearly onto -1..1 and leaves w at 1, so size does not shrink with distance.
    // With left = 0 and right = 800, x = 0 gives -1 and x = 800 gives 1. Each pair of limits must
    // differ, as their difference is a divisor.
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
        Mat4 r;
        r.at(0, 0) = 2 / (right - left); r.at(1, 1) = 2 / (top - bottom); r.at(2, 2) = -2 / (farZ - nearZ);
        r.at(0, 3) = -(right + left) / (right - left); r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
    // General inverse (cofactors); the identity when singular.
    Mat4 Inverse() const {
        const float* a = m;
        // Holds the transposed cofactors before division, so the determinant below can reuse four
        // of them.
        float inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Expands the determinant along the first column, a[0] to a[3].
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        Mat4 r;
        if (det == 0) return r;
        for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
        return r;
    }
};

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int RoundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }
// Halves go to even in both functions because nearbyint follows the default rounding mode. The
// value must fit the target type, since the cast is undefined otherwise.
inline long long RoundToLong(double v) { return static_cast<long long>(std::nearbyint(v)); }

// An axis-aligned box by its centre and full size (meshes, colliders).
struct Bounds {
    // On each axis the box runs from center - size / 2 to center + size / 2.
    Vec3 center{};
    Vec3 size{};
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A step of at most `maxStep` from `from` towards `to` at constant speed;
// it stops exactly on the target rather than passing it.
inline float MoveTowards(float from, float to, float maxStep) {
    const float d = to - from;
    // Returning the target itself avoids a rounding remainder, so callers can test for arrival
    // with ==. From 0 to 1 in steps of 0.3 the values are about 0.3, 0.6, 0.9 and then exactly 1.
    if (std::fabs(d) <= maxStep) return to;
    return from + (d > 0 ? maxStep : -maxStep);
}
inline Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
    const Vec3 d = to - from;
    const float len = d.Length();
    // The zero test protects the division below when maxStep is negative; otherwise the first test
    // already covers a zero length.
    if (len <= maxStep || len == 0) return to;
    return from + d * (maxStep / len);
}

// One step of critically damped smoothing towards `target` with smooth time
// `smoothTime` and no speed limit; `velocity` carries over between steps. A
// step that would pass the target lands on it and stops.
inline Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when the smooth time is zero or negative.
    const float s = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / s;
    const float x = omega * deltaTime;
    // Approximates exp(-x) by a polynomial: x = 1 gives 1 / 2.715 = 0.368.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + change * omega) * deltaTime;
    // temp was built from the old velocity, so this update has to follow it. From rest at 0
    // towards 10, with smoothTime 1 and deltaTime 0.5, temp is -10, the new velocity about 7.37
    // and the result about 2.63.
    velocity = (velocity - temp * omega) * k;
    Vec3 result = target + (change + temp) * k;
    // The dot product is positive when the result lies beyond the target as seen from the start.
    // Clearing the velocity keeps the next step from carrying on past it.
    if (Vec3::Dot(target - current, result - target) > 0) {
        result = target;
        velocity = Vec3{};
    }
    return result;
}

}  // namespace eng
