/*
 * Reads vector icons from JSON and draws them into RGBA textures on demand. ParseIcon checks the
 * description strictly and fills the view box and the shape list; the content system reaches it
 * through ReadIcon, registered at start-up. When a texture is asked for, Icon::Texture picks a
 * size and has Rasterize draw it the first time, blending the shapes in list order, so later ones
 * lie on top. Edges are smoothed from each shape's signed distance. The parsing code relies on
 * ctx.Fail not returning, and the drawing code relies on the limits ParseIcon enforces.
 */
#include "engine/ui/Icon.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Content.h"
#include "engine/ui/Markup.h"

namespace eng::ui {

namespace {

Vec2 ReadPoint(const Json& j, LoadContext& ctx) {
    Vec2 v;
    FieldTraits<Vec2>::Read(j, v, ctx);
    return v;
}

float ReadNumber(const Json& j, LoadContext& ctx, float minimum) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + j.dump());
    float v = j.get<float>();
    // The minimum itself is allowed. The message prints it as an integer, so a fractional minimum
    // would be shown cut off.
    if (v < minimum) ctx.Fail("must be at least " + std::to_string(static_cast<int>(minimum)) + ", got " + j.dump());
    return v;
}

Vec4 ReadColor(const Json& j, LoadContext& ctx) {
    Vec4 c;
    if (j.is_string()) {
        if (!ParseColor(j.get<std::string>(), c)) ctx.Fail("unknown colour " + j.dump() + " (a name, #RRGGBB or #RRGGBBAA)");
        return c;
    }
    // Only four components are taken; an array of three is refused rather than given an alpha.
    if (j.is_array() && j.size() == 4) {
        FieldTraits<Vec4>::Read(j, c, ctx);
        return c;
    }
    ctx.Fail("expected a colour (a name, #RRGGBB, #RRGGBBAA or [r, g, b, a]), got " + j.dump());
}

// ---- signed distances, in design units (negative inside) ----------------

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float BoxDistance(Vec2 p, Vec2 lo, Vec2 hi, float round) {
    float cx = (lo.x + hi.x) * 0.5f, cy = (lo.y + hi.y) * 0.5f;
    // The box is shrunk by the corner radius and the final "- round" grows it back, which rounds
    // the corners. For a box from 0 to 10 with round 2, the edge point (10, 5) gives qx 2, qy -3
    // and 2 - 2 = 0, while the corner (10, 10) gives 2.83 - 2 = 0.83, so it lies outside.
    float hx = (hi.x - lo.x) * 0.5f - round, hy = (hi.y - lo.y) * 0.5f - round;
    float qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    // The first term measures points outside the shrunk box, the second those inside it; one of
    // the two is 0.
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Two equal points have no direction; t 0 then measures the distance to that point.
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Beyond the ends the nearest point is the end itself, which gives lines round caps and round
    // joints.
    t = std::clamp(t, 0.0f, 1.0f);
    return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

float PolygonDistance(Vec2 p, const std::vector<Vec2>& pts) {
    float best = std::numeric_limits<float>::max();
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is included without
    // repeating the first point in the list.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2& a = pts[i];
        const Vec2& b = pts[j];
        best = std::min(best, SegmentDistance(p, a, b));
        // Even-odd test: each edge crossed to the right of p flips the side, so an area wound
        // round twice becomes a hole. The uneven comparison counts a shared corner once and skips
        // level edges, whose height of 0 would be a divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
}

float Distance(const IconShape& s, Vec2 p) {
    float d = 0;
    switch (s.kind) {
        case IconShape::Kind::circle: d = Length(p.x - s.center.x, p.y - s.center.y) - s.radius; break;
        case IconShape::Kind::rect: d = BoxDistance(p, s.min, s.max, 0); break;
        case IconShape::Kind::roundrect: d = BoxDistance(p, s.min, s.max, s.radius); break;
        // Polygons and lines return here, before the stroke step.
        case IconShape::Kind::polygon: return PolygonDistance(p, s.points);
        case IconShape::Kind::line: {
            float best = std::numeric_limits<float>::max();
            for (size_t i = 0; i + 1 < s.points.size(); ++i) best = std::min(best, SegmentDistance(p, s.points[i], s.points[i + 1]));
            return best - s.width * 0.5f;
        }
    }
    // The stroke lies wholly inside the edge. With radius 10 and stroke 2 the result is 0 at 10,
    // -1 at 9 and 0 again at 8, so the ring fills 8 to 10.
    return s.stroke > 0 ? std::fabs(d + s.stroke * 0.5f) - s.stroke * 0.5f : d;
}

// The shape's extent in design units (outlines included).
void ShapeBounds(const IconShape& s, Vec2& lo, Vec2& hi) {
    switch (s.kind) {
        case IconShape::Kind::circle:
            lo = {s.center.x - s.radius, s.center.y - s.radius};
            hi = {s.center.x + s.radius, s.center.y + s.radius};
            break;
        case IconShape::Kind::rect:
        case IconShape::Kind::roundrect:
            lo = s.min;
            hi = s.max;
            break;
        case IconShape::Kind::polygon:
        case IconShape::Kind::line: {
            // Needs at least one point, which ParseIcon ensures.
            lo = hi = s.points.front();
            for (const Vec2& q : s.points) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
            }
            // A line reaches half its width past its points. Strokes of the other shapes stay
            // inside the edge and need no margin.
            float pad = s.width * 0.5f;
            lo = {lo.x - pad, lo.y - pad};
            hi = {hi.x + pad, hi.y + pad};
            break;
        }
    }
}

}  // namespace

