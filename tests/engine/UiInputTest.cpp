// The pointer through the widget tree: what a press hits, when a button
// clicks, sliders and touch areas, and bindings by method name.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/ReflectTable.h"
#include "engine/UiFixture.h"

using eng::GameObject;
using eng::LogLevel;
using eng::Vec2;
using namespace eng::ui;

namespace fs = std::filesystem;

// Receives bound calls.
class UiProbe : public eng::Component {
public:
    int hits = 0;
    int lastArgument = 0;
    std::string lastText;
    void Hit() { ++hits; }
    void HitWith(int v) {
        ++hits;
        lastArgument = v;
    }
    void Say(std::string s) { lastText = s; }
};
// The bindings in kScreen reach these methods by their names as strings. The three cover a call
// without an argument, one with a number and one with a text.
ENG_REFLECT(UiProbe, ENG_METHOD(Hit), ENG_METHOD(HitWith), ENG_METHOD(Say))

namespace {

class UiHit : public UiTest {};

TEST_F(UiHit, TopmostTargetWinsAndSkippedOnesLetThePressThrough) {
    GameObject* canvas = MakeCanvas();
    Image* back = ImageBox(canvas, "Back", {240, 400}, {480, 800});
    Image* front = ImageBox(canvas, "Front", {240, 400}, {100, 100});
    Image* child = ImageBox(back->gameObject(), "BackChild", {240, 400}, {40, 40});
    // Front covers x 190 to 290 and BackChild only 220 to 260, so nearCentre at 280 is on Front
    // but beside BackChild. That tells "falls through to the child" from "falls through to the
    // back".
    const Vec2 centre{240, 400}, corner{5, 5}, nearCentre{280, 400};
    auto hit = [&](Vec2 p) {
        GameObject* o = UiSystem::Get().RaycastTarget(p);
        return o ? o->name : std::string("(none)");
    };

    LayOut();
    EXPECT_EQ(hit(centre), "Front") << "a later sibling is drawn over the earlier one and its children";
    EXPECT_EQ(hit(nearCentre), "Front");
    EXPECT_EQ(hit(corner), "Back");
    EXPECT_EQ(hit({-1, 400}), "(none)");

    // From here to the inactive case nothing is laid out again: the raycast has to honour the
    // flags as they are when it is called.
    front->raycastTarget = false;
    EXPECT_EQ(hit(centre), "BackChild") << "a child is drawn over its parent";
    EXPECT_EQ(hit(nearCentre), "Back");

    front->raycastTarget = true;
    front->SetEnabled(false);
    EXPECT_EQ(hit(centre), "BackChild") << "a disabled image is no target";

    front->SetEnabled(true);
    front->gameObject()->SetActive(false);
    child->gameObject()->SetActive(false);
    EXPECT_EQ(hit(centre), "Back") << "inactive objects are skipped";

    // A text is drawn but takes no presses unless told to.
    front->gameObject()->SetActive(true);
    // Front is active again but no target, and BackChild is still off, so Back can only be hidden
    // by the label.
    front->raycastTarget = false;
    Text* label = Box(canvas, "Label", {240, 400}, {200, 50})->AddComponent<Text>();
    // The label is new and needs a layout pass before it has a rectangle to hit.
    LayOut();
    EXPECT_EQ(hit(centre), "Back");
    label->raycastTarget = true;
    EXPECT_EQ(hit(centre), "Label");
}

TEST_F(UiHit, CanvasesStackBySortingOrderAndMasksClipTheirChildren) {
    GameObject* upper = MakeCanvas("Upper");
    // Upper is created first, so creation order alone would put it below; the sorting order has to
    // win.
    upper->GetComponent<Canvas>()->sortingOrder = 1;
    ImageBox(upper, "UpperImage", {240, 400}, {100, 100});
    GameObject* lower = MakeCanvas("Lower");   // enabled later, but sorted below
    ImageBox(lower, "LowerImage", {240, 400}, {300, 300});
    LayOut();
    EXPECT_EQ(UiSystem::Get().RaycastTarget({240, 400})->name, "UpperImage");
    // x 120 lies outside UpperImage (190 to 290) but inside LowerImage (90 to 390), so the upper
    // canvas lets the press through where it has no widget.
    EXPECT_EQ(UiSystem::Get().RaycastTarget({120, 400})->name, "LowerImage");

    // The upper canvas would cover the centre and hide the result of the mask, so it is switched
    // off.
    upper->SetActive(false);
    GameObject* mask = Box(lower, "Mask", {240, 400}, {100, 100});
    mask->AddComponent<RectMask>();
    // The position counts from the mask's corner, so Wide is centred at x 240 and spans 40 to 440,
    // while the mask shows only 190 to 290. The point at 120 is inside Wide's own rectangle but
    // clipped.
    ImageBox(mask, "Wide", {50, 50}, {400, 40});   // sticks out of the mask both sides
    LayOut();
    EXPECT_EQ(UiSystem::Get().RaycastTarget({240, 400})->name, "Wide");
    EXPECT_EQ(UiSystem::Get().RaycastTarget({120, 400})->name, "LowerImage") << "outside the mask the child is not there";
}

TEST_F(UiHit, RotatedAndScaledWidgetsAreHitWhereTheyAreDrawn) {
    GameObject* canvas = MakeCanvas();
    Image* bar = ImageBox(canvas, "Bar", {240, 400}, {200, 20});
    // Turned upright, the 200 x 20 bar spans x 230 to 250 and y 300 to 500. So (240, 320) is a hit
    // and (320, 400), which lay on the unturned bar, is a miss.
    bar->gameObject()->SetLocalEulerAngles({0, 0, 90});
    LayOut();
    EXPECT_EQ(UiSystem::Get().RaycastTarget({240, 320}), bar->gameObject());
    EXPECT_EQ(UiSystem::Get().RaycastTarget({320, 400}), nullptr);

    bar->gameObject()->SetLocalEulerAngles({0, 0, 0});
    // Scaling about the centre makes the bar 100 x 40: x 190 to 290, y 380 to 420. The point (285,
    // 418) is hit only because of the doubled height, as the unscaled bar ends at y 410.
    bar->gameObject()->localScale = {0.5f, 2, 1};
    LayOut();
    EXPECT_EQ(UiSystem::Get().RaycastTarget({320, 400}), nullptr);
    EXPECT_EQ(UiSystem::Get().RaycastTarget({300, 400}), nullptr);
    EXPECT_EQ(UiSystem::Get().RaycastTarget({285, 418}), bar->gameObject());
}

// A button over a full-screen touch area, with a counter on each event. The area is created first
// and so lies below; areaDowns shows whether a press got past the button.
class UiButton : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        area = FullScreen(canvas, "TouchArea")->AddComponent<PointerArea>();
        area->onDown.AddListener([this] { ++areaDowns; });
        image = ImageBox(canvas, "Play", {240, 400}, {100, 100});
        // The icon spans x 210 to 270 and y 370 to 430, so a press at (240, 400) lands on it and
        // not on the button's own image. The button must still receive presses that hit a child.
        ImageBox(image->gameObject(), "Icon", {50, 50}, {60, 60});   // a child image on top of the button
        button = image->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        button->onPress.AddListener([this] { ++presses; });
        button->onRelease.AddListener([this] { ++releases; });
    }
    GameObject* canvas = nullptr;
    PointerArea* area = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0, presses = 0, releases = 0, areaDowns = 0;
};

