#include <cmath>

#include "engine/ui/Graphics.h"
#include "game/runner/EnemyHandler.h"
#include "game/runner/TutorialTriggerScript.h"
#include "world/HeroFixture.h"

namespace {

class HeroTutorialTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        MakeHero();
        hero->ReStart();
        Frames(2);
        hero->CancelInvoke();
        GameConstants::Set_TutorialValue(0);
        Modules::stepGuide = 0;
    }

    // The guide panel as the HUD registers it: "TextGuide" and "ArrowGuide"
    // with its "Icon" image.
    eng::GameObject* MakeGuidePanel(bool withText = true) {
        eng::GameObject* panel = W().CreateGameObject("PanelGameGuide");
        if (withText) W().CreateGameObject("TextGuide", panel)->AddComponent<eng::ui::Text>();
        eng::GameObject* arrow = W().CreateGameObject("ArrowGuide", panel);
        W().CreateGameObject("Icon", arrow)->AddComponent<eng::ui::Image>();
        Modules::panelGameGuide = panel;
        return panel;
    }

    // The tutorial's hurdle, 80 ahead in lane +1; its trigger volume is the
    // box on its own object, its marker the first child.
    TutorialTriggerScript* MakeTrigger() {
        eng::GameObject* o = W().CreateGameObject("TutorialTrigger");
        o->SetActive(false);
        o->SetPosition(eng::Vec3{5, 0, 80});
        W().CreateGameObject("Marker", o)->SetActive(false);
        auto* volume = o->AddComponent<eng::BoxCollider>();
        volume->isTrigger = true;
        volume->size = eng::Vec3{4, 4, 2};
        volume->center = eng::Vec3{0, 2, 0};
        auto* character = o->AddComponent<EnemyHandler>();
        eng::GameObject* fx = W().CreateGameObject("HitVFX", o);
        character->HitVFX = fx->AddComponent<eng::ParticleSystem>();
        auto* trigger = o->AddComponent<TutorialTriggerScript>();
        o->SetActive(true);
        return trigger;
    }
};

TEST_F(HeroTutorialTest, SwipeOffTheCurrentStepIsIgnoredAndNotQueued) {
    // Without the input layer's step list no swipe is the current step.
    for (int swipe = 1; swipe <= 4; ++swipe) {
        switch (swipe) {
            case 1: hero->MoveLeft(true); break;
            case 2: hero->MoveRight(true); break;
            case 3: hero->MoveUp(true); break;
            default: hero->MoveDown(true); break;
        }
        EXPECT_FALSE(hero->mesStartMove || hero->mesStartJump || hero->isDown) << "swipe " << swipe;
        EXPECT_EQ(hero->addMoreMove, 0) << "swipe " << swipe;
        EXPECT_FALSE(hero->IsInvoking("UpdateTutorialStep"));
    }
}