void ParseIcon(const Json& j, LoadContext& ctx, Icon& out) {
    const std::string base = "Icon";
    // ctx.field is set ahead of each check, so that a failure names the place in the JSON.
    ctx.field = base;
    if (!j.is_object()) ctx.Fail("expected {\"viewBox\": [w, h], \"shapes\": [...]}");
    // Unknown keys are refused, so a misspelt field is reported instead of being ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "viewBox" && it.key() != "shapes") {
            ctx.field = base + "." + it.key();
            ctx.Fail("unknown field (an icon has viewBox and shapes)");
        }
    if (auto v = j.find("viewBox"); v != j.end()) {
        ctx.field = base + ".viewBox";
        out.viewBox = ReadPoint(*v, ctx);
        // Rasterize and Texture divide by both sides.
        if (out.viewBox.x <= 0 || out.viewBox.y <= 0) ctx.Fail("the view box needs a positive width and height");
    }
    ctx.field = base + ".shapes";
    auto shapes = j.find("shapes");
    if (shapes == j.end() || !shapes->is_array() || shapes->empty()) ctx.Fail("expected a non-empty list of shapes");
    out.shapes.clear();
    for (size_t i = 0; i < shapes->size(); ++i) {
        const Json& sj = (*shapes)[i];
        const std::string at = base + ".shapes[" + std::to_string(i) + "]";
        ctx.field = at;
        if (!sj.is_object()) ctx.Fail("expected a shape object, got " + sj.dump());
        IconShape s;
        auto type = sj.find("type");
        if (type == sj.end() || !type->is_string()) ctx.Fail("a shape needs a \"type\": circle, rect, roundrect, polygon or line");
        const std::string kind = type->get<std::string>();
        // Each kind adds its own fields to this list, and a field of another kind, such as a
        // radius on a rect, is an error.
        std::vector<std::string> allowed = {"type", "color"};
        if (kind == "circle") {
            s.kind = IconShape::Kind::circle;
            allowed.insert(allowed.end(), {"center", "radius", "stroke"});
        } else if (kind == "rect" || kind == "roundrect") {
            s.kind = kind == "rect" ? IconShape::Kind::rect : IconShape::Kind::roundrect;
            allowed.insert(allowed.end(), {"min", "max", "stroke"});
            if (kind == "roundrect") allowed.push_back("radius");
        } else if (kind == "polygon") {
            s.kind = IconShape::Kind::polygon;
            allowed.push_back("points");
        } else if (kind == "line") {
            s.kind = IconShape::Kind::line;
            allowed.insert(allowed.end(), {"points", "width"});
        } else {
            ctx.field = at + ".type";
            ctx.Fail("unknown shape " + type->dump() + " (circle, rect, roundrect, polygon or line)");
        }
        for (auto it = sj.begin(); it != sj.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
                ctx.field = at + "." + it.key();
                ctx.Fail("unknown field for a " + kind);
            }
        auto need = [&](const char* key) -> const Json& {
            // Set before the lookup and left in place, so a failure while reading the returned
            // value names this field too.
            ctx.field = at + "." + key;
            auto f = sj.find(key);
            if (f == sj.end()) ctx.Fail(std::string("a ") + kind + " needs \"" + key + "\"");
            return *f;
        };
        if (auto c = sj.find("color"); c != sj.end()) {
            ctx.field = at + ".color";
            s.color = ReadColor(*c, ctx);
        }
        // Read for any kind, since the check above has already refused it on polygons and lines.
        if (auto st = sj.find("stroke"); st != sj.end()) {
            ctx.field = at + ".stroke";
            s.stroke = ReadNumber(*st, ctx, 0);
        }
        switch (s.kind) {
            case IconShape::Kind::circle:
                s.center = ReadPoint(need("center"), ctx);
                s.radius = ReadNumber(need("radius"), ctx, 0);
                break;
            case IconShape::Kind::rect:
            case IconShape::Kind::roundrect:
                s.min = ReadPoint(need("min"), ctx);
                s.max = ReadPoint(need("max"), ctx);
                // Equal sides pass: a box may have no width or height, but not a negative one.
                if (s.max.x < s.min.x || s.max.y < s.min.y) ctx.Fail("max is left of or above min");
                if (s.kind == IconShape::Kind::roundrect) {
                    s.radius = ReadNumber(need("radius"), ctx, 0);
                    // A 20 x 10 box allows a radius up to 5; more would make the half sizes in
                    // BoxDistance negative.
                    float limit = std::min(s.max.x - s.min.x, s.max.y - s.min.y) * 0.5f;
                    if (s.radius > limit) ctx.Fail("the corner radius is more than half the shorter side");
                }
                break;
            case IconShape::Kind::polygon:
            case IconShape::Kind::line: {
                const Json& pts = need("points");
                size_t least = s.kind == IconShape::Kind::polygon ? 3 : 2;
                if (!pts.is_array() || pts.size() < least)
                    ctx.Fail("expected a list of at least " + std::to_string(least) + " [x, y] points");
                // A copy, because the loop overwrites ctx.field with the index of each point.
                std::string pointsField = ctx.field;
                for (size_t k = 0; k < pts.size(); ++k) {
                    ctx.field = pointsField + "[" + std::to_string(k) + "]";
                    s.points.push_back(ReadPoint(pts[k], ctx));
                }
                if (s.kind == IconShape::Kind::line) s.width = ReadNumber(need("width"), ctx, 0);
                break;
            }
        }
        out.shapes.push_back(std::move(s));
    }
    // Keeps later messages from naming an icon field.
    ctx.field.clear();
}