TEST_F(UiButton, ClicksOnlyWhenReleasedOverTheButtonItWasPressedOn) {
    struct Step {
        char kind;   // d down, m move, u up
        float x, y;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        int clicks, presses, releases, areaDowns;
    };
    // The button spans x 190 to 290 and y 350 to 450. A press belongs to the widget it began on:
    // sliding off still gives a release but no click, and a press begun on the touch area never
    // reaches the button, even when let go over it. Each row ends with an up, so no held pointer
    // leaks into the next.
    const Row rows[] = {
        {"tap", {{'d', 240, 400}, {'u', 240, 400}}, 1, 1, 1, 0},
        {"tap on the child icon", {{'d', 250, 410}, {'u', 250, 410}}, 1, 1, 1, 0},
        {"slide within", {{'d', 200, 360}, {'m', 280, 440}, {'u', 280, 440}}, 1, 1, 1, 0},
        {"slide off", {{'d', 240, 400}, {'m', 400, 400}, {'u', 400, 400}}, 0, 1, 1, 0},
        {"slide off and back", {{'d', 240, 400}, {'m', 400, 400}, {'m', 250, 400}, {'u', 250, 400}}, 1, 1, 1, 0},
        {"pressed elsewhere, released over it", {{'d', 100, 100}, {'m', 240, 400}, {'u', 240, 400}}, 0, 0, 0, 1},
        {"released without a press", {{'u', 240, 400}}, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // All rows share one fixture, so the counters start from zero for each.
        clicks = presses = releases = areaDowns = 0;
        for (const Step& s : r.steps) {
            if (s.kind == 'd') Down(s.x, s.y);
            else if (s.kind == 'm') Move(s.x, s.y);
            else Up(s.x, s.y);
        }
        EXPECT_EQ(clicks, r.clicks) << r.name;
        EXPECT_EQ(presses, r.presses) << r.name;
        EXPECT_EQ(releases, r.releases) << r.name;
        EXPECT_EQ(areaDowns, r.areaDowns) << r.name;
    }
}

TEST_F(UiButton, TintsWhilePressedAndOverIt) {
    Down(240, 400);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tint(), button->pressedColor);
    // The pointer is still held here, only outside the button. The tint follows both conditions,
    // held and over, which is why it returns when the pointer comes back without a new press.
    Move(400, 400);
    EXPECT_EQ(image->tint(), button->normalColor) << "dragged off: shown released";
    Move(240, 400);
    EXPECT_EQ(image->tint(), button->pressedColor);
    Up(240, 400);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tint(), button->normalColor);

    button->interactable = false;
    // No pointer event is sent: a layout pass is enough for the image to show the disabled colour.
    LayOut();
    EXPECT_EQ(image->tint(), button->disabledColor);
}