TEST_F(HeroTutorialTest, StepsAdvanceAndTheFifthEndsTheTutorial) {
    eng::GameObject* panel = MakeGuidePanel();
    panel->SetActive(false);
    for (int expected = 1; expected <= 4; ++expected) {
        hero->UpdateTutorialStep();
        EXPECT_EQ(Modules::stepGuide, expected);
        EXPECT_EQ(GameConstants::Get_TutorialValue(), 0);
    }
    hero->UpdateTutorialStep();
    EXPECT_EQ(Modules::stepGuide, 5);
    EXPECT_EQ(GameConstants::Get_TutorialValue(), 1) << "the tutorial is finished";
    EXPECT_FALSE(panel->activeSelf());

    // Once finished the step does nothing.
    hero->UpdateTutorialStep();
    EXPECT_EQ(Modules::stepGuide, 5);
    panel->SetActive(true);
    hero->RemoveGuide();
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(HeroTutorialTest, GuidePanelWithoutItsTextIsSaidOnce) {
    MakeGuidePanel(false);
    for (int i = 0; i < 3; ++i) hero->SetTutorialState();
    EXPECT_EQ(WarningsContaining("\"TextGuide\""), 1);
    EXPECT_EQ(WarningsContaining("PanelGameGuide"), WarningsContaining("\"TextGuide\"") +
                                                         WarningsContaining("\"ArrowGuide\""));
}

TEST_F(HeroTutorialTest, TriggerWaitsThenStandsFiftyAheadAndStopsTheWorld) {
    MakeGuidePanel()->SetActive(false);
    TutorialTriggerScript* trigger = MakeTrigger();
    eng::GameObject* hurdle = trigger->gameObject();
    auto* volume = hurdle->GetComponent<eng::BoxCollider>();
    EXPECT_FALSE(volume->enabled()) << "asleep until the roll step";

    hero->gameObject()->SetPosition(eng::Vec3{0, 0, 0});
    trigger->OnThis();
    EXPECT_TRUE(volume->enabled());
    EXPECT_TRUE(hurdle->GetChild(0)->activeSelf()) << "the marker shows";
    EXPECT_EQ(hurdle->position().x, 0) << "in the hero's lane";
    EXPECT_NEAR(hurdle->position().z, 50, 1e-3f);

    // Bring it to the hero as the track would.
    hero->DisableControls = true;
    Modules::speedGame = 0.78f;
    FramesUntil(
        [&] {
            hurdle->SetPosition(hurdle->position() - eng::Vec3{0, 0, 20 * kFrame});
            return Modules::speedGame == 0;
        },
        400);
    EXPECT_EQ(Modules::speedGame, 0) << "the world waits for the roll";
    EXPECT_FALSE(volume->enabled());
    EXPECT_FALSE(hero->DisableControls);
    EXPECT_TRUE(Modules::panelGameGuide->activeSelf());
    EXPECT_EQ(hero->CurrentAnimationName, "idle3");
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);

    // The roll knocks it over and it goes 4 s later.
    trigger->TriggerAnimation();
    EXPECT_TRUE(hurdle->GetComponent<EnemyHandler>()->HitVFX->IsPlaying());
    Frames(static_cast<int>(3.9f / kFrame));
    EXPECT_TRUE(TutorialTriggerScript::instance);
    Frames(static_cast<int>(0.2f / kFrame));
    EXPECT_FALSE(TutorialTriggerScript::instance);
}

// Wherever the track has carried the hurdle when the roll step comes, ahead
// of the hero or already past it, it ends 50 ahead in the hero's lane.
TEST_F(HeroTutorialTest, TriggerEndsFiftyAheadFromEitherSide) {
    struct Row {
        eng::Vec3 hurdle, hero;
    };
    const Row rows[] = {
        {{5, 0, 80}, {0, 0, 0}},     // far ahead, a lane over
        {{0, 0, 10}, {0, 0, 0}},     // close ahead
        {{0, 0, -30}, {0, 0, 0}},    // already behind: the unsigned distance put it at -10
        {{-5, 1, -60}, {5, 0, 2}},   // behind, another lane, a little higher
        {{0, 0, 50}, {-5, 0, 0}},    // already in place
    };
    for (const Row& r : rows) {
        TutorialTriggerScript* trigger = MakeTrigger();
        eng::GameObject* hurdle = trigger->gameObject();
        hurdle->SetPosition(r.hurdle);
        hero->gameObject()->SetPosition(r.hero);
        trigger->OnThis();
        EXPECT_NEAR(hurdle->position().z, r.hero.z + 50, 1e-3f) << "from z " << r.hurdle.z;
        EXPECT_EQ(hurdle->position().x, r.hero.x) << "from z " << r.hurdle.z;
        EXPECT_EQ(hurdle->position().y, r.hurdle.y) << "height unchanged";
        W().Destroy(hurdle);
        Frames(1);
    }
}

TEST_F(HeroTutorialTest, OnlyOneTriggerAndNoneAfterTheTutorial) {
    TutorialTriggerScript* first = MakeTrigger();
    MakeTrigger();
    Frames(1);
    EXPECT_EQ(TutorialTriggerScript::instance.get(), first);
    int count = 0;
    for (const auto& root : W().roots()) count += root->name == "TutorialTrigger";
    EXPECT_EQ(count, 1);

    W().Destroy(first->gameObject());
    Frames(1);
    GameConstants::Set_TutorialValue(1);
    MakeTrigger();
    Frames(1);
    EXPECT_FALSE(TutorialTriggerScript::instance);
}

}  // namespace
