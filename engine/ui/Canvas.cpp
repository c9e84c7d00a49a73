/*
 * Computes the canvas scale and the rects of widgets, and lets a layout group place its children
 * in a row or column. RectIn is the shared rule: SetStretch and Arrange don't store a rect, they
 * write anchors, size and position so that RectIn gives the wanted one. ScreenToLocal goes the
 * other way, from a pixel to the widget's own space, using the transform kept from the last
 * layout.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace eng::ui {

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
    if (scaleMode == CanvasScaleMode::constantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // A reference or screen size that isn't positive has no usable ratio or logarithm, so the
    // scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    // Blended in log space, so that a half-way match treats a screen twice
    // as wide and half as high as the reference like the reference itself.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 480 x 800 reference on a 960 x 800 screen, logW is 1 and logH is 0: match 0 gives 2,
    // match 1 gives 1, and 0.5 gives about 1.41.
    float logW = std::log2(screenWidth / referenceResolution.x);
    float logH = std::log2(screenHeight / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::OnEnable() { UiSystem::Get().AddCanvas(this); }
void Canvas::OnDisable() { UiSystem::Get().RemoveCanvas(this); }

void RectTransform::SetStretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Left 10 and right 30 in a parent 200 wide, with pivot 0.5, give sizeDelta.x -40 and
    // anchoredPosition.x -10. RectIn then finds width 160 and pivot point 90, so the rect runs
    // from 10 to 170.
    sizeDelta = {-(left + right), -(top + bottom)};
    // The pivot point sits between the insets in proportion to the pivot.
    anchoredPosition = {left - (left + right) * pivot.x, top - (top + bottom) * pivot.y};
}

Rect RectTransform::RectIn(const Rect& parent) const {
    float a0x = parent.x + parent.width * anchorMin.x, a0y = parent.y + parent.height * anchorMin.y;
    float a1x = parent.x + parent.width * anchorMax.x, a1y = parent.y + parent.height * anchorMax.y;
    float w = a1x - a0x + sizeDelta.x, h = a1y - a0y + sizeDelta.y;
    float px = a0x + (a1x - a0x) * pivot.x + anchoredPosition.x;
    float py = a0y + (a1y - a0y) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
    Affine2D inv;
    // On failure `local` is left untouched, so callers must test the result before using it.
    if (!toScreen_.Invert(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

void LayoutGroup::Arrange(const Rect& rect) const {
    GameObject* owner = gameObject();
    if (!owner) return;
    const bool vertical = direction == LayoutDirection::vertical;
    const Rect inner{rect.x + padding.x, rect.y + padding.y, rect.width - padding.x - padding.z,
                     rect.height - padding.y - padding.w};

    struct Item {
        RectTransform* rt;
        Vec2 size;
    };
    std::vector<Item> items;
    for (int i = 0; i < owner->childCount(); ++i) {
        GameObject* child = owner->GetChild(i);
        if (!child->activeSelf()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        // Measured against the full rect, not the padded one. After the first pass the anchors
        // coincide and sizeDelta holds the size, so arranging again gives the same size unless
        // stretching changes it.
        Rect r = rt->RectIn(rect);
        Vec2 size{r.width, r.height};
        if (stretchChildren) (vertical ? size.x : size.y) = vertical ? inner.width : inner.height;
        items.push_back({rt, size});
    }
    if (items.empty()) return;
    if (reverseArrangement) std::reverse(items.begin(), items.end());

    // The early return on an empty list matters here: size() - 1 is unsigned and would wrap
    // around.
    float total = spacing * static_cast<float>(items.size() - 1);
    for (const Item& it : items) total += vertical ? it.size.y : it.size.x;
    const float ax = AlignX(childAlignment), ay = AlignY(childAlignment);
    // The free space is shared out by the alignment factor. Three items 20 high with spacing 5
    // total 70; in an inner height of 100, a factor of 0.5 starts them 15 down.
    float cursor = vertical ? inner.y + (inner.height - total) * ay : inner.x + (inner.width - total) * ax;
    for (const Item& it : items) {
        float x, y;
        if (vertical) {
            x = inner.x + (inner.width - it.size.x) * ax;
            y = cursor;
            cursor += it.size.y + spacing;
        } else {
            x = cursor;
            y = inner.y + (inner.height - it.size.y) * ay;
            cursor += it.size.x + spacing;
        }
        RectTransform& c = *it.rt;
        c.anchorMin = c.anchorMax = {0, 0};
        c.sizeDelta = it.size;
        // Undoes what RectIn adds: with both anchors at the top left it computes rect.x +
        // anchoredPosition.x - pivot.x * width, which comes out as x again.
        c.anchoredPosition = {x - rect.x + c.pivot.x * it.size.x, y - rect.y + c.pivot.y * it.size.y};
    }
}

ENG_REFLECT(Canvas, ENG_FIELD(scaleMode), ENG_FIELD(referenceResolution), ENG_FIELD(matchWidthOrHeight),
            ENG_FIELD(scaleFactor), ENG_FIELD(sortingOrder))
ENG_REFLECT(RectTransform, ENG_FIELD(anchorMin), ENG_FIELD(anchorMax), ENG_FIELD(pivot), ENG_FIELD(anchoredPosition),
            ENG_FIELD(sizeDelta))
ENG_REFLECT(LayoutGroup, ENG_FIELD(direction), ENG_FIELD(spacing), ENG_FIELD(padding), ENG_FIELD(childAlignment),
            ENG_FIELD(stretchChildren), ENG_FIELD(reverseArrangement))
ENG_REFLECT(RectMask)
}  // namespace eng::ui
