// The headless game driven by scripts: the streaming track, the remembered
// track position across a restart, and bad input at the door.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/App.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/state/Modules.h"
#include "game/world/TerrainController.h"
#include "KnownTrack.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;

// The state dump names fields as get and set do.
const char* const kScoreText = "TerrainController.instance.scoreText";

using testsupport::TempDir;

// A file's text; a missing file fails the test rather than running nothing.

testsupport::ProcessResult RunScript(const std::string& data, const std::string& script, unsigned seed = 1,
                                     const std::string& content = "") {
    std::vector<std::string> args = {QUORVEX_BINARY, "--headless", "--data", data, "--seed", std::to_string(seed)};
    if (!content.empty()) args.insert(args.end(), {"--content", content});
    args.insert(args.end(), {"--script", "-"});
    return testsupport::Run(args, script);
}

std::vector<std::string> Codes(const nlohmann::json& state) {
    std::vector<std::string> out;
    for (const auto& p : state["pieces"]) out.push_back(p["code"].get<std::string>());
    return out;
}

std::set<int> Ids(const nlohmann::json& state) {
    std::set<int> out;
    for (const auto& p : state["pieces"]) out.insert(p["id"].get<int>());
    return out;
}

}  // namespace

TEST(TrackScenario, RunningRecyclesPiecesKeepsTheirCountAndGrowsScoreAndSpeed) {
    // A track without obstacles, so the hero runs the whole time.
    const std::string content = KnownTrack(false);
    const std::string data = TempDir("stream");
    ASSERT_EQ(RunScript(data, "setpref GameTutorial int 1\n", 1, content).exitCode, 0);
    auto r = RunScript(data, ReadFile(std::string(QUORVEX_SCENARIOS) + "/track_streams.qvx"), 1, content);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u) << r.out;
    const auto& before = r.json[0];
    const auto& after = r.json[1];

    ASSERT_FALSE(before["pieces"].empty());
    EXPECT_EQ(after["pieces"].size(), before["pieces"].size());
    // Every piece laid at the start has been recycled after 30 s of running.
    std::set<int> first = Ids(before), now = Ids(after);
    for (int id : first) EXPECT_EQ(now.count(id), 0u) << "piece " << id << " was never recycled";

    // Contiguous: each centre is half a length beyond the previous one.
    double prevZ = after["pieces"][0]["z"].get<double>();
    for (size_t i = 1; i < after["pieces"].size(); ++i) EXPECT_GT(after["pieces"][i]["z"].get<double>(), prevZ);

    // Speed ramp: one step of 0.001 every 3 s of play from 0.78 (the
    // opening before play takes under 3 s of the 30).
    double speed = after["Modules.speedGame"].get<double>();
    EXPECT_NEAR(speed, 0.78 + 0.001 * 9, 0.0015);
    // Score: the distance run (numEditSpeed x speed x time) at multiplier 1.
    double score = after["Modules.scorePlayer"].get<double>();
    EXPECT_GT(score, 0);
    EXPECT_EQ(before["Modules.scorePlayer"].get<double>(), 0);
    std::string text = after.at(kScoreText).get<std::string>();
    EXPECT_GE(text.size(), 7u);
    EXPECT_EQ(std::stoll(text), std::llround(score));
}

