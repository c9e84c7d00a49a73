#pragma once
// The canvas and rect transforms: where each widget sits on the screen.
//
// Coordinates: screen pixels and canvas units both have their origin at
// the top left and y growing DOWN. Anchors and pivots follow: (0, 0) is a
// parent's top left, (1, 1) its bottom right; a positive
// anchoredPosition.y moves a widget down.
//
// A widget's rect, in its parent's space:
//   anchor corners  a0 = parent.min + parent.size * anchorMin,  a1 likewise
//   size            (a1 - a0) + sizeDelta
//   pivot point     a0 + (a1 - a0) * pivot + anchoredPosition
//   rect            pivot point - size * pivot, of that size
// The object's localScale (x, y) and rotation about z (positive turns
// counter-clockwise on screen) apply around the pivot point, and its
// localPosition (x, y) is added to the pivot point (tweens move it), in
// canvas units. An object without a RectTransform fills its parent.
//
// The Canvas (on the root object of a widget tree) maps canvas units to
// screen pixels: with scaleWithScreenSize the reference resolution is
// scaled to the screen, matching its width (0), its height (1) or a blend
// in between; with constantPixelSize one unit is `scaleFactor` pixels.
// Canvases are laid out, drawn and hit in order of sortingOrder, then in
// the order they were enabled; a Canvas below another one is a plain
// widget of the outer tree.
#include "engine/core/Reflect.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Geometry.h"

namespace eng::ui {

enum class CanvasScaleMode { constantPixelSize, scaleWithScreenSize };

class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::scaleWithScreenSize;
    Vec2 referenceResolution{480, 800};
    float matchWidthOrHeight = 0;   // 0 width, 1 height
    float scaleFactor = 1;          // constantPixelSize only
    int sortingOrder = 0;

    // Canvas units -> screen pixels for a screen of w x h pixels.
    float ScaleFor(int screenWidth, int screenHeight) const;
    // As of the last layout.
    float scale() const { return scale_; }
    Vec2 screenSize() const { return screen_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float scale_ = 1;
    Vec2 screen_{};
    long long enableOrder_ = 0;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Stretches over the whole parent with the given insets (canvas units).
    void SetStretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // The rect inside a parent rect (parent space), per the rules above.
    Rect RectIn(const Rect& parent) const;

    // ---- results of the last layout ----
    // The rect in the widget's own space (its pivot point is the origin).
    const Rect& rect() const { return rect_; }
    // Own space -> screen pixels.
    const Affine2D& localToScreen() const { return toScreen_; }
    // The screen-space box of the rect (its bounds when rotated).
    Rect screenRect() const { return Bounds(toScreen_, rect_); }
    // Screen pixels -> own space; false when the widget has no area.
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    // Laid out in the current or previous frame's layout.
    bool laidOut() const { return laidOut_; }

private:
    friend class UiSystem;
    Rect rect_{};
    Affine2D toScreen_{};
    bool laidOut_ = false;
};

enum class LayoutDirection { horizontal, vertical };

// Places its active children one after another. The group writes each
// child's anchors (to its top left), anchoredPosition and, with
// stretchChildren, its size across the group; switch the group off
// (enabled false) and the children keep the places it gave them.
class LayoutGroup : public Component {
public:
    LayoutDirection direction = LayoutDirection::vertical;
    float spacing = 0;
    Vec4 padding{};                          // left, top, right, bottom
    Alignment childAlignment = Alignment::upperLeft;
    bool stretchChildren = false;            // children fill the cross axis
    bool reverseArrangement = false;

    // Places the children inside `rect` (this object's own space).
    void Arrange(const Rect& rect) const;
};

// Clips the drawing and the hit testing of its descendants to its rect
// (the screen box of it when rotated).
class RectMask : public Component {};

}  // namespace eng::ui

ENG_ENUM(eng::ui::CanvasScaleMode, "constantPixelSize", "scaleWithScreenSize")
ENG_ENUM(eng::ui::LayoutDirection, "horizontal", "vertical")
