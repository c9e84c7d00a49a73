// Keys, controller and pointer as the window hands them to the game: the
// table in content/config/input.json, its errors, and the translation of
// SDL events (fed in directly, no window needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <fstream>

#include "engine/platform/AppEvents.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputMap.h"
#include "engine/platform/Window.h"
#include "support/RunProcess.h"

namespace {

using eng::Input;
using eng::InputMap;
using eng::PointerEvent;

// Opens the real table from the content folder; the second argument is only the name that error
// messages use. A failed load is recorded with EXPECT because an ASSERT cannot be used in a
// function that returns a value, so the caller still gets a map, with nothing mapped in it.
InputMap ShippedMap() {
    InputMap map;
    std::string error;
    EXPECT_TRUE(map.Load(std::string(QUORVEX_CONTENT_DIR) + "/config/input.json", "config/input.json", error)) << error;
    return map;
}

// Gives back the loader's message, or the marker "(loaded)" when the table was accepted. No
// expected message occurs in that marker, so a bad table that slips through fails the caller's
// search and shows why. The text is parsed before LoadJson sees it, so it has to be valid JSON
// that is wrong only in its content.
std::string LoadError(const std::string& json) {
    InputMap map;
    std::string error;
    if (map.LoadJson(eng::Json::parse(json), "config/input.json", error)) return "(loaded)";
    return error;
}

SDL_Event Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL_Event is a union and motion and button lay out their fields differently, so the coordinates
// must go into the member that matches the type. The button argument has no effect on a motion
// event. Passing SDL_TOUCH_MOUSEID as which marks the event as SDL's mouse copy of a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Takes the deflection as -1 to 1 and scales it to SDL's signed 16-bit range: 0.8 becomes 26213
// and -1 becomes -32767. Values outside that range would not fit the cast.
SDL_Event Axis(SDL_GameControllerAxis axis, float value, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value * 32767.0f);
    return e;
}

SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// Input and AppEvents are reached through static calls, so keys, pointers or focus left by one
// test would be seen by the next. Both are reset before and after each test.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        eng::AppEvents::Reset();
        map_ = ShippedMap();
    }
    void TearDown() override {
        Input::Reset();
        eng::AppEvents::Reset();
    }
    // Uses a new Requests for each event, so a returned flag can only come from that event. Keys,
    // actions and pointers are not in the result; they collect in Input until BeginFrame starts
    // the next frame.
    eng::EventPump::Requests Feed(eng::EventPump& pump, const SDL_Event& e) {
        eng::EventPump::Requests r;
        pump.Handle(e, r);
        return r;
    }
    InputMap map_;
};

}  // namespace

TEST(InputMapTable, TheShippedTableMapsArrowsWasdSpaceEscapeAndF11) {
    InputMap map = ShippedMap();
    struct Row {
        const char* key;
        const char* action;
    };
    const Row rows[] = {
        {"Left", "swipe_left"}, {"A", "swipe_left"},  {"Right", "swipe_right"}, {"D", "swipe_right"},
        {"Up", "swipe_up"},     {"W", "swipe_up"},    {"Down", "swipe_down"},   {"S", "swipe_down"},
        {"Space", "double_tap"}, {"Escape", "pause"}, {"F11", "fullscreen"},
    };
    for (const Row& row : rows) {
        // A key without an action gives a null pointer, so the pointer is checked before it is
        // read.
        const std::string* action = map.ActionForKey(row.key);
        ASSERT_NE(action, nullptr) << row.key;
        EXPECT_EQ(*action, row.action) << row.key;
    }
    EXPECT_EQ(map.ActionForKey("Q"), nullptr);
    ASSERT_NE(map.ActionForButton("dpleft"), nullptr);
    EXPECT_EQ(*map.ActionForButton("dpleft"), "swipe_left");
    ASSERT_NE(map.ActionForButton("start"), nullptr);
    EXPECT_EQ(*map.ActionForButton("start"), "pause");
    ASSERT_NE(map.ActionForAxis("leftx", -1), nullptr);
    EXPECT_EQ(*map.ActionForAxis("leftx", -1), "swipe_left");
    // SDL's stick y grows downwards, so the positive half of lefty is the downward swipe.
    EXPECT_EQ(*map.ActionForAxis("lefty", +1), "swipe_down");
    EXPECT_EQ(map.ActionForAxis("rightx", +1), nullptr);
}

