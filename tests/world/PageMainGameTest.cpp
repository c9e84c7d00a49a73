// The run page's input rules: swipe thresholds scaled from the 480x800
// reference screen, one swipe per press, double taps, the press released
// when game time stops; the play-time text; the in-run item buttons.
#include <gtest/gtest.h>

#include "HeroFixture.h"
#include "engine/platform/Window.h"
#include "engine/ui/Graphics.h"
#include "game/screens/PageMainGame.h"

namespace {

struct SwipeCase {
    float dx, dy;
    const char* expected;
};

// A page that is never started: its input steps are called directly, as
// the touch area would.
class PageInputTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        eng::Screen::width = 1080;
        eng::Screen::height = 1920;
        eng::GameObject* o = W().CreateGameObject("Page");
        o->SetActive(false);
        page = o->AddComponent<PageMainGame>();
    }
    void TearDown() override {
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        eng::Time::timeScale = 1;
        HeroTest::TearDown();
    }
    void Pointer(eng::PointerEvent::Type type, float x, float y) {
        eng::PointerEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        eng::Input::PushPointer(e);
    }
    void Press(float x, float y) {
        Pointer(eng::PointerEvent::Type::Down, x, y);
        page->InputButtonDown();
    }
    void Drag(float x, float y) {
        Pointer(eng::PointerEvent::Type::Move, x, y);
        page->InputButtonStay();
    }
    void Release() {
        Pointer(eng::PointerEvent::Type::Up, eng::Input::PointerPosition().x, eng::Input::PointerPosition().y);
        page->InputButtonUp();
    }

    PageMainGame* page = nullptr;
};

}  // namespace

TEST(PageSwipe, ThresholdsScaleWithTheScreenAndEqualDragsAreVertical) {
    // 1080x1920: horizontal needs more than 50 x 1080 / 480 = 112.5 px,
    // vertical more than 50 x 1920 / 800 = 120 px; screen y grows downwards.
    const SwipeCase cases[] = {
        {112.5f, 0, ""},       {113, 0, "right"},   {-113, 0, "left"},  {0, 120, ""},
        {0, 121, "down"},      {0, -121, "up"},     {200, 200, "down"}, {-200, -200, "up"},
        {200, 199, "right"},   {-130, 129, "left"}, {115, 115, ""},     {0, 0, ""},
    };
    const eng::Vec2 from{540, 960};
    for (const SwipeCase& c : cases) {
        const std::string got =
            PageMainGame::SwipeDirection(from, eng::Vec2{from.x + c.dx, from.y + c.dy}, 1080, 1920, 50, 50);
        EXPECT_EQ(got, c.expected) << "drag (" << c.dx << ", " << c.dy << ")";
    }
    // On the reference screen the thresholds are the raw numbers.
    EXPECT_EQ(PageMainGame::SwipeDirection(from, eng::Vec2{from.x + 51, from.y}, 480, 800, 50, 50), "right");
    EXPECT_EQ(PageMainGame::SwipeDirection(from, eng::Vec2{from.x + 50, from.y}, 480, 800, 50, 50), "");
}

TEST_F(PageInputTest, APressMakesOneSwipeHoweverFarItDrags) {
    HeroController* h = MakeHero();
    Frames(2);
    Press(540, 960);
    Drag(480, 960);   // 60 px: below the threshold, the drag goes on
    EXPECT_TRUE(page->firstSwipe);
    EXPECT_EQ(h->numberLaneNew, 0);
    Drag(400, 960);   // 140 px: a left swipe
    EXPECT_EQ(h->numberLaneNew, -1);
    EXPECT_EQ(page->oldSwipe, "left");
    EXPECT_FALSE(page->firstSwipe);
    Drag(100, 960);   // further left, then right: nothing more this press
    Drag(900, 960);
    FramesUntil([&] { return h->doneMoveLeftRight; });
    Frames(30);
    EXPECT_EQ(h->numberLaneNew, -1);
    EXPECT_EQ(h->addMoreMove, 0) << "nothing was queued by the same press";

    Release();
    EXPECT_EQ(page->oldSwipe, "");
    Press(540, 960);
    Drag(540, 700);   // 260 px up: a jump
    EXPECT_EQ(page->oldSwipe, "up");
    EXPECT_EQ(h->statusHero, StatusHero::jump);
}

TEST_F(PageInputTest, TwoPressesNearAndQuickAreADoubleTap) {
    // 10 reference pixels on a 1080-wide screen: 22.5 px.
    Press(500, 900);
    Release();
    EXPECT_EQ(page->oldTap, (eng::Vec2{500, 900}));
    Press(522, 900);
    EXPECT_EQ(page->oldTap, (eng::Vec2{-1000, -1000})) << "22 px apart within 0.25 s: a double tap";
    Release();

    Press(500, 900);
    Release();
    Press(523, 900);
    EXPECT_EQ(page->oldTap, (eng::Vec2{523, 900})) << "23 px apart is a new first tap";
    Release();

    // Too slow: the first tap is forgotten after 0.25 s.
    Frames(17);   // 17/64 s
    EXPECT_EQ(page->oldTap, (eng::Vec2{-1000, -1000}));
    Press(523, 900);
    EXPECT_EQ(page->oldTap, (eng::Vec2{523, 900}));
}

