/*
 * Gives each UI test a reset input state, UI system and glyph atlas, and helpers that build a
 * widget tree and drive it. MakeCanvas makes the root, and Box, ImageBox and FullScreen hang
 * positioned children under it through Place. Down, Move and Up each become one Frame, which opens
 * an input frame, pushes the events and runs a UiSystem update. Tests that read rectangles without
 * a gesture call LayOut first. The screen equals the canvas reference resolution, 480 x 800, so
 * one unit is one pixel.
 */
#pragma once
// A clean world with one canvas, widgets made in a line each, and pointer
// gestures pushed through eng::Input the way the window or a script does.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Content.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"
#include "engine/CoreFixture.h"

class UiTest : public WorldTest {
protected:
    using Vec2 = eng::Vec2;

    void SetUp() override {
        WorldTest::SetUp();
        eng::Input::Reset();
        eng::ui::UiSystem::Get().Reset();
        // The content root outlives a test, so one left elsewhere is put back; if it already
        // matches, SetRoot is not called.
        if (eng::Content::Root() != QUORVEX_CONTENT_DIR) eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        eng::ui::Fonts::Reset();   // a fresh glyph atlas: batches and pages do not depend on earlier tests
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::ui::UiSystem::Get().Reset();
        WorldTest::TearDown();
    }

    eng::GameObject* MakeCanvas(const std::string& name = "Canvas", float match = 0) {
        eng::GameObject* root = world().CreateGameObject(name);
        auto* c = root->AddComponent<eng::ui::Canvas>();
        c->referenceResolution = {480, 800};
        c->matchWidthOrHeight = match;
        return root;
    }

    static eng::ui::RectTransform* Place(eng::GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                                         Vec2 size) {
        auto* rt = o->GetComponent<eng::ui::RectTransform>();
        // An existing RectTransform is reused, so Place can also move a widget that is already
        // placed.
        if (!rt) rt = o->AddComponent<eng::ui::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }

    // A widget centred at `center` (canvas units, from the top left) of `size`.
    eng::GameObject* Box(eng::GameObject* parent, const std::string& name, Vec2 center, Vec2 size) {
        eng::GameObject* o = world().CreateGameObject(name, parent);
        // Both anchors sit on the parent's top left corner, so in a nested box `center` counts
        // from the parent: {50, 50} is the middle of a 100 x 100 one.
        Place(o, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
        return o;
    }

    eng::ui::Image* ImageBox(eng::GameObject* parent, const std::string& name, Vec2 center, Vec2 size) {
        return Box(parent, name, center, size)->AddComponent<eng::ui::Image>();
    }

    eng::GameObject* FullScreen(eng::GameObject* parent, const std::string& name) {
        eng::GameObject* o = world().CreateGameObject(name, parent);
        Place(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        return o;
    }

    // One frame with these pointer events.
    void Frame(std::initializer_list<eng::PointerEvent> events) {
        // BeginFrame comes before the pushes, so all events of one call are handled by the single
        // Update below.
        eng::Input::BeginFrame();
        for (const auto& e : events) eng::Input::PushPointer(e);
        eng::ui::UiSystem::Get().Update(screenW, screenH);
    }
    void Down(float x, float y, int id = 0) { Frame({{eng::PointerEvent::Type::Down, id, x, y}}); }
    void Move(float x, float y, int id = 0) { Frame({{eng::PointerEvent::Type::Move, id, x, y}}); }
    void Up(float x, float y, int id = 0) { Frame({{eng::PointerEvent::Type::Up, id, x, y}}); }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    void LayOut() { eng::ui::UiSystem::Get().Layout(screenW, screenH); }

    int screenW = 480, screenH = 800;
};

inline void ExpectRect(const eng::ui::Rect& got, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(got.x, x, 0.01f) << what;
    EXPECT_NEAR(got.y, y, 0.01f) << what;
    EXPECT_NEAR(got.width, w, 0.01f) << what;
    EXPECT_NEAR(got.height, h, 0.01f) << what;
}
