// The HUD's in-run feedback: the count-up of number labels, the bonus-road
// banner (its restart, its texts in the player's language, its hiding by the
// run reset) and the bonus road's full-screen cover, the last two as the
// shipped page carries them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "game/screens/EffectUpScore.h"
#include "game/screens/RunEffectPanel.h"
#include "game/state/Modules.h"

namespace {

// Shorthand for the one world these tests share, which is why each fixture clears it before and
// after a test.
eng::World& W() { return eng::World::Get(); }

// ---- the count-up ------------------------------------------------------------------------------

class CountUpTest : public ::testing::Test {
protected:
    // The label gets its size and colour before the effect is added. Size 30 and white are the
    // resting look that the tests expect it to return to.
    void SetUp() override {
        W().Clear();
        eng::GameObject* o = W().CreateGameObject("TextCoin");
        label = o->AddComponent<eng::ui::Text>();
        label->fontSize = 30;
        label->color = eng::Vec4{1, 1, 1, 1};
        effect = o->AddComponent<EffectUpScore>();
    }
    void TearDown() override { W().Clear(); }

    // One physics step of the effect; returns what the label shows after it.
    std::string Step() {
        // Called directly rather than through a world tick, so one call is exactly one step of the
        // count.
        effect->FixedUpdate();
        return label->text;
    }

    eng::ui::Text* label = nullptr;
    EffectUpScore* effect = nullptr;
};

// From zero the step is a tenth of the target, 500 / 10 = 50, so the tenth step already shows 500.
// The remaining two steps finish the effect and must hold the number instead of going on to 550
// and 600.
TEST_F(CountUpTest, ToFiveHundredFromZeroCountsInFiftiesAndEndsOnExactlyFiveHundred) {
    effect->StartEffect(500, 0);
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) shown.push_back(Step());
    const std::vector<std::string> expected = {"50",  "100", "150", "200", "250", "300",
                                               "350", "400", "450", "500", "500", "500"};
    EXPECT_EQ(shown, expected) << "the count never passes the new value";
    EXPECT_FALSE(effect->mesEffect) << "12 physics steps with the defaults";
    // Further steps change nothing.
    EXPECT_EQ(Step(), "500");
}

// Going from 5 to 7 the count adds 0.1 a step and has only reached 6.1 after eleven steps. The
// twelfth puts the final value in directly, so the label ends right however far the count got.
TEST_F(CountUpTest, FromANonzeroStartItCountsInTenthsAndEndsOnTheNewValue) {
    effect->StartEffect(7, 5);
    for (int k = 1; k <= 11; ++k) {
        const std::string shown = Step();
        EXPECT_NEAR(effect->scoreRun, 5 + 0.1f * k, 1e-4f) << "step " << k;
        // Compared with the rounded running value, not with 5 + 0.1 * k: at step 5 that sum is
        // 5.5, where a tiny float error decides between 5 and 6.
        EXPECT_EQ(shown, std::to_string(std::llrint(effect->scoreRun))) << "step " << k;
        EXPECT_TRUE(effect->mesEffect) << "step " << k;
    }
    EXPECT_EQ(Step(), "7");
    EXPECT_FALSE(effect->mesEffect);
}

TEST_F(CountUpTest, TheLabelSwellsIntoTheEffectColourAndBack) {
    const eng::Vec4 effectColour = effect->colorEffect;
    effect->StartEffect(100, 0);
    std::vector<int> sizes;
    for (int i = 0; i < 12; ++i) {
        Step();
        sizes.push_back(label->fontSize);
        // The fifth step is the first at the full +5, so the colour must have arrived there as
        // well.
        if (i == 4) {   // the top of the rising half
            EXPECT_NEAR(label->color.y, effectColour.y, 1e-5f);
            EXPECT_NEAR(label->color.z, effectColour.z, 1e-5f);
        }
    }
    // The size rises by 1 for five steps, holds 35 for one more, then falls by 1 a step and is
    // back at 30 on the eleventh.
    const std::vector<int> expected = {31, 32, 33, 34, 35, 35, 34, 33, 32, 31, 30, 30};
    EXPECT_EQ(sizes, expected) << "+5 at the peak";
    EXPECT_EQ(label->color, (eng::Vec4{1, 1, 1, 1}));
}

TEST_F(CountUpTest, ARestartMidwaySwellsFromTheRestingLookAgain) {
    effect->StartEffect(100, 0);
    for (int i = 0; i < 4; ++i) Step();
    ASSERT_EQ(label->fontSize, 34);
    effect->StartEffect(300, 0);
    // The restart puts the resting size back at once. If it took the current 34 as its base, the
    // new peak would be 39 and the label would stay too large.
    EXPECT_EQ(label->fontSize, 30);
    int peak = 0;
    std::string last;
    for (int i = 0; i < 12; ++i) {
        last = Step();
        peak = std::max(peak, label->fontSize);
    }
    EXPECT_EQ(peak, 35) << "no growth carried over from the first count";
    EXPECT_EQ(last, "300");
    EXPECT_EQ(label->fontSize, 30);
}

