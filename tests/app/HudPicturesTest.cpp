// The HUD's bonus-road banner and cover and the free-key offer in the
// window, checked from their screenshots (kept in build/screenshots/): the
// banner's orange lines stand across the middle of the screen, the cover
// covers a middle band half way and the whole screen when it is up, and is
// gone again after it folds away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "KnownTrack.h"
#include "support/Picture.h"
#include "support/RunProcess.h"

namespace {

using testsupport::ReadFile;
using testsupport::NoGl;

namespace fs = std::filesystem;

using testsupport::ReadPng;
using testsupport::Picture;

int Distance(const unsigned char* p, int r, int g, int b) { return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b); }

// The cover's colours: its orange, its yellow bands and its pale star.
bool IsCover(const unsigned char* p) {
    return Distance(p, 250, 140, 13) < 30 || Distance(p, 255, 209, 26) < 30 || Distance(p, 255, 242, 153) < 30 ||
           Distance(p, 254, 190, 60) < 40;
}

// The share of the rows y0..y1 (fractions of the height) drawn in the cover's colours.
double CoverShare(const Picture& img, double y0, double y1) {
    long in = 0, all = 0;
    for (int y = static_cast<int>(img.height * y0); y < static_cast<int>(img.height * y1); y += 2)
        for (int x = 0; x < img.width; x += 2, ++all)
            if (IsCover(img.at(x, y))) ++in;
    return all ? static_cast<double>(in) / all : 0;
}

}  // namespace

TEST(HudPictures, TheBonusBannerAndCoverShowAsTheyShouldAndAClockSetBackKeepsTheKeys) {
    const std::string content = KnownTrack(false);
    const std::string data = VeteranData("hud_pictures", content);
    ASSERT_FALSE(data.empty());
    const fs::path shots = fs::path(QUORVEX_BINARY).parent_path() / "screenshots";
    fs::create_directories(shots);
    std::string script = ReadFile(QUORVEX_SCENARIOS "/bonus_banner_and_cover.qvx");
    for (size_t at; (at = script.find("$SHOTS")) != std::string::npos;) script.replace(at, 6, shots.string());
    auto r = testsupport::Run({QUORVEX_BINARY, "--data", data, "--content", content, "--seed", "5", "--script", "-"},
                              script,
                              {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3FC",
                               "MESA_GLSL_VERSION_OVERRIDE=330", "SDL_AUDIODRIVER=dummy"});
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;

    auto shot = [&](const char* name) {
        Picture img;
        std::string error;
        EXPECT_TRUE(ReadPng((shots / name).string(), img, error)) << error;
        return img;
    };

    // The banner: its orange lines across the upper middle, none at the top or bottom.
    const Picture banner = shot("bonus_banner.png");
    ASSERT_GT(banner.width, 0);
    auto orangeRows = [&](double y0, double y1) {
        long n = 0;
        for (int y = static_cast<int>(banner.height * y0); y < static_cast<int>(banner.height * y1); ++y)
            for (int x = 0; x < banner.width; ++x) n += Distance(banner.at(x, y), 255, 150, 0) < 40;
        return n;
    };
    EXPECT_GT(orangeRows(0.25, 0.52), banner.width * 20) << "the two lines stand out in orange";
    EXPECT_LT(orangeRows(0.0, 0.2) + orangeRows(0.6, 1.0), banner.width) << "the banner stays in its band";

    const Picture half = shot("bonus_cover_half.png");
    const double halfMiddle = CoverShare(half, 0.45, 0.55), halfEdges = CoverShare(half, 0.0, 0.1) + CoverShare(half, 0.9, 1.0);
    EXPECT_GT(halfMiddle, 0.9) << "half way, the cover spans the middle";
    EXPECT_LT(halfEdges, 0.1) << "half way, the top and the bottom still show the run";

    const Picture full = shot("bonus_cover_full.png");
    EXPECT_GT(CoverShare(full, 0.0, 1.0), 0.99) << "fully covered: nothing of the track shows";

    const Picture after = shot("bonus_uncovered.png");
    EXPECT_LT(CoverShare(after, 0.0, 1.0), 0.05) << "folded away, the run shows again";

    // The offer with its last claim an age ahead: the keys stay, the wait starts now.
    std::vector<int> keys;
    bool waiting = false;
    int stampYear = 0;
    for (const auto& j : r.json) {
        if (j.contains("Modules.totalKey")) keys.push_back(j["Modules.totalKey"].get<int>());
        if (j.contains("CooldownKey.instance.allowClick")) waiting = !j["CooldownKey.instance.allowClick"].get<bool>();
        if (j.contains("GetKeyYear")) stampYear = j["GetKeyYear"].get<int>();
    }
    ASSERT_EQ(keys.size(), 2u) << r.out;
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_TRUE(waiting);
    EXPECT_GT(stampYear, 2000);
    EXPECT_LT(stampYear, 2999) << "the stamp was set to now";
}

// The page's own hooks open the free offers for a script (the errors of
// `call` itself are tested with the script commands).
TEST(HudPictures, AScriptOpensAFreeOfferThroughThePage) {
    const std::string data = VeteranData("call_offer");
    ASSERT_FALSE(data.empty());
    auto r = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", data, "--script", "-"},
                              "call PageMainGame.instance.OpenCooldownSkis\nframes 1\nget CooldownSkis.instance.secondsCooldown\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 1u) << r.out;
    EXPECT_EQ(r.json[0]["CooldownSkis.instance.secondsCooldown"], 15);
}
