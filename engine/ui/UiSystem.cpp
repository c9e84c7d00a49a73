/*
 * Flattens the canvases' object trees into `nodes_`, a list of placed rectangles in painting
 * order, and uses that list both to draw and to find what the pointer hits. Layout rebuilds the
 * list; BuildDrawList walks it forwards and RaycastTarget backwards, so what is painted last is
 * hit first. Dispatch ties each pointer id to the handler it pressed until release. Callbacks may
 * move or hide widgets, so they mark the layout stale and the next hit test redoes it.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace eng::ui {

UiSystem& UiSystem::Get() {
    // Never destroyed: canvases still unregister from the world's own teardown at exit.
    static UiSystem* system = new UiSystem;
    return *system;
}

// Removing first keeps a canvas from being listed twice. The fresh counter value puts a re-enabled
// canvas above others with the same sorting order.
void UiSystem::AddCanvas(Canvas* c) {
    RemoveCanvas(c);
    c->enableOrder_ = ++enableCounter_;
    canvases_.emplace_back(c);
}

// Also drops references whose canvas is gone.
void UiSystem::RemoveCanvas(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [c](const Ref<Canvas>& r) { return !r || r.get() == c; }),
                    canvases_.end());
}

// Captured handlers get no cancel call. Registered canvases and the last screen size stay, so the
// next hit test can lay out again.
void UiSystem::Reset() {
    captures_.clear();
    nodes_.clear();
    stale_ = true;
}

void UiSystem::Layout(int screenWidth, int screenHeight) {
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    nodes_.clear();
    stale_ = false;

    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        bool nested = false;
        // A canvas below another enabled canvas is reached through that one's tree; making it a
        // root as well would place and paint it twice.
        for (GameObject* p = c->gameObject()->parent(); p && !nested; p = p->parent())
            if (Canvas* outer = p->GetComponent<Canvas>(); outer && outer->enabled()) nested = true;
        if (!nested) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->enableOrder_ < b->enableOrder_;
    });
    for (Canvas* c : roots) {
        const float s = c->ScaleFor(screenWidth, screenHeight);
        c->scale_ = s;
        c->screen_ = {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
        // The root rectangle is in canvas units: a 1920x1080 screen at scale 1.5 gives 1280x720,
        // and the scaling transform brings it back to pixels.
        const Rect whole{0, 0, screenWidth / s, screenHeight / s};
        LayoutTree(c->gameObject(), Affine2D::Scale(s, s), whole, false, {}, c);
    }
}

// Places `o`, then its children inside its rectangle. An object without a RectTransform passes its
// parent's rectangle and transform through. `canvasRoot` is set only for the top call, whose
// object fills the screen whatever its own anchors say.
void UiSystem::LayoutTree(GameObject* o, const Affine2D& parentToScreen, const Rect& parentRect, bool clipped, Rect clip,
                          Canvas* canvasRoot) {
    if (!o->activeSelf()) return;
    RectTransform* rt = o->GetComponent<RectTransform>();
    Rect rect = parentRect;
    Affine2D toScreen = parentToScreen;
    if (rt && !(canvasRoot && canvasRoot->gameObject() == o)) {
        const Rect r = rt->RectIn(parentRect);
        // The object's origin moves to its pivot, so rotation and scale act about that point. A
        // 200x40 rectangle at (100, 50) with pivot (0.5, 0.5) moves the origin to (200, 70), and
        // its own rectangle becomes (-100, -20, 200, 40).
        const Vec2 pivotPoint{r.x + r.width * rt->pivot.x + o->localPosition.x,
                              r.y + r.height * rt->pivot.y + o->localPosition.y};
        toScreen = parentToScreen * Affine2D::Translate(pivotPoint.x, pivotPoint.y);
        const Quat& q = o->localRotation;
        if (q.x != 0 || q.y != 0 || q.z != 0) toScreen = toScreen * Affine2D::Rotate(q.EulerAngles().z);
        if (o->localScale.x != 1 || o->localScale.y != 1) toScreen = toScreen * Affine2D::Scale(o->localScale.x, o->localScale.y);
        rect = {-r.width * rt->pivot.x, -r.height * rt->pivot.y, r.width, r.height};
    }
    if (rt) {
        rt->rect_ = rect;
        rt->toScreen_ = toScreen;
        rt->laidOut_ = true;
    }

    LayoutGroup* group = nullptr;
    bool mask = false;
    for (const auto& comp : o->components()) {
        Component* c = comp.get();
        if (!c->enabled()) continue;
        // Runs before the children are visited, so changes made to them here count in this same
        // pass.
        if (auto* slider = dynamic_cast<Slider*>(c)) slider->ApplyVisuals();
        else if (auto* button = dynamic_cast<Button*>(c)) button->ApplyTint();
        else if (auto* g = dynamic_cast<LayoutGroup*>(c)) group = g;
        else if (dynamic_cast<RectMask*>(c)) mask = true;
    }
    // Stored before the children, so a parent paints beneath them, and with the inherited clip, so
    // a mask limits its descendants but not itself.
    nodes_.push_back({Ref<GameObject>(o), rect, toScreen, clipped, clip});

    if (mask) {
        // Clips are upright screen rectangles, so a rotated mask cuts to its bounding box. Nested
        // masks intersect.
        const Rect box = Bounds(toScreen, rect);
        clip = clipped ? Intersect(clip, box) : box;
        clipped = true;
    }
    // Has to come before the recursion, which reads the positions the group sets.
    if (group) group->Arrange(rect);
    for (int i = 0; i < o->childCount(); ++i) LayoutTree(o->GetChild(i), toScreen, rect, clipped, clip, nullptr);
}

void UiSystem::EnsureLayout() {
    if (stale_) Layout(screenWidth_, screenHeight_);
}

bool UiSystem::IsRaycastTarget(const GameObject* o) {
    for (const auto& comp : o->components()) {
        const Component* c = comp.get();
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c); g && g->raycastTarget) return true;
        if (auto* a = dynamic_cast<const PointerArea*>(c); a && a->raycastTarget) return true;
    }
    return false;
}

// Climbs from the hit object to the nearest active handler, so a press on a button's label reaches
// the button. Disabled handlers are passed over.
PointerHandler* UiSystem::HandlerFor(GameObject* target) {
    for (GameObject* o = target; o; o = o->parent()) {
        for (const auto& comp : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(comp.get()); h && h->isActiveAndEnabled()) return h;
        if (o->GetComponent<Canvas>()) break;   // controls of an outer tree do not see inner presses
    }
    return nullptr;
}

GameObject* UiSystem::RaycastTarget(Vec2 p) {
    EnsureLayout();
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        GameObject* o = it->object.get();
        // Checked again because the object may have been destroyed or switched off since the
        // layout.
        if (!o || !o->activeInHierarchy() || !IsRaycastTarget(o)) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        Affine2D inv;
        // The point is taken into the object's own space, so rotated widgets are hit exactly. A
        // transform without an inverse, such as zero scale, cannot be hit.
        if (!it->toScreen.Invert(inv) || !it->rect.Contains(inv.Apply(p))) continue;
        return o;
    }
    return nullptr;
}

PointerHandler* UiSystem::HandlerAt(Vec2 p) {
    GameObject* target = RaycastTarget(p);
    return target ? HandlerFor(target) : nullptr;
}

void UiSystem::Dispatch(const PointerEvent& e) {
    const Vec2 p{e.x, e.y};
    if (e.type == PointerEvent::Type::Down) {
        // A press without a release before it (a lost event): the old one ends.
        if (auto old = captures_.find(e.id); old != captures_.end()) {
            if (PointerHandler* h = old->second.handler.get()) h->OnPointerCancel();
            captures_.erase(old);
        }
        PointerHandler* h = HandlerAt(p);
        // Recorded even without a handler, and before the callback runs. Moves and releases for a
        // press that hit nothing then end quietly at the null check below.
        captures_[e.id] = {Ref<PointerHandler>(h), p};
        if (h) {
            h->OnPointerDown({e.id, p, p, true});
            stale_ = true;
        }
        return;
    }
    auto cap = captures_.find(e.id);
    if (cap == captures_.end()) return;
    // Copied out because the capture may be erased before they are used.
    PointerHandler* h = cap->second.handler.get();
    const Vec2 press = cap->second.pressPosition;
    const bool up = e.type == PointerEvent::Type::Up;
    if (up) captures_.erase(cap);
    if (!h) return;
    if (!h->isActiveAndEnabled()) {
        h->OnPointerCancel();
        // Erased by id, since the cancel callback may have changed the map and `cap` may no longer
        // be valid.
        if (!up) captures_.erase(e.id);
        return;
    }
    // The last field says whether the pointer is still over the pressed control, which lets a
    // handler tell a click from a release elsewhere.
    const PointerEventData data{e.id, p, press, HandlerAt(p) == h};
    if (up) h->OnPointerUp(data);
    else h->OnPointerDrag(data);
    stale_ = true;
}

void UiSystem::Update(int screenWidth, int screenHeight) {
    // A copy: a callback could push more input.
    const std::vector<PointerEvent> events = Input::PointerEvents();
    // Without input nothing needs the layout before it is drawn, and a
    // headless frame stays cheap.
    if (events.empty() && screenWidth == screenWidth_ && screenHeight == screenHeight_) {
        // Objects may have moved since the last layout, so a later hit test must not trust the old
        // nodes.
        stale_ = true;
        return;
    }
    Layout(screenWidth, screenHeight);
    for (const PointerEvent& e : events) Dispatch(e);
}

void UiSystem::BuildDrawList(DrawList2D& out, int screenWidth, int screenHeight) {
    Fonts::BeginFrame();
    // Laid out afresh whatever `stale_` says, since the world has ticked since Update.
    Layout(screenWidth, screenHeight);
    out.Clear();
    UiMesh mesh(out);
    for (const Node& n : nodes_) {
        GameObject* o = n.object.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (n.clipped && (n.clip.width <= 0 || n.clip.height <= 0)) continue;   // masked away
        mesh.SetClip(n.clipped ? &n.clip : nullptr);
        for (const auto& comp : o->components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) g->Populate(mesh, n.rect, n.toScreen);
    }
}

}  // namespace eng::ui
