// The windowed game, drawn for real through GL (SDL's offscreen driver on
// Mesa llvmpipe, no X server needed) and checked from its screenshots:
// something is drawn, the score is on it, and the world bend moves the
// road. The pictures stay in the build tree (build/screenshots/) for people
// to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <set>
#include <sstream>

#include "KnownTrack.h"
#include "support/Picture.h"
#include "support/RunProcess.h"

namespace {

using testsupport::NoGl;

namespace fs = std::filesystem;

const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3FC",
                                             "MESA_GLSL_VERSION_OVERRIDE=330", "SDL_AUDIODRIVER=dummy"};

using testsupport::ReadPng;
using Image = testsupport::Picture;

int Distance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The highest row of the road seen straight up column x from a little
// above the characters (who stand on the lower part of the screen): the
// road's colour there, followed upward while it stays close (lighting and
// fog change it slowly along the road).
int RoadTop(const Image& img, int x) {
    int y = img.height * 56 / 100;
    const unsigned char* prev = img.at(x, y);
    for (; y > 0; --y) {
        const unsigned char* p = img.at(x, y - 1);
        if (Distance(p, prev) > 24) break;
        prev = p;
    }
    return y;
}

// WCAG contrast of two sRGB colours: 1 for the same, 21 for black on white.
double Luminance(const unsigned char* p) {
    auto lin = [](unsigned char c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}
double Contrast(const unsigned char* a, const unsigned char* b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a text of colour `fill` stands out from what is right around it:
// from every pixel of the fill at the edge of a glyph, the pixel `reach`
// steps further out in that direction (past the anti-aliased edge). The
// median contrast of the two; 0 when no pixel of the fill is in the box.
struct EdgeContrast {
    double median = 0;
    size_t samples = 0;
};
EdgeContrast MeasureEdgeContrast(const Image& img, int x0, int y0, int x1, int y1, const unsigned char* fill,
                                 int reach = 2) {
    auto isFill = [&](int x, int y) { return Distance(img.at(x, y), fill) < 40; };
    std::vector<double> ratios;
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = std::max(y0, reach + 1); y < std::min(y1, img.height - reach - 1); ++y)
        for (int x = std::max(x0, reach + 1); x < std::min(x1, img.width - reach - 1); ++x) {
            if (!isFill(x, y)) continue;
            for (const auto& d : dirs)
                if (!isFill(x + d[0], y + d[1])) ratios.push_back(Contrast(fill, img.at(x + d[0] * (reach + 1), y + d[1] * (reach + 1))));
        }
    if (ratios.empty()) return {};
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return {ratios[ratios.size() / 2], ratios.size()};
}

// Next to the game binary: build/screenshots/.
std::string ScreenshotDir() {
    fs::path dir = fs::path(QUORVEX_BINARY).parent_path() / "screenshots";
    fs::create_directories(dir);
    return dir.string();
}

// The windowed game on a track without obstacles or coins, so a run goes
// on as long as the test needs and nothing stands on the road it measures.
testsupport::ProcessResult RunWindowed(const std::string& data, const std::string& script) {
    static const std::string content = KnownTrack(false);
    return testsupport::Run({QUORVEX_BINARY, "--data", data, "--content", content, "--seed", "5", "--script", "-"},
                            script, kOffscreen);
}

// Only a machine that cannot make any GL context skips; every other
// failure of the windowed game fails the test.

}  // namespace