TEST_F(UiButton, NotInteractableIgnoresThePressButStillCoversWhatIsBelow) {
    button->interactable = false;
    Tap(240, 400);
    // Counters never go below zero, so a sum of zero means that none of the three events fired.
    EXPECT_EQ(presses + releases + clicks, 0);
    EXPECT_EQ(areaDowns, 0) << "the touch area under the button gets nothing";

    button->Click();   // the automation's click is refused the same way
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Logged(LogLevel::Warning, "Canvas/Play: click ignored (not interactable)"));

    button->interactable = true;
    // Click() from code runs the whole sequence, so listeners for press and release are called as
    // well, once each.
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(UiButton, GoneOrSwitchedOffWhileHeldNeverClicks) {
    Down(240, 400);
    // Deactivating the object ends its press at once, and activating it again does not restore it.
    image->gameObject()->SetActive(false);
    image->gameObject()->SetActive(true);   // back before the release, but the press was lost
    EXPECT_FALSE(button->isPressed());
    Up(240, 400);
    EXPECT_EQ(clicks, 0);

    // Here the button disappears from inside its own event, while the press is still being
    // delivered. The release that follows must find no press to complete.
    button->onPress.AddListener([this] { image->gameObject()->SetActive(false); });
    Down(240, 400);
    Up(240, 400);
    EXPECT_EQ(clicks, 0) << "switched off by its own press";

    image->gameObject()->SetActive(true);
    // The listener that switches the button off has to go, or the next Down would trigger it
    // again. This drops the presses counter too, which the rest of the test does not read.
    button->onPress.RemoveAllListeners();
    Down(240, 400);
    // The object is destroyed while pointer 0 still holds it. From here on the test leaves image
    // and button alone and reads only the counters.
    world().DestroyImmediate(image->gameObject());
    Move(250, 400);
    Up(250, 400);   // nothing to deliver to, and nothing breaks
    EXPECT_EQ(clicks, 0);
    // The move and release over the bare touch area are no new press: the area does not inherit
    // the pointer of the widget that is gone.
    EXPECT_EQ(areaDowns, 0);
    Tap(240, 400);
    EXPECT_EQ(areaDowns, 1) << "with the button gone the touch area takes presses there";
}

