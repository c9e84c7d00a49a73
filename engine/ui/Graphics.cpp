/*
 * Turns images and texts into textured triangles in a 2D draw list. An image builds a polygon in
 * its own space, maps it through toScreen and adds it as a fan; a text is laid out in screen
 * pixels and adds one quad per glyph. Both go through UiMesh, which lengthens the last draw
 * command while texture and clip stay the same, so a SetClip counts only for what is added after
 * it. A text keeps its layout between draws and lays itself out again only when its key changes.
 */
#include "engine/ui/Graphics.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Markup.h"

namespace eng::ui {

// ---- UiMesh -------------------------------------------------------------

void UiMesh::SetClip(const Rect* clip) {
    clipped_ = clip != nullptr;
    if (!clip) return;
    // Rounded outwards, so pixels the clip covers in part are still drawn: x 10.3 with width 5.2
    // gives 10 to 16, a width of 6.
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    clip_[0] = x0;
    clip_[1] = y0;
    clip_[2] = std::max(1, x1 - x0);   // a width of 0 would mean "no clip"
    clip_[3] = std::max(1, y1 - y0);
}

void UiMesh::Begin(const Texture2D* texture, uint32_t indexCount) {
    // Unclipped is written as four zeros, not as what clip_ still holds, so unclipped draws
    // compare equal whatever clip came before them.
    int cx = clipped_ ? clip_[0] : 0, cy = clipped_ ? clip_[1] : 0;
    int cw = clipped_ ? clip_[2] : 0, ch = clipped_ ? clip_[3] : 0;
    if (!list_.commands.empty()) {
        DrawCmd2D& last = list_.commands.back();
        // The last command can only grow if its range ends exactly where the new indices will
        // start.
        if (last.texture == texture && last.clipX == cx && last.clipY == cy && last.clipW == cw && last.clipH == ch &&
            last.firstIndex + last.indexCount == list_.indices.size()) {
            // Begin counts the indices before they exist, so the caller must push exactly
            // indexCount of them straight afterwards.
            last.indexCount += indexCount;
            return;
        }
    }
    DrawCmd2D cmd;
    cmd.texture = texture;
    cmd.firstIndex = static_cast<uint32_t>(list_.indices.size());
    cmd.indexCount = indexCount;
    cmd.clipX = cx;
    cmd.clipY = cy;
    cmd.clipW = cw;
    cmd.clipH = ch;
    list_.commands.push_back(cmd);
}

void UiMesh::AddFan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, uint32_t color, const Texture2D* texture) {
    // Leaves before Begin, so a degenerate polygon adds no empty command. uvs must hold an entry
    // for each point.
    if (points.size() < 3) return;
    const auto base = static_cast<uint32_t>(list_.vertices.size());
    // n points make n - 2 triangles around the first one: 5 points give 9 indices.
    Begin(texture, static_cast<uint32_t>(points.size() - 2) * 3);
    for (size_t i = 0; i < points.size(); ++i)
        list_.vertices.push_back({points[i].x, points[i].y, uvs[i].x, uvs[i].y, color});
    for (uint32_t i = 1; i + 1 < points.size(); ++i) {
        list_.indices.push_back(base);
        list_.indices.push_back(base + i);
        list_.indices.push_back(base + i + 1);
    }
}

