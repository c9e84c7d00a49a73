// A balloon flight and a bonus road in the window, nobody steering, read
// from the film strip of tests/scenarios/balloon_and_bonus_road.qvx (kept in
// build/screenshots/balloon_bonus/): each screenshot has the state beside
// it, so the checks know what the picture should show. The pictures show
// what no state field does: the balloon going up with the hero, the cover
// hiding the whole screen while the track is swapped, the hero running on
// the bonus tiles, and the water park (not the bonus road) after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "KnownTrack.h"
#include "support/Picture.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;
using testsupport::NoGl;

namespace fs = std::filesystem;
using nlohmann::json;

using testsupport::ReadPng;
using testsupport::Picture;

// The colours that tell the pictures apart, as the lit scene draws them.
bool IsBalloon(const unsigned char* p) {   // its pink envelope
    return p[0] > 180 && p[1] > 70 && p[1] < 150 && p[2] > 120 && p[2] < 210 && p[2] > p[1] + 30;
}
bool IsBonusTile(const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] < 140; }
bool IsWaterParkRoad(const unsigned char* p) { return p[0] > 230 && p[1] > 225 && p[1] < 252 && p[2] > 170 && p[2] < 215; }
int Distance(const unsigned char* p, int r, int g, int b) { return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b); }
bool IsCover(const unsigned char* p) {   // its orange, its yellow bands and its pale star
    return Distance(p, 250, 140, 13) < 30 || Distance(p, 255, 209, 26) < 30 || Distance(p, 255, 242, 153) < 30 ||
           Distance(p, 254, 190, 60) < 40;
}

template <class F> double Share(const Picture& img, int x0, int y0, int x1, int y1, F is) {
    x0 = std::clamp(x0, 0, img.width);
    x1 = std::clamp(x1, 0, img.width);
    y0 = std::clamp(y0, 0, img.height);
    y1 = std::clamp(y1, 0, img.height);
    long in = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) in += is(img.at(x, y));
    return all ? static_cast<double>(in) / all : 0;
}
template <class F> double LowerHalf(const Picture& img, F is) {
    return Share(img, 0, img.height * 55 / 100, img.width, img.height, is);
}

// The game's content with the water park's scenes replaced by a short known
// track: a balloon on the middle lane of every other piece of the first
// scene, one bonus-road pickup on the middle lane of the second, empty
// pieces between, and the game's own bonus road.
std::string BalloonTrack() {
    const fs::path real = QUORVEX_CONTENT_DIR;
    const fs::path dir = ContentWithOwnTrack("balloon_track");
    std::vector<std::string> codes;
    for (int i = 0; i < 13; ++i) codes.push_back(std::string("E").append(std::to_string(i)));
    auto piece = [&](const std::string& code, const std::string& items) {
        std::ofstream(dir / "pieces" / (code + ".json"))
            << R"({"code": ")" << code << R"(", "length": 50, "supportMenu": true, "theme": "water", "decor": true)"
            << items << "}";
    };
    for (const std::string& code : codes) piece(code, "");
    piece("BAL", R"(, "items": [{"type": "balloon", "lane": 0, "z": 0, "percentShow": 100}])");
    piece("RD", R"(, "items": [{"type": "roadBonus", "lane": 0, "z": 0, "percentShow": 100}])");
    const std::vector<std::string> bonus = {"B01", "B02", "B03", "B04"};
    for (const std::string& code : bonus)
        fs::copy_file(real / "pieces" / (code + ".json"), dir / "pieces" / (code + ".json"));
    std::string pool;
    for (const std::string& code : codes) pool += R"({"prefab": "pieces/)" + code + R"("}, )";
    pool += R"({"prefab": "pieces/BAL"}, {"prefab": "pieces/RD"}, {"prefab": "pieces/B01"}, {"prefab": "pieces/B02"}, )"
            R"({"prefab": "pieces/B03"}, {"prefab": "pieces/B04"})";
    std::ofstream(dir / "prefabs" / "environments" / "waterpark.json")
        << R"({"name": "Environment_WaterPark", "components": [{"type": "CreatePoolTerrains", "listTypeTerrain": [)"
        << pool << R"(], "listSceneTerrain": [)"
        << R"({"listTerrain": ["BAL", "E0", "BAL", "E1", "BAL", "E2"]}, )"
        << R"({"listTerrain": ["E8", "RD", "E9", "E10", "E11", "E12"]}, )"
        << R"({"listTerrain": ["B01", "B02", "B03", "B02", "B04"]}]}]})";
    return dir.string();
}

}  // namespace

