// The self-player and the script's calls by method name, through the
// headless game: the autopilot keeps a run going on the real track where
// doing nothing crashes, plays the same under the same seed, is switched by
// the script; `call` runs a store's or a component's method and refuses a
// bad line whole, with its line number.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "KnownTrack.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;

using nlohmann::json;

testsupport::ProcessResult RunScript(const std::string& data, const std::string& script, unsigned seed,
                                     bool autopilot = false) {
    std::vector<std::string> args = {QUORVEX_BINARY, "--headless", "--data", data, "--seed", std::to_string(seed)};
    if (autopilot) args.push_back("--autopilot");
    args.insert(args.end(), {"--script", "-"});
    return testsupport::Run(args, script);
}

}  // namespace

// A minute is 3600 frames of the real water-park track, trains and barriers
// included: standing still, a run there ends within seconds.
TEST(AutopilotScenario, KeepsARunGoingForAMinuteWhereDoingNothingCrashes) {
    const std::string script = ReadFile(QUORVEX_SCENARIOS "/autopilot_runs.qvx");
    for (unsigned seed : {1u, 2u, 3u}) {
        auto r = RunScript(VeteranData("pilot_runs"), script, seed, true);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.json.size(), 4u) << r.out;
        EXPECT_EQ(r.json[0]["Modules.statusGame"], "play") << "seed " << seed;
        EXPECT_EQ(r.json[1]["Autopilot.instance.runs"], 1) << "seed " << seed << ": it crashed and started again";
        EXPECT_GT(r.json[2]["Autopilot.instance.coinsReached"].get<int>(), 20) << "seed " << seed;
        EXPECT_GT(r.json[3]["Modules.scorePlayer"].get<double>(), 1500) << "seed " << seed;
    }
    auto idle = RunScript(VeteranData("pilot_idle"), "tap 270 480\n" + script, 1);
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    ASSERT_EQ(idle.json.size(), 4u) << idle.out;
    EXPECT_NE(idle.json[0]["Modules.statusGame"], "play") << "the track has nothing to crash into";
    EXPECT_EQ(idle.json[1]["Autopilot.instance.runs"], 0) << "switched off, it tapped anyway";
}

// Thousands of frames under several seeds, with the pickups collectable:
// coins are collected, power-ups come on, and nothing along the way (a
// pickup, a flight, a crash and the next run) writes a warning or an error.
TEST(AutopilotScenario, ASoakCollectsCoinsAndPowerUpsWithACleanLog) {
    const std::string script = ReadFile(QUORVEX_SCENARIOS "/autopilot_soak.qvx");
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        auto r = RunScript(VeteranData("pilot_soak"), script, seed, true);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.json.size(), 8u) << r.out;
        int coins = 0;
        for (size_t i = 0; i < 6; ++i) coins = std::max(coins, r.json[i]["Modules.coinPlayer"].get<int>());
        EXPECT_GT(coins, 0) << "seed " << seed;
        EXPECT_GE(r.json[6]["Autopilot.instance.powerUps"].get<int>(), 1) << "seed " << seed;
        EXPECT_GE(r.json[7]["Autopilot.instance.runs"].get<int>(), 1) << "seed " << seed;
        std::istringstream log(r.err);
        for (std::string line; std::getline(log, line);)
            EXPECT_TRUE(line.rfind("warning:", 0) != 0 && line.rfind("error:", 0) != 0) << "seed " << seed << ": " << line;
    }
}

TEST(AutopilotScenario, TheSameSeedPlaysTheSameRun) {
    const std::string script = "wait 20\nget Autopilot.instance.coinsReached\nget HeroController.instance.numberLaneNew\n"
                               "state\n";
    auto a = RunScript(VeteranData("pilot_same_a"), script, 5, true);
    auto b = RunScript(VeteranData("pilot_same_b"), script, 5, true);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_EQ(a.json.size(), 3u) << a.out;
    ASSERT_EQ(b.json.size(), 3u) << b.out;
    EXPECT_EQ(a.json[0], b.json[0]);
    EXPECT_EQ(a.json[1], b.json[1]);
    EXPECT_EQ(a.json[2]["hero"]["position"], b.json[2]["hero"]["position"]);
    EXPECT_EQ(a.json[2]["pieces"], b.json[2]["pieces"]);
}