TEST(InputMapTable, NamesAreTakenInSdlsOwnSpellingWhateverTheCase) {
    InputMap map;
    std::string error;
    // The table's spelling differs on purpose from SDL's: "space" must be found as "Space", "DPUP"
    // as "dpup", and "LeftY-" must split into the axis lefty and the direction -1.
    ASSERT_TRUE(map.LoadJson(eng::Json::parse(R"({"keys": {"space": "double_tap", "left": "swipe_left", "f11": "fullscreen"},
        "controller": {"buttons": {"DPUP": "swipe_up"}, "axes": {"LeftY-": "swipe_up"}}})"),
                             "t.json", error))
        << error;
    // The window looks keys up by the names SDL gives its events.
    EXPECT_NE(map.ActionForKey(SDL_GetKeyName(SDLK_SPACE)), nullptr);
    EXPECT_NE(map.ActionForKey(SDL_GetKeyName(SDLK_LEFT)), nullptr);
    EXPECT_NE(map.ActionForKey("F11"), nullptr);
    EXPECT_NE(map.ActionForButton("dpup"), nullptr);
    EXPECT_NE(map.ActionForAxis("lefty", -1), nullptr);
}

TEST(InputMapTable, BadEntriesNameTheFileAndTheEntry) {
    struct Row {
        const char* json;
        const char* message;
    };
    // Each message is searched for as a part of the error, so a row may stop early, as the list of
    // known actions does. The "a" and "A" row holds because names are matched whatever their case:
    // both mean one key, and the table is refused rather than letting one entry win.
    const Row rows[] = {
        {R"({"keys": {"Lefty": "swipe_left"}})", "config/input.json: keys.Lefty: unknown key name \"Lefty\""},
        {R"({"keys": {"Left": "jump"}})", "config/input.json: keys.Left: unknown action \"jump\" (known: swipe_left"},
        {R"({"keys": {"Left": 3}})", "config/input.json: keys.Left: expected an action name, got 3"},
        {R"({"keys": {"a": "swipe_left", "A": "swipe_right"}})", "is mapped twice"},
        {R"({"keys": [], "controller": {}})", "config/input.json: keys: expected an object"},
        {R"({"mouse": {}})", "config/input.json: mouse: unknown entry (expected keys, controller)"},
        {R"({"controller": {"buttons": {"z": "pause"}}})",
         "config/input.json: controller.buttons.z: unknown controller button \"z\""},
        {R"({"controller": {"axes": {"leftx": "swipe_left"}}})",
         "config/input.json: controller.axes.leftx: an axis entry ends in - or +"},
        {R"({"controller": {"axes": {"wheel+": "swipe_left"}}})",
         "config/input.json: controller.axes.wheel+: unknown controller axis \"wheel\""},
        {R"({"controller": {"deadZone": 1.5}})", "config/input.json: controller.deadZone: expected a number between 0 and 1"},
        {R"({"controller": {"rumble": true}})", "config/input.json: controller.rumble: unknown entry"},
    };
    for (const Row& row : rows) {
        std::string error = LoadError(row.json);
        EXPECT_NE(error.find(row.message), std::string::npos) << row.json << "\n  gave: " << error;
    }
}

TEST(InputMapTable, AFailedLoadLeavesNothingMappedAndSyntaxErrorsGiveLineAndColumn) {
    const std::string dir = testsupport::TempDir("inputmap");
    const std::string path = dir + "/input.json";
    {
        // The inner block closes the stream, which puts the text on disk before Load reads it. The
        // comma after the "Left" entry is the syntax error.
        std::ofstream f(path);
        f << "{\n  \"keys\": {\n    \"Left\": \"swipe_left\",\n  }\n}\n";
    }
    InputMap map;
    std::string error;
    // Fills the map first, so that the later null lookup shows the failed load cleared an existing
    // mapping and did not merely add nothing.
    ASSERT_TRUE(map.LoadJson(eng::Json::parse(R"({"keys": {"Left": "swipe_left"}})"), "ok.json", error));
    EXPECT_FALSE(map.Load(path, "config/input.json", error));
    EXPECT_EQ(error.rfind("config/input.json:4:", 0), 0u) << error;
    EXPECT_EQ(map.ActionForKey("Left"), nullptr);
    EXPECT_FALSE(map.Load(dir + "/missing.json", "config/input.json", error));
    // An exact match: the message carries the display name instead of the path that was tried, and
    // the previous error has been replaced, not added to.
    EXPECT_EQ(error, "config/input.json: cannot read the file");
}