TEST_F(UiButton, TwoPointersPressTwoWidgetsIndependently) {
    Image* other = ImageBox(canvas, "Other", {240, 600}, {100, 100});
    Button* second = other->gameObject()->AddComponent<Button>();
    int secondClicks = 0;
    second->onClick.AddListener([&] { ++secondClicks; });
    Frame({{eng::PointerEvent::Type::Down, 0, 240, 400}, {eng::PointerEvent::Type::Down, 1, 240, 600}});
    // Pointer 1 lets go over its button while pointer 0 is still held and slides off the other.
    // Press state therefore has to be kept for each pointer id; a shared one would lose or mix up
    // the two.
    Frame({{eng::PointerEvent::Type::Up, 1, 240, 600}, {eng::PointerEvent::Type::Move, 0, 100, 100}});
    Up(100, 100, 0);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(clicks, 0);
}

class UiControls : public UiTest {};

TEST_F(UiControls, SliderFollowsTheDragAndMovesItsFill) {
    GameObject* canvas = MakeCanvas();
    GameObject* track = ImageBox(canvas, "Volume", {240, 400}, {200, 20})->gameObject();   // x 140..340
    Slider* slider = track->AddComponent<Slider>();
    GameObject* fill = world().CreateGameObject("Fill", track);
    // Stretched anchors let the slider size the fill within the track.
    slider->fillRect = Place(fill, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    // With the fill out of the raycast, presses land on the track's own image, wherever the fill
    // happens to reach.
    fill->AddComponent<Image>()->raycastTarget = false;
    int changes = 0;
    slider->onValueChanged.AddListener([&] { ++changes; });

    struct Step {
        char kind;
        float x;
        float value;
    };
    // The value is the distance along the track over its width: (190 - 140) / 200 = 0.25.
    // Positions past the ends are clamped, so 400 gives 1 and 0 gives 0.
    const Step steps[] = {{'d', 190, 0.25f}, {'m', 290, 0.75f}, {'m', 400, 1.0f}, {'m', 0, 0.0f}, {'m', 240, 0.5f}, {'u', 240, 0.5f}};
    for (const Step& s : steps) {
        if (s.kind == 'd') Down(s.x, 405);
        else if (s.kind == 'm') Move(s.x, 800);   // vertical position does not matter once held
        else Up(s.x, 405);
        EXPECT_NEAR(slider->value, s.value, 1e-4f) << s.kind << " " << s.x;
    }
    // The press and the four moves each bring a new value, which makes five.
    EXPECT_EQ(changes, 5) << "the release at the same place changes nothing";
    LayOut();
    ExpectRect(slider->fillRect->screenRect(), 140, 390, 100, 20, "fill at one half");

    // The value now counts from the right end: (340 - 190) / 200 = 0.75, and the fill covers x 190
    // to 340.
    slider->direction = SliderDirection::rightToLeft;
    Down(190, 400);
    EXPECT_NEAR(slider->value, 0.75f, 1e-4f);
    Up(190, 400);
    LayOut();
    ExpectRect(slider->fillRect->screenRect(), 190, 390, 150, 20, "fill from the right");

    slider->interactable = false;
    // If it were accepted, this press would set (340 - 300) / 200 = 0.2.
    Down(300, 400);
    Up(300, 400);
    EXPECT_NEAR(slider->value, 0.75f, 1e-4f);

    // Setting the value from code still works on a slider that is not interactable, and it is
    // clamped to the range like a drag.
    slider->SetValue(7);
    EXPECT_EQ(slider->value, 1.0f);
}

TEST_F(UiControls, PointerAreaKeepsThePointerFromDownToUp) {
    GameObject* canvas = MakeCanvas();
    PointerArea* area = FullScreen(canvas, "Swipe")->AddComponent<PointerArea>();
    std::vector<std::string> seen;
    // The position is read from the area inside each callback, so the area must update it before
    // it calls its listeners. Coordinates are cut to whole numbers for the text.
    auto note = [&](const char* what) {
        seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(area->position().x)) + "," +
                       std::to_string(static_cast<int>(area->position().y)));
    };
    area->onDown.AddListener([&] { note("down"); });
    area->onDrag.AddListener([&] { note("drag"); });
    area->onUp.AddListener([&] { note("up"); });
    Down(200, 500);
    EXPECT_TRUE(area->isDown());
    Move(260, 500);
    Move(700, -20);   // off the screen: still this area's
    Up(700, -20);
    EXPECT_FALSE(area->isDown());
    EXPECT_EQ(seen, (std::vector<std::string>{"down 200,500", "drag 260,500", "drag 700,-20", "up 700,-20"}));
    // The press position stays at the place of the down event through the drags and after the
    // release.
    EXPECT_EQ(area->pressPosition(), (Vec2{200, 500}));

    // Several events in one frame arrive in order.
    seen.clear();
    Frame({{eng::PointerEvent::Type::Down, 0, 10, 10}, {eng::PointerEvent::Type::Move, 0, 20, 10},
           {eng::PointerEvent::Type::Up, 0, 30, 10}});
    EXPECT_EQ(seen, (std::vector<std::string>{"down 10,10", "drag 20,10", "up 30,10"}));

    // An area that is no raycast target gets none of the events, and nothing else on this canvas
    // takes them.
    area->raycastTarget = false;
    seen.clear();
    Tap(100, 100);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UiControls, ObjectsSwitchedOnByAPressTakeTheNextOne) {
    GameObject* canvas = MakeCanvas();
    Image* open = ImageBox(canvas, "Open", {100, 100}, {80, 80});
    Button* opener = open->gameObject()->AddComponent<Button>();
    Image* dialog = ImageBox(canvas, "Dialog", {240, 400}, {200, 200});
    Button* ok = dialog->gameObject()->AddComponent<Button>();
    // The dialog is off before the first layout, so it has no rectangle yet when the opener is
    // clicked. The second press can only find it if the tree is laid out again between two events
    // of the same frame.
    dialog->gameObject()->SetActive(false);
    int oks = 0;
    ok->onClick.AddListener([&] { ++oks; });
    opener->onClick.AddListener([&] { dialog->gameObject()->SetActive(true); });
    // Opened and pressed within one frame: the second press sees the new layout.
    Frame({{eng::PointerEvent::Type::Down, 0, 100, 100}, {eng::PointerEvent::Type::Up, 0, 100, 100},
           {eng::PointerEvent::Type::Down, 0, 240, 400}, {eng::PointerEvent::Type::Up, 0, 240, 400}});
    EXPECT_EQ(oks, 1);
}