TEST(RenderSmoke, TheWindowedGameDrawsTheRunningTrackAndTheScore) {
    const std::string dir = ScreenshotDir();
    const std::string menu = dir + "/menu.png", running = dir + "/running.png";
    fs::remove(menu);
    fs::remove(running);
    const std::string data = VeteranData("smoke");
    ASSERT_FALSE(data.empty());
    auto r = RunWindowed(data,
                         "frames 3\n"
                         "screenshot " + menu + "\n"
                         "tap 270 480\n"
                         "wait 4\n"
                         "screenshot " + running + "\n"
                         "get TerrainController.instance.scoreText\n");
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("window: offscreen, 3.3"), std::string::npos) << "GL 3.3 core under the test's overrides\n" << r.err;

    for (const std::string& path : {menu, running}) {
        Image img;
        std::string error;
        ASSERT_TRUE(ReadPng(path, img, error)) << error;
        EXPECT_EQ(img.width, 540);
        EXPECT_EQ(img.height, 960);
        std::set<uint32_t> colours;
        for (size_t i = 0; i < img.rgba.size(); i += 4)
            colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
        // Sky gradient, lit faces and fog give hundreds; a blank or flat
        // frame gives one or a few.
        EXPECT_GE(colours.size(), 200u) << path << " looks blank";
        // The sky alone is a vertical gradient, every row one colour; the
        // world is not: across the road and its sides a row changes.
        const int row = img.height * 45 / 100;
        int spread = 0;
        for (int x = 0; x < img.width; ++x) spread = std::max(spread, Distance(img.at(x, row), img.at(0, row)));
        EXPECT_GT(spread, 80) << path << ": row " << row << " is one colour, no world was drawn";
    }

    // The score, as the run counted it, is drawn as white text at the top right.
    ASSERT_EQ(r.json.size(), 1u) << r.out;
    const std::string score = r.json[0]["TerrainController.instance.scoreText"].get<std::string>();
    EXPECT_GT(std::stoll(score), 0) << "the run scored nothing in 4 s";
    Image img;
    std::string error;
    ASSERT_TRUE(ReadPng(running, img, error)) << error;
    int white = 0;
    for (int y = 10; y < 110; ++y)
        for (int x = 250; x < 530; ++x) {
            const unsigned char* p = img.at(x, y);
            white += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    EXPECT_GT(white, 300) << "no score text at the top right of " << running;
}

// The hero's teal shirt on screen: its mean column, or -1 when none shows.
// Nothing else on the empty known track is teal (the water is bluer).
float TealColumn(const Image& img, int& count) {
    long sum = 0;
    count = 0;
    for (int y = img.height / 2; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* p = img.at(x, y);
            if (p[0] < 110 && p[1] > 110 && p[1] > p[2] + 4 && p[2] > 60) sum += x, ++count;
        }
    return count ? static_cast<float>(sum) / static_cast<float>(count) : -1.0f;
}

// The middle of the pale road along row y, or -1 when no road shows there.
float RoadMiddle(const Image& img, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x) {
        const unsigned char* p = img.at(x, y);
        if (p[0] > 220 && p[1] > 200 && p[2] > 140 && p[2] < p[0] - 25) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? -1.0f : (first + last) / 2.0f;
}

// A left swipe puts the hero in the left lane, and the picture must show it
// there: the camera follows the hero sideways, so the road's middle lies to
// the hero's right. A mirrored world agrees with every number; only the
// pixels tell.
TEST(RenderSmoke, TheHeroGoesToTheSideItWasSwipedTo) {
    const std::string dir = ScreenshotDir();
    const std::string left = dir + "/lane_left.png", right = dir + "/lane_right.png";
    fs::remove(left);
    fs::remove(right);
    const std::string data = VeteranData("lanes");
    ASSERT_FALSE(data.empty());
    auto r = RunWindowed(data,
                         "tap 270 480\n"
                         "wait 4\n"
                         "swipe left\n"
                         "wait 1\n"
                         "screenshot " + left + "\n"
                         "get HeroController.instance.numberLaneOld\n"
                         "swipe right\n"
                         "wait 0.5\n"
                         "swipe right\n"
                         "wait 1\n"
                         "screenshot " + right + "\n"
                         "get HeroController.instance.numberLaneOld\n");
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.json.size(), 2u) << r.out;
    EXPECT_EQ(r.json[0]["HeroController.instance.numberLaneOld"], -1);
    EXPECT_EQ(r.json[1]["HeroController.instance.numberLaneOld"], 1);
    for (const auto& [path, onLeft] : {std::pair{left, true}, std::pair{right, false}}) {
        Image img;
        std::string error;
        ASSERT_TRUE(ReadPng(path, img, error)) << error;
        int count = 0;
        const float hero = TealColumn(img, count);
        ASSERT_GT(count, 10) << "no hero found in " << path;
        const float road = RoadMiddle(img, img.height * 62 / 100);
        ASSERT_GE(road, 0) << "no road found in " << path;
        // A lane is 5 units: the road's middle is well off the hero's column.
        if (onLeft)
            EXPECT_GT(road, hero + 40) << path << ": the road lies left of a hero in the left lane";
        else
            EXPECT_LT(road, hero - 40) << path << ": the road lies right of a hero in the right lane";
    }
}