TEST_F(EventPumpTest, KeysArePushedByNameAndTheirActionOnlyOnTheFirstPress) {
    eng::EventPump pump(map_);
    auto r = Feed(pump, Key(SDLK_LEFT, true));
    EXPECT_TRUE(Input::GetKeyDown("Left"));
    EXPECT_TRUE(Input::GetKey("Left"));
    EXPECT_TRUE(Input::GetActionDown("swipe_left"));
    EXPECT_FALSE(r.quit || r.toggleFullscreen);

    // Ends the frame of the first press. Without it that press's swipe would still be readable and
    // the repeat check below would fail.
    Input::BeginFrame();
    Feed(pump, Key(SDLK_LEFT, true, /*repeat=*/true));
    EXPECT_FALSE(Input::GetActionDown("swipe_left")) << "key repeat must not swipe again";
    Feed(pump, Key(SDLK_LEFT, false));
    EXPECT_TRUE(Input::GetKeyUp("Left"));
    EXPECT_FALSE(Input::GetKey("Left"));

    // Space twice is two "double_tap" actions: the game counts them.
    Input::BeginFrame();
    Feed(pump, Key(SDLK_SPACE, true));
    EXPECT_TRUE(Input::GetActionDown("double_tap"));
    Feed(pump, Key(SDLK_SPACE, false));

    Input::BeginFrame();
    // F11 has two effects: a request to the window in the returned flags and an ordinary action in
    // Input.
    r = Feed(pump, Key(SDLK_F11, true));
    EXPECT_TRUE(r.toggleFullscreen);
    EXPECT_TRUE(Input::GetActionDown("fullscreen"));
    r = Feed(pump, Key(SDLK_ESCAPE, true));
    EXPECT_TRUE(Input::GetActionDown("pause"));
    EXPECT_FALSE(r.quit) << "Escape pauses the game; the window stays";
    // The shipped table has no entry for Q, yet the key itself is still pushed under its name.
    r = Feed(pump, Key(SDLK_q, true));
    EXPECT_TRUE(Input::GetKeyDown("Q"));
    EXPECT_FALSE(r.quit);
}

TEST_F(EventPumpTest, TheQuitAndFullscreenActionsAskTheWindowFromKeysAndButtons) {
    InputMap map;
    std::string error;
    ASSERT_TRUE(map.LoadJson(eng::Json::parse(R"({"keys": {"Q": "quit"},
        "controller": {"buttons": {"back": "quit", "guide": "fullscreen"}, "axes": {"righty+": "quit"}}})"),
                             "t.json", error))
        << error;
    // Built on the local map, since the shipped table binds nothing to quit.
    eng::EventPump pump(map);
    EXPECT_TRUE(Feed(pump, Key(SDLK_q, true)).quit);
    // Releasing the key must not ask a second time.
    EXPECT_FALSE(Feed(pump, Key(SDLK_q, false)).quit);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    EXPECT_TRUE(Feed(pump, b).quit);
    b.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    EXPECT_TRUE(Feed(pump, b).toggleFullscreen);
    EXPECT_TRUE(Feed(pump, Axis(SDL_CONTROLLER_AXIS_RIGHTY, 1.0f)).quit);
}