// ---- bindings from content ------------------------------------------------

class UiBindings : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests within one process apart.
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("quorvex_ui_bind_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir / "prefabs");
        // This must follow UiTest::SetUp, which points the root at the regular content directory.
        eng::Content::SetRoot(dir.string());
    }
    void TearDown() override {
        // The root is moved back before the directory it pointed to is deleted.
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        fs::remove_all(dir);
        UiTest::TearDown();
    }
    // An existing file is overwritten, which the loop over bad prefabs relies on. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    fs::path dir;
};

// Target paths start at the prefab's root and not at the button: "." finds the UiProbe on Screen,
// as Play has none, and "Label" is a child of Screen. A method may be given alone or with its
// component's name in front.
const char* kScreen = R"({
  "name": "Screen",
  "components": [ {"type": "Canvas"}, {"type": "UiProbe"} ],
  "children": [
    { "name": "Play",
      "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [0, 0], "sizeDelta": [100, 100]},
        {"type": "Image", "color": [1, 0, 0, 1]},
        {"type": "Button",
         "onClick": [ {"target": ".", "method": "Hit"},
                      {"target": ".", "method": "UiProbe.HitWith", "argument": 7},
                      {"target": "Label", "method": "Say", "argument": "clicked"} ]} ] },
    { "name": "Label", "components": [ {"type": "UiProbe"} ] }
  ]
})";

