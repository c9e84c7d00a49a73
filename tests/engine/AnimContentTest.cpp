// Clips and controllers read from content files.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AnimFixture.h"
#include "engine/core/ReflectTable.h"
#include "engine/core/Content.h"

namespace fs = std::filesystem;

namespace {

using eng::Content;

// Gives each test a content folder of its own on disk and makes it the content root. Tests put
// files there with Write, then load them through Content as the game would, or through ErrorOf
// when the load should fail.
class AnimContentTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test runs in parallel processes apart, and the serial keeps tests
        // within one process apart: the first fixture's folder name ends in _0, the next in _1.
        // Sharing a folder would let files left by one test be read by another.
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() / ("quorvex_anim_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(dir_);
        // The root is process-wide state, so it has to be read before SetRoot replaces it.
        // TearDown puts it back for the tests that follow.
        previousRoot_ = Content::Root();
        Content::SetRoot(dir_.string());
    }
    void TearDown() override {
        Content::SetRoot(previousRoot_);
        WorldTest::TearDown();
        // With an error code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes one file below the test's root, where rel is a path such as anim/clips/ok.json. An
    // existing file of that name is replaced.
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = dir_ / rel;
        // An ofstream does not create missing folders; without this the write would fail silently
        // and the test would see only a missing asset.
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before Content reads it.
        std::ofstream(p) << text;
    }
    // Turns a load into text that can be compared: the message of the ContentError, or "(loaded)"
    // if none was thrown. That marker cannot match an expected message, since those start with a
    // path. An exception of another type is not caught here and fails the test.
    template <class T> static std::string ErrorOf(const std::string& name) {
        try {
            Content::LoadAsset<T>(name);
        } catch (const eng::ContentError& e) {
            return e.what();
        }
        return "(loaded)";
    }

    fs::path dir_;
    std::string previousRoot_;
};

// Leaves out both name and length so that the loader has to work them out. The scale curve and the
// event both end at 0.5 s, the rotation curve at 0.25 s, so the length must come out as 0.5.
const char* kOpenClip = R"({
  "wrapMode": "once",
  "curves": [
    { "path": "Frame", "channel": "scale", "keys": [[0, [0, 0, 0]], [0.5, [1, 1, 1]]] },
    { "path": "Frame", "channel": "rotation", "interpolation": "step", "keys": [[0, [0, 0, 0]], [0.25, [0, 0, 90]]] }
  ],
  "events": [ { "time": 0.5, "function": "Say", "argument": "opened" } ]
})";

// Names no defaultState, so the first state, Closed, is where the animator starts. Closed has no
// clip. The exit time of 1 is normalized: with the 0.5 s open clip, Open is left after 0.5 s,
// provided ShouldIdle is true, which it is by default.
const char* kPanelController = R"({
  "parameters": [ { "name": "TriOpen", "type": "trigger" }, { "name": "ShouldIdle", "type": "bool", "default": true } ],
  "states": [ { "name": "Closed" },
              { "name": "Open", "clip": "anim/clips/panel/open" },
              { "name": "Idle", "clip": "anim/clips/panel/idle" } ],
  "transitions": [
    { "from": "Any State", "to": "Open", "conditions": [ { "parameter": "TriOpen" } ] },
    { "from": "Open", "to": "Idle", "exitTime": 1,
      "conditions": [ { "parameter": "ShouldIdle", "mode": "equals", "value": true } ] } ]
})";