TEST_F(EventPumpTest, MousePositionsAreScaledToDrawablePixelsAndOnlyDragsMove) {
    eng::EventPump pump(map_);
    // The window size comes first and the drawable size second. Both axes double here, so a press
    // at 100, 200 must arrive at 200, 400.
    pump.SetSizes(540, 960, 1080, 1920);   // a display at twice the density
    Feed(pump, Mouse(SDL_MOUSEMOTION, 10, 10));
    EXPECT_TRUE(Input::PointerEvents().empty()) << "hovering is not touching";

    Feed(pump, Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    Feed(pump, Mouse(SDL_MOUSEMOTION, 150, 260));
    // A right press during a left drag must add no pointer event and must not end the drag.
    Feed(pump, Mouse(SDL_MOUSEBUTTONDOWN, 150, 260, 0, SDL_BUTTON_RIGHT));
    Feed(pump, Mouse(SDL_MOUSEBUTTONUP, 151, 261));
    const auto& ev = Input::PointerEvents();
    // No BeginFrame runs in this test, so the list holds everything since the start: left down,
    // move and left up, with the hover and the right press missing.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, PointerEvent::Type::Down);
    EXPECT_FLOAT_EQ(ev[0].x, 200);
    EXPECT_FLOAT_EQ(ev[0].y, 400);
    EXPECT_EQ(ev[1].type, PointerEvent::Type::Move);
    EXPECT_FLOAT_EQ(ev[1].x, 300);
    EXPECT_FLOAT_EQ(ev[1].y, 520);
    EXPECT_EQ(ev[2].type, PointerEvent::Type::Up);
    EXPECT_FLOAT_EQ(ev[2].x, 302);
    EXPECT_FALSE(Input::PointerDown());
}

TEST_F(EventPumpTest, TouchesBecomePointersInPixelsAndTheirMouseEchoesAreDropped) {
    eng::EventPump pump(map_);
    // Window and drawable are the same size, so a touch at 0.5, 0.25 lands at 270, 240, exactly
    // where its mouse echo is placed.
    pump.SetSizes(540, 960, 540, 960);
    Feed(pump, Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    // SDL's mouse copy of the same touch.
    Feed(pump, Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID));
    Feed(pump, Finger(SDL_FINGERDOWN, 91, 0.1f, 0.9f));
    Feed(pump, Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f));
    Feed(pump, Finger(SDL_FINGERUP, 77, 0.6f, 0.3f));
    // A new finger takes the first free id again.
    Feed(pump, Finger(SDL_FINGERDOWN, 5, 1.0f, 1.0f));
    // A finger that went down before the window saw it is ignored.
    Feed(pump, Finger(SDL_FINGERUP, 1234, 0.5f, 0.5f));

    const auto& ev = Input::PointerEvents();
    // Seven events went in. The mouse echo and the release of unknown finger 1234 leave no trace.
    ASSERT_EQ(ev.size(), 5u);
    // SDL's finger ids are replaced by small ones: 77 gets 0 and 91 gets 1. Once 77 is lifted, 0
    // is free, so finger 5 takes it while 91 keeps 1.
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_FLOAT_EQ(ev[0].x, 270);
    EXPECT_FLOAT_EQ(ev[0].y, 240);
    EXPECT_EQ(ev[1].id, 1);
    EXPECT_FLOAT_EQ(ev[1].y, 864);
    EXPECT_EQ(ev[2].type, PointerEvent::Type::Move);
    EXPECT_EQ(ev[2].id, 0);
    EXPECT_FLOAT_EQ(ev[2].x, 324);
    EXPECT_EQ(ev[3].type, PointerEvent::Type::Up);
    EXPECT_EQ(ev[3].id, 0);
    EXPECT_FLOAT_EQ(ev[3].y, 288);
    EXPECT_EQ(ev[4].type, PointerEvent::Type::Down);
    EXPECT_EQ(ev[4].id, 0);
    EXPECT_FLOAT_EQ(ev[4].x, 540);
    // Fingers 91 and 5 are still down; the unknown release must not lower the count.
    EXPECT_EQ(pump.fingersDown(), 2u);
}

TEST_F(EventPumpTest, AStickSwipesOncePerPushPastTheDeadZone) {
    eng::EventPump pump(map_);
    // The steps are built from the table's own dead zone, so those near the edge follow it if the
    // setting changes.
    const float dead = map_.deadZone();
    struct Step {
        float value;
        bool fires;
        const char* why;
    };
    // The order matters, as each step starts from the stick state the last one left. Easing back
    // to 0.9 of the dead zone must not re-arm the stick, or the next step, just past the edge,
    // would fire again. Returning to 0 does re-arm it, so 0.8 fires.
    const Step steps[] = {
        {dead * 0.5f, false, "inside the dead zone"},
        {dead + 0.05f, true, "past it"},
        {0.95f, false, "held further: no repeat"},
        {dead * 0.9f, false, "eased back, not yet inside"},
        {dead + 0.02f, false, "resting on the edge does not chatter"},
        {0.0f, false, "centred: re-armed"},
        {0.8f, true, "pushed again"},
    };
    for (const Step& s : steps) {
        // Each step gets its own frame, otherwise a swipe fired by one step would still be seen in
        // the next.
        Input::BeginFrame();
        Feed(pump, Axis(SDL_CONTROLLER_AXIS_LEFTX, s.value));
        EXPECT_EQ(Input::GetActionDown("swipe_right"), s.fires) << s.why;
    }
    Input::BeginFrame();
    // The stick goes from 0.8 to -0.9 with no centred event between them; the opposite direction
    // fires without waiting to be re-armed.
    Feed(pump, Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.9f));
    EXPECT_TRUE(Input::GetActionDown("swipe_left")) << "straight across to the other side";
    // Each pad keeps its own stick state.
    Input::BeginFrame();
    // Pad 0 is still held at -0.9, so with shared state this push would count as a held stick and
    // not fire.
    Feed(pump, Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.9f, /*pad=*/3));
    EXPECT_TRUE(Input::GetActionDown("swipe_left"));

    Input::BeginFrame();
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
    Feed(pump, b);
    EXPECT_TRUE(Input::GetActionDown("swipe_up"));
    b.type = SDL_CONTROLLERBUTTONUP;
    // Clears the press, so the check after the release sees only what the release itself did.
    Input::BeginFrame();
    Feed(pump, b);
    EXPECT_FALSE(Input::GetActionDown("swipe_up"));
}