// Closing plays the panel's Close state, and the object is destroyed once timeRun has passed.
TEST(RunEffectPanel, OpensAtStartAndIsGoneAfterItsTime) {
    W().Clear();
    eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    eng::GameObject* o = W().CreateGameObject("Effect");
    auto* animator = o->AddComponent<eng::Animator>();
    animator->controller = eng::Content::LoadAsset<eng::AnimatorController>("anim/controllers/panel");
    auto* panel = o->AddComponent<RunEffectPanel>();
    panel->timeRun = 0.5f;
    // A Ref turns false when its object is destroyed, so it can still be tested at the end, when
    // the raw pointers can no longer be used.
    eng::Ref<eng::GameObject> ref = o;
    W().Tick(0.02f);
    W().Tick(0.02f);
    EXPECT_TRUE(animator->IsInState("Open"));
    panel->CallClose();
    W().Tick(0.02f);
    EXPECT_TRUE(animator->IsInState("Close"));
    // These ticks bring the time to 0.42 s since CallClose and 0.46 s since the start, both short
    // of 0.5. The ten after them pass it by either count.
    for (int i = 0; i < 20; ++i) W().Tick(0.02f);
    EXPECT_TRUE(ref) << "still there before timeRun";
    for (int i = 0; i < 10; ++i) W().Tick(0.02f);
    EXPECT_FALSE(ref);
    W().Clear();
}

// ---- the banner and the cover, as the page ships them -----------------------------------------------

class BonusPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        W().Clear();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        Modules::indexLanguage = 0;
    }
    void TearDown() override {
        // These references are static and outlive the fixture, so they are dropped before the
        // world is cleared and the next test starts with no panels.
        Modules::panelTextEffectBonus.reset();
        Modules::panelBGEffectBonus.reset();
        Modules::indexLanguage = 0;
        W().Clear();
    }
    // A copy of one of the page's panels on a canvas of the reference size.
    eng::GameObject* PagePanel(const std::string& name) {
        // The loaded page serves only as a template. Just the wanted panel is copied into the
        // world, under a canvas of its own, so the rest of the page does not run.
        eng::GameObject* page = eng::Content::LoadPrefab("screens/PageMainGame");
        eng::GameObject* tmpl = Modules::GetChildObject(page, name);
        EXPECT_NE(tmpl, nullptr) << name;
        // ASSERT macros cannot be used in a function that returns a value, so a missing panel is
        // reported above and returned as null for the caller to assert on.
        if (!tmpl) return nullptr;
        eng::GameObject* root = W().CreateGameObject("Canvas");
        root->AddComponent<eng::ui::Canvas>();
        eng::GameObject* panel = W().Instantiate(*tmpl, root);
        panel->name = tmpl->name;
        return panel;
    }
    void Seconds(float s) {
        // Rounds to whole ticks, for example 0.6 s to 30, so that a float quotient just below a
        // whole number does not lose a tick.
        for (int i = 0, n = static_cast<int>(std::lround(s / 0.02f)); i < n; ++i) W().Tick(0.02f);
    }
    static eng::ui::Text* Line(eng::GameObject* banner, int i) {
        // Relies on the page's layout: the second child of the banner holds the text lines, upper
        // first.
        return banner->GetChild(1)->GetChild(i)->GetComponent<eng::ui::Text>();
    }
};

TEST_F(BonusPanelsTest, TheBannerShowsBothLinesInThePlayersLanguage) {
    eng::GameObject* banner = PagePanel("PanelTextEffectBonus");
    ASSERT_TRUE(banner);
    ASSERT_FALSE(banner->activeSelf()) << "hidden until the bonus road asks for it";
    Modules::panelTextEffectBonus = banner;
    struct Row {
        int language;
        const char *upper, *lower;
    };
    // The language index picks the words. The banner stays up between rows, so the later rows also
    // show that the texts are replaced on a banner already showing.
    const Row rows[] = {{0, "BONUS", "ROAD"}, {6, "ボーナス", "道路"}, {9, "CON ĐƯỜNG", "PHẦN THƯỞNG"}};
    for (const Row& r : rows) {
        Modules::indexLanguage = r.language;
        // Cleared for each row, so the value 2 checked below must come from this call.
        Modules::oldTypeMessage = 0;
        Modules::ShowMessageBonusRoad(2);
        EXPECT_TRUE(banner->activeSelf());
        EXPECT_EQ(Line(banner, 0)->text, r.upper);
        EXPECT_EQ(Line(banner, 1)->text, r.lower);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Line(banner, i)->color, (eng::Vec4{1, 150.0f / 255, 0, 1}));
        EXPECT_EQ(Modules::oldTypeMessage, 2);
    }
}

