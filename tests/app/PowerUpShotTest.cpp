// The power-ups as a player sees them, drawn for real in the window (SDL's
// offscreen driver): a magnet and a jetpack taken in a run put their timer
// panels on the HUD, one above the other, and their models on the hero.
// The game runs in this process so the test can hand the hero its pickups;
// the picture stays in build/screenshots/ for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <sstream>

#include "KnownTrack.h"
#include "support/Picture.h"
#include "app/App.h"
#include "game/runner/HeroController.h"
#include "game/state/Modules.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Picture;

// The game in this process, in the offscreen window: a veteran's run on the
// known track. Null with `skip` set when no GL context can be had here.
std::unique_ptr<app::App> OpenGame(const std::string& tag, std::string& skip) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3FC", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string data = VeteranData(tag, KnownTrack(false));
    if (data.empty()) {
        ADD_FAILURE() << "no veteran data for " << tag;
        return nullptr;
    }
    app::Options options;
    options.dataDir = data;
    options.contentDir = KnownTrack(false);
    options.seed = 5;
    auto game = std::make_unique<app::App>(options);
    std::string error;
    if (!game->Boot(error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    if (!game->OpenWindow(error, false)) {
        skip = "no GL here: " + error;
        return nullptr;
    }
    return game;
}

// Rows in [y0, y1) of columns [x0, x1) holding at least `minRun` pixels
// near the timer bar's green.
int BarRows(const Picture& p, int x0, int x1, int y0, int y1, int minRun) {
    int rows = 0;
    for (int y = y0; y < y1; ++y) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = p.at(x, y);
            if (std::abs(c[0] - 77) + std::abs(c[1] - 242) + std::abs(c[2] - 115) < 60) ++n;
        }
        if (n >= minRun) ++rows;
    }
    return rows;
}

int Script(app::App& game, const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out, err;
    const int status = game.RunScript(in, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return status;
}

TEST(PowerUpShot, AMagnetAndAJetpackShowTwoTimerPanelsAndTheirModels) {
    std::string skip;
    auto game = OpenGame("powerup_shot", skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_NE(game, nullptr);

    Script(*game, "wait 1\ntap 270 480\nwait 4\n");
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
    HeroController* hero = HeroController::instance.get();
    ASSERT_NE(hero, nullptr);
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    const fs::path dir = fs::path(QUORVEX_BINARY).parent_path() / "screenshots";
    fs::create_directories(dir);
    const std::string shot = (dir / "powerups_magnet_jetpack.png").string();
    Script(*game, "wait 1.5\nscreenshot " + shot + "\n");

    EXPECT_TRUE(Modules::useMagnet && Modules::useRocket);
    EXPECT_GT(hero->gameObject()->position().y, 10.0f) << "the jetpack has lifted the hero";
    eng::GameObject* body = hero->gameObject();
    EXPECT_NE(Modules::GetChildObject(body, "Magnet"), nullptr);
    EXPECT_NE(Modules::GetChildObject(body, "Rocket"), nullptr);

    Picture p;
    std::string error;
    ASSERT_TRUE(testsupport::ReadPng(shot, p, error)) << error;
    // Two bars, one per panel, in the lower left corner (540x960: 1.2 px a reference pixel).
    const int lower = BarRows(p, 0, p.width / 2, p.height * 60 / 100, p.height * 87 / 100, 60);
    EXPECT_GE(lower, 2 * 10) << "two green timer bars, about 14 px high each, in " << shot;
}

}  // namespace

namespace {

TEST(PowerUpShot, AHoverboardFromTheStockRidesUnderTheHeroWithItsPanel) {
    std::string skip;
    auto game = OpenGame("hoverboard_shot", skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_NE(game, nullptr);

    Script(*game, "wait 1\ntap 270 480\nwait 4\n");
    HeroController* hero = HeroController::instance.get();
    ASSERT_NE(hero, nullptr);
    const int stock = Modules::totalSkis;
    ASSERT_GE(stock, 1);
    hero->UseSkis();
    const fs::path dir = fs::path(QUORVEX_BINARY).parent_path() / "screenshots";
    fs::create_directories(dir);
    const std::string shot = (dir / "powerups_hoverboard.png").string();
    Script(*game, "wait 1\nscreenshot " + shot + "\n");
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_EQ(Modules::totalSkis, stock - 1);
    EXPECT_NE(Modules::GetChildObject(hero->gameObject(), "Skis"), nullptr);
    Picture p;
    std::string error;
    ASSERT_TRUE(testsupport::ReadPng(shot, p, error)) << error;
    EXPECT_GE(BarRows(p, 0, p.width / 2, p.height * 60 / 100, p.height * 87 / 100, 60), 10) << shot;
}

}  // namespace