TEST_F(EventPumpTest, FocusChangesReachTheListenersOnceAndCloseAsksToQuit) {
    eng::EventPump pump(map_);
    std::vector<bool> seen;
    int quits = 0;
    eng::AppEvents::onFocusChanged.Add([&](bool f) { seen.push_back(f); });
    // Add returns a handle that Remove takes. This listener fails the test if any focus change
    // below still reaches it.
    auto removed = eng::AppEvents::onFocusChanged.Add([&](bool) { ADD_FAILURE() << "removed listener called"; });
    eng::AppEvents::onFocusChanged.Remove(removed);
    eng::AppEvents::onQuit.Add([&] { ++quits; });

    Feed(pump, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Feed(pump, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Going to the background also counts as losing focus, but focus is already lost here, so the
    // listeners hear nothing new.
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    Feed(pump, bg);
    Feed(pump, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Four events make two calls: the first loss and the gain. That the first loss is reported
    // also shows that focus is held after a reset.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(eng::AppEvents::focused());

    EXPECT_TRUE(Feed(pump, WindowEvent(SDL_WINDOWEVENT_CLOSE)).quit);
    SDL_Event q{};
    q.type = SDL_QUIT;
    EXPECT_TRUE(Feed(pump, q).quit);
    EXPECT_TRUE(Feed(pump, WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)).resized);
    // The window turns both into one quit for the listeners.
    eng::AppEvents::Quit();
    eng::AppEvents::Quit();
    EXPECT_EQ(quits, 1);
}

TEST(WindowStart, WithoutADisplayTheGameSaysSoInOneLineAndFails) {
    // The test needs a machine where SDL finds no display; clearing the environment variables
    // below does not hide a DRM device.
    if (std::filesystem::exists("/dev/dri/card0"))
        GTEST_SKIP() << "a DRM device is present: SDL's KMS driver may give this machine a display";
    const std::string dir = testsupport::TempDir("nodisplay");
    // Runs without --headless, so the game has to try for a real window. The display variables are
    // emptied, and the runtime folder points to the new temporary folder, where no Wayland socket
    // is to be found.
    auto r = testsupport::Run({QUORVEX_BINARY, "--data", dir, "--script", "-"}, "quit\n",
                              {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + dir});
    EXPECT_NE(r.exitCode, 0);
    // Other libraries may print their own complaints; ours is one line.
    std::istringstream lines(r.err);
    std::vector<std::string> ours;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("quorvex:", 0) == 0) ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u) << r.err;
    // Only the fixed start and end are compared, because the reason between the brackets depends
    // on the machine.
    const std::string head = "quorvex: no display available (",
                      tail = "); run with --headless, or play without a screen in a virtual display (xvfb-run) or "
                             "SDL_VIDEODRIVER=offscreen (scripts and screenshots)";
    EXPECT_EQ(ours[0].rfind(head, 0), 0u) << ours[0];
    // Strictly longer means at least one character of reason. It also keeps the subtraction below
    // from wrapping round, which is why this is an ASSERT.
    ASSERT_GT(ours[0].size(), head.size() + tail.size()) << "the reason is missing: " << ours[0];
    EXPECT_EQ(ours[0].substr(ours[0].size() - tail.size()), tail) << ours[0];
}
