// The chaser: restart at the run start, the delayed replay of the hero, the
// near and far depth moves and the clips at the end of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/runner/EnemyController.h"
#include "game/runner/HeroController.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

// Depths on the z axis where the chaser stands after a move in or out. The hero stays at z 0 in
// these tests, so negative values lie behind it.
constexpr float kNear = -8.0f;
constexpr float kFar = -30.0f;
constexpr float kFrame = 0.02f;   // one frame, one physics step

// Sets up a hero without clips and a chaser with six clips of half a second, then lets tests step
// both with Frames. The chaser reads its orders from the statics in Modules, which outlive a test,
// so Reset runs both before and after each one. Fields of the chaser are to be set before StartRun
// or SetActive wakes it.
class EnemyControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        oldSink_ = eng::Log::SetSink([](eng::LogLevel, std::string_view) {});   // the bare hero has no clips
        GameConstants::Set_TutorialValue(1);

        heroObject = W().CreateGameObject("Hero");
        hero = heroObject->AddComponent<HeroController>();
        // The chaser is not handed the hero; myHero is expected to be this object's controller
        // once the run plays.
        Modules::mainCharacter = heroObject;

        for (const char* name : {"run", "jump", "fall", "stan", "attack", "idle"}) {
            // clips_ owns the clips and the chaser gets bare pointers to them. As each clip sits
            // in its own unique_ptr, its address holds while the vector grows.
            auto c = std::make_unique<eng::AnimationClip>();
            c->name = name;
            c->length = 0.5f;
            clips_.push_back(std::move(c));
        }

        // Created hidden so its fields are set before it wakes.
        chaserObject = W().CreateGameObject("Police");
        chaserObject->SetActive(false);
        model = W().CreateGameObject("Model", chaserObject);
        chaser = chaserObject->AddComponent<EnemyController>();
        player = chaserObject->AddComponent<eng::Animation>();
        // No clip may start by itself, or Playing() would report something the chaser did not
        // choose.
        player->playAutomatically = false;
        chaser->aniEnemy = player;
        chaser->aniRun = Clip("run");
        chaser->aniJump = Clip("jump");
        chaser->aniFall = Clip("fall");
        chaser->aniStan = Clip("stan");
        chaser->aniAttack = Clip("attack");
        chaser->aniIdleStart = Clip("idle");
        chaser->pointZNear = kNear;
        chaser->pointZFar = kFar;
        chaser->pointX = 0;

        eng::GameObject* sounds = W().CreateGameObject("Sounds");
        for (int i = 0; i < 2; ++i)
            Modules::audioSource.emplace_back(W().CreateGameObject("Source", sounds)->AddComponent<eng::AudioSource>());
        nearSound_ = MakeSound("near");
        farSound_ = MakeSound("far");
        // The fixture keeps ownership of both sounds. Reset drops these references in TearDown,
        // before the fixture's members are destroyed.
        Modules::audioPoNear = nearSound_.get();
        Modules::audioPoFar = farSound_.get();
    }
    void TearDown() override {
        // Reset runs while the silent sink is still in place, so log lines from clearing the world
        // stay out of the test output.
        Reset();
        eng::Log::SetSink(oldSink_);
    }

    // Puts the statics used here back to known values. A distanceEnemy of 2 left over from one
    // test, for example, would make the next chaser start far away and hidden.
    static void Reset() {
        eng::World::Get().Clear();
        eng::Preferences::Get().DeleteAll();
        Modules::statusGame = StatusGame::menu;
        Modules::distanceEnemy = 1;
        Modules::speedGame = 0.78f;
        Modules::useBonus = false;
        Modules::moreSpeedAni = 0.0f;
        Modules::maxSpeedAni = 1.75f;
        Modules::volumeAction = 1;
        Modules::mainCharacter.reset();
        Modules::audioSource.clear();
        Modules::audioPoNear.reset();
        Modules::audioPoFar.reset();
    }

    static eng::World& W() { return eng::World::Get(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) W().Tick(kFrame);
    }

    eng::AnimationClip* Clip(const std::string& name) const {
        for (const auto& c : clips_)
            if (c->name == name) return c.get();
        return nullptr;
    }
    static std::unique_ptr<eng::AudioClip> MakeSound(const std::string& name) {
        auto clip = std::make_unique<eng::AudioClip>();
        clip->assetName = name;
        // All samples are zero, since tests ask only which sound plays and not what it sounds
        // like.
        clip->SetSamples(std::vector<float>(eng::AudioClip::kSampleRate, 0.0f), 1);
        return clip;
    }

    // The clip the chaser plays now, "" when none.
    std::string Playing() const {
        eng::AnimationState* s = player->current();
        // A state can be current without playing, so IsPlaying is asked as well; a clip that has
        // run out counts as none.
        return s && player->IsPlaying(s->name()) ? s->name() : "";
    }
    // The clip of the sound played last, nullptr when none plays.
    eng::AudioClip* SoundPlaying() const {
        eng::AudioClip* found = nullptr;
        // Goes through the sources in list order and keeps the last one found playing. With
        // several playing at once that order decides, so tests call StopSounds before the change
        // whose sound they want to see.
        for (const auto& s : Modules::audioSource)
            if (s && s->IsPlaying()) found = s->clip.get();
        return found;
    }
    void StopSounds() const {
        for (const auto& s : Modules::audioSource)
            if (s) s->Stop();
    }

    // The chaser wakes in the menu behind the hero, then the run starts.
    void StartRun() {
        // The menu frame lets the chaser place itself before the run begins. The play frame after
        // it already records one hero position, so stepHero holds one entry when this returns.
        chaserObject->SetActive(true);
        Frames(1);
        Modules::statusGame = StatusGame::play;
        Frames(1);
    }

    eng::GameObject* heroObject = nullptr;
    HeroController* hero = nullptr;
    eng::GameObject* chaserObject = nullptr;
    eng::GameObject* model = nullptr;
    EnemyController* chaser = nullptr;
    eng::Animation* player = nullptr;