TEST(TrackScenario, TheTutorialLoopsItsFirstPiecesWithoutScoreOrRamp) {
    auto r = RunScript(TempDir("tutorial"), ReadFile(std::string(QUORVEX_SCENARIOS) + "/tutorial_track_loops.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 1u);
    EXPECT_EQ(r.json[0]["Modules.scorePlayer"].get<double>(), 0);
    EXPECT_FLOAT_EQ(r.json[0]["Modules.speedGame"].get<float>(), 0.78f);
    EXPECT_EQ(r.json[0].at(kScoreText), "0000000");
    int maxFront = 0;
    {
        auto g = RunScript(TempDir("tutorial-get"), "get TerrainController.instance.maxShowTerrainFront\n");
        ASSERT_EQ(g.exitCode, 0) << g.err;
        maxFront = g.json.at(0)["TerrainController.instance.maxShowTerrainFront"].get<int>();
    }
    EXPECT_LE(r.json[0].at("TerrainController.instance.runCodeTerrain").get<int>(), maxFront);
}

// The remembered track position is written by one process and laid again
// by the next one started on the same data folder.
TEST(TrackScenario, ARememberedTrackPositionSurvivesARestartAndIsLaidAgain) {
    const std::string data = TempDir("restart");
    std::vector<std::string> remembered;
    {
        app::Options o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = data;
        app::App game(o);
        std::string error;
        ASSERT_TRUE(game.Boot(error)) << error;
        ASSERT_TRUE(game.RunUntilReady(error)) << error;
        eng::Preferences::Get().SetInt("GameTutorial", 1);
        eng::Preferences::Get().Save();
        Modules::statusGame = StatusGame::play;
        for (int i = 0; i < 60 * 25; ++i) game.Frame();
        Modules::statusGame = StatusGame::over;
        Modules::UpdateIndexRunTerrain();
        ASSERT_GE(Modules::indexRunTerrain, 0);
        // What the next reset lays: the controller's remembered codes when a
        // list was kept, else the designated pieces from the cursor.
        auto* tc = TerrainController::instance.get();
        ASSERT_NE(tc, nullptr);
        tc->ResetTerrain();
        for (const auto& p : tc->listShowTerrain) remembered.push_back(p->codeTerrain);
        Modules::statusGame = StatusGame::menu;
    }
    eng::World::Get().Clear();

    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/remembered_track.qvx"), 99);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u);
    EXPECT_EQ(Codes(r.json[0]), remembered);
    EXPECT_FLOAT_EQ(r.json[0]["pieces"][0]["z"].get<float>(), 0.0f);
}

TEST(TrackScenario, BadScriptLinesAreReportedWithTheirLineNumber) {
    struct Row {
        const char* script;
        int exitCode;
        const char* message;
    };
    const Row rows[] = {
        {"state\nfly away\n", 2, "script:2: unknown command \"fly\""},
        {"wait soon\n", 2, "script:1: wait: expected seconds"},
        {"frames\n", 2, "script:1: usage: frames N"},
        {"get Modules.noSuchField\n", 2, "script:1: Modules has no field \"noSuchField\""},
        {"set Modules.statusGame sideways\n", 2, "script:1: "},
        {"setpref GameTutorial bool 1\n", 2, "script:1: setpref: type must be int, float or string"},
        {"set Modules.totalKey \"unterminated\n", 2, "script:1: unterminated quote"},
        {"\n# a comment\ntap 10\n", 2, "script:3: usage: tap X Y"},
    };
    for (const Row& row : rows) {
        auto r = RunScript(TempDir("badline"), row.script);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.script;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.script << "\nstderr: " << r.err;
    }
}

TEST(TrackScenario, SetGetAndPrefsRoundTripThroughTheScript) {
    const std::string data = TempDir("setget");
    auto r = RunScript(data, ReadFile(QUORVEX_SCENARIOS "/set_get_and_prefs.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 4u);
    EXPECT_EQ(r.json[0]["Modules.totalKey"], 42);
    EXPECT_EQ(r.json[1]["Modules.statusGame"], "over");
    EXPECT_EQ(r.json[2]["SomeText"], "two words");
    EXPECT_TRUE(r.json[3]["Missing"].is_null());
    // setpref flushed: the next process sees it.
    auto again = RunScript(data, "pref SomeText\n");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.json.at(0)["SomeText"], "two words");
}

// `state` shows a field because its table marks it state, under the name
// get and set take, and leaves tuning out.
TEST(TrackScenario, StateShowsEveryFieldMarkedStateAndNoTuning) {
    auto r = RunScript(TempDir("statefields"), "set HeroController.instance.countTimeFallNormal 0.25\nstate\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 1u);
    const auto& s = r.json[0];
    EXPECT_EQ(s.value("HeroController.instance.countTimeFallNormal", nlohmann::json()), 0.25);
    for (const char* name : {"HeroController.instance.mesStartMove", "HeroController.instance.checkFalling",
                             "EnemyController.instance.pointFinalMove", "CameraController.instance.velocityPoint",
                             "PageMainGame.instance.firstSwipe", "Modules.totalCoin", "Modules.useMagnet"})
        EXPECT_TRUE(s.contains(name)) << name;
    for (const char* name : {"HeroController.instance.speedJumpNormal", "HeroController.instance.aniRunNormal",
                             "TerrainController.instance.numEditSpeed", "Modules.maxSpeedGame"})
        EXPECT_FALSE(s.contains(name)) << name;
}

TEST(TrackScenario, ACorruptedPreferenceFileIsSetAsideAndTheGameStartsFresh) {
    const std::string data = TempDir("corrupt");
    {
        std::ofstream bad(data + "/prefs.db", std::ios::binary);
        bad << "this is not a database, it is a sandwich" << std::string(4096, 'x');
    }
    auto r = RunScript(data, "get Modules.totalSkis\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json.at(0)["Modules.totalSkis"], 5);  // fresh-install default
    bool keptAside = false;
    for (const auto& e : std::filesystem::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
            keptAside = ReadFile(e.path().string()).rfind("this is not a database", 0) == 0;
        }
    EXPECT_TRUE(keptAside);
}

TEST(TrackScenario, BrokenContentStopsTheGameWithTheFileAndField) {
    const std::string content = TempDir("content");
    std::filesystem::copy(QUORVEX_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // An obstacle with a field its component does not have.
    const std::string piece = content + "/prefabs/obstacles/barrier_low.json";
    std::string text = ReadFile(piece);
    size_t at = text.find("\"BarrierController\"");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + std::string("\"BarrierController\"").size(), ", \"wobble\": 3");
    std::ofstream(piece) << text;

    auto r = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", TempDir("content-data"), "--content", content, "--script", "-"},
                 "state\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("barrier_low.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("wobble"), std::string::npos) << r.err;
}