TEST(BalloonBonusPictures, ABalloonAndABonusRoadLookAsTheyShouldAndTheHeroLandsBackOnTheWaterPark) {
    const std::string content = BalloonTrack();
    const std::string data = VeteranData("balloon_pictures", content);
    ASSERT_FALSE(data.empty());
    const fs::path shots = fs::path(QUORVEX_BINARY).parent_path() / "screenshots" / "balloon_bonus";
    fs::create_directories(shots);
    std::string script = ReadFile(QUORVEX_SCENARIOS "/balloon_and_bonus_road.qvx");
    for (size_t at; (at = script.find("$SHOTS")) != std::string::npos;) script.replace(at, 6, shots.string());
    auto r = testsupport::Run({QUORVEX_BINARY, "--data", data, "--content", content, "--seed", "5", "--script", "-"},
                              script,
                              {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3FC",
                               "MESA_GLSL_VERSION_OVERRIDE=330", "SDL_AUDIODRIVER=dummy"});
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The shots in script order, each with the state printed after it.
    std::vector<std::string> names;
    for (size_t at = 0; (at = script.find("\nscreenshot ", at)) != std::string::npos; at += 12)
        names.push_back(fs::path(script.substr(at + 12, script.find('\n', at + 1) - at - 12)).filename().string());
    std::vector<json> states;
    json totals;
    for (const auto& j : r.json) {
        if (j.contains("phase")) states.push_back(j);
        else totals.update(j);
    }
    ASSERT_EQ(states.size(), names.size()) << r.out;

    auto shot = [&](size_t i) {
        Picture img;
        std::string error;
        EXPECT_TRUE(ReadPng((shots / names[i]).string(), img, error)) << error;
        return img;
    };
    auto heroBox = [&](const json& s, int& x0, int& y0, int& x1, int& y1) {
        const json& box = s["hero"]["screen"];
        if (!box.is_array()) return false;
        x0 = static_cast<int>(box[0].get<double>());
        y0 = static_cast<int>(box[1].get<double>());
        x1 = static_cast<int>(box[2].get<double>());
        y1 = static_cast<int>(box[3].get<double>());
        return true;
    };

    int runShots = 0, balloonShots = 0, coverShots = 0, bonusShots = 0, backShots = 0;
    double bestCover = 0;
    bool afterBonus = false;
    std::set<int> balloonScenes;
    for (size_t i = 0; i < states.size(); ++i) {
        const json& s = states[i];
        SCOPED_TRACE(names[i] + " at " + std::to_string(s["time"].get<double>()) + " s");
        const std::string phase = s["phase"], status = s["Modules.statusGame"];
        const std::string clip = s["HeroController.instance.CurrentAnimationName"];
        const double y = s["hero"]["position"][1].get<double>();
        EXPECT_NE(status, "over") << "nothing on this track ends the run";
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const bool boxed = heroBox(s, x0, y0, x1, y1);

        if (phase == "balloon") balloonScenes.insert(s["TerrainController.instance.indexScenesNow"].get<int>());
        if (phase == "balloon" && clip == "Balloon-Driver" && y > 5 && boxed) {
            // Up and at the top: the balloon the hero took goes with it.
            ++balloonShots;
            EXPECT_GT(Share(shot(i), x0 - 20, y0 - 60, x1 + 20, y1, IsBalloon), 0.008) << "no balloon over the hero";
        }
        if (phase == "none" && status == "play" && balloonScenes.empty() && boxed && s["time"].get<double>() > 5) {
            // Running before it: the same place over the hero is not pink.
            ++runShots;
            EXPECT_LT(Share(shot(i), x0 - 20, y0 - 60, x1 + 20, y1, IsBalloon), 0.002) << "pink without a balloon";
        }
        if (names[i].rfind("cover_", 0) == 0) {
            ++coverShots;
            bestCover = std::max(bestCover, Share(shot(i), 0, 0, 10000, 10000, IsCover));
        }
        if (phase == "bonusRoad" && status == "play" && y > -1 && y < 0.5 && boxed) {
            // Running on the bonus road: its tiles below, the hero shown on them.
            ++bonusShots;
            const Picture img = shot(i);
            EXPECT_GT(LowerHalf(img, IsBonusTile), 0.35) << "the bonus tiles do not show";
            EXPECT_LT(Share(img, x0, y0, x1, y1, IsBonusTile), 0.75) << "the hero does not show on the road";
            afterBonus = true;
        }
        if (afterBonus && phase == "none" && status == "play" && y < 0.5) {
            ++backShots;
            const Picture img = shot(i);
            EXPECT_LT(LowerHalf(img, IsBonusTile), 0.01) << "still the bonus road";
            EXPECT_GT(LowerHalf(img, IsWaterParkRoad), 0.15) << "not the water park's road";
        }
    }
    EXPECT_GE(runShots, 2);
    EXPECT_GE(balloonShots, 8) << "the balloon's climb and hang were not seen";
    EXPECT_EQ(balloonScenes, (std::set<int>{0, 1})) << "the track changes once, under the balloon";
    EXPECT_EQ(coverShots, 9);
    EXPECT_GT(bestCover, 0.99) << "the cover never hid the whole screen while the road was swapped";
    EXPECT_GE(bonusShots, 6) << "the run on the bonus road was not seen";
    EXPECT_GE(backShots, 6) << "the hero never ran on the water park again";
    // The box at the end of the road paid out: keys, hoverboards over the 5 of
    // a new player, score boosters or coins.
    const int paid = totals["Modules.totalKey"].get<int>() + totals["Modules.totalSkis"].get<int>() - 5 +
                     totals["Modules.totalScoreBooster"].get<int>() + totals["Modules.totalCoin"].get<int>();
    EXPECT_GT(paid, 0) << totals.dump();
}