std::unique_ptr<Asset> ReadIcon(const Json& j, LoadContext& ctx) {
    auto icon = std::make_unique<Icon>();
    ParseIcon(j, ctx, *icon);
    return icon;
}

// Image.sprite names an icon as "icons/<name>".
static const bool iconKindRegistered = [] {
    // Runs while static objects are set up; the bool exists only to have something to initialise.
    Content::RegisterAssetKind(std::type_index(typeid(Icon)), "Icon", "icons", &ReadIcon);
    return true;
}();

void Icon::Rasterize(int width, int height, Texture2D& out) const {
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    ++out.version;
    // Blending is done in floats and rounded once at the end, so stacked shapes do not add up
    // rounding errors.
    std::vector<float> color(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0.0f);
    const float sx = out.width / viewBox.x, sy = out.height / viewBox.y;
    // The two scales can differ a little because texture sizes are rounded: a 3 x 1 view box at 32
    // x 11 has 10.67 and 11. Distances need a single factor.
    const float pixelsPerUnit = std::min(sx, sy);

    for (const IconShape& s : shapes) {
        Vec2 lo, hi;
        ShapeBounds(s, lo, hi);
        // Only pixels near the shape are visited, with one spare on each side for the soft edge.
        // x1 and y1 are exclusive, and a shape outside the view box leaves the loops empty.
        int x0 = std::max(0, static_cast<int>(std::floor(lo.x * sx)) - 1);
        int y0 = std::max(0, static_cast<int>(std::floor(lo.y * sy)) - 1);
        int x1 = std::min(out.width, static_cast<int>(std::ceil(hi.x * sx)) + 1);
        int y1 = std::min(out.height, static_cast<int>(std::ceil(hi.y * sy)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Measured at the pixel's centre.
                Vec2 p{(x + 0.5f) / sx, (y + 0.5f) / sy};
                // The edge is spread over one pixel: half a pixel inside gives 1, on the edge 0.5,
                // half a pixel outside 0.
                float coverage = std::clamp(0.5f - Distance(s, p) * pixelsPerUnit, 0.0f, 1.0f);
                float a = coverage * s.color.w;
                // Also keeps outA above 0 for the division below.
                if (a <= 0) continue;
                float* d = &color[(static_cast<size_t>(y) * out.width + x) * 4];
                // "Over" in straight alpha.
                float outA = a + d[3] * (1 - a);
                for (int k = 0; k < 3; ++k) {
                    float src = k == 0 ? s.color.x : k == 1 ? s.color.y : s.color.z;
                    // Colours are weighted by alpha and divided by the result, so on an empty
                    // pixel a half covered white stays white with alpha 0.5; over opaque black it
                    // becomes 0.5 grey with alpha 1.
                    d[k] = (src * a + d[k] * d[3] * (1 - a)) / outA;
                }
                d[3] = outA;
            }
    }

    // Transparent pixels take a neighbour's colour (two rings), so that
    // filtering at the edges blends towards the shape's colour, not black.
    for (int pass = 0; pass < 2; ++pass) {
        // Reads come from the previous state and writes go to the copy; in place, colour would run
        // on along the scan within a single pass.
        std::vector<float> next = color;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                float* d = &next[(static_cast<size_t>(y) * out.width + x) * 4];
                // Visible pixels and those coloured by the first pass are left alone.
                if (color[(static_cast<size_t>(y) * out.width + x) * 4 + 3] > 0 || d[0] + d[1] + d[2] > 0) continue;
                float sum[3] = {0, 0, 0};
                float n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= out.width || ny >= out.height) continue;
                        const float* q = &color[(static_cast<size_t>(ny) * out.width + nx) * 4];
                        // Transparent neighbours count once they hold a colour, which is how the
                        // second pass builds on the first ring.
                        if (q[3] <= 0 && q[0] + q[1] + q[2] <= 0) continue;
                        sum[0] += q[0]; sum[1] += q[1]; sum[2] += q[2];
                        n += 1;
                    }
                // Alpha stays 0, so these pixels remain invisible.
                if (n > 0) for (int k = 0; k < 3; ++k) d[k] = sum[k] / n;
            }
        color.swap(next);
    }
    // Rounded to the nearest step: 0.5 is 127.5 and becomes 128.
    for (size_t i = 0; i < color.size(); ++i) out.rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255));
}

const Texture2D* Icon::Texture(int pixels) {
    // Doubling steps keep the number of textures small while an icon changes size: 100 pixels get
    // 128, and anything above 512 gets 512.
    int size = 32;
    while (size < pixels && size < 512) size *= 2;
    auto& slot = textures_[size];
    if (!slot) {
        slot = std::make_unique<Texture2D>();
        float aspect = viewBox.x / viewBox.y;
        // The longer side gets the full size and the other follows the view box, at least 1 pixel:
        // 2:1 at 64 gives 64 x 32.
        int w = aspect >= 1 ? size : std::max(1, static_cast<int>(std::lround(size * aspect)));
        int h = aspect >= 1 ? std::max(1, static_cast<int>(std::lround(size / aspect))) : size;
        Rasterize(w, h, *slot);
    }
    // The icon keeps the texture; the caller only borrows it.
    return slot.get();
}

}  // namespace eng::ui