private:
    eng::Log::Sink oldSink_;
    std::vector<std::unique_ptr<eng::AnimationClip>> clips_;
    std::unique_ptr<eng::AudioClip> nearSound_, farSound_;
};

// ---- restart -------------------------------------------------------------------------------------

TEST_F(EnemyControllerTest, WaitsIdleBehindTheMenuHeroAndStartsRunningWithTheRun) {
    heroObject->SetPosition(eng::Vec3{0, 3, 0});
    // Off on all three axes, so each part of the placing shows: x goes from 4 to 1, y from 0 to 3
    // and z from 50 to kNear.
    chaserObject->SetPosition(eng::Vec3{4, 0, 50});
    chaser->pointX = 1;
    chaserObject->SetActive(true);
    Frames(3);

    // Menu: placed behind the hero at its height, near (the run reset's distance 1), idle.
    EXPECT_EQ(chaserObject->position().x, 1.0f);
    EXPECT_EQ(chaserObject->position().y, 3.0f);
    EXPECT_EQ(chaserObject->position().z, kNear);
    EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(Playing(), "idle");
    EXPECT_TRUE(chaser->stepHero.empty()) << "nothing is recorded before the run";

    Modules::statusGame = StatusGame::start;
    Frames(5);
    EXPECT_EQ(Playing(), "idle") << "the opening sequence still shows the idle chaser";

    Modules::statusGame = StatusGame::play;
    Frames(1);
    EXPECT_EQ(Playing(), "run");
    EXPECT_EQ(chaser->myHero.get(), hero);
    // detalPoint is hero minus chaser at the start of the run: x 0 - 1 = -1 and z 0 - (-8) = 8.
    EXPECT_EQ(chaser->detalPoint.x, -1.0f);
    EXPECT_EQ(chaser->detalPoint.z, -kNear);
    EXPECT_EQ(chaser->stepHero.size(), 1u);
}