TEST_F(UiBindings, AButtonInAPrefabCallsMethodsByNameOnItsOwnCopy) {
    Write("prefabs/screen.json", kScreen);
    GameObject* tmpl = eng::Content::LoadPrefab("screen");
    GameObject* first = world().Instantiate(*tmpl);
    GameObject* second = world().Instantiate(*tmpl);
    // Both copies cover the same pixels, so one is switched off to leave no doubt which of them
    // the tap hits.
    second->SetActive(false);

    Tap(50, 50);
    UiProbe* probe = first->GetComponent<UiProbe>();
    // Hit and HitWith each add one, so a single click counts two.
    EXPECT_EQ(probe->hits, 2);
    EXPECT_EQ(probe->lastArgument, 7);
    EXPECT_EQ(first->Find("Label")->GetComponent<UiProbe>()->lastText, "clicked");
    EXPECT_EQ(second->GetComponent<UiProbe>()->hits, 0) << "the copy's bindings point into the copy";
    EXPECT_EQ(tmpl->GetComponent<UiProbe>()->hits, 0);

    second->SetActive(true);
    CallMethod(second->Find("Play")->GetComponent<Button>(), "Click");   // the automation's `click`
    EXPECT_EQ(second->GetComponent<UiProbe>()->hits, 2);
    EXPECT_EQ(probe->hits, 2);

    // The table writes the bindings back as content reads them.
    const eng::TypeInfo* info = eng::TypeRegistry::Find("Button");
    // ASSERT stops the test here, because the next statement dereferences info.
    ASSERT_NE(info, nullptr);
    eng::Json fields = eng::WriteFields(first->Find("Play")->GetComponent<Button>(), *info);
    EXPECT_EQ(fields["onClick"][1]["method"], "UiProbe.HitWith");
    EXPECT_EQ(fields["onClick"][1]["argument"], 7);
}

TEST_F(UiBindings, BrokenBindingsAreNamedAtStartAndWhenClicked) {
    Write("prefabs/broken.json", R"({
      "name": "Broken", "components": [ {"type": "Canvas"} ],
      "children": [ { "name": "Quit", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image"},
          {"type": "Button", "onClick": [ {"method": "NoSuchMethod"} ]} ] } ] })");
    // A method name that matches nothing does not stop the prefab from loading or being copied; it
    // is reported in the log, with the index of the binding in its list.
    GameObject* copy = world().Instantiate(*eng::Content::LoadPrefab("broken"));
    EXPECT_TRUE(Logged(LogLevel::Error, "Quit: Button.onClick[0]: "));
    EXPECT_TRUE(Logged(LogLevel::Error, "has no component with a method \"NoSuchMethod\""));
    // Clearing the log makes sure that the message found below comes from the click and not from
    // the start.
    logged.clear();
    Tap(10, 10);
    EXPECT_TRUE(Logged(LogLevel::Error, copy->name + "/Quit: Button.onClick[0]"));

    struct Row {
        const char* button;
        const char* fragment;
    };
    // Unlike an unknown method, these mistakes make LoadPrefab throw: a target path that leads
    // nowhere, an empty method name, an unknown field and a value that is no list.
    const Row rows[] = {
        {R"({"type": "Button", "onClick": [ {"target": "Nowhere", "method": "Hit"} ]})", "no object at path \"Nowhere\""},
        {R"({"type": "Button", "onClick": [ {"method": ""} ]})", "onClick[0].method: a binding needs a method name"},
        {R"({"type": "Button", "onClick": [ {"method": "Hit", "args": 1} ]})", "onClick[0].args: unknown field"},
        {R"({"type": "Button", "onClick": {"method": "Hit"}})", "Button.onClick: expected a list"},
    };
    for (const Row& r : rows) {
        Write("prefabs/bad.json", std::string(R"({"name": "Bad", "components": [)") + r.button + "]}");
        // Every row reuses the prefab name "bad", so Content is cleared to have the new file read
        // and not anything kept under that name.
        eng::Content::Clear();
        try {
            eng::Content::LoadPrefab("bad");
            ADD_FAILURE() << "loaded: " << r.button;
        } catch (const eng::ContentError& e) {
            // The error has to name the file as well as the mistake, so that whoever edits the
            // content can find it.
            EXPECT_NE(std::string(e.what()).find("prefabs/bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.fragment), std::string::npos) << e.what();
        }
    }
}

}  // namespace