// Follows one set of files all the way: JSON to clips and controller, controller to prefab, prefab
// to a running instance. The files are written before the first load because the controller refers
// to the clips by name and the prefab to the controller.
TEST_F(AnimContentTest, ClipsAndControllersDriveAPrefab) {
    Write("anim/clips/panel/open.json", kOpenClip);
    Write("anim/clips/panel/idle.json",
          R"({"name": "Panel-Idle", "wrapMode": "loop", "length": 2,
              "curves": [{"path": "Frame", "channel": "position", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]})");
    Write("anim/controllers/panel.json", kPanelController);
    Write("prefabs/panel.json", R"({"name": "Panel",
        "components": [{"type": "Animator", "controller": "anim/controllers/panel"},
                       {"type": "AnimEventProbe", "label": "panel"}],
        "children": [{"name": "Frame"}]})");

    auto* open = Content::LoadAsset<eng::AnimationClip>("anim/clips/panel/open");
    EXPECT_EQ(open->name, "open");   // the file's stem
    EXPECT_EQ(open->length, 0.5f);   // its last key or event
    EXPECT_EQ(open->wrapMode, eng::WrapMode::Once);
    // An assert, not an expect, because the next line indexes curves[1].
    ASSERT_EQ(open->curves.size(), 2u);
    EXPECT_TRUE(open->curves[1].step);
    auto* idle = Content::LoadAsset<eng::AnimationClip>("anim/clips/panel/idle");
    EXPECT_EQ(idle->name, "Panel-Idle");
    EXPECT_EQ(idle->length, 2.0f);
    auto* ctrl = Content::LoadAsset<eng::AnimatorController>("anim/controllers/panel");
    ASSERT_EQ(ctrl->states.size(), 3u);
    EXPECT_EQ(ctrl->states[1].clip.get(), open);   // the same loaded clip
    EXPECT_FALSE(ctrl->states[1].loop);
    EXPECT_TRUE(ctrl->states[2].loop);            // from the clip's wrap mode
    // The file gives only exitTime and never mentions hasExitTime; giving the time is enough to
    // switch it on.
    EXPECT_TRUE(ctrl->transitions[1].hasExitTime);

    // Prefabs are loaded by short name: "panel" finds prefabs/panel.json, while clips and
    // controllers need their full path below the root.
    eng::GameObject* panel = eng::Instantiate(*Content::LoadPrefab("panel"));
    eng::GameObject* frame = panel->Find("Frame");
    auto* anim = panel->GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsInState("Closed"));
    EXPECT_TRUE(anim->GetBool("ShouldIdle"));
    anim->SetTrigger("TriOpen");
    // The steps are 0.25 s, which a float holds exactly, so the poses below can be compared with
    // EXPECT_EQ. This first frame takes the trigger and shows Open at time 0, hence a scale of 0.
    Frames(1, 0.25f);
    EXPECT_TRUE(anim->IsInState("Open"));
    EXPECT_EQ(frame->localScale, (eng::Vec3{0, 0, 0}));
    // Now 0.25 s into Open: halfway between the scale keys at 0 and 0.5 gives 0.5, and the stepped
    // rotation has just reached its key at 0.25, so it shows the full 90 degrees.
    Frames(1, 0.25f);
    EXPECT_EQ(frame->localScale, (eng::Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(frame->localRotation, eng::Quat::Euler({0, 0, 90}));   // stepped
    // At 0.5 s Open reaches its end. The event placed there must still fire in the same frame in
    // which the exit time moves the machine on to Idle.
    Frames(1, 0.25f);
    EXPECT_EQ(Take(), (Events{"panel.Say(opened)"}));
    EXPECT_TRUE(anim->IsInState("Idle"));

    // The legacy player reads its clips the same way.
    Write("prefabs/runner.json", R"({"name": "Runner",
        "components": [{"type": "Animation", "clip": "anim/clips/panel/idle", "clips": ["anim/clips/panel/open"]}],
        "children": [{"name": "Frame"}]})");
    eng::GameObject* runner = eng::Instantiate(*Content::LoadPrefab("runner"));
    auto* player = runner->GetComponent<eng::Animation>();
    EXPECT_TRUE(player->IsPlaying("Panel-Idle"));   // played automatically
    // The single "clip" and the one entry of "clips" are counted together.
    EXPECT_EQ(player->GetClipCount(), 2);
    // 0.5 s into the idle clip, halfway between its position keys at 0 and 1 s, so y is 0.5. The 2
    // s length only adds a hold after the last key and does not stretch the curve.
    Frames(2, 0.25f);
    EXPECT_EQ(runner->Find("Frame")->localPosition, (eng::Vec3{0, 0.5f, 0}));
    EXPECT_TRUE(player->Play("open"));
}