// The same frame of the same track, once as the game draws it and once with
// the player's "Curved Earth" setting off: the bend must move the road.
TEST(RenderSmoke, TheWorldBendMovesTheRoadOnScreen) {
    const std::string dir = ScreenshotDir();
    const std::string bentPath = dir + "/bend_on.png", flatPath = dir + "/bend_off.png";
    const std::string script = "frames 20\nget Modules.CurvedEarth\n";

    const std::string bentData = testsupport::TempDir("bend-on");
    auto bent = RunWindowed(bentData, script + "screenshot " + bentPath + "\n");
    if (NoGl(bent)) GTEST_SKIP() << "no GL context can be created here: " << bent.err;
    ASSERT_EQ(bent.exitCode, 0) << bent.err;

    // The setting as the settings screen stores it, read at the next start.
    const std::string flatData = testsupport::TempDir("bend-off");
    auto set = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", flatData, "--script", "-"},
                                "setpref SaveCurvedEarth string 0\n");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    auto flat = RunWindowed(flatData, script + "screenshot " + flatPath + "\n");
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    ASSERT_EQ(bent.json.size(), 1u);
    ASSERT_EQ(flat.json.size(), 1u);
    ASSERT_EQ(bent.json[0]["Modules.CurvedEarth"], 1);
    ASSERT_EQ(flat.json[0]["Modules.CurvedEarth"], 0);

    Image on, off;
    std::string error;
    ASSERT_TRUE(ReadPng(bentPath, on, error)) << error;
    ASSERT_TRUE(ReadPng(flatPath, off, error)) << error;
    ASSERT_EQ(on.width, off.width);
    ASSERT_EQ(on.height, off.height);
    for (int x : {on.width / 2, on.width * 2 / 5, on.width * 3 / 5}) {
        const int topOn = RoadTop(on, x), topOff = RoadTop(off, x);
        // The road is there in both: it reaches well up from the bottom.
        EXPECT_LT(topOff, on.height * 3 / 4) << "column " << x << ": no road in " << flatPath;
        EXPECT_LT(topOn, on.height * 3 / 4) << "column " << x << ": no road in " << bentPath;
        EXPECT_GE(std::abs(topOn - topOff), 10) << "column " << x << ": the road ends at row " << topOn
                                                << " bent and " << topOff << " flat";
    }
}

TEST(RenderSmoke, AScreenshotThatCannotBeTakenSaysWhyWithItsLine) {
    struct Row {
        bool headless;
        const char* script;
        int exitCode;
        const char* message;
    };
    const Row rows[] = {
        {true, "frames 1\nscreenshot /tmp/never.png\n", 2,
         "script:2: screenshot needs the window; run without --headless"},
        {true, "screenshot\n", 2, "script:1: usage: screenshot PATH"},
        {false, "screenshot /proc/no-such-folder/shot.png\n", 1, "script:1: screenshot: "},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {QUORVEX_BINARY, "--data", testsupport::TempDir("shot-error"), "--script", "-"};
        if (row.headless) args.insert(args.begin() + 1, "--headless");
        auto r = testsupport::Run(args, row.script, kOffscreen);
        if (!row.headless && NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
        EXPECT_EQ(r.exitCode, row.exitCode) << row.script << r.err;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.script << "\nstderr: " << r.err;
    }
}

// The menu camera's music, captured by SDL's disk audio driver (the mix as
// 32-bit floats): what a player would hear, without a sound card.
TEST(RenderSmoke, TheMusicPlaysInTheWindow) {
    const std::string dir = testsupport::TempDir("music");
    const std::string capture = dir + "/mix.raw";
    auto r = testsupport::Run({QUORVEX_BINARY, "--data", dir + "/data", "--script", "-"}, "wait 3\n",
                              {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3FC",
                               "MESA_GLSL_VERSION_OVERRIDE=330", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture});
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.err.find("audio: disk device"), std::string::npos) << r.err;
    std::ifstream f(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<float> mix(bytes.size() / sizeof(float));
    std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
    ASSERT_GT(mix.size(), 4410u) << "less than 50 ms of sound was written";
    size_t loud = 0;
    for (float v : mix) loud += std::abs(v) > 0.01f;
    EXPECT_GT(loud, 2000u) << "the mix is silent: " << mix.size() << " samples, " << loud << " above 0.01";
}

// Without a sound card the game says so in one line; the libraries SDL
// tries on the way (ALSA) add nothing of their own to the log. A machine
// with a sound device opens it, and says that in one line too.
TEST(RenderSmoke, AMissingSoundDeviceIsOneLineOfTheLog) {
    const std::string dir = testsupport::TempDir("nosound");
    auto r = testsupport::Run({QUORVEX_BINARY, "--data", dir, "--script", "-"}, "frames 2\n",
                              {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.3FC",
                               "MESA_GLSL_VERSION_OVERRIDE=330", "SDL_AUDIODRIVER="});
    if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.err);
    int audio = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
        audio += line.find("audio:") != std::string::npos;
    }
    EXPECT_EQ(audio, 1) << r.err;
}

