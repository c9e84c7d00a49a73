// The shipped character content: the first hero, its stunned model, its
// hoverboard and the chaser, loaded the way the game loads them and checked
// for what would break a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Content.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/runner/CameraController.h"
#include "game/runner/EnemyController.h"
#include "world/HeroFixture.h"

namespace {

// Where a group of parts lands on screen: the rectangle around every vertex
// of every shown part, in pixels.
struct ScreenBox {
    // The bounds start inside out, so the first vertex sets all four and a box that received none
    // still reads as empty.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool empty() const { return x1 < x0 || y1 < y0; }
    float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

// Projects the vertices one by one with the part's current matrix, so each call measures the pose
// of that moment. Parts that are inactive or disabled are left out, as they are not drawn. Every
// shown part must have a mesh.
ScreenBox ProjectParts(const std::vector<eng::MeshRenderer*>& parts, const eng::Camera& camera, int w, int h) {
    ScreenBox box;
    for (eng::MeshRenderer* part : parts) {
        eng::GameObject* o = part->gameObject();
        if (!o->activeInHierarchy() || !part->enabled()) continue;
        const eng::Mat4 toWorld = o->localToWorldMatrix();
        for (const eng::MeshVertex& v : part->sharedMesh()->vertices) {
            const eng::Vec3 px = camera.WorldToScreenPoint(toWorld.MultiplyPoint(v.position), w, h);
            box.x0 = std::min(box.x0, px.x);
            box.x1 = std::max(box.x1, px.x);
            box.y0 = std::min(box.y0, px.y);
            box.y1 = std::max(box.y1, px.y);
        }
    }
    return box;
}

// The share of `hero` that `chaser` lies over (0 to 1).
float CoveredShare(const ScreenBox& hero, const ScreenBox& chaser) {
    // The overlap is divided by the hero's area, not the chaser's. A hero of 100 by 200 pixels
    // overlapped by 50 by 50 gives 2500 / 20000 = 0.125.
    if (hero.empty() || chaser.empty()) return 0;
    const float w = std::min(hero.x1, chaser.x1) - std::max(hero.x0, chaser.x0);
    const float h = std::min(hero.y1, chaser.y1) - std::max(hero.y0, chaser.y0);
    // Boxes that merely touch count as uncovered. This also catches a hero box with no width or
    // height before its zero area could be divided by.
    if (w <= 0 || h <= 0) return 0;
    return w * h / hero.area();
}

class CharacterContentTest : public HeroTest {
protected:
    // The content root is shared by the whole process, so the old one is kept here and put back in
    // TearDown, after the base fixture has finished with its world.
    void SetUp() override {
        HeroTest::SetUp();
        previousRoot_ = eng::Content::Root();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    }
    void TearDown() override {
        HeroTest::TearDown();
        eng::Content::SetRoot(previousRoot_);
    }

    // Hands out the loaded template itself. Tests that only read fields look at it directly; those
    // that run frames instantiate a copy, so the template is not changed by a run.
    static eng::GameObject* Prefab(const std::string& name) { return eng::Content::LoadPrefab(name); }

    // The player plays `clip` when asked for it by name.
    static void ExpectPlayable(eng::Animation* player, eng::AnimationClip* clip, const std::string& field) {
        // A failed ASSERT leaves only this helper, so the calling test goes on and reports the
        // other broken fields as well.
        ASSERT_NE(clip, nullptr) << field << " is empty";
        eng::AnimationState* state = player->GetState(clip->name);
        ASSERT_NE(state, nullptr) << field << ": the player has no clip named \"" << clip->name << "\"";
        // Clips are played by name, so two clips sharing one would let the wrong animation play
        // although the lookup succeeds.
        EXPECT_EQ(state->clip(), clip) << field << ": another clip is named \"" << clip->name << "\"";
    }

    std::string FirstWarning() const { return warnings.empty() ? std::string() : warnings.front(); }