// Each row is a file with one fault and the error it must give: the file, then the path of the
// field inside it, then the reason. The path is what lets an author find the fault, so it is
// compared along with the text.
TEST_F(AnimContentTest, BadFilesNameTheFileAndTheField) {
    struct Row {
        const char* name;   // asset name; the file is <name>.json
        const char* text;
        const char* message;   // the start of the error
    };
    // Most rows name a field by its path, as in curves[0].keys[1]. The last one is not valid JSON,
    // so there is no field to name and the error gives line and column: on the second line the
    // stray closing brace is the 14th character, hence 2:14.
    const Row clips[] = {
        {"anim/clips/a", R"({"curves": [{"path": "A", "channel": "position", "keys": [[0, [0, 0, 0]], [0, [1, 1, 1]]]}]})",
         "anim/clips/a.json: curves[0].keys[1]: key times must increase"},
        {"anim/clips/b", R"({"curves": [{"channel": "spin", "keys": [[0, [0, 0, 0]]]}]})",
         "anim/clips/b.json: curves[0].channel: expected position, rotation, scale or active, got \"spin\""},
        {"anim/clips/c", R"({"curves": [{"channel": "scale", "keys": [[0, [1, 1]]]}]})",
         "anim/clips/c.json: curves[0].keys[0]: expected [x, y, z], got [1,1]"},
        {"anim/clips/d", R"({"curves": [{"channel": "active", "keys": [[0, 1]]}]})",
         "anim/clips/d.json: curves[0].keys[0]: an active key is true or false"},
        {"anim/clips/e", R"({"curves": [{"channel": "scale", "keys": []}]})",
         "anim/clips/e.json: curves[0].keys: expected a non-empty list of [time, value]"},
        {"anim/clips/f", R"({"length": 1, "events": [{"time": 2, "function": "Footstep"}]})",
         "anim/clips/f.json: length: the clip is 1.000000 s long but has a key or event at 2.000000 s"},
        {"anim/clips/g", R"({"events": [{"time": 0}]})",
         "anim/clips/g.json: events[0].function: an event needs the name of the method it calls"},
        {"anim/clips/h", R"({"events": [{"time": -1, "function": "X"}]})",
         "anim/clips/h.json: events[0].time: a time cannot be negative"},
        {"anim/clips/i", R"({"events": [{"time": 0, "function": "X", "argument": [1]}]})",
         "anim/clips/i.json: events[0].argument: expected an int, a float, a text or a bool"},
        {"anim/clips/j", R"({"wrapMode": "forever"})", "anim/clips/j.json: wrapMode: unknown value \"forever\""},
        {"anim/clips/k", R"({"loop": true})", "anim/clips/k.json: loop: unknown key for a clip"},
        {"anim/clips/l", R"({"curves": [{"channel": "scale", "keys": [[0, [1, 1, 1]]], "ease": "in"}]})",
         "anim/clips/l.json: curves[0].ease: unknown key for a curve"},
        {"anim/clips/m", "{\"length\": 1,\n  \"curves\": [}", "anim/clips/m.json:2:14: syntax error"},
    };
    for (const Row& r : clips) {
        Write(std::string(r.name) + ".json", r.text);
        std::string error = ErrorOf<eng::AnimationClip>(r.name);
        // rfind with position 0 can match only at the start, so this is a starts-with test: text
        // after the expected part may vary, but the file name must come first.
        EXPECT_EQ(error.rfind(r.message, 0), 0u) << "expected: " << r.message << "\n  got: " << error;
    }

    // A valid clip for the Idle state in the head below. Without it every controller row would
    // fail on that clip before its own fault was reached.
    Write("anim/clips/ok.json", R"({"length": 1})");
    // Stops after the comma that follows the states, so it is not complete JSON by itself. Each
    // row below supplies the transitions and the closing brace.
    const std::string head = R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "speed", "type": "float"},
                                                {"name": "pick", "type": "int"}],
                                 "states": [{"name": "Idle", "clip": "anim/clips/ok"}, {"name": "Run"}], )";
    // Every fault here lies in a transition, so the rows share the head's parameters: Go for the
    // trigger rules, speed for a number without a mode, pick for the integer comparison.
    const Row controllers[] = {
        {"anim/controllers/a", R"("transitions": [{"from": "Idle", "to": "Gone", "conditions": [{"parameter": "Go"}]}]})",
         "anim/controllers/a.json: transitions[0].to: no state named \"Gone\""},
        {"anim/controllers/b",
         R"("transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Go", "mode": "greater", "value": 1}]}]})",
         "anim/controllers/b.json: transitions[0].conditions[0].mode: a trigger condition only tests that it is set"},
        {"anim/controllers/c", R"("transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "speed"}]}]})",
         "anim/controllers/c.json: transitions[0].conditions[0].mode: a condition on the number \"speed\" needs a mode"},
        {"anim/controllers/d", R"("transitions": [{"from": "Idle", "to": "Run"}]})",
         "anim/controllers/d.json: transitions[0]: a transition needs conditions, an exit time, or both"},
        {"anim/controllers/e", R"("transitions": [{"from": "Any State", "to": "Run", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]}]})",
         "anim/controllers/e.json: transitions[0]: an any-state transition has no state to take an exit time from"},
        {"anim/controllers/f",
         R"("transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "pick", "mode": "equals", "value": 1.5}]}]})",
         "anim/controllers/f.json: transitions[0].conditions[0].value: expected an integer to compare \"pick\" with"},
        {"anim/controllers/g", R"("transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Jump"}]}]})",
         "anim/controllers/g.json: transitions[0].conditions[0].parameter: no parameter named \"Jump\""},
        {"anim/controllers/h", R"("transitions": [{"from": "Idle", "to": "Run", "hasExitTime": false, "exitTime": 1}]})",
         "anim/controllers/h.json: transitions[0].exitTime: an exit time needs \"hasExitTime\": true"},
    };
    for (const Row& r : controllers) {
        Write(std::string(r.name) + ".json", head + r.text);
        std::string error = ErrorOf<eng::AnimatorController>(r.name);
        EXPECT_EQ(error.rfind(r.message, 0), 0u) << "expected: " << r.message << "\n  got: " << error;
    }

    // These faults are in the parts the head would fix, the states, parameters and default state,
    // so each row is a full file. Row s4 relies on anim/clips/b.json, the broken clip written by
    // the first loop, still being in the folder.
    const Row whole[] = {
        {"anim/controllers/s1", R"({"states": []})", "anim/controllers/s1.json: states: a controller needs at least one state"},
        {"anim/controllers/s2", R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})",
         "anim/controllers/s2.json: states[1].name: a second state named \"Idle\""},
        {"anim/controllers/s3", R"({"states": [{"name": "Idle", "clip": "anim/clips/none"}]})",
         "anim/controllers/s3.json: states[0].clip: no asset named \"anim/clips/none\""},
        {"anim/controllers/s4", R"({"states": [{"name": "Idle", "clip": "anim/clips/b"}]})",
         "anim/clips/b.json: curves[0].channel:"},   // a broken clip names its own file
        {"anim/controllers/s5", R"({"states": [{"name": "Any State"}]})",
         "anim/controllers/s5.json: states[0].name: \"Any State\" names the source of any-state transitions"},
        {"anim/controllers/s6", R"({"parameters": [{"name": "Go", "type": "trigger", "default": true}], "states": [{"name": "A"}]})",
         "anim/controllers/s6.json: parameters[0].default: a trigger has no default"},
        {"anim/controllers/s7", R"({"states": [{"name": "A"}], "defaultState": "B"})",
         "anim/controllers/s7.json: defaultState: no state named \"B\""},
    };
    for (const Row& r : whole) {
        Write(std::string(r.name) + ".json", r.text);
        std::string error = ErrorOf<eng::AnimatorController>(r.name);
        EXPECT_EQ(error.rfind(r.message, 0), 0u) << "expected: " << r.message << "\n  got: " << error;
    }

    // A clip name outside its folder, and the checker's view of the folder.
    EXPECT_EQ(ErrorOf<eng::AnimationClip>("anim/controllers/a"),
              "anim/controllers/a: a AnimationClip is named \"anim/clips/<name>\"");
    Write("anim/poses/p.json", "{}");
    // CheckAll collects errors in a list instead of throwing at the first. The folder also holds
    // the broken files written above, so the loop looks for the one expected entry rather than
    // comparing the whole list.
    std::vector<std::string> errors = Content::CheckAll(dir_.string());
    bool poses = false;
    for (const auto& e : errors) poses |= e.rfind("anim/poses/p.json: unknown content file", 0) == 0;
    EXPECT_TRUE(poses) << testing::PrintToString(errors);
}