// The corners go round the quad in order. p0 takes uv0 and p2, opposite it, takes uv2; p1 and p3
// mix the two, so the texture area is an upright rectangle even when the quad is turned.
void UiMesh::AddQuad(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 uv0, Vec2 uv2, uint32_t color, const Texture2D* texture) {
    const auto base = static_cast<uint32_t>(list_.vertices.size());
    Begin(texture, 6);
    list_.vertices.push_back({p0.x, p0.y, uv0.x, uv0.y, color});
    list_.vertices.push_back({p1.x, p1.y, uv2.x, uv0.y, color});
    list_.vertices.push_back({p2.x, p2.y, uv2.x, uv2.y, color});
    list_.vertices.push_back({p3.x, p3.y, uv0.x, uv2.y, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
}

// ---- Image --------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from the centre at `degrees` (screen angle: 0 right, 90 down)
// leaves the rect.
Vec2 BoundaryPoint(const Rect& r, float degrees) {
    float rad = degrees * kPi / 180.0f;
    float dx = std::cos(rad), dy = std::sin(rad);
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // tx and ty are the lengths at which the ray meets a vertical and a horizontal side; the
    // shorter is where it leaves. A ray parallel to a side gets a huge length instead of a
    // division by zero: in a 100 x 60 rect, 0 degrees gives tx 50, ty 1e30 and so t 50.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    Vec2 c = r.center();
    return {c.x + dx * t, c.y + dy * t};
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, hence the second step: -450 becomes -90, then 270.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

std::vector<Vec2> Image::FillPolygon(const Rect& r, FillMethod method, int origin, float amount, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return {};
    auto box = [](float x0, float y0, float x1, float y1) {
        return std::vector<Vec2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    switch (method) {
        case FillMethod::horizontal:
            // An origin other than 1 counts as 0 here and in the vertical fill.
            return origin == 1 ? box(r.xMax() - r.width * amount, r.y, r.xMax(), r.yMax())
                               : box(r.x, r.y, r.x + r.width * amount, r.yMax());
        case FillMethod::vertical:
            return origin == 1 ? box(r.x, r.y, r.xMax(), r.y + r.height * amount)
                               : box(r.x, r.yMax() - r.height * amount, r.xMax(), r.yMax());
        case FillMethod::radial360: {
            // A full turn needs no fan around the centre; the plain four corners do.
            if (amount >= 1) return box(r.x, r.y, r.xMax(), r.yMax());
            static constexpr float kStart[4] = {90, 0, 270, 180};   // bottom, right, top, left
            const float start = kStart[std::clamp(origin, 0, 3)];
            const float sweep = amount * 360.0f;
            const float dir = clockwise ? 1.0f : -1.0f;   // y down: growing angles turn clockwise
            const Vec2 c = r.center();
            std::vector<std::pair<float, Vec2>> corners;
            for (Vec2 k : {Vec2{r.x, r.y}, Vec2{r.xMax(), r.y}, Vec2{r.xMax(), r.yMax()}, Vec2{r.x, r.yMax()}}) {
                float angle = std::atan2(k.y - c.y, k.x - c.x) * 180.0f / kPi;
                // How far the sweep turns before it reaches this corner. For a square filled
                // clockwise from the top (270) by a quarter, the top right corner at -45 gives
                // -315, wrapped to 45, which is inside the sweep of 90; the top left one gives 315
                // and is left out. Without its corners the fan would cut straight across them.
                float offset = Wrap360((angle - start) * dir);
                if (offset > 0 && offset < sweep) corners.emplace_back(offset, k);
            }
            // The corners were visited in rect order, but the outline must follow the sweep or the
            // triangles would overlap.
            std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // The centre comes first because AddFan fans around the first point; past half a turn
            // the shape is no longer convex and only the centre sees all of it.
            std::vector<Vec2> poly{c, BoundaryPoint(r, start)};
            for (const auto& k : corners) poly.push_back(k.second);
            poly.push_back(BoundaryPoint(r, start + dir * sweep));
            return poly;
        }
    }
    return {};
}

Rect Image::SpriteRect(const Rect& r) const {
    if (!preserveAspect || !sprite || sprite->viewBox.y <= 0 || r.height <= 0) return r;
    float aspect = sprite->viewBox.x / sprite->viewBox.y;
    // The rect is wider than the sprite, so height decides and the spare width is split evenly: a
    // square sprite in 200 x 100 becomes 100 x 100, moved right by 50.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::Populate(UiMesh& mesh, const Rect& rect, const Affine2D& toScreen) {
    const Vec4 c = drawColor();
    if (c.w <= 0) return;
    const Rect r = SpriteRect(rect);
    if (r.width <= 0 || r.height <= 0) return;
    std::vector<Vec2> poly = imageType == ImageType::filled
                                 ? FillPolygon(r, fillMethod, fillOrigin, fillAmount, fillClockwise)
                                 : std::vector<Vec2>{{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    if (poly.size() < 3) return;

    const Texture2D* texture = nullptr;
    float wu = 0, wv = 0;
    if (Icon* icon = sprite.get()) {
        // The longer side in screen pixels picks the texture: 40 x 20 units at scale 1.5 ask for
        // 60.
        float pixels = std::max(r.width, r.height) * toScreen.UniformScale();
        texture = icon->Texture(static_cast<int>(std::ceil(pixels)));
    } else {
        texture = Fonts::White(wu, wv);
    }
    std::vector<Vec2> uvs, points;
    uvs.reserve(poly.size());
    points.reserve(poly.size());
    for (const Vec2& p : poly) {
        points.push_back(toScreen.Apply(p));
        // Taken from the untransformed point and the whole sprite rect, so a fill cuts the icon
        // off rather than squeezing it: half a horizontal fill runs u from 0 to 0.5. A plain
        // colour uses one texel for all points.
        uvs.push_back(sprite ? Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height} : Vec2{wu, wv});
    }
    mesh.AddFan(points, uvs, PackColor(c), texture);
}

// ---- Text ---------------------------------------------------------------

TextSettings Text::SettingsFor(const Affine2D& toScreen) const {
    const float s = toScreen.UniformScale();
    TextSettings st;
    // Whole pixels, at least 1: size 24 at scale 1.3 is 31.2 and becomes 31.
    st.fontSize = std::max(1, static_cast<int>(std::lround(fontSize * s)));
    st.minFontSize = std::max(1, static_cast<int>(std::lround(minFontSize * s)));
    st.style = fontStyle;
    st.alignment = alignment;
    st.wrap = wrap;
    st.lineSpacing = lineSpacing;
    st.richText = richText;
    st.bestFit = bestFit;
    // Without the tint, which Populate multiplies in per glyph, so pressing a button does not
    // force a new layout.
    st.color = color;
    // At least a pixel once asked for, so a small screen keeps the ring.
    st.outline = outlineWidth > 0 ? std::max(1.0f, outlineWidth * s) : 0.0f;
    st.outlineColor = outlineColor;
    return st;
}

void Text::Populate(UiMesh& mesh, const Rect& rect, const Affine2D& toScreen) {
    if (text.empty()) return;
    const float s = toScreen.UniformScale();
    // A collapsed transform shows nothing, and s is a divisor further down.
    if (s <= 0) return;
    const TextSettings st = SettingsFor(toScreen);
    const float w = rect.width * s, h = rect.height * s;

    // The key gathers what the layout depends on. Position is not in it, so a text that only moves
    // keeps its layout.
    std::string key = text;
    key += '\x1f';
    for (float v : {static_cast<float>(st.fontSize), static_cast<float>(st.minFontSize), w, h, st.lineSpacing, color.x,
                    color.y, color.z, color.w, st.outline, outlineColor.x, outlineColor.y, outlineColor.z,
                    outlineColor.w, static_cast<float>(Fonts::Generation())})
        key += std::to_string(v) + ',';
    key += std::to_string(static_cast<int>(fontStyle)) + std::to_string(static_cast<int>(alignment)) + (wrap ? "w" : "-") +
           (richText ? "r" : "-") + (bestFit ? "b" : "-");
    if (key != layoutKey_) {
        layout_ = Fonts::Layout(text, st, w, h);
        layoutKey_ = std::move(key);
        // A resize lays the same text out again; comparing with reportedText_ keeps that from
        // repeating the messages.
        if ((!layout_.missing.empty() || !layout_.markupProblems.empty()) && reportedText_ != text) {
            reportedText_ = text;
            std::string where = gameObject() ? gameObject()->Path() : std::string("(text)");
            if (!layout_.missing.empty()) Log::Error("Text ", where, ": ", Fonts::DescribeMissing(layout_.missing, text));
            for (const std::string& p : layout_.markupProblems)
                Log::Warning("Text ", where, ": markup: ", p, " in \"", text, "\"");
        }
    }

    const Vec4& t = tint();
    // Unrotated, unstretched text keeps whole pixels so glyphs stay sharp.
    const bool crisp = toScreen.AxisAligned() && toScreen.a > 0 && std::fabs(toScreen.a - toScreen.d) < 1e-4f;
    Vec2 origin = toScreen.Apply({rect.x, rect.y});
    origin = {std::round(origin.x), std::round(origin.y)};
    for (const GlyphQuad& q : layout_.quads) {
        uint32_t col = PackColor({q.color.x * t.x, q.color.y * t.y, q.color.z * t.z, q.color.w * t.w});
        Vec2 p0, p1, p2, p3;
        if (crisp) {
            // The quads are already in screen pixels, so they are only shifted; applying toScreen
            // would scale them twice.
            p0 = {origin.x + q.x0, origin.y + q.y0};
            p1 = {origin.x + q.x1, origin.y + q.y0};
            p2 = {origin.x + q.x1, origin.y + q.y1};
            p3 = {origin.x + q.x0, origin.y + q.y1};
        } else {
            // Back to local units first, then through the full transform: at scale 2 a glyph edge
            // at 30 pixels is 15 units from the rect's left.
            auto at = [&](float x, float y) { return toScreen.Apply({rect.x + x / s, rect.y + y / s}); };
            p0 = at(q.x0, q.y0);
            p1 = at(q.x1, q.y0);
            p2 = at(q.x1, q.y1);
            p3 = at(q.x0, q.y1);
        }
        mesh.AddQuad(p0, p1, p2, p3, {q.u0, q.v0}, {q.u1, q.v1}, col, q.texture);
    }
}

ENG_REFLECT(Image, ENG_FIELD(color), ENG_FIELD(raycastTarget), ENG_FIELD(sprite), ENG_FIELD(imageType),
            ENG_FIELD(fillMethod), ENG_FIELD(fillOrigin), ENG_FIELD(fillAmount), ENG_FIELD(fillClockwise),
            ENG_FIELD(preserveAspect))
ENG_REFLECT(Text, ENG_FIELD(color), ENG_FIELD(raycastTarget), ENG_FIELD(text), ENG_FIELD(fontSize),
            ENG_FIELD(fontStyle), ENG_FIELD(alignment), ENG_FIELD(wrap), ENG_FIELD(lineSpacing), ENG_FIELD(richText),
            ENG_FIELD(bestFit), ENG_FIELD(minFontSize), ENG_FIELD(outlineWidth), ENG_FIELD(outlineColor))
}  // namespace eng::ui