TEST_F(EnemyControllerTest, ReStartPlacesTheChaserFarAndHiddenOrNearAndShown) {
    struct Row {
        int distance;
        float z;
        bool shown;
    };
    // Only distance 2 means far and hidden; 0 is placed like 1.
    const Row rows[] = {{1, kNear, true}, {2, kFar, false}, {0, kNear, true}};
    chaserObject->SetActive(true);
    Frames(1);
    for (const Row& r : rows) {
        Modules::distanceEnemy = r.distance;
        // Each round first fills the recordings and sets overGame, so that the checks below show
        // ReStart clearing them and not merely finding them clear.
        chaser->stepHero.assign(4, eng::Vec3{});
        chaser->aniHero.assign(4, StatusHero::jump);
        chaser->overGame = true;
        chaser->ReStart(false);
        EXPECT_EQ(chaserObject->position().z, r.z) << r.distance;
        EXPECT_EQ(model->activeSelf(), r.shown) << r.distance;
        EXPECT_TRUE(chaser->stepHero.empty() && chaser->aniHero.empty()) << r.distance;
        EXPECT_FALSE(chaser->overGame);
        EXPECT_EQ(chaser->pointNewEnemy.z, r.z);
    }
    // The first start keeps whatever clip plays.
    player->Play("idle");
    chaser->ReStart(true);
    EXPECT_EQ(Playing(), "idle");
}

// ---- replay ----------------------------------------------------------------------------------------

TEST_F(EnemyControllerTest, ReplaysTheHeroTimeDelayFollowPhysicsStepsLater) {
    struct Row {
        int delay;
    };
    for (const Row r : {Row{10}, Row{4}}) {
        // Called by hand to give each delay a new world and chaser; gtest has already run SetUp
        // once and will run TearDown once more at the end.
        TearDown();
        SetUp();
        // Set while the chaser is still hidden, so the whole recording is made with one delay.
        chaser->timeDelayFollow = r.delay;
        StartRun();

        // The hero runs a lane change and a jump: where it stands at the end of each step.
        std::vector<eng::Vec3> path;
        for (int n = 0; n < 40; ++n) {
            // x grows by 0.25 a step and reaches 5 at step 20. y is half a sine wave from step 10
            // to step 30 with its peak of 4 at step 20, so both axes change at once for a while.
            const float x = std::min(n * 0.25f, 5.0f);
            const float y = n >= 10 && n < 30 ? 4.0f * std::sin((n - 10) * 3.14159265f / 20) : 0.0f;
            path.push_back(eng::Vec3{x, y, 0});
        }
        for (int n = 0; n < 40; ++n) {
            Frames(1);
            ASSERT_LE(static_cast<int>(chaser->stepHero.size()), r.delay) << "never more than the delay recorded";
            // Where the hero ended the step `delay` steps ago is the chaser's target now.
            if (n >= r.delay) {
                // With a delay of 10, step 10 must aim at path[0], step 11 at path[1] and so on.
                const eng::Vec3 then = path[static_cast<size_t>(n - r.delay)];
                EXPECT_NEAR(chaser->pointNewEnemy.x, then.x, 1e-5f) << "delay " << r.delay << ", step " << n;
                EXPECT_NEAR(chaser->pointNewEnemy.y, then.y, 1e-5f) << "delay " << r.delay << ", step " << n;
            }
            // Moved after the tick, so the chaser sees this position in the next frame at the
            // earliest. Moving the hero before the tick would shift the expected delay by one
            // step.
            heroObject->SetPosition(path[static_cast<size_t>(n)]);
        }
    }
}

TEST_F(EnemyControllerTest, RepeatsTheHerosJumpWithItsClipAndClosesInOnTheTarget) {
    StartRun();
    hero->statusHero = StatusHero::jump;
    heroObject->SetPosition(eng::Vec3{0, 3, 0});
    // The delay is left at its default here. The jump must stay unseen for nine steps and show in
    // the tenth.
    Frames(9);
    EXPECT_EQ(chaser->mesRunAniNow, StatusHero::run);
    EXPECT_EQ(Playing(), "run");
    Frames(1);   // 10 steps after the take-off
    EXPECT_EQ(chaser->mesRunAniNow, StatusHero::jump);
    EXPECT_EQ(Playing(), "jump");
    // x and y close 20 x frame time = 40% of the gap a frame.
    EXPECT_NEAR(chaserObject->position().y, 3.0f * 0.4f, 1e-4f);
    Frames(1);
    // Two frames leave 0.6 x 0.6 = 0.36 of the gap, so y is 3 x 0.64 = 1.92.
    EXPECT_NEAR(chaserObject->position().y, 3.0f * (1 - 0.6f * 0.6f), 1e-4f);

    // A jump clip that ends while the replayed hero is still in the air starts
    // again: at speed 0.75 the 0.5 s clip lasts 34 frames.
    Frames(40);
    EXPECT_EQ(chaser->mesRunAniNow, StatusHero::jump);
    EXPECT_EQ(Playing(), "jump");

    hero->statusHero = StatusHero::run;
    // The return to running is replayed with the same delay as the take-off.
    Frames(10);
    EXPECT_EQ(Playing(), "run");
}