// The shipped clips and controllers, against the rig and the names the game
// relies on.
class AnimShippedContentTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousRoot_ = Content::Root();
        // The shipped folder is read in place. These tests only load from it, so unlike the
        // fixture above there is nothing to delete in TearDown.
        Content::SetRoot(QUORVEX_CONTENT_DIR);
    }
    void TearDown() override {
        Content::SetRoot(previousRoot_);
        WorldTest::TearDown();
    }
    // The humanoid rig the character clips are written for.
    static eng::GameObject* MakeHumanoid() {
        // The parts hang below Body, not below the root, so from the root an arm is reached as
        // Body/ArmL. The names and this nesting have to match the curve paths in the clips.
        eng::World& w = eng::World::Get();
        eng::GameObject* root = w.CreateGameObject("Character");
        eng::GameObject* body = w.CreateGameObject("Body", root);
        for (const char* part : {"Head", "ArmL", "ArmR", "LegL", "LegR"}) w.CreateGameObject(part, body);
        return root;
    }
    // Takes the short name: "panel" loads anim/controllers/panel. A missing or broken file throws,
    // which fails the calling test.
    static eng::AnimatorController* Controller(const std::string& name) {
        return Content::LoadAsset<eng::AnimatorController>("anim/controllers/" + name);
    }
    std::string previousRoot_;
};

