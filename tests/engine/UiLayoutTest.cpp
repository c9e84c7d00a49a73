// Where widgets land: anchors, pivots, canvas scale, nesting, layout groups.
#include "engine/UiFixture.h"

using eng::GameObject;
using eng::Vec2;
using namespace eng::ui;

TEST(UiCanvasScale, MatchesWidthHeightOrABlendInLogSpace) {
    struct Row {
        CanvasScaleMode mode;
        float match, factor;
        int w, h;
        float expected;
    };
    // The blend is (w / 480)^(1 - match) * (h / 800)^match. For 960 x 800 at one half that is
    // sqrt(2 * 1) = 1.41421, where a plain average would give 1.5. In the constantPixelSize row
    // the screen does not count and the factor is the result.
    const Row rows[] = {
        {CanvasScaleMode::scaleWithScreenSize, 0, 1, 480, 800, 1},
        {CanvasScaleMode::scaleWithScreenSize, 0, 1, 1080, 1920, 2.25f},     // 1080 / 480
        {CanvasScaleMode::scaleWithScreenSize, 1, 1, 1080, 1920, 2.4f},      // 1920 / 800
        {CanvasScaleMode::scaleWithScreenSize, 0.5f, 1, 1080, 1920, 2.32379f},  // sqrt(2.25 * 2.4)
        {CanvasScaleMode::scaleWithScreenSize, 0.5f, 1, 960, 800, 1.41421f},    // twice as wide, as high
        {CanvasScaleMode::scaleWithScreenSize, 0, 1, 540, 960, 1.125f},
        {CanvasScaleMode::constantPixelSize, 0, 1.5f, 1080, 1920, 1.5f},
    };
    for (const Row& r : rows) {
        // The canvas stands alone, without an object or a world, and its reference resolution is
        // left at the default, which the expected values take to be 480 x 800.
        Canvas c;
        c.scaleMode = r.mode;
        c.matchWidthOrHeight = r.match;
        c.scaleFactor = r.factor;
        EXPECT_NEAR(c.ScaleFor(r.w, r.h), r.expected, 1e-4f) << r.w << "x" << r.h << " match " << r.match;
    }
}

class UiLayout : public UiTest {};