TEST_F(EnemyControllerTest, NothingIsRecordedWhileTheRunIsNotPlaying) {
    StartRun();
    // Compared with the count reached in the run instead of with zero, so that dropping entries
    // while halted would fail as well as adding them.
    const size_t recorded = chaser->stepHero.size();
    for (StatusGame s : {StatusGame::menu, StatusGame::start, StatusGame::pause}) {
        Modules::statusGame = s;
        Frames(3);
        EXPECT_EQ(chaser->stepHero.size(), recorded) << eng::EnumName(s);
    }
    Modules::statusGame = StatusGame::play;
    eng::Time::timeScale = 0;
    Frames(3);
    // Reset assigns no timeScale, so the test sets it back itself; at 0 the tests after it would
    // stand still.
    eng::Time::timeScale = 1;
    EXPECT_EQ(chaser->stepHero.size(), recorded) << "stopped time";
}

// ---- near and far ----------------------------------------------------------------------------------

TEST_F(EnemyControllerTest, FallsBackOutOfSightAndRunsInAgainAtSpeedGameTimes15) {
    StartRun();
    ASSERT_EQ(chaserObject->position().z, kNear);
    StopSounds();
    const float perFrame = 0.78f * 15 * kFrame;   // 0.234

    // Recovery: 1 -> 2.
    Modules::distanceEnemy = 2;
    // The move begins in the same frame that sees the new distance, so z is already -8 - 0.234 =
    // -8.234.
    Frames(1);
    EXPECT_EQ(SoundPlaying(), Modules::audioPoFar.get());
    EXPECT_NEAR(chaser->speedMove, 0.78f * 15, 1e-5f);
    EXPECT_NEAR(chaserObject->position().z, kNear - perFrame, 1e-4f);
    // 22 / 0.234 is 94.02, rounded up to 95. After 94 frames z is about -29.996, just short of
    // kFar; the last frame would overshoot and must end exactly on kFar.
    const int framesFar = static_cast<int>(std::ceil((kNear - kFar) / perFrame));   // 95
    Modules::speedGame = 1.2f;   // the speed of a move is taken at its start
    // At the new speed a frame would cover 1.2 x 15 x 0.02 = 0.36, and the chaser would arrive
    // long before frame 94.
    Frames(framesFar - 2);
    EXPECT_NEAR(chaserObject->position().z, kNear - perFrame * static_cast<float>(framesFar - 1), 1e-3f);
    EXPECT_TRUE(model->activeSelf()) << "still on its way";
    Frames(1);
    EXPECT_EQ(chaserObject->position().z, kFar);
    EXPECT_FALSE(model->activeSelf()) << "hidden on arrival";
    EXPECT_FALSE(chaser->mesMoveNearFar);

    // A stumble: 2 -> 1, shown at once and running in.
    StopSounds();
    // Set back before the next move starts, so that perFrame and framesFar hold for the way in
    // too.
    Modules::speedGame = 0.78f;
    Modules::distanceEnemy = 1;
    Frames(1);
    EXPECT_EQ(SoundPlaying(), Modules::audioPoNear.get());
    EXPECT_TRUE(model->activeSelf());
    EXPECT_NEAR(chaserObject->position().z, kFar + perFrame, 1e-4f);
    // One frame more than the way needs, counting the one above; the chaser must stay on kNear and
    // not run past it.
    Frames(framesFar);
    EXPECT_EQ(chaserObject->position().z, kNear);
    EXPECT_TRUE(model->activeSelf());
}

