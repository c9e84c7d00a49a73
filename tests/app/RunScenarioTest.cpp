// Whole runs of the headless game driven by scripts: the first run of a
// fresh install starting by itself, tap to play, swipes by pointer and by
// key, a crash into a standing train and what follows it, a swipe off the
// side of the track, and the input commands' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "KnownTrack.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;

// The state dump names fields as get and set do.
const char* const kLane = "HeroController.instance.numberLaneNew";
const char* const kStatusHero = "HeroController.instance.statusHero";
const char* const kClip = "HeroController.instance.CurrentAnimationName";
const char* const kScoreText = "TerrainController.instance.scoreText";

using nlohmann::json;
using testsupport::TempDir;

testsupport::ProcessResult RunScript(const std::string& data, const std::string& script,
                                     const std::string& content = "", unsigned seed = 1) {
    std::vector<std::string> args = {QUORVEX_BINARY, "--headless", "--data", data, "--seed", std::to_string(seed)};
    if (!content.empty()) {
        args.push_back("--content");
        args.push_back(content);
    }
    args.push_back("--script");
    args.push_back("-");
    return testsupport::Run(args, script);
}

// A scenario's text; a missing file fails the test rather than running nothing.

}  // namespace

TEST(RunScenario, AFreshInstallStartsTheTutorialRunByItselfWithTheGuide) {
    auto r = RunScript(TempDir("fresh"), ReadFile(QUORVEX_SCENARIOS "/fresh_install_starts_the_tutorial.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u) << r.out;
    // At the first interactive frame the run is already on its way: the
    // menu overlay is gone without a tap.
    EXPECT_FALSE(r.json[0]["hud"]["menu"].get<bool>());

    const json& s = r.json[1];
    EXPECT_EQ(s["Modules.statusGame"], "play");
    EXPECT_TRUE(s["hud"]["play"].get<bool>());
    EXPECT_TRUE(s["hud"]["guide"].get<bool>());
    EXPECT_FALSE(s["hud"]["pause"].get<bool>()) << "no pause button during the tutorial";
    EXPECT_EQ(s["Modules.distanceEnemy"], 2);
    EXPECT_EQ(s.at(kClip), "Free-Run");
    EXPECT_EQ(s.at("CameraController.instance.mesStartFollow"), true);
}

TEST(RunScenario, TheTutorialTakesOnlyTheSwipeItShows) {
    // The first step shows a left swipe: a right swipe is refused, a left one taken.
    auto r = RunScript(TempDir("tutorial_gate"), ReadFile(QUORVEX_SCENARIOS "/tutorial_takes_only_the_shown_swipe.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 3u) << r.out;
    EXPECT_EQ(r.json[0].at(kLane), 0);
    EXPECT_EQ(r.json[0]["hud"]["guideText"], "SWIPE LEFT");
    EXPECT_EQ(r.json[1].at(kLane), -1);
    EXPECT_NEAR(r.json[1]["hero"]["position"][0].get<double>(), -5.0, 1e-4);
    // The next step shows itself a moment later.
    EXPECT_EQ(r.json[2]["hud"]["guideText"], "SWIPE RIGHT");
    EXPECT_TRUE(r.json[2]["hud"]["guide"].get<bool>());
}

TEST(RunScenario, TheFirstRunTeachesEverySwipeAndThenTheHoverboard) {
    auto r = RunScript(TempDir("tutorial_whole"), ReadFile(QUORVEX_SCENARIOS "/tutorial_whole.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 4u) << r.out;
    // The roll step: the hurdle stands in the way and the world waits for the swipe.
    EXPECT_EQ(r.json[0]["hud"]["guideText"], "SWIPE DOWN");
    EXPECT_TRUE(r.json[0]["hud"]["guide"].get<bool>());
    EXPECT_EQ(r.json[0]["Modules.speedGame"], 0.0);
    // The roll sets it going again; then the hoverboard hint is up.
    EXPECT_GT(r.json[1]["Modules.speedGame"].get<double>(), 0.7);
    EXPECT_FALSE(r.json[1]["hud"]["guide"].get<bool>());
    EXPECT_FALSE(r.json[1]["hud"]["pause"].get<bool>());
    // Taking the hint ends the tutorial: the pause button comes and the flag is saved.
    EXPECT_TRUE(r.json[2]["hud"]["pause"].get<bool>());
    EXPECT_EQ(r.json[3]["GameTutorial"], 1);
}

// However late the first swipe comes, the hurdle of the roll step stands
// the same way ahead: the world stops about 1.4 s after the step shows. The
// first swipe's timing decides where the tutorial piece is when the step
// comes; ahead of the hero, just past it or about to be sent to the end of
// the track.
TEST(RunScenario, TheRollStepsHurdleComesAsSoonWhateverTheSwipesTiming) {
    for (const char* first : {"3.5", "4.25", "4.5", "5"}) {
        auto r = RunScript(TempDir("tutorial_hurdle"),
                           std::string("wait ") + first +
                               "\nswipe left\nwait 2\nswipe right\nwait 2\nswipe up\n"
                               "wait 1.8\nget Modules.stepGuide\n"   // the roll step is up
                               "wait 0.9\nget Modules.speedGame\n"
                               "wait 0.5\nget Modules.speedGame\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.json.size(), 3u) << r.out;
        EXPECT_EQ(r.json[0]["Modules.stepGuide"], 3) << "first swipe after " << first << " s";
        EXPECT_GT(r.json[1]["Modules.speedGame"].get<double>(), 0.5) << "the hurdle came at once, after " << first;
        EXPECT_EQ(r.json[2]["Modules.speedGame"], 0.0) << "the hurdle is late, first swipe after " << first;
    }
}

// Escape from a script does what it does in the window: on the menu it
// leaves the game, in a run it does not.
TEST(RunScenario, EscapeLeavesFromTheMenuButNotFromARun) {
    const std::string content = KnownTrack(false);
    // Inline, as the line number the game reports is what is checked.
    auto menu = RunScript(VeteranData("escape_menu", content), "key Escape\nstate\n", content);
    EXPECT_EQ(menu.exitCode, 0) << menu.err;
    EXPECT_TRUE(menu.json.empty()) << "nothing runs after leaving: " << menu.out;
    EXPECT_NE(menu.err.find("the game was left from the menu (line 1)"), std::string::npos) << menu.err;

    auto run = RunScript(VeteranData("escape_run", content), ReadFile(QUORVEX_SCENARIOS "/escape_in_a_run.qvx"), content);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.json.size(), 1u) << run.out;
    EXPECT_EQ(run.json[0]["Modules.statusGame"], "play");
}

// The tap of the session's first run is answered at once: the camera's
// intro moves from the next frames on, and comes back to the run pose the
// follow takes over from.
TEST(RunScenario, TheIntroMovesTheCameraRightAfterTheTap) {
    const std::string content = KnownTrack(false);
    auto r = RunScript(VeteranData("intro", content), ReadFile(QUORVEX_SCENARIOS "/intro_after_the_tap.qvx"), content);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 3u) << r.out;
    auto camera = [&](size_t i, int axis) { return r.json[i]["camera"]["position"][axis].get<double>(); };
    const double moved = std::hypot(camera(1, 1) - camera(0, 1), camera(1, 2) - camera(0, 2));
    EXPECT_GT(moved, 0.3) << "the camera stood still for the frames after the tap";
    EXPECT_NE(r.json[2]["Modules.statusGame"], "menu") << "the opening began at the intro's end";
    EXPECT_NEAR(camera(2, 1), camera(0, 1), 0.3) << "back at the run height";
}

// The hoverboard hint comes up while the hero runs: it must leave the hero
// in sight, in a portrait phone and in a landscape window alike.
TEST(RunScenario, TheHoverboardHintLeavesTheHeroInSight) {
    const std::string script = ReadFile(QUORVEX_SCENARIOS "/hoverboard_hint.qvx");
    for (const char* screen : {"540x960", "1080x1920", "960x540"}) {
        auto r = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", TempDir("hint"), "--seed", "1", "--screen",
                                   screen, "--script", "-"},
                                  script);
        ASSERT_EQ(r.exitCode, 0) << screen << r.err;
        ASSERT_EQ(r.json.size(), 1u) << r.out;
        const json& hint = r.json[0]["hud"]["hint"];
        const json& hero = r.json[0]["hero"]["screen"];
        ASSERT_TRUE(hint.is_array()) << screen << ": the hint is not up: " << r.out;
        ASSERT_TRUE(hero.is_array()) << screen << ": the hero is not on screen: " << r.out;
        // Boxes are [x0, y0, x1, y1] in screen pixels.
        const double w = std::stod(screen), h = std::stod(std::string(screen).substr(std::string(screen).find('x') + 1));
        EXPECT_GT(hero[2].get<double>() - hero[0].get<double>(), w * 0.03) << screen << ": " << hero;
        EXPECT_LT(hero[3].get<double>(), h + 1) << screen << ": the hero runs off the bottom: " << hero;
        const bool apart = hint[2] <= hero[0] || hero[2] <= hint[0] || hint[3] <= hero[1] || hero[3] <= hint[1];
        EXPECT_TRUE(apart) << screen << ": the hint " << hint << " covers the hero " << hero;
    }
}

TEST(RunScenario, AVeteranTapsToPlayAndSteersWithPointerAndKeys) {
    const std::string content = KnownTrack(false);
    const std::string data = VeteranData("veteran", content);
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/veteran_steers.qvx"), content);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 5u) << r.out;
    // Without a tap the menu waits.
    EXPECT_EQ(r.json[0]["Modules.statusGame"], "menu");
    EXPECT_TRUE(r.json[0]["hud"]["menu"].get<bool>());
    EXPECT_FALSE(r.json[0]["hud"]["play"].get<bool>());

    EXPECT_EQ(r.json[1]["Modules.statusGame"], "play");
    EXPECT_TRUE(r.json[1]["hud"]["play"].get<bool>());
    EXPECT_TRUE(r.json[1]["hud"]["pause"].get<bool>());
    EXPECT_FALSE(r.json[1]["hud"]["guide"].get<bool>());
    EXPECT_EQ(r.json[1]["hud"]["coin"], "0");
    EXPECT_EQ(r.json[1]["hud"]["multiplier"], "x1");
    // The score label follows the run's score.
    EXPECT_EQ(r.json[1]["hud"]["score"], r.json[1].at(kScoreText));
    EXPECT_NE(r.json[1].at(kScoreText), "0000000");

    EXPECT_EQ(r.json[2].at(kLane), -1);   // the pointer swipe
    EXPECT_EQ(r.json[3].at(kLane), 0);    // arrow key
    EXPECT_EQ(r.json[4].at(kLane), 1);    // WASD
    EXPECT_NEAR(r.json[4]["hero"]["position"][0].get<double>(), 5.0, 1e-4);
}

namespace {

// Indices of the first crash head on, the first state after it without a
// page (the run ended), and the first with a new page on the menu, from
// `start`.
struct RunEnd {
    size_t crash = 0, over = 0, menu = 0;
};
RunEnd FindRunEnd(const std::vector<json>& states, size_t start) {
    RunEnd e;
    for (size_t i = start; i < states.size(); ++i) {
        const json& s = states[i];
        if (!e.crash && s.value(kStatusHero, json()) == "fallA") e.crash = i;
        if (e.crash && !e.over && s["hud"].is_null()) e.over = i;
        if (e.over && !e.menu && s["hud"].is_object() && s["Modules.statusGame"] == "menu") e.menu = i;
    }
    return e;
}

}  // namespace

TEST(RunScenario, ACrashIntoAStandingTrainEndsTheRunAndTheMenuComesBack) {
    const std::string content = KnownTrack(true);
    const std::string data = VeteranData("train", content);
    auto r = RunScript(data, ReadFile(std::string(QUORVEX_SCENARIOS) + "/crash_into_train.qvx"), content);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 111u) << r.out;
    // Back in the middle lane after the swipes there and back.
    EXPECT_EQ(r.json[0]["Modules.statusGame"], "play");

    const RunEnd first = FindRunEnd(r.json, 1);
    ASSERT_GT(first.crash, 0u) << "the hero never crashed head on";
    const json& hit = r.json[first.crash];
    EXPECT_EQ(hit.at(kLane), 0);
    // The first crash of a player's life ends the run without the save-me offer.
    ASSERT_GT(first.over, first.crash) << "the run was never ended";
    EXPECT_EQ(r.json[first.over].at("EnemyController.instance.overGame"), true);
    EXPECT_LE(r.json[first.over]["realtime"].get<double>() - hit["realtime"].get<double>(), 3.6);
    // Until the screens exist the app brings the next main screen back.
    ASSERT_GT(first.menu, first.over) << "no page after the game over";
    ASSERT_LT(first.menu, 51u);
    const json& back = r.json[first.menu];
    EXPECT_EQ(back["Modules.statusGame"], "menu");
    EXPECT_TRUE(back["hud"]["menu"].get<bool>());
    EXPECT_EQ(back.at(kStatusHero), "run");
    EXPECT_EQ(back.at(kLane), 0);
    EXPECT_EQ(back.at(kScoreText), hit.at(kScoreText)) << "the score stays as it was at the crash";
    // The crashed hero lies where it fell until the new page's hero takes its
    // place: nothing vanishes while the screens change.
    for (size_t i = first.crash; i < first.menu; ++i) {
        const json& s = r.json[i];
        ASSERT_TRUE(s["hero"].is_object()) << "no hero " << s["realtime"].get<double>() - hit["realtime"].get<double>()
                                           << " s after the crash";
        EXPECT_TRUE(s["hero"]["shown"].get<bool>()) << i;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(s["hero"]["position"][axis].get<double>(), hit["hero"]["position"][axis].get<double>(), 0.05)
                << i << ": the crashed hero moved";
    }

    // The next crash would offer a continue; with no save-me screen to take
    // it the offer lapses and this run ends too.
    const RunEnd second = FindRunEnd(r.json, 51);
    ASSERT_GT(second.crash, 51u);
    ASSERT_GT(second.over, second.crash);
    ASSERT_GT(second.menu, second.over) << "the second run never came back to the menu";
}

TEST(RunScenario, InputCommandsRefuseBadUse) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"move 10 10\n", "move: nothing is pressed"},
        {"release\n", "release: nothing is pressed"},
        {"press 10 10\npress 20 20\n", "press: the pointer is already pressed"},
        {"tap 10\n", "usage: tap X Y"},
        {"tap ten 10\n", "tap: expected two numbers"},
        {"swipe sideways\n", "swipe: expected left, right, up or down"},
        {"key Nope\n", "key: \"Nope\" is not a key the game uses"},
        {"click Nowhere/Button\n", "click: no object \"Nowhere/Button\""},
        {"click PageMainGame\n", "click: \"PageMainGame\" has no Button"},
    };
    const std::string data = TempDir("input_errors");
    for (const Case& c : cases) {
        auto r = RunScript(data, c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_NE(r.err.find("script:"), std::string::npos) << c.script;
    }
}