TEST_F(UiLayout, AnchorsAndPivotsOnBothScreens) {
    struct Row {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        int w, h;
        float match;
        float x, y, rw, rh;   // expected screen rect
    };
    // The size is the anchor span times the parent's size, plus `size`. The pivot point lies at
    // the pivot's share of that span, moved by `pos`. For "stretch inset" the width is 480 - 20 =
    // 460 and the pivot is at x 240, so the left edge is 240 - 230 = 10. Expected rectangles are
    // in pixels, so on the larger screen units are scaled last: "bottom right" gives (480 - 10 -
    // 100) * 2.25 = 832.5.
    const Row rows[] = {
        // 480x800: one unit is one pixel
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 480, 800, 0, 0, 0, 480, 800},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 480, 800, 0, 10, 20, 460, 760},
        {"stretch, pivot top left", {0, 0}, {1, 1}, {0, 0}, {5, 6}, {-20, -40}, 480, 800, 0, 5, 6, 460, 760},
        {"top left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 480, 800, 0, 10, 20, 100, 50},
        {"top right", {1, 0}, {1, 0}, {1, 0}, {-10, 20}, {100, 50}, 480, 800, 0, 370, 20, 100, 50},
        {"bottom right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 480, 800, 0, 370, 730, 100, 50},
        {"bottom left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, 480, 800, 0, 10, 730, 100, 50},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 480, 800, 0, 140, 350, 200, 100},
        {"centre, moved (y down)", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {200, 100}, 480, 800, 0, 170, 310, 200, 100},
        {"centre, pivot top right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 50}, 480, 800, 0, 140, 400, 100, 50},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}, 480, 800, 0, 0, 0, 480, 80},
        // 1080x1920 matching the width: 2.25 pixels a unit, the canvas is 480 x 853.33 units
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1080, 1920, 0, 0, 0, 1080, 1920},
        {"top left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1080, 1920, 0, 22.5f, 45, 225, 112.5f},
        {"bottom right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 1080, 1920, 0, 832.5f, 1762.5f, 225, 112.5f},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 1080, 1920, 0, 315, 847.5f, 450, 225},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}, 1080, 1920, 0, 0, 0, 1080, 180},
        // matching the height: 2.4 pixels a unit, the canvas is 450 x 800 units
        {"top left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1080, 1920, 1, 24, 48, 240, 120},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 1080, 1920, 1, 300, 840, 480, 240},
        {"bottom right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 1080, 1920, 1, 816, 1752, 240, 120},
    };
    for (const Row& r : rows) {
        // The canvas of the row before is removed, so that each row lays out only its own.
        world().Clear();
        GameObject* canvas = MakeCanvas("Canvas", r.match);
        GameObject* o = world().CreateGameObject("W", canvas);
        RectTransform* rt = Place(o, r.anchorMin, r.anchorMax, r.pivot, r.pos, r.size);
        // The row's own screen size is passed, as LayOut would use the fixture's fixed 480 x 800.
        UiSystem::Get().Layout(r.w, r.h);
        ExpectRect(rt->screenRect(), r.x, r.y, r.rw, r.rh, std::string(r.name) + " at " + std::to_string(r.w));
    }
}

TEST_F(UiLayout, ChildrenFollowTheirParentsRectScaleAndPosition) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = Box(canvas, "Panel", {240, 400}, {200, 100});
    GameObject* child = world().CreateGameObject("Child", panel);
    RectTransform* rt = Place(child, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    GameObject* plain = world().CreateGameObject("Group", panel);   // no RectTransform: fills the panel
    GameObject* inner = world().CreateGameObject("Inner", plain);
    RectTransform* innerRt = Place(inner, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 10});

    LayOut();
    // The panel spans x 140 to 340 and y 350 to 450; 20 units less each way, centred, leaves 180 x
    // 80 at (150, 360).
    ExpectRect(rt->screenRect(), 150, 360, 180, 80, "inset child");
    ExpectRect(innerRt->screenRect(), 310, 440, 30, 10, "corner of the panel through a plain object");

    panel->localScale = {2, 2, 1};   // around the panel's pivot (its centre)
    LayOut();
    // Doubled about the centre (240, 400), the child is 360 x 160 and starts at 240 - 180 = 60 and
    // 400 - 80 = 320.
    ExpectRect(rt->screenRect(), 60, 320, 360, 160, "scaled parent");

    panel->localScale = {1, 1, 1};
    panel->localPosition = {15, -5, 0};   // a tween's offset on top of the anchored position
    LayOut();
    // The offset is simply added, with y pointing down: 150 + 15 = 165 and 360 - 5 = 355.
    ExpectRect(rt->screenRect(), 165, 355, 180, 80, "moved parent");

    // A quarter turn counter-clockwise: the 180 x 80 child stands up.
    panel->localPosition = {};
    panel->SetLocalEulerAngles({0, 0, 90});
    LayOut();
    // For a turned widget the screen rectangle is the upright box around it, so width and height
    // trade places about the centre (240, 400).
    ExpectRect(rt->screenRect(), 200, 310, 80, 180, "rotated parent");
    ExpectRect(innerRt->screenRect(), 280, 300, 10, 30, "its bottom right corner turns to the top right");

    // Switched off: neither laid out nor in the way.
    panel->SetActive(false);
    // Either change would move the child if the panel were laid out: it would be turned back and
    // shrunk into the top left corner. The old rectangle proves that the pass skipped it.
    panel->SetLocalEulerAngles({0, 0, 0});
    Place(panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    LayOut();
    ExpectRect(rt->screenRect(), 200, 310, 80, 180, "inactive keeps its last layout");
}

TEST_F(UiLayout, SetStretchKeepsTheInsetsWhateverThePivot) {
    GameObject* canvas = MakeCanvas();
    for (Vec2 pivot : {Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{1, 1}, Vec2{0.25f, 0.8f}}) {
        GameObject* o = world().CreateGameObject("S", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->pivot = pivot;
        // The arguments are the insets from left, top, right and bottom: 480 - 10 - 30 = 440 wide
        // and 800 - 20 - 40 = 740 high. The pivot is set first, because the position that gives
        // these insets depends on it: by the anchor rule above, x is 10 for a pivot of 0 and -10
        // for one of 0.5.
        rt->SetStretch(10, 20, 30, 40);
        LayOut();
        ExpectRect(rt->screenRect(), 10, 20, 440, 740, "pivot " + std::to_string(pivot.x) + "," + std::to_string(pivot.y));
    }
}

// A 200 x 400 panel in the top left corner with three items of different sizes. The padding takes
// 10 at the sides and 5 above and below, which leaves 180 x 390 for the items.
class UiLayoutGroup : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        panel = world().CreateGameObject("List", canvas);
        Place(panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 400});
        group = panel->AddComponent<LayoutGroup>();
        group->padding = {10, 5, 10, 5};
        group->spacing = 10;
        const Vec2 sizes[] = {{50, 30}, {80, 40}, {60, 20}};
        for (int i = 0; i < 3; ++i) {
            GameObject* c = world().CreateGameObject("Item" + std::to_string(i), panel);
            // Wherever they start, the group decides.
            items.push_back(Place(c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100.0f * i, -50}, sizes[i]));
        }
    }
    GameObject* panel = nullptr;
    LayoutGroup* group = nullptr;
    std::vector<RectTransform*> items;
};

TEST_F(UiLayoutGroup, StacksChildrenWithPaddingSpacingAndAlignment) {
    LayOut();
    // Each item starts where the one before ends, plus the spacing: 5, then 5 + 30 + 10 = 45, then
    // 45 + 40 + 10 = 95.
    ExpectRect(items[0]->screenRect(), 10, 5, 50, 30, "first");
    ExpectRect(items[1]->screenRect(), 10, 45, 80, 40, "second");
    ExpectRect(items[2]->screenRect(), 10, 95, 60, 20, "third");

    // 110 units of items in 390: the block starts 140 down, each item centred across.
    group->childAlignment = Alignment::middleCenter;
    LayOut();
    // The 140 counts from below the padding, so y is 145. Across, the item gets half of the free
    // width: 10 + (180 - 50) / 2 = 75.
    ExpectRect(items[0]->screenRect(), 75, 145, 50, 30, "centred first");
    ExpectRect(items[2]->screenRect(), 70, 235, 60, 20, "centred third");

    group->childAlignment = Alignment::upperLeft;
    group->stretchChildren = true;
    items[1]->gameObject()->SetActive(false);   // inactive children take no room
    LayOut();
    ExpectRect(items[0]->screenRect(), 10, 5, 180, 30, "stretched first");
    // With the second item out, its spacing goes as well: 5 + 30 + 10 = 45.
    ExpectRect(items[2]->screenRect(), 10, 45, 180, 20, "stretched third closes the gap");

    group->direction = LayoutDirection::horizontal;
    group->stretchChildren = false;
    items[1]->gameObject()->SetActive(true);
    // Stretching wrote the width of 180 into the items, and turning it off does not bring the old
    // one back, so the first is reset by hand. The second was inactive during that pass and still
    // has its 80.
    items[0]->sizeDelta = {50, 30};
    LayOut();
    ExpectRect(items[0]->screenRect(), 10, 5, 50, 30, "row first");
    ExpectRect(items[1]->screenRect(), 70, 5, 80, 40, "row second");
    // The third starts at 70 + 80 + 10 = 160 and ends at 340, past the panel's edge at 200: the
    // group does not shrink items to fit.
    ExpectRect(items[2]->screenRect(), 160, 5, 180, 20, "row third keeps the width it was stretched to");
}

TEST_F(UiLayoutGroup, SwitchedOffTheChildrenKeepTheirPlaces) {
    LayOut();
    group->SetEnabled(false);
    group->spacing = 50;
    LayOut();
    ExpectRect(items[2]->screenRect(), 10, 95, 60, 20, "unchanged by the new spacing");

    // The group had also moved the item's anchors to the panel's top left corner and left its
    // pivot in the centre. So {150, 300} is the centre of the 80 x 40 item, and its corner is at
    // (110, 280).
    items[1]->anchoredPosition = {150, 300};   // moved by hand, nobody moves it back
    LayOut();
    ExpectRect(items[1]->screenRect(), 110, 280, 80, 40, "moved by hand");

    group->SetEnabled(true);
    LayOut();
    // Switched on again, the group overrides the manual position and uses the spacing set while it
    // was off: 5 + 30 + 50 = 85, then 85 + 40 + 50 = 175.
    ExpectRect(items[1]->screenRect(), 10, 85, 80, 40, "back in the list");
    ExpectRect(items[2]->screenRect(), 10, 175, 60, 20, "with the new spacing");
}