TEST_F(EnemyControllerTest, ACatchAndTheRecoveryFromItLeaveTheChaserWhereItIs) {
    StartRun();
    Frames(1);
    StopSounds();
    // Distances 1 and 0 both mean near, so going 1 -> 0 -> 1 must start neither a move nor a
    // sound.
    Modules::distanceEnemy = 0;
    Frames(5);
    EXPECT_EQ(chaserObject->position().z, kNear);
    Modules::distanceEnemy = 1;
    Frames(5);
    EXPECT_EQ(chaserObject->position().z, kNear);
    EXPECT_FALSE(chaser->mesMoveNearFar);
    EXPECT_EQ(SoundPlaying(), nullptr);
}

TEST_F(EnemyControllerTest, OnTheBonusRoadAStumbleMovesTheChaserInButItStaysHidden) {
    // Set before the run starts, so the chaser is placed at kFar with its model hidden from the
    // outset.
    Modules::distanceEnemy = 2;
    StartRun();
    ASSERT_FALSE(model->activeSelf());
    Modules::useBonus = true;
    Modules::distanceEnemy = 1;
    // The way in takes 95 frames at 0.234 each, so 120 are enough. Being hidden must not stop the
    // position from moving.
    Frames(120);
    EXPECT_EQ(chaserObject->position().z, kNear);
    EXPECT_FALSE(model->activeSelf());
}

TEST_F(EnemyControllerTest, QuietChasersMakeNoSound) {
    chaser->playAudio = false;
    StartRun();
    StopSounds();
    Modules::distanceEnemy = 2;
    Frames(1);
    EXPECT_EQ(SoundPlaying(), nullptr);
    // The move did start, so the silence comes from playAudio and not from a change that went
    // unnoticed.
    EXPECT_TRUE(chaser->mesMoveNearFar);
}

// ---- end of a run ------------------------------------------------------------------------------------

TEST_F(EnemyControllerTest, EndsTheRunWithTheAttackOrStunnedClipStartedOnce) {
    struct Row {
        StatusGame status;
        StatusHero heroState;
        const char* clip;
    };
    // The hero's state picks the clip: fallC gives the attack, fallA and fallB the stunned one.
    // Whether the run is over or stopped makes no difference for fallB.
    const Row rows[] = {
        {StatusGame::over, StatusHero::fallC, "attack"}, {StatusGame::over, StatusHero::fallB, "stan"},
        {StatusGame::over, StatusHero::fallA, "stan"},   {StatusGame::stop, StatusHero::fallB, "stan"},
        {StatusGame::over, StatusHero::fall, ""},        // fell off the track: no end clip (yet)
    };
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        StartRun();
        hero->statusHero = r.heroState;
        Modules::statusGame = r.status;
        Frames(1);
        const std::string what = std::string(eng::EnumName(r.status)) + "/" + eng::EnumName(r.heroState);
        if (r.clip[0] == 0) {
            EXPECT_FALSE(chaser->overGame) << what;
            EXPECT_EQ(Playing(), "run") << what;
            continue;
        }
        EXPECT_TRUE(chaser->overGame) << what;
        EXPECT_EQ(Playing(), r.clip) << what;
        // Once: a later change of the hero's state does not restart or replace it.
        hero->statusHero = StatusHero::fallC;
        Frames(5);
        EXPECT_EQ(Playing(), r.clip) << what;
        // Five frames at speed 0.75 bring the clip to at least 5 x 0.015 = 0.075 s, above the
        // limit of 0.06. A clip restarted each frame would stay near 0.015.
        EXPECT_GT(player->GetState(r.clip)->time, 4 * kFrame * 0.75f) << what << ": never restarted";
    }
}

TEST_F(EnemyControllerTest, AtTheEndOfARunTheChaserMakesForTheLaneTheHeroLastStoodIn) {
    StartRun();
    heroObject->SetPosition(eng::Vec3{7, 0, 0});   // bouncing off the side of the track
    // The two x values differ so that the target tells which was used: 5 is the lane, 7 the spot
    // the hero was thrown to.
    hero->oldPointBefore = eng::Vec3{5, 0, 0};
    hero->statusHero = StatusHero::fallB;
    Modules::statusGame = StatusGame::over;
    // If the gap shrinks to 0.6 of itself each frame as it does in the run, 20 frames already take
    // 5 down to about 0.0002, well inside the tolerance.
    Frames(40);
    EXPECT_EQ(chaser->pointNewEnemy.x, 5.0f);
    EXPECT_NEAR(chaserObject->position().x, 5.0f, 1e-3f);
}

}  // namespace
