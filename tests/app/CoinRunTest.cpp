// The headless game on a track of coin lines in the middle lane: coins run
// through are counted as the run goes and their sound rises in pitch. On a
// track with no coins at all, a jetpack flight collects the coins laid in
// the sky, and the autopilot follows them from lane to lane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "KnownTrack.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;

namespace fs = std::filesystem;

// The game's content with the water park's pieces replaced by pieces that
// carry one coin line the whole length of the middle lane, or with `coins`
// the given coin lines.
std::string CoinTrack(const std::string& coins = R"([{"lane": 0, "from": -20, "to": 20}])") {
    const fs::path dir = ContentWithOwnTrack("coin_track");
    std::string pieces, codes;
    for (int i = 0; i < 8; ++i) {
        const std::string code = std::string("C").append(std::to_string(i));
        std::ofstream(dir / "pieces" / (code + ".json"))
            << R"({"code": ")" << code
            << R"(", "length": 50, "supportMenu": true, "theme": "water", "coins": )" << coins << "}";
        // append, not operator+: GCC 12 reports a false -Warray-bounds on the latter.
        pieces.append(R"({"prefab": "pieces/)").append(code).append(R"("}, )");
        codes.append(codes.empty() ? "" : ", ").append("\"").append(code).append("\"");
    }
    pieces.resize(pieces.size() - 2);
    std::ofstream(dir / "prefabs" / "environments" / "waterpark.json")
        << R"({"name": "Environment_WaterPark", "components": [{"type": "CreatePoolTerrains", "listTypeTerrain": [)"
        << pieces << R"(], "listSceneTerrain": [{"listTerrain": [)" << codes << "]}]}]}";
    return dir.string();
}

TEST(CoinRun, CoinsRunThroughAreCountedAndTheirSoundRises) {
    const std::string content = CoinTrack();
    const std::string data = VeteranData("coin_run", content);
    ASSERT_FALSE(data.empty());
    std::string scenario = QUORVEX_SCENARIOS;
    scenario.append("/run_through_coins.qvx");
    auto r = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", data, "--content", content, "--seed", "2",
                               "--script", "-"},
                              ReadFile(scenario));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 4u) << r.out;
    const int early = r.json[0]["Modules.coinPlayer"].get<int>();
    const int later = r.json[2]["Modules.coinPlayer"].get<int>();
    EXPECT_GE(early, 5) << "the middle lane is all coins";
    EXPECT_GT(later, early) << "and they keep coming";
    EXPECT_EQ(r.json[3]["Modules.statusGame"].get<std::string>(), "play");
    // From the lowest pitch, 0.04 a coin along a quick run, up to the top.
    EXPECT_GT(r.json[1]["Modules.pitchCoin"].get<double>(), 0.76);
}

// Every coin of this track is in the sky: the hero, left in the middle
// lane, collects the sky coins' first lane run there.
TEST(CoinRun, AJetpackFlightCollectsTheSkyCoins) {
    const std::string content = CoinTrack("[]");
    const std::string data = VeteranData("sky_coins", content);
    ASSERT_FALSE(data.empty());
    auto r = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", data, "--content", content, "--seed", "2",
                               "--script", "-"},
                              ReadFile(std::string(QUORVEX_SCENARIOS) + "/jetpack_sky_coins.qvx"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 4u) << r.out;
    EXPECT_EQ(r.json[0]["Modules.coinPlayer"], 0) << "the track has no coins";
    EXPECT_EQ(r.json[1]["Modules.useRocket"], true);
    EXPECT_GE(r.json[2]["Modules.coinPlayer"].get<int>(), 10) << "a lane run of sky coins is 15 to 30";
    EXPECT_EQ(r.json[3]["Modules.statusGame"], "play");
}

TEST(CoinRun, TheAutopilotFollowsTheSkyCoinsFromLaneToLane) {
    const std::string content = CoinTrack("[]");
    const std::string script = ReadFile(std::string(QUORVEX_SCENARIOS) + "/sky_coins_lane_to_lane.qvx");
    int coins[2] = {0, 0};
    for (int pilot = 0; pilot < 2; ++pilot) {
        const std::string data = VeteranData("sky_lanes", content);
        ASSERT_FALSE(data.empty());
        std::vector<std::string> args = {QUORVEX_BINARY, "--headless", "--data", data, "--content", content, "--seed", "2"};
        if (pilot) args.push_back("--autopilot");
        args.insert(args.end(), {"--script", "-"});
        auto r = testsupport::Run(args, script);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.json.size(), 2u) << r.out;
        coins[pilot] = r.json[0]["Modules.coinPlayer"].get<int>();
        if (pilot) {
            EXPECT_GE(r.json[1]["Autopilot.instance.drifts"].get<int>(), 1) << "it never left the middle lane";
        }
    }
    EXPECT_GT(coins[0], 0) << "the sky coins start in the middle lane";
    EXPECT_GE(coins[1], coins[0] + 10) << "following them across takes the next lane run too";
}

}  // namespace