    std::string previousRoot_;
};

TEST_F(CharacterContentTest, EveryClipTheHeroPlaysOnFootWithTheMagnetAndOnTheBoardIsOneItsPlayerKnows) {
    eng::GameObject* tmpl = Prefab("characters/Hero001");
    auto* h = tmpl->GetComponent<HeroController>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->idHero, "001");
    eng::Animation* player = h->aniHero.get();
    ASSERT_NE(player, nullptr);
    // The player has to sit on the root of the prefab, since the paths of the clip curves are
    // looked up from there.
    EXPECT_EQ(player->gameObject(), tmpl);

    using H = HeroController;
    // Each entry pairs a field's name with a pointer to that member, so one loop can check them
    // all and a failure still names the field. A new clip field on the hero is checked only once
    // it is added here.
    const struct { const char* name; H::Clip H::*field; } single[] = {
        {"aniRunNormal", &H::aniRunNormal}, {"aniRunMagnet", &H::aniRunMagnet}, {"aniRunSkis", &H::aniRunSkis},
        {"aniRunSkisMagnet", &H::aniRunSkisMagnet},
        {"aniFallNormal", &H::aniFallNormal}, {"aniFallMagnet", &H::aniFallMagnet}, {"aniFallSkis", &H::aniFallSkis},
        {"aniFallSkisMagnet", &H::aniFallSkisMagnet},
        {"aniLeftNormal", &H::aniLeftNormal}, {"aniLeftMagnet", &H::aniLeftMagnet}, {"aniLeftSkis", &H::aniLeftSkis},
        {"aniLeftSkisMagnet", &H::aniLeftSkisMagnet},
        {"aniRightNormal", &H::aniRightNormal}, {"aniRightMagnet", &H::aniRightMagnet},
        {"aniRightSkis", &H::aniRightSkis}, {"aniRightSkisMagnet", &H::aniRightSkisMagnet},
        {"aniCallSkis", &H::aniCallSkis}, {"aniSideLeft", &H::aniSideLeft}, {"aniSideRight", &H::aniSideRight},
        {"aniLeftSkisWall", &H::aniLeftSkisWall}, {"aniRightSkisWall", &H::aniRightSkisWall},
        {"aniLeftSkisWallMagnet", &H::aniLeftSkisWallMagnet}, {"aniRightSkisWallMagnet", &H::aniRightSkisWallMagnet},
        {"AniDieBackscreen", &H::AniDieBackscreen}, {"aniIdleMenu", &H::aniIdleMenu}, {"aniIdle3", &H::aniIdle3},
        {"aniActionMenu", &H::aniActionMenu}, {"aniOhNoMenu", &H::aniOhNoMenu}, {"aniOhNoMenu2", &H::aniOhNoMenu2},
    };
    const struct { const char* name; H::ClipList H::*field; } lists[] = {
        {"aniJumpNormal", &H::aniJumpNormal}, {"aniJumpPower", &H::aniJumpPower},
        {"aniJumpMagnet", &H::aniJumpMagnet}, {"aniJumpMagnetPower", &H::aniJumpMagnetPower},
        {"aniJumpSkis", &H::aniJumpSkis}, {"aniJumpSkisPower", &H::aniJumpSkisPower},
        {"aniJumpSkisMagnet", &H::aniJumpSkisMagnet}, {"aniJumpSkisMagnetPower", &H::aniJumpSkisMagnetPower},
        {"aniDownNormal", &H::aniDownNormal}, {"aniDownMagnet", &H::aniDownMagnet},
        {"aniDownSkis", &H::aniDownSkis}, {"aniDownSkisMagnet", &H::aniDownSkisMagnet},
        {"DieAnimations", &H::DieAnimations},
    };
    for (const auto& f : single) ExpectPlayable(player, (h->*f.field).get(), f.name);
    for (const auto& f : lists) {
        const H::ClipList& list = h->*f.field;
        // An empty list would pass the loop below without a single check, so it is reported on its
        // own.
        EXPECT_FALSE(list.empty()) << f.name << " is empty";
        for (size_t i = 0; i < list.size(); ++i)
            ExpectPlayable(player, list[i].get(), std::string(f.name) + "[" + std::to_string(i) + "]");
    }
    // The chaser's catch rule recognises the plain run by its name.
    ASSERT_NE(h->aniRunNormal, nullptr);
    EXPECT_EQ(h->aniRunNormal->name, "Free-Run");
    // The warnings gathered by the fixture also cover the loading, so a reference that loads with
    // a complaint fails here even if the fields look right.
    EXPECT_TRUE(warnings.empty()) << FirstWarning();
}

TEST_F(CharacterContentTest, EveryCurveOfEveryClipMovesAPartOfItsModel) {
    for (const char* name : {"characters/Hero001", "runner/Chaser"}) {
        eng::GameObject* tmpl = Prefab(name);
        auto* player = tmpl->GetComponent<eng::Animation>();
        ASSERT_NE(player, nullptr) << name;
        EXPECT_FALSE(player->clips.empty()) << name;
        for (const auto& ref : player->clips) {
            eng::AnimationClip* clip = ref.get();
            ASSERT_NE(clip, nullptr) << name;
            // A curve names its target by path from the model's root, and an empty path means the
            // root itself, looked up as \".\". A path that finds nothing would leave that part
            // still while the rest of the clip plays.
            for (const eng::AnimationCurve& curve : clip->curves)
                EXPECT_NE(tmpl->Find(curve.path.empty() ? "." : curve.path), nullptr)
                    << name << ": clip \"" << clip->name << "\" animates \"" << curve.path << "\"";
        }
    }
}

TEST_F(CharacterContentTest, TheHeroRunsOnTheRoadChangesLaneAndLandsItsJump) {
    MakeRoad();
    eng::GameObject* heroObject = W().Instantiate(*Prefab("characters/Hero001"));
    Modules::mainCharacter = heroObject;
    auto* h = heroObject->GetComponent<HeroController>();
    ASSERT_NE(h, nullptr);
    h->ReStart();

    // Long enough for the hero to settle on the road and for the run clip to take over from
    // whatever ReStart began with.
    Frames(64);   // a second
    eng::Vec3 p = heroObject->position();
    EXPECT_NEAR(p.y, 0.0f, 0.05f) << "stands on the road";
    // Exact on purpose: the hero runs on the spot, and without input nothing may push it sideways
    // or forwards.
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(h->numberLaneOld, 0);
    EXPECT_EQ(h->CurrentAnimationName, "Free-Run");
    EXPECT_TRUE(h->aniHero->IsPlaying("Free-Run"));

    // A lane change is over in well under half a second.
    h->MoveRight(false);
    EXPECT_EQ(h->CurrentAnimationName, h->aniRightNormal->name);
    // The limit of 64 frames keeps a lane change that never finishes from looping for ever. The 24
    // frames allowed below are 0.375 s.
    const int laneFrames = FramesUntil([&] { return h->doneMoveLeftRight; }, 64);
    EXPECT_LE(laneFrames, 24);
    // Exact again: the change must end on the lane itself, not close to it, or small errors would
    // add up over many changes.
    EXPECT_EQ(heroObject->position().x, h->moveLeftRight);
    EXPECT_EQ(h->numberLaneOld, 1);

    // A jump reaches its height and comes down on the road within two seconds.
    h->MoveUp(false);
    // Checked before front() is used, which is undefined on an empty list.
    ASSERT_FALSE(h->aniJumpNormal.empty());
    EXPECT_EQ(h->CurrentAnimationName, h->aniJumpNormal.front()->name);
    float top = 0;
    const int airFrames = FramesUntil(
        [&] {
            // The peak is taken inside the condition because that is the code that sees each frame
            // of the jump.
            top = std::max(top, heroObject->position().y);
            // All three are needed: the jump is over, no fall has followed it, and the run clip is
            // back, which shows that the landing was noticed.
            return h->doneJumpHero && !h->checkFalling && h->CurrentAnimationName == "Free-Run";
        },
        256);
    EXPECT_LE(airFrames, 128);
    // The height is sampled once a frame, so the true top may lie between two samples; hence the
    // margin of 0.1.
    EXPECT_GE(top, h->jumpNormalHeight - 0.1f);
    Frames(8);
    p = heroObject->position();
    EXPECT_NEAR(p.y, 0.0f, 0.05f) << "back on the road";
    // The jump is made from the lane reached before, and must come down in that lane.
    EXPECT_EQ(p.x, h->moveLeftRight);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_TRUE(warnings.empty()) << FirstWarning();
}

TEST_F(CharacterContentTest, TheChaserShowsBelowTheHeroWhenNearAndIsOutOfSightWhenFar) {
    eng::GameObject* heroObject = W().Instantiate(*Prefab("characters/Hero001"));
    Modules::mainCharacter = heroObject;
    eng::GameObject* chaserObject = W().Instantiate(*Prefab("runner/Chaser"));
    auto* chaser = chaserObject->GetComponent<EnemyController>();
    ASSERT_NE(chaser, nullptr);
    eng::Animation* player = chaser->aniEnemy.get();
    ASSERT_NE(player, nullptr);
    ExpectPlayable(player, chaser->aniRun.get(), "aniRun");
    ExpectPlayable(player, chaser->aniJump.get(), "aniJump");
    ExpectPlayable(player, chaser->aniFall.get(), "aniFall");
    ExpectPlayable(player, chaser->aniStan.get(), "aniStan");
    ExpectPlayable(player, chaser->aniAttack.get(), "aniAttack");
    ExpectPlayable(player, chaser->aniIdleStart.get(), "aniIdleStart");

    // With the hero at the origin the run camera stands where its menu pose
    // is: that pose is its follow offset.
    eng::GameObject* rigCamera = Prefab("world/CameraRig")->Find("Main Camera");
    ASSERT_NE(rigCamera, nullptr);
    auto* camera = rigCamera->GetComponent<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    std::vector<eng::MeshRenderer*> parts;
    // Inactive parts are collected too, so one that is switched on later is held to the same
    // limits.
    chaserObject->GetComponentsInChildren(parts, true);
    ASSERT_FALSE(parts.empty());
    // A line half a unit behind the hero's origin. With the hero at 0 it lies at -0.5, and the
    // check further down wants each chaser part beyond -1.5.
    const float heroBack = heroObject->position().z - 0.5f;

    // One upright and one wide screen: the same camera shows a different width of the scene on
    // each, so a view that suits one may fail on the other.
    const struct { int w, h; } screens[] = {{540, 960}, {960, 540}};
    // The depth test matters: a point behind the camera can still project to coordinates inside
    // the screen.
    auto onScreen = [&](const eng::Vec3& px, int w, int h) {
        return px.z > camera->nearClipPlane && px.x >= 0 && px.x <= static_cast<float>(w) && px.y >= 0 &&
               px.y <= static_cast<float>(h);
    };
    eng::GameObject* head = Modules::GetChildObject(chaserObject, "Head");
    ASSERT_NE(head, nullptr);
    for (int distance : {1, 2}) {
        // Has to be set before ReStart, which reads it to choose between the near and the far
        // place of the chaser.
        Modules::distanceEnemy = distance;
        chaser->ReStart(false);
        const bool near = distance == 1;
        EXPECT_EQ(chaserObject->position().z, near ? chaser->pointZNear : chaser->pointZFar);
        for (const auto& s : screens) {
            if (!near) {
                // Far: no part of it is in view.
                for (eng::MeshRenderer* part : parts)
                    EXPECT_FALSE(onScreen(camera->WorldToScreenPoint(part->gameObject()->position(), s.w, s.h), s.w,
                                          s.h))
                        << s.w << "x" << s.h << ": " << part->gameObject()->Path() << " seen from far";
                continue;
            }
            // Near: its head is in view, and on screen it stands below the
            // hero's feet, so it never covers the hero.
            const eng::Vec3 headPx = camera->WorldToScreenPoint(head->position() + eng::Vec3{0, 0.4f, 0}, s.w, s.h);
            EXPECT_TRUE(onScreen(headPx, s.w, s.h)) << s.w << "x" << s.h << ": the chaser's head is out of view";
            const eng::Vec3 feet = camera->WorldToScreenPoint(heroObject->position(), s.w, s.h);
            const eng::Vec3 top = camera->WorldToScreenPoint(heroObject->position() + eng::Vec3{0, 2, 0}, s.w, s.h);
            const float down = feet.y > top.y ? 1.0f : -1.0f;   // which way screen y runs
            // The sign makes one test serve both screen directions. With y running down, feet at
            // 800 and top at 500 give 1, and the head must be past 800. With y running up, feet at
            // 160 and top at 460 give -1, and a head at 100 yields 60, which passes.
            EXPECT_GT((headPx.y - feet.y) * down, 0) << s.w << "x" << s.h << ": the chaser's head covers the hero";
            // This compares the origins of the parts, not their vertices; the outlines on screen
            // are measured by the next test.
            for (eng::MeshRenderer* part : parts)
                EXPECT_LT(part->gameObject()->position().z, heroBack - 1.0f)
                    << part->gameObject()->Path() << " crowds the hero";
        }
    }
}

// The run as the player sees it with the chaser close behind: the hero, the
// chaser and the run camera following the hero, all from the shipped
// content. Through a whole jump, a whole roll and each crash pose the
// chaser, which stands nearer the camera, must never lie over the hero on
// screen, while running it must show its whole head. The overlap of the two
// rectangles does not depend on which way screen x runs.
TEST_F(CharacterContentTest, TheNearChaserNeverCoversTheHeroInAJumpARollOrACrash) {
    enum class Act { jump, roll, crashFront, crashBack, crashSide, caught };
    // One row for each way the hero's pose can change. Where a die clip is given, it replaces the
    // hero's list, so that the random choice has one outcome and the row tests the pose it names.
    const struct {
        Act act;
        const char* name;
        const char* dieClip;   // the crash pose, for the crashes that pick one at random
    } acts[] = {
        {Act::jump, "a jump", nullptr},
        {Act::roll, "a roll", nullptr},
        {Act::crashFront, "a crash knocking it over backwards", "anim/clips/hero/Die-Front"},
        {Act::crashBack, "a crash onto its face", "anim/clips/hero/Die-Back"},
        {Act::crashSide, "a crash into a train's side", nullptr},
        {Act::caught, "being caught", "anim/clips/hero/Die-Back"},
    };
    const struct { int w, h; } screens[] = {{540, 960}, {960, 540}};

    for (const auto& a : acts) {
        SCOPED_TRACE(a.name);
        // Each act starts from a fresh scene. The physics, the road and the three prefabs are set
        // up again after this reset, so that a crash in one act cannot leak into the next.
        ResetHeroState();
        eng::Physics::Install(W());
        MakeRoad();
        Modules::distanceEnemy = 1;   // the first seconds of a run, or after a stumble

        eng::GameObject* rig = W().Instantiate(*Prefab("world/CameraRig"));
        eng::GameObject* heroObject = W().Instantiate(*Prefab("characters/Hero001"));
        Modules::mainCharacter = heroObject;
        auto* h = heroObject->GetComponent<HeroController>();
        ASSERT_NE(h, nullptr);
        // Must come before the crash below, which is when the hero picks from this list.
        if (a.dieClip) h->DieAnimations = {eng::Content::LoadAsset<eng::AnimationClip>(a.dieClip)};
        eng::GameObject* chaserObject = W().Instantiate(*Prefab("runner/Chaser"));
        auto* chaser = chaserObject->GetComponent<EnemyController>();
        ASSERT_NE(chaser, nullptr);

        // The camera as it stands once the intro has handed over to the run.
        eng::GameObject* cameraObject = rig->Find("Main Camera");
        ASSERT_NE(cameraObject, nullptr);
        auto* follow = cameraObject->GetComponent<CameraController>();
        auto* camera = cameraObject->GetComponent<eng::Camera>();
        ASSERT_NE(follow, nullptr);
        ASSERT_NE(camera, nullptr);
        // An Animator left running would go on posing the camera and fight with the follow.
        if (auto* intro = cameraObject->GetComponent<eng::Animator>()) intro->SetEnabled(false);
        // Sets by hand what the take-over would: the target, the offset in use and the one it
        // resets to, the angle, and the flag that starts the follow. This spares the test from
        // playing the intro.
        follow->objectFollow = heroObject;
        follow->deltaPoint = follow->originDeltaPoint = follow->originPoint;
        follow->deltaAngle = follow->originAngle;
        follow->mesStartFollow = true;

        h->ReStart();
        chaser->ReStart(false);
        // A second of plain running lets the hero land and the camera come to rest before anything
        // is measured.
        Frames(64);
        // Without this guard, a chaser that had dropped back would pass the test simply by being
        // out of the way.
        ASSERT_EQ(chaserObject->position().z, chaser->pointZNear);

        // The parts are collected once and measured many times; their matrices are read afresh in
        // ProjectParts, so the lists stay good while the models move.
        std::vector<eng::MeshRenderer*> heroParts, chaserParts, headParts;
        heroObject->GetComponentsInChildren(heroParts, true);
        chaserObject->GetComponentsInChildren(chaserParts, true);
        Modules::GetChildObject(chaserObject, "Head")->GetComponentsInChildren(headParts, true);
        for (const auto& s : screens) {
            const ScreenBox head = ProjectParts(headParts, *camera, s.w, s.h);
            EXPECT_TRUE(head.x0 >= 0 && head.x1 <= s.w && head.y0 >= 0 && head.y1 <= s.h)
                << s.w << "x" << s.h << ": the running chaser's head is not all in view";
        }

        // Each act goes through the hero's own entry points, so its state, its clips and the
        // chaser's answer follow as they would in a run.
        switch (a.act) {
            case Act::jump: h->MoveUp(false); break;
            case Act::roll: h->MoveDown(false); break;
            case Act::crashFront: h->ColliderWithBarrier(TypeFalling::front); break;
            case Act::crashBack: h->ColliderWithBarrier(TypeFalling::back); break;
            case Act::crashSide: h->ColliderWithBarrier(TypeFalling::backScene); break;
            case Act::caught: h->ColliderWithBarrier(TypeFalling::policeCatch); break;
        }
        // 2.75 s: the chaser's replay of all of it and its stunned clip, short of the run's end.
        float worst[2] = {0, 0};
        // 176 frames of 1/64 s. They are ticked one at a time because an overlap may last a single
        // frame, which a check at the end would miss.
        for (int frame = 0; frame < 176; ++frame) {
            W().Tick(kFrame);
            for (int i = 0; i < 2; ++i) {
                const auto& s = screens[i];
                // Keeps the worst frame for each screen. Rectangles are stricter than outlines: if
                // they never overlap, no drawn part can cover the hero, though they may overlap
                // where the models do not.
                worst[i] = std::max(worst[i], CoveredShare(ProjectParts(heroParts, *camera, s.w, s.h),
                                                           ProjectParts(chaserParts, *camera, s.w, s.h)));
            }
        }
        // Comparing with exactly 0 is sound, because CoveredShare returns a literal 0 when there
        // is no overlap.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(worst[i], 0.0f) << screens[i].w << "x" << screens[i].h << ": the chaser covers "
                                      << worst[i] * 100 << "% of the hero's bounds at worst";
    }
}

TEST_F(CharacterContentTest, TheStunnedModelAndTheBoardAreLooksOnly) {
    // Either is copied onto the hero or into a page: a controller would take
    // over HeroController.instance, a collider would join the hero's body.
    auto* h = Prefab("characters/Hero001")->GetComponent<HeroController>();
    ASSERT_NE(h, nullptr);
    // Compares pointers, so the hero must refer to the very template that loading by name returns,
    // not to a copy with equal content.
    EXPECT_EQ(h->modelIdelStun.get(), Prefab("characters/Hero001Stun"));
    for (const char* name : {"characters/Hero001Stun", "characters/Skis001"}) {
        eng::GameObject* tmpl = Prefab(name);
        std::vector<eng::Collider*> colliders;
        std::vector<eng::Rigidbody*> bodies;
        std::vector<HeroController*> heroes;
        std::vector<eng::MeshRenderer*> looks;
        // The search includes inactive children, since a hidden collider or controller would start
        // to work once something switched it on.
        tmpl->GetComponentsInChildren(colliders, true);
        tmpl->GetComponentsInChildren(bodies, true);
        tmpl->GetComponentsInChildren(heroes, true);
        tmpl->GetComponentsInChildren(looks, true);
        EXPECT_TRUE(colliders.empty()) << name;
        EXPECT_TRUE(bodies.empty()) << name;
        EXPECT_TRUE(heroes.empty()) << name;
        // Keeps an empty prefab from passing: it would have none of the unwanted components, but
        // nothing to show either.
        EXPECT_FALSE(looks.empty()) << name;
    }
}

}  // namespace