TEST(AutopilotScenario, TheScriptSwitchesItOnAndOff) {
    auto r = RunScript(VeteranData("pilot_toggle"), ReadFile(QUORVEX_SCENARIOS "/autopilot_toggled.qvx"), 1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 6u) << r.out;
    EXPECT_EQ(r.json[0]["Autopilot.instance.active"], false);
    EXPECT_EQ(r.json[1]["Autopilot.instance.active"], true);
    EXPECT_EQ(r.json[2]["Modules.statusGame"], "play") << "on, it tapped to play and is running";
    EXPECT_EQ(r.json[3]["Autopilot.instance.runs"], 1);
    EXPECT_NE(r.json[4]["Modules.statusGame"], "play") << "switched off, the hero ran into something";
    const json& s = r.json[5];
    EXPECT_EQ(s["Autopilot.instance.active"], false);
    EXPECT_EQ(s["Autopilot.instance.runs"], 1) << "off, it did not tap for another run";
    EXPECT_EQ(s["phase"], "none");
    EXPECT_TRUE(s.contains("Modules.coinPlayer"));
    EXPECT_TRUE(s.contains("Modules.xPointPlayer"));
}

TEST(AutopilotScenario, CallRunsAStoreMethodAndTheHerosSwipe) {
    const std::string data = VeteranData("call");
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/call_methods.qvx"), 1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u) << r.out;
    EXPECT_EQ(r.json[0]["HeroController.instance.numberLaneNew"], 0);
    EXPECT_EQ(r.json[1]["HeroController.instance.numberLaneNew"], -1);
    // SaveCoin wrote the total: the next launch loads it.
    auto again = RunScript(data, "get Modules.totalCoin\n", 1);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.json.at(0)["Modules.totalCoin"], 77);
}

TEST(AutopilotScenario, BadCallAndAutopilotLinesStopTheScriptWithTheirLineNumber) {
    struct Row {
        const char* script;
        const char* message;
    };
    const Row rows[] = {
        {"call Nobody.instance.Fly\n", "script:1: call: unknown name \"Nobody\""},
        {"call HeroController.instance.Fly\n", "script:1: call: HeroController has no method \"Fly\""},
        {"state\ncall Modules.totalCoin\n", "script:2: call: Modules has no method \"totalCoin\""},
        {"call HeroController.MoveLeft true\n", "script:1: call: HeroController has no static instance"},
        {"call HeroController.instance.MoveLeft\n",
         "script:1: call: HeroController.instance.MoveLeft(bool): takes 1 argument, got 0"},
        {"call HeroController.instance.MoveLeft true false\n", "takes 1 argument, got 2"},
        {"call HeroController.instance.MoveLeft yes\n", "script:1: call: HeroController.instance.MoveLeft(bool): "
                                                         "argument 1: expected bool, got \"yes\""},
        {"call HeroController.instance.SetupShowMenu 1.5\n", "argument 1: expected int, got 1.5"},
        {"call Modules.SaveCoin now\n", "script:1: call: Modules.SaveCoin(): takes 0 arguments, got 1"},
        {"call\n", "script:1: usage: call NAME ARGS..."},
        {"autopilot maybe\n", "script:1: autopilot: expected on or off, got \"maybe\""},
        {"autopilot\n", "script:1: usage: autopilot on|off"},
    };
    for (const Row& row : rows) {
        auto r = RunScript(testsupport::TempDir("badcall"), row.script, 1);
        EXPECT_EQ(r.exitCode, 2) << row.script;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.script << "\nstderr: " << r.err;
    }
    // A refused call does nothing: the coin total set before it is not saved.
    const std::string data = VeteranData("badcall_nothing");
    EXPECT_EQ(RunScript(data, "set Modules.totalCoin 55\ncall Modules.SaveCoin 1\n", 1).exitCode, 2);
    auto after = RunScript(data, "get Modules.totalCoin\n", 1);
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_NE(after.json.at(0)["Modules.totalCoin"], 55);
}

TEST(AutopilotScenario, StateNamesTheBalloonAndTheBonusRoadPhase) {
    struct Row {
        const char* script;
        const char* phase;
    };
    const Row rows[] = {
        {"state\n", "none"},
        {"set Modules.statusGame flyScene\nstate\n", "balloon"},
        {"set Modules.statusGame bonusEffect\nstate\n", "bonusRoad"},
        {"set Modules.statusGame play\nset Modules.useBonus true\nstate\n", "bonusRoad"},   // running the road itself
    };
    for (const Row& row : rows) {
        auto r = RunScript(testsupport::TempDir("phase"), row.script, 1);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.json.size(), 1u) << r.out;
        EXPECT_EQ(r.json[0]["phase"], row.phase) << row.script;
    }
}