TEST_F(BonusPanelsTest, TheBannerRunsItsClipThenHidesAndARepeatRestartsIt) {
    eng::GameObject* banner = PagePanel("PanelTextEffectBonus");
    ASSERT_TRUE(banner);
    Modules::panelTextEffectBonus = banner;
    auto* animation = banner->GetComponent<eng::Animation>();
    ASSERT_TRUE(animation);
    Modules::ShowMessageBonusRoad(2);
    Seconds(0.6f);
    EXPECT_TRUE(animation->IsPlaying("TextEffectBonusRoadRun"));
    EXPECT_NEAR(animation->GetState("TextEffectBonusRoadRun")->time, 0.6f, 0.03f);
    EXPECT_EQ(banner->GetChild(1)->localScale, (eng::Vec3{1, 1, 1})) << "the lines stand at full size";

    Seconds(1.0f);
    Modules::ShowMessageBonusRoad(2);   // still showing: from the start again
    // Without a restart the clip's time would be about 1.6 s here.
    EXPECT_NEAR(animation->GetState("TextEffectBonusRoadRun")->time, 0.0f, 0.03f);
    // The restarted clip has run 1.6 s after this wait and 2.6 s after the next, so its end must
    // fall between the two.
    Seconds(1.6f);
    EXPECT_TRUE(banner->activeSelf()) << "2.2 s after the first call, but the restart runs on";
    Seconds(1.0f);
    EXPECT_FALSE(banner->activeSelf()) << "the clip hides the banner at its end";

    // Shown again after it ended: the whole clip plays once more.
    Modules::ShowMessageBonusRoad(2);
    // A clip left standing at its end would hide the banner again straight away; still showing
    // after 1 s means that it was rewound.
    Seconds(1.0f);
    EXPECT_TRUE(banner->activeSelf());
}

TEST_F(BonusPanelsTest, TheRunResetHidesTheBanner) {
    eng::GameObject* banner = PagePanel("PanelTextEffectBonus");
    ASSERT_TRUE(banner);
    Modules::panelTextEffectBonus = banner;
    Modules::ShowMessageBonusRoad(2);
    Seconds(0.2f);
    // Only 0.2 s into the clip, long before it would hide the banner itself, so the hiding must
    // come from the reset.
    Modules::ResetGame();
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(BonusPanelsTest, OtherKindsAndAMissingBannerAreSkipped) {
    Modules::ShowMessageBonusRoad(2);   // no banner: nothing to do, nothing breaks
    eng::GameObject* banner = PagePanel("PanelTextEffectBonus");
    ASSERT_TRUE(banner);
    Modules::panelTextEffectBonus = banner;
    Modules::oldTypeMessage = 0;
    // Only kind 2 is shown here. Another kind must leave both the banner and the remembered
    // message type as they were.
    Modules::ShowMessageBonusRoad(1);
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(Modules::oldTypeMessage, 0);
}

TEST_F(BonusPanelsTest, TheCoverCoversTheWholeScreenAfterTriOpenAndGoesAfterTriClose) {
    eng::GameObject* cover = PagePanel("PanelBGEffectBonus");
    ASSERT_TRUE(cover);
    ASSERT_FALSE(cover->activeSelf());
    auto* animator = cover->GetComponent<eng::Animator>();
    ASSERT_TRUE(animator);
    // Whole screen, opaque: nothing of the track shows through while it is swapped.
    auto* rect = cover->GetComponent<eng::ui::RectTransform>();
    auto* image = cover->GetComponent<eng::ui::Image>();
    ASSERT_TRUE(rect && image);
    // Anchors in opposite corners with no extra size stretch the cover to its parent at any screen
    // size.
    EXPECT_EQ(rect->anchorMin, (eng::Vec2{0, 0}));
    EXPECT_EQ(rect->anchorMax, (eng::Vec2{1, 1}));
    EXPECT_EQ(rect->sizeDelta, (eng::Vec2{0, 0}));
    EXPECT_EQ(image->color.w, 1.0f);

    // As the hero's bonus jump does it.
    cover->SetActive(true);
    animator->SetTrigger("TriOpen");
    // Early enough to catch the cover still unfolding. By 0.7 s it has reached its resting state
    // at full scale.
    Seconds(0.2f);
    EXPECT_FALSE(animator->IsInState("BGEffectBonusRoadShow"));
    EXPECT_GT(cover->localScale.y, 0.0f);
    EXPECT_LT(cover->localScale.y, 1.0f) << "half way through covering";
    Seconds(0.5f);
    EXPECT_TRUE(animator->IsInState("BGEffectBonusRoadShow"));
    EXPECT_EQ(cover->localScale, (eng::Vec3{1, 1, 1}));

    animator->SetTrigger("TriClose");
    // The close has begun but the cover is still up. It is switched off only when the closing has
    // played out, within 0.8 s of the trigger.
    Seconds(0.1f);
    EXPECT_FALSE(animator->IsInState("BGEffectBonusRoadShow"));
    Seconds(0.7f);
    EXPECT_FALSE(cover->activeSelf()) << "the track runs in once the cover stops showing";

    // The next bonus road covers again from folded.
    cover->SetActive(true);
    animator->SetTrigger("TriOpen");
    Seconds(0.7f);
    EXPECT_TRUE(animator->IsInState("BGEffectBonusRoadShow"));
}

}  // namespace
