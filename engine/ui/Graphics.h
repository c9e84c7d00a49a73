#pragma once
// What the UI draws: images (a vector icon or a plain colour, tinted,
// optionally filled in part) and texts. Both are raycast targets unless
// told otherwise; a text is not one by default, so labels laid over a
// touch area do not swallow its presses.
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Icon.h"

namespace eng::ui {

// Appends triangles to a draw list, starting a new command only when the
// texture or the clip changes.
class UiMesh {
public:
    explicit UiMesh(DrawList2D& list) : list_(list) {}
    // Screen pixels; nullptr draws unclipped.
    void SetClip(const Rect* clip);
    // A polygon that is convex or star-shaped around its first point,
    // in screen pixels.
    void AddFan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, uint32_t color, const Texture2D* texture);
    void AddQuad(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 uv0, Vec2 uv2, uint32_t color, const Texture2D* texture);

private:
    void Begin(const Texture2D* texture, uint32_t indexCount);
    DrawList2D& list_;
    bool clipped_ = false;
    int clip_[4] = {0, 0, 0, 0};
};

class Graphic : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    bool raycastTarget = true;

    // The tint a button lays over its graphic (pressed, disabled).
    void SetTint(const Vec4& tint) { tint_ = tint; }
    const Vec4& tint() const { return tint_; }
    Vec4 drawColor() const { return {color.x * tint_.x, color.y * tint_.y, color.z * tint_.z, color.w * tint_.w}; }

    // Adds this frame's triangles for `rect` (own space) drawn through `toScreen`.
    virtual void Populate(UiMesh& mesh, const Rect& rect, const Affine2D& toScreen) = 0;

private:
    Vec4 tint_{1, 1, 1, 1};
};

enum class ImageType { simple, filled };
enum class FillMethod { horizontal, vertical, radial360 };

class Image : public Graphic {
public:
    Ref<Icon> sprite;                  // empty: a plain colour
    ImageType imageType = ImageType::simple;
    FillMethod fillMethod = FillMethod::horizontal;
    // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
    // radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;         // radial360, as seen on screen
    bool preserveAspect = false;       // fit the sprite's shape inside the rect

    void Populate(UiMesh& mesh, const Rect& rect, const Affine2D& toScreen) override;

    // The drawn part of `rect` for a fill, as a polygon around its first
    // point (empty when nothing shows).
    static std::vector<Vec2> FillPolygon(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise);
    // The rect the sprite occupies inside `rect` (preserveAspect).
    Rect SpriteRect(const Rect& rect) const;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 24;                 // canvas units
    FontStyle fontStyle = FontStyle::normal;
    Alignment alignment = Alignment::upperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool bestFit = false;
    int minFontSize = 10;
    // A ring of outlineColor this wide (canvas units) around every glyph,
    // so a text reads on any background; 0 draws none. It counts as part
    // of the text: it stays inside the rect, and best fit makes room for it.
    float outlineWidth = 0;
    Vec4 outlineColor{0.04f, 0.09f, 0.2f, 1};

    Text() { raycastTarget = false; }

    void Populate(UiMesh& mesh, const Rect& rect, const Affine2D& toScreen) override;
    // The layout of the last draw, in screen pixels.
    const TextLayout& layout() const { return layout_; }
    // The settings a draw through `toScreen` lays the text out with, in screen pixels.
    TextSettings SettingsFor(const Affine2D& toScreen) const;

private:
    TextLayout layout_;
    std::string layoutKey_;
    std::string reportedText_;   // a missing glyph is reported once per text
};

}  // namespace eng::ui

ENG_ENUM(eng::ui::ImageType, "simple", "filled")
ENG_ENUM(eng::ui::FillMethod, "horizontal", "vertical", "radial360")