TEST_F(PageInputTest, StoppedGameTimeReleasesThePress) {
    HeroController* h = MakeHero();
    Frames(2);
    Press(540, 960);
    eng::Time::timeScale = 0;
    page->Update();
    EXPECT_FALSE(page->firstSwipe);
    eng::Time::timeScale = 1;
    Drag(300, 960);
    EXPECT_EQ(h->numberLaneNew, 0) << "a swipe cannot complete across a pause";
}

TEST(PagePlayTime, RoundsUpToTheNextHalfMinute) {
    const std::pair<float, const char*> cases[] = {
        {0, "0.5"}, {30, "0.5"}, {31, "1.0"}, {59.9f, "1.0"}, {60, "1.5"}, {130, "2.5"}, {160, "3.0"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(PageMainGame::FormatPlayTime(seconds), text) << seconds;
}

TEST_F(PageInputTest, ItemButtonsFollowTheStockAndTheTutorial) {
    eng::GameObject* contain = W().CreateGameObject("ContainButtonBuy");
    eng::GameObject* tmpl = W().CreateGameObject("PanelShowBuyItems");
    tmpl->SetActive(false);
    W().CreateGameObject("Icon", tmpl)->AddComponent<eng::ui::Image>();
    W().CreateGameObject("Number", tmpl)->AddComponent<eng::ui::Text>();
    page->containButtonBuy = contain;
    page->panelShowBuyItems = tmpl;
    Modules::totalScoreBooster = 2;
    Modules::totalSkis = 3;

    GameConstants::Set_TutorialValue(0);
    page->CreateButtonItemBuys();
    ASSERT_EQ(contain->childCount(), 1) << "no hoverboard button during the tutorial";
    EXPECT_EQ(contain->GetChild(0)->name, "scoreBooster");

    GameConstants::Set_TutorialValue(1);
    page->CreateButtonItemBuys();
    ASSERT_EQ(contain->childCount(), 3);
    eng::GameObject* board = contain->GetChild(2);
    EXPECT_EQ(board->name, "hoveboard");
    EXPECT_EQ(Modules::GetChildObject(board, "Number")->GetComponent<eng::ui::Text>()->text, "3");

    // The bonus road closes them, and only while it runs.
    Modules::containButtonBuy = contain;
    Modules::useBonus = false;
    Modules::DisableBuyPanels();
    EXPECT_TRUE(contain->activeSelf());
    Modules::useBonus = true;
    Modules::DisableBuyPanels();
    EXPECT_FALSE(contain->activeSelf());
    Modules::enableBuyPanels();
    EXPECT_FALSE(contain->activeSelf()) << "not reopened while the bonus road runs";
    Modules::useBonus = false;
    Modules::enableBuyPanels();
    EXPECT_TRUE(contain->activeSelf());
    Modules::totalScoreBooster = 0;
    Modules::totalSkis = 0;
    Modules::containButtonBuy.reset();
}

TEST_F(PageInputTest, MissingPartsAreSkippedAndSaidOncePerPart) {
    // A hero without a show point and without opening poses, a page without
    // the camera rig's animator: each run still starts, each gap is said once.
    HeroController* h = MakeHero();
    h->aniOhNoMenu.reset();
    h->aniOhNoMenu2.reset();
    Frames(2);
    for (int run = 0; run < 3; ++run) {
        Modules::statusGame = StatusGame::menu;
        page->StartGame();
        EXPECT_EQ(Modules::statusGame, StatusGame::start) << "run " << run;
        EXPECT_TRUE(page->mesAniStart);
        page->Update();   // no pose: the opening ends at once
        page->Update();
        EXPECT_EQ(Modules::statusGame, StatusGame::play) << "run " << run;
    }
    EXPECT_EQ(WarningsContaining("Camanimator"), 1);
    EXPECT_EQ(WarningsContaining("pointShowHero"), 1);
    EXPECT_EQ(WarningsContaining("has no opening pose"), 1);
    for (const auto& w : warnings) {
        if (w.find("pointShowHero") != std::string::npos) {
            EXPECT_NE(w.find("'Hero'"), std::string::npos) << "names the hero: " << w;
        }
    }
}

// The page publishes its HUD references into the store's fields of the same
// name: nothing lists the copies, so a reference the store lacks, or holds
// with another type, would go unpublished unseen.
TEST_F(PageInputTest, TheHudReferencesReachTheStoreByName) {
    const eng::TypeInfo* type = eng::TypeRegistry::Of(typeid(PageMainGame));
    const eng::StaticTable* store = eng::TypeRegistry::FindStatics("Modules");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(store, nullptr);
    const char* hud[] = {"textCoinPlay", "textScorePlay", "textXPointPlay", "textHighScore", "panelGameGuide",
                         "panelChallenge", "containButtonBuy", "parSpeedFly", "parReborn", "parSkisCollider"};
    for (const char* name : hud) {
        const eng::FieldInfo* mine = type->FindField(name);
        const eng::FieldInfo* theirs = store->FindField(name);
        ASSERT_TRUE(mine && theirs) << name << " is not in both tables";
        EXPECT_TRUE(mine->type == theirs->type) << name << " differs in type";
    }
    eng::GameObject* guide = W().CreateGameObject("Guide");
    eng::GameObject* coins = W().CreateGameObject("Coins");
    page->panelGameGuide = guide;
    page->textCoinPlay = coins;
    page->gameObject()->SetActive(true);   // wakes: publishes
    EXPECT_EQ(Modules::panelGameGuide.get(), guide);
    EXPECT_EQ(Modules::textCoinPlay.get(), coins);
}
