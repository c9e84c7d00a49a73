#pragma once
// The UI's frame: lays out every active canvas, hands this frame's pointer
// events to the widgets, and builds the draw list.
//
// The app calls, once a frame:
//   UiSystem::Get().Update(w, h)            after the frame's input is pushed,
//                                           before the world ticks (widgets'
//                                           callbacks run inside the frame)
//   UiSystem::Get().BuildDrawList(list, w, h)  after the tick, windowed only
// Headless runs skip the draw list: layout and input work the same, so
// scripts can tap and click.
#include <map>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

namespace eng::ui {

class UiSystem {
public:
    static UiSystem& Get();

    // Layout, then the pointer events of eng::Input for this frame. A
    // frame without pointer events (or a new screen size) skips the layout;
    // call Layout when fresh rects are needed outside drawing.
    void Update(int screenWidth, int screenHeight);
    // Layout, then every visible graphic in drawing order into `out`
    // (cleared first), batched by texture and clip.
    void BuildDrawList(DrawList2D& out, int screenWidth, int screenHeight);

    // ---- the parts, for tests and tools ----
    void Layout(int screenWidth, int screenHeight);
    void Dispatch(const PointerEvent& e);
    // The topmost raycast target at a screen point, or nullptr.
    GameObject* RaycastTarget(Vec2 screen);
    // The control a press at a screen point would reach, or nullptr.
    PointerHandler* HandlerAt(Vec2 screen);
    // Forgets pointer captures (a clean start for tests).
    void Reset();

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);

private:
    struct Node {
        Ref<GameObject> object;
        Rect rect;            // own space
        Affine2D toScreen;
        bool clipped = false;
        Rect clip;            // screen pixels
    };
    struct Capture {
        Ref<PointerHandler> handler;
        Vec2 pressPosition;
    };

    void LayoutTree(GameObject* o, const Affine2D& parentToScreen, const Rect& parentRect, bool clipped, Rect clip,
                    Canvas* canvasRoot);
    static bool IsRaycastTarget(const GameObject* o);
    static PointerHandler* HandlerFor(GameObject* target);
    void EnsureLayout();

    std::vector<Ref<Canvas>> canvases_;
    long long enableCounter_ = 0;
    std::vector<Node> nodes_;
    std::map<int, Capture> captures_;
    int screenWidth_ = 0, screenHeight_ = 0;
    bool stale_ = true;   // a callback ran since the last layout
};

}  // namespace eng::ui