// Stands in for the component that receives the camera clip's event. It records the call in the
// shared event list, which the test reads with Take.
class AnimRigProbe : public eng::Component {
public:
    void StartMainGame() { events.push_back("StartMainGame"); }
};
// Clip events name their method as text, so the method has to be registered here to be found.
ENG_REFLECT(AnimRigProbe, ENG_METHOD(StartMainGame))

TEST_F(AnimShippedContentTest, CharacterClipsAnimateOnlyPartsOfTheRig) {
    // One player on the root is given every clip in turn, so all of them are tried against the
    // same set of parts.
    eng::GameObject* character = MakeHumanoid();
    auto* player = character->AddComponent<eng::Animation>();
    int clips = 0;
    for (const char* folder : {"hero", "chaser", "enemy"})
        for (const auto& f : fs::directory_iterator(fs::path(QUORVEX_CONTENT_DIR) / "anim" / "clips" / folder)) {
            // Builds the asset name from the folder and the file's stem, without the extension, so
            // a clip added to one of these folders is tested with no change here.
            std::string name = std::string("anim/clips/") + folder + "/" + f.path().stem().string();
            eng::AnimationClip* clip = Content::LoadAsset<eng::AnimationClip>(name);
            player->AddClip(clip);
            // Played by the clip's own name, which a file may set to something other than its
            // stem. The message gives the asset name, so a failure points to the file.
            ASSERT_TRUE(player->Play(clip->name)) << name;
            ++clips;
        }
    // Guards against a pass with nothing tested: with the folders empty the loop would do no work
    // and the checks on the log would hold trivially.
    EXPECT_GE(clips, 30);
    EXPECT_FALSE(Logged(eng::LogLevel::Warning, "does not have")) << (logged.empty() ? "" : logged[0].text);
    EXPECT_NE(player->GetState("Free-Run"), nullptr);   // the chaser's catch rule looks for this name
}