TEST(RunScenario, ClickPressesAButtonOfThePage) {
    const std::string data = VeteranData("click");
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/click_tap_to_play.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 1u);
    EXPECT_EQ(r.json[0]["Modules.statusGame"], "play");
    // A hidden button cannot be clicked.
    auto hidden = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/click_a_hidden_button.qvx"));
    EXPECT_EQ(hidden.exitCode, 2);
    EXPECT_NE(hidden.err.find("hidden or not interactable"), std::string::npos) << hidden.err;
}

// Swiping off the track from an outer lane: the side of the track throws
// the hero back into its lane, a stumble and no crash, on both sides.
TEST(RunScenario, SwipingOffTheTrackBouncesOffItsSideAndTheRunGoesOn) {
    const std::string content = KnownTrack(false);
    const std::string data = VeteranData("sides", content);
    auto r = RunScript(data, ReadFile(std::string(QUORVEX_SCENARIOS) + "/bounce_off_the_sides.qvx"), content);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 6u) << r.out;
    struct Side {
        const char* name;
        size_t before, hit, after;
        int lane;
    };
    for (const Side& s : {Side{"left", 0, 1, 2, -1}, Side{"right", 3, 4, 5, 1}}) {
        SCOPED_TRACE(s.name);
        const json& before = r.json[s.before];
        const json& hit = r.json[s.hit];
        const json& after = r.json[s.after];
        ASSERT_EQ(before.at(kLane), s.lane);
        const int chaser = before["Modules.distanceEnemy"].get<int>();
        ASSERT_GT(chaser, 0);
        // Bouncing back: still inside the road, the track stands still.
        EXPECT_EQ(hit["Modules.statusGame"], "play");
        EXPECT_LT(std::abs(hit["hero"]["position"][0].get<double>()), 7.5);
        EXPECT_EQ(hit["Modules.speedAddMoreUse"], 0.0);
        EXPECT_EQ(hit["Modules.distanceEnemy"], chaser - 1) << "the chaser closes in";
        // Back in the lane and running on.
        EXPECT_EQ(after["Modules.statusGame"], "play");
        EXPECT_EQ(after.at(kLane), s.lane);
        EXPECT_NEAR(after["hero"]["position"][0].get<double>(), 5.0 * s.lane, 1e-4);
        EXPECT_NEAR(after["hero"]["position"][1].get<double>(), 0.0, 0.05);
        EXPECT_EQ(after.at(kStatusHero), "run");
        EXPECT_EQ(after["Modules.speedAddMoreUse"], 1.0);
        EXPECT_TRUE(after["hud"]["play"].get<bool>());
    }
}
