/*
 * Builds and tears down the world that hero tests run in, with a log sink that keeps warnings and
 * infos for later checks. ResetHeroState puts world, physics, preferences, input and Modules back
 * to fixed values, SetUp then installs physics, and MakeHero fills the world and stores plain
 * pointers in hero, body and player. Those objects belong to the world, so a test that resets
 * halfway has to install physics and call MakeHero again before it uses the pointers. Clips are
 * the exception: the fixture owns them and frees them after the world is cleared.
 */
#pragma once
// A hero built in code: the character object with a body, its collision
// volume child "myCollider" (a unit box scaled to 1 x 2 x 1, centred 1 up),
// the ray origin "pointCheckRay", a clip player with stub clips for every
// clip field, standing on a wide road on layer "ZKT-Terrain" whose top is
// at height 0. Frames are driven with World::Tick; the physics step runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "game/runner/BarrierInformation.h"
#include "game/runner/HeroController.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

// Runs before and after a test, and again between the rows of some table tests. Modules keeps its
// values outside the world, so a flag left on by one test would change how the next hero moves.
inline void ResetHeroState() {
    eng::World::Get().Clear();
    eng::Physics::ResetSettings();
    eng::Preferences::Get().DeleteAll();
    eng::Input::Reset();
    GameConstants::Set_TutorialValue(1);
    GameConstants::Set_ShouldShowSaveMe(1);
    eng::Random::InitState(4242);
    Modules::statusGame = StatusGame::play;
    Modules::useSkis = Modules::usePower = Modules::useMagnet = false;
    Modules::useRocket = Modules::useJumper = Modules::useCable = Modules::useBonus = Modules::useXPoint = false;
    Modules::speedGame = 0.78f;
    Modules::speedAddMoreUse = 1.0f;
    Modules::speedSlowCollider = 0.0f;
    Modules::distanceEnemy = 2;
    Modules::timeFarEnemy = 5;
    Modules::stepGuide = -1;
    Modules::startViewOnline = false;
    Modules::startBonusRoad = false;
    Modules::showScorePlay = false;
    Modules::rangeReborn = 100;
    Modules::moreSpeedAni = 0.0f;
    Modules::maxSpeedAni = 1.75f;
    // These handles live outside the world too; without the reset they would still refer to
    // objects of the world just cleared.
    Modules::mainCharacter.reset();
    Modules::panelGameGuide.reset();
    Modules::panelChallenge.reset();
    Modules::panelBGEffectBonus.reset();
    Modules::parSkisCollider.reset();
    HeroController::instance.reset();
}

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHeroState();
        eng::Physics::Install(W());
        // The sink goes in after the reset, so messages from the reset are not collected. SetSink
        // hands back the sink it replaces, which TearDown needs. The text is copied into a string,
        // as a string_view does not own its characters.
        oldSink_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(line);
            if (level == eng::LogLevel::Info) infos.emplace_back(line);
        });
    }
    void TearDown() override {
        // The lambda holds this fixture's address, so the old sink has to be back before the
        // fixture goes away.
        eng::Log::SetSink(oldSink_);
        ResetHeroState();
    }

    static eng::World& W() { return eng::World::Get(); }
    static constexpr float kFrame = 1.0f / 64;   // exact in binary, so distances add up exactly

    void Frames(int n) {
        for (int i = 0; i < n; ++i) W().Tick(kFrame);
    }
    // Frames until `done` holds, at most `limit`; returns how many ran.
    template <class F> int FramesUntil(F done, int limit = 2000) {
        // The condition is asked before the first tick, so one that already holds gives 0. A
        // result equal to limit can mean giving up: check the state afterwards, not just the
        // count.
        int n = 0;
        while (!done() && n < limit) {
            W().Tick(kFrame);
            ++n;
        }
        return n;
    }

    // A stub clip of `length` seconds that animates nothing.
    eng::AnimationClip* MakeClip(const std::string& name, float length = 0.5f) {
        // The vector holds owning pointers, so growing it moves the pointers and not the clips;
        // addresses handed out earlier stay valid.
        auto clip = std::make_unique<eng::AnimationClip>();
        clip->name = name;
        clip->length = length;
        clips_.push_back(std::move(clip));
        return clips_.back().get();
    }

    // Every clip field gets a stub named after it; lists get one clip.
    void GiveAllClips(HeroController* h, eng::Animation* player) {
        // Field and player get one and the same clip, so a test can ask the player by name for
        // what the controller plays.
        auto one = [&](HeroController::Clip& field, const std::string& name, float length = 0.5f) {
            eng::AnimationClip* c = MakeClip(name, length);
            field = c;
            player->AddClip(c);
        };
        // One clip per list leaves a pick from it a single outcome. Lists take the default length
        // of 0.5 s, and the roll test counts on that.
        auto list = [&](HeroController::ClipList& field, const std::string& name) {
            eng::AnimationClip* c = MakeClip(name);
            field = {c};
            player->AddClip(c);
        };
        one(h->aniIdleMenu, "idleMenu", 1.0f);
        // The stub's name differs from the field's here; the restart test asks the player for
        // "Free-Run".
        one(h->aniRunNormal, "Free-Run", 0.6f);
        one(h->aniRunMagnet, "runMagnet", 0.6f);
        one(h->aniRunSkis, "runSkis", 0.6f);
        one(h->aniRunSkisMagnet, "runSkisMagnet", 0.6f);
        one(h->aniRunRocket, "runRocket", 0.6f);
        one(h->aniRunRocketMagnet, "runRocketMagnet", 0.6f);
        one(h->aniRunCable, "runCable", 0.6f);
        one(h->aniRunCableMagnet, "runCableMagnet", 0.6f);
        one(h->aniRunJumper, "runJumper", 0.6f);
        one(h->aniRunBonus, "runBonus");
        list(h->aniJumpNormal, "jumpNormal");
        list(h->aniJumpPower, "jumpPower");
        list(h->aniJumpMagnet, "jumpMagnet");
        list(h->aniJumpMagnetPower, "jumpMagnetPower");
        list(h->aniJumpSkis, "jumpSkis");
        list(h->aniJumpSkisPower, "jumpSkisPower");
        list(h->aniJumpSkisMagnet, "jumpSkisMagnet");
        list(h->aniJumpSkisMagnetPower, "jumpSkisMagnetPower");
        one(h->aniFallNormal, "fallNormal");
        one(h->aniFallMagnet, "fallMagnet");
        one(h->aniFallSkis, "fallSkis");
        one(h->aniFallSkisMagnet, "fallSkisMagnet");
        one(h->aniFallRocket, "fallRocket");
        one(h->aniFallCable, "fallCable");
        one(h->aniFallJumper, "fallJumper");
        one(h->aniLeftNormal, "leftNormal");
        one(h->aniLeftMagnet, "leftMagnet");
        one(h->aniLeftSkis, "leftSkis");
        one(h->aniLeftSkisMagnet, "leftSkisMagnet");
        one(h->aniLeftRocket, "leftRocket");
        one(h->aniLeftRocketMagnet, "leftRocketMagnet");
        list(h->aniLeftCable, "leftCable");
        list(h->aniLeftCableMagnet, "leftCableMagnet");
        one(h->aniRightNormal, "rightNormal");
        one(h->aniRightMagnet, "rightMagnet");
        one(h->aniRightSkis, "rightSkis");
        one(h->aniRightSkisMagnet, "rightSkisMagnet");
        one(h->aniRightRocket, "rightRocket");
        one(h->aniRightRocketMagnet, "rightRocketMagnet");
        list(h->aniRightCable, "rightCable");
        list(h->aniRightCableMagnet, "rightCableMagnet");
        list(h->aniDownNormal, "downNormal");
        list(h->aniDownMagnet, "downMagnet");
        list(h->aniDownSkis, "downSkis");
        list(h->aniDownSkisMagnet, "downSkisMagnet");
        one(h->aniCallSkis, "callSkis");
        one(h->aniMoveUp, "balloonUp");
        one(h->aniMoveDown, "balloonDown");
        one(h->aniDriver, "balloonDriver");
        one(h->aniSideLeft, "sideLeft");
        one(h->aniSideRight, "sideRight");
        one(h->aniLeftSkisWall, "wallLeft");
        one(h->aniRightSkisWall, "wallRight");
        one(h->aniLeftSkisWallMagnet, "wallLeftMagnet");
        one(h->aniRightSkisWallMagnet, "wallRightMagnet");
        list(h->DieAnimations, "die");
        one(h->AniDieBackscreen, "dieBackscreen");
        one(h->aniIdle3, "idle3");
    }

    // A part switched off lets a test see how the hero copes without it. Designated initialisers
    // must name the members in this order.
    struct Options {
        bool clips = true;
        bool pointCheckRay = true;
        bool road = true;
    };

    // The hero at lane 0 standing on the road, awake and running.
    HeroController* MakeHero(Options o) {
        // Another call adds a second Hero, and a second Road if asked, and points hero, body and
        // player at the newest; reset first to have just one.
        if (o.road) MakeRoad();
        const int heroLayer = eng::Layers::NameToLayer("ZKT-Hero");
        eng::GameObject* root = W().CreateGameObject("Hero");
        root->SetActive(false);   // fields first, then Awake
        root->layer = heroLayer;
        root->SetPosition(eng::Vec3{0, 0, 0});
        body = root->AddComponent<eng::Rigidbody>();
        eng::GameObject* volume = W().CreateGameObject("myCollider", root);
        volume->layer = heroLayer;
        // The box reaches from 1 - 2/2 = 0 to 1 + 2/2 = 2 in the hero's frame, so the hero's
        // position is at the feet.
        volume->localScale = eng::Vec3{1, 2, 1};
        volume->localPosition = eng::Vec3{0, 1, 0};
        volume->AddComponent<eng::BoxCollider>();
        player = root->AddComponent<eng::Animation>();
        player->playAutomatically = false;
        hero = root->AddComponent<HeroController>();
        hero->myCollider = volume;
        hero->aniHero = player;
        if (o.pointCheckRay) {
            eng::GameObject* ray = W().CreateGameObject("pointCheckRay", root);
            ray->localPosition = eng::Vec3{0, 1, 0};
            hero->pointCheckRay = ray;
        }
        hero->StunEffect = W().CreateGameObject("StunEffect", root);
        if (o.clips) GiveAllClips(hero, player);
        root->SetActive(true);
        Modules::mainCharacter = root;
        return hero;
    }
    // An overload and not a default argument: compilers may reject a default argument that needs
    // the member initialisers of a struct nested in the class still being defined.
    HeroController* MakeHero() { return MakeHero(Options{}); }

    eng::GameObject* MakeRoad() {
        eng::GameObject* road = W().CreateGameObject("Road");
        road->layer = eng::Layers::NameToLayer("ZKT-Terrain");
        // The top is at -0.5 + 1/2 = 0. The road covers x from -20 to 20, so there is still ground
        // under a hero who has run out to x = -10.
        road->SetPosition(eng::Vec3{0, -0.5f, 0});
        road->AddComponent<eng::BoxCollider>()->size = eng::Vec3{40, 1, 400};
        return road;
    }

    // An obstacle: a unit box scaled to `size`, centred at `at`.
    BarrierInformation* MakeObstacle(const std::string& name, const eng::Vec3& at, const eng::Vec3& size,
                                     TypeBarrier type = TypeBarrier::normal) {
        eng::GameObject* o = W().CreateGameObject(name);
        // Inactive while the parts go on, so the barrier already has its type when it starts up.
        o->SetActive(false);
        o->layer = eng::Layers::NameToLayer("ZKT-Barrier");
        o->SetPosition(at);
        o->localScale = size;
        o->AddComponent<eng::BoxCollider>();
        auto* barrier = o->AddComponent<BarrierInformation>();
        barrier->typeBarrier = type;
        o->SetActive(true);
        return barrier;
    }

    // A contact as the physics step hands it to the hero: `obstacle` is the
    // other side, the point given in the hero's collision volume's frame.
    eng::Collision ContactAt(eng::GameObject* obstacle, const eng::Vec3& localPoint) const {
        // Needs MakeHero first. The volume's scale applies to the point: with the hero at the
        // origin, a local y of 0.5 becomes 1 + 0.5 x 2 = 2, the top of the volume.
        eng::Collision c;
        c.other = obstacle;
        c.collider = obstacle->GetComponent<eng::Collider>();
        c.thisCollider = hero->myCollider->GetComponent<eng::Collider>();
        c.contacts.push_back(hero->myCollider->TransformPoint(localPoint));
        return c;
    }

    // Counts lines, not occurrences: a warning with the text in it twice adds 1. Lines pile up
    // over the whole test, as ResetHeroState does not empty the list.
    int WarningsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos) ++n;
        return n;
    }

    HeroController* hero = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Animation* player = nullptr;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;

private:
    // Destroyed with the fixture, after TearDown has cleared the world, so the players go before
    // their clips.
    std::vector<std::unique_ptr<eng::AnimationClip>> clips_;
    eng::Log::Sink oldSink_;
};
