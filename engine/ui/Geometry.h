#pragma once
// Rectangles and 2D affine maps of the UI. Screen and canvas coordinates
// have their origin at the top left with y growing downwards.
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace eng::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// p' = (a * x + c * y + tx, b * x + d * y + ty)
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // The size one local unit has on screen (for a uniform scale).
    float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
    bool AxisAligned() const { return b == 0 && c == 0; }
    // False when singular (a zero scale: nothing maps back).
    bool Invert(Affine2D& out) const {
        float det = Determinant();
        if (det == 0) return false;
        float inv = 1.0f / det;
        out = {d * inv, -b * inv, -c * inv, a * inv, 0, 0};
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    static Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive degrees turn counter-clockwise as seen on the screen.
    static Affine2D Rotate(float degrees) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, sn, cs, 0, 0};
    }
};

// The screen-space bounding box of a local rect.
inline Rect Bounds(const Affine2D& m, const Rect& r) {
    Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.xMax(), r.yMax()}), m.Apply({r.x, r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

inline Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace eng::ui