TEST_F(AnimShippedContentTest, ControllersCarryTheNamesTheGameUses) {
    struct Row {
        const char* controller;
        std::vector<std::string> parameters, states;
    };
    // The game looks these names up as text, so renaming one in a controller file breaks it
    // without a compile error. An empty list means only that nothing of that kind is checked; the
    // controller must still load.
    const Row rows[] = {
        {"camera_rig", {"TriReset", "TriPlay", "TriPlayQuick"}, {"CameraMenuRun"}},
        {"panel", {"TriOpen", "TriClose"}, {}},
        {"bonus_cover", {"TriOpen", "TriClose"}, {"BGEffectBonusRoadShow"}},
        {"character_select", {"ShouldIdle"}, {}},
        {"menu_character", {"TriPlay"}, {}},
        {"enemy", {}, {"Caught", "HitLeft", "HitRight", "HitFront", "PlayerNear", "HitFront2", "HitFront3"}},
    };
    for (const Row& r : rows) {
        eng::AnimatorController* c = Controller(r.controller);
        // The find calls return an index, and 0 is a valid one, so the test is for at least 0
        // rather than for non-zero.
        for (const auto& p : r.parameters) EXPECT_GE(c->FindParameter(p), 0) << r.controller << ": " << p;
        for (const auto& s : r.states) EXPECT_GE(c->FindState(s), 0) << r.controller << ": " << s;
    }
}

TEST_F(AnimShippedContentTest, TheCameraIntroStartsTheRunAndEndsInCameraMenuRun) {
    eng::GameObject* rig = eng::World::Get().CreateGameObject("CameraRig");
    rig->AddComponent<AnimRigProbe>();
    auto* anim = rig->AddComponent<eng::Animator>();
    anim->controller = Controller("camera_rig");
    // Runs some frames without a trigger to show that the menu state holds until it is told to
    // leave.
    Frames(10);
    EXPECT_TRUE(anim->IsInState("CameraMenu"));
    anim->SetTrigger("TriPlay");
    Frames(60);   // the intro is under a second
    // Compares the whole list, so the intro must raise the event exactly once. Take also empties
    // the list, which the last check of this test depends on.
    EXPECT_EQ(Take(), (Events{"StartMainGame"}));
    EXPECT_TRUE(anim->IsInState("CameraMenuRun"));

    anim->SetTrigger("TriReset");
    Frames(1);
    EXPECT_TRUE(anim->IsInState("CameraMenu"));
    // The quick route must reach the same state within one frame and without the event, unlike the
    // intro that TriPlay starts.
    anim->SetTrigger("TriPlayQuick");
    Frames(1);
    EXPECT_TRUE(anim->IsInState("CameraMenuRun"));
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimShippedContentTest, TheBonusCoverCoversThenHidesItself) {
    eng::GameObject* cover = eng::World::Get().CreateGameObject("PanelBGEffectBonus");
    auto* anim = cover->AddComponent<eng::Animator>();
    anim->controller = Controller("bonus_cover");
    Frames(5);
    // Folded means a height of zero; the object itself is still active at this point.
    EXPECT_EQ(cover->localScale.y, 0.0f);
    anim->SetTrigger("TriOpen");
    Frames(60);
    EXPECT_TRUE(anim->IsInState("BGEffectBonusRoadShow"));
    EXPECT_EQ(cover->localScale, (eng::Vec3{1, 1, 1}));
    anim->SetTrigger("TriClose");
    Frames(60);
    // The closing animation has switched off the object that carries the animator, so the animator
    // cannot bring it back: other code has to, as the next line does.
    EXPECT_FALSE(cover->activeSelf());
    cover->SetActive(true);   // shown again by the next bonus road: folded, waiting for TriOpen
    // Checked with no frame in between. Deactivating an object sends its animator back to the
    // default state unless keepStateOnDisable is set, so the cover must not come back in the state
    // it closed in.
    EXPECT_TRUE(anim->IsInState("BGEffectBonusRoadHidden"));
}

}  // namespace