// On a fresh install the first run is the tutorial, which takes only the
// swipe its guide shows: the autopilot makes those, presses the hoverboard
// hint, and the tutorial is done and saved.
TEST(AutopilotScenario, PlaysTheFirstRunsTutorialThrough) {
    auto r = RunScript(testsupport::TempDir("pilot_tutorial"),
                       "wait 40\nget Modules.statusGame\npref GameTutorial\n", 1, true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u) << r.out;
    EXPECT_EQ(r.json[0]["Modules.statusGame"], "play");
    EXPECT_EQ(r.json[1]["GameTutorial"], 1);
}

// The issue's own examples of `call`: power-ups started by name reach the
// same timers as picked-up ones, and `state` lists them with their panels.
TEST(CallScenario, PowerUpsStartedByNameTimeTheirPanelsAsInPlay) {
    const std::string data = VeteranData("call_power_ups");
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/call_power_ups.qvx"), 1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 4u) << r.out;
    auto steps = [&](size_t i, const char* kind) -> int {
        for (const auto& p : r.json[i]["powerUps"])
            if (p["kind"] == kind) return p["stepsLeft"].get<int>();
        ADD_FAILURE() << "no " << kind << " panel in state " << i << ": " << r.json[i]["powerUps"].dump();
        return -1;
    };
    ASSERT_EQ(r.json[0]["Modules.statusGame"], "play");
    EXPECT_EQ(r.json[0]["Modules.useMagnet"], true);
    EXPECT_EQ(r.json[0]["Modules.usePower"], true);
    // In play both count down, one step per physics step.
    EXPECT_EQ(steps(0, "magnet") - steps(1, "magnet"), 20);
    EXPECT_EQ(steps(0, "sneaker") - steps(1, "sneaker"), 20);
    // During the jetpack flight the sneakers wait; the magnet runs on (1 s).
    EXPECT_EQ(r.json[2]["Modules.useRocket"], true);
    EXPECT_EQ(steps(2, "sneaker"), steps(1, "sneaker"));
    EXPECT_EQ(steps(1, "magnet") - steps(2, "magnet"), 50);
    EXPECT_GT(steps(2, "jetpack"), 0);
    // The store's panel by kind alone: the score multiplier's, in the next odd slot.
    bool xpoint = false;
    for (const auto& p : r.json[3]["powerUps"])
        if (p["kind"] == "xpoint") xpoint = p["slot"] == 7;
    EXPECT_TRUE(xpoint) << r.json[3]["powerUps"].dump();
}

// Rules of the power-ups reproduced by a script through `call`, one line of
// the scenario each (see its header).
TEST(CallScenario, TheMultiplierTheStockCapsAndTheFlightLaneSnapHoldWhenCalledByName) {
    const std::string data = VeteranData("call_must_hold");
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/call_must_hold.qvx"), 1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct Row {
        const char* name;
        int expected;
        const char* why;
    };
    const Row rows[] = {
        {"Modules.xPointPlayer", 1, "before any multiplier"},
        {"Modules.xPointPlayer", 2, "the first multiplier doubles it"},
        {"Modules.xPointPlayer", 2, "a second one while the first is on changes nothing"},
        {"Modules.xPointPlayer", 1, "its end takes the doubling off once"},
        {"Modules.totalSkis", 9999, "hoverboards stop at maxHoverboard"},
        {"Modules.totalHeadStart", 10, "head starts stop at maxHeadstart"},
        {"Modules.totalScoreBooster", 7, "score boosters stop at maxScorebooster"},
        {"HeroController.instance.numberLaneNew", 1, "x 2.6 snaps to lane +1"},
        {"HeroController.instance.numberLaneNew", 0, "x -1.4 snaps to lane 0"},
        {"HeroController.instance.numberLaneNew", 1, "x 1.5 rounds to 2: lane +1"},
        {"HeroController.instance.numberLaneNew", 0, "x 0.5 rounds to 0: lane 0"},
    };
    ASSERT_EQ(r.json.size(), std::size(rows)) << r.out;
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(r.json[i][rows[i].name], rows[i].expected) << rows[i].why;
}