// The texts a new player meets first are drawn in pale colours over a pale
// sky and road: each must stand out from what is right around its letters
// (the outline), in portrait and in landscape, the Japanese guide included.
TEST(RenderSmoke, TheMenuHudAndGuideTextsStandOutFromTheWorldBehindThem) {
    const std::string dir = ScreenshotDir();
    const unsigned char white[3] = {255, 255, 255}, yellow[3] = {255, 237, 89};
    struct Shot {
        const char* name;
        const char* screen;
        const char* language;   // "" keeps English
        bool tutorial;          // a fresh install runs the tutorial with its guide
        const char* script;
        // The box of the text on the screenshot, in fractions of its size.
        float x0, y0, x1, y1;
        const unsigned char* fill;
    };
    const Shot shots[] = {
        {"text_menu", "540x960", "", false, "frames 3\n", 0.08f, 0.42f, 0.92f, 0.5f, yellow},
        {"text_menu_landscape", "960x540", "", false, "frames 3\n", 0.25f, 0.35f, 0.75f, 0.5f, yellow},
        {"text_score", "540x960", "", false, "tap 270 480\nwait 4\n", 0.45f, 0.01f, 0.99f, 0.1f, white},
        {"text_guide", "540x960", "", true, "wait 4\n", 0.05f, 0.3f, 0.95f, 0.39f, white},
        {"text_guide_landscape", "960x540", "", true, "wait 4\n", 0.25f, 0.14f, 0.75f, 0.3f, white},
        {"text_guide_ja", "540x960", "JP", true, "wait 4\n", 0.05f, 0.3f, 0.95f, 0.39f, white},
    };
    for (const Shot& shot : shots) {
        const std::string data = testsupport::TempDir(shot.name);
        std::string prefs;
        if (!shot.tutorial) prefs += "setpref GameTutorial int 1\n";
        if (*shot.language) prefs += std::string("setpref SaveSetLanguage string ") + shot.language + "\n";
        if (!prefs.empty()) {
            ASSERT_EQ(testsupport::Run({QUORVEX_BINARY, "--headless", "--data", data, "--script", "-"}, prefs).exitCode, 0);
        }
        const std::string path = dir + "/" + shot.name + ".png";
        fs::remove(path);
        auto r = testsupport::Run({QUORVEX_BINARY, "--data", data, "--content", KnownTrack(false), "--seed", "5",
                                   "--screen", shot.screen, "--script", "-"},
                                  std::string(shot.script) + "screenshot " + path + "\n", kOffscreen);
        if (NoGl(r)) GTEST_SKIP() << "no GL context can be created here: " << r.err;
        ASSERT_EQ(r.exitCode, 0) << shot.name << r.err;
        Image img;
        std::string error;
        ASSERT_TRUE(ReadPng(path, img, error)) << error;
        const EdgeContrast c =
            MeasureEdgeContrast(img, static_cast<int>(shot.x0 * img.width), static_cast<int>(shot.y0 * img.height),
                                static_cast<int>(shot.x1 * img.width), static_cast<int>(shot.y1 * img.height), shot.fill);
        std::printf("[ contrast ] %s: %.2f:1 over %zu edge pixels\n", shot.name, c.median, c.samples);
        EXPECT_GT(c.samples, 200u) << path << ": no text of that colour where it should be";
        // 4.5:1 is what small text needs to be read; the outline gives far more.
        EXPECT_GE(c.median, 4.5) << path << ": the text's edge stands out only " << c.median << ":1 from around it";
    }
}
