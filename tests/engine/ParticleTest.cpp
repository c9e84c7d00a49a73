/*
 * Drives particle emitters and blob shadows through a test world and compares what they report
 * with hand-computed values. The particle tests get a component on a fresh object, write its
 * fields, start playback and then let Frames advance time, at 1/60 s a frame unless a step is
 * passed. Some tests read the particles straight after Play, because the burst is emitted inside
 * that call. The shadow test needs no frames: Footprint answers directly from the object's current
 * position and the component's fields.
 */
#include <cmath>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Random.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/ParticleSystem.h"

using eng::ParticleSystem;
using eng::Vec3;
using eng::Vec4;

namespace {

class Particles : public WorldTest {
protected:
    // The component is returned unconfigured, so a test writes its fields before calling Play,
    // which emits the burst using the values it finds.
    ParticleSystem* Make(const char* name = "fx") {
        eng::GameObject* o = world().CreateGameObject(name);
        return o->AddComponent<ParticleSystem>();
    }
};

TEST_F(Particles, PlayEmitsTheBurstThenTheRateUntilTheDurationEnds) {
    ParticleSystem* ps = Make();
    ps->burst = 5;
    ps->rate = 30;
    ps->duration = 0.5f;
    // A lifetime far longer than the 1.5 s simulated means no particle dies, so the count equals
    // the total emitted.
    ps->lifetime = 10;
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->IsPlaying());
    Frames(60);   // one second: emits for half of it
    EXPECT_FALSE(ps->IsPlaying());
    // 30 per second over the 0.5 s duration gives 15 on top of the burst of 5. The tolerance of 1
    // covers how emission falls on frame boundaries.
    EXPECT_NEAR(ps->particleCount(), 5 + 15, 1);
    int settled = ps->particleCount();
    Frames(30);
    EXPECT_EQ(ps->particleCount(), settled) << "no emission once stopped";
}

TEST_F(Particles, MaxParticlesCapsEveryEmission) {
    ParticleSystem* ps = Make();
    ps->burst = 50;
    ps->maxParticles = 8;
    // Ten frames at this rate would add about 16 particles, and the long lifetime frees no slots,
    // so a count still at 8 shows that the cap limits the rate as well as the burst.
    ps->rate = 100;
    ps->loop = true;
    ps->lifetime = 10;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 8);
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(Particles, ParticlesOutliveStopAndDieAfterTheirLifetime) {
    ParticleSystem* ps = Make();
    ps->burst = 4;
    ps->lifetime = 0.5f;
    ps->loop = true;
    ps->Play();
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->particleCount(), 4);
    Frames(27);   // 0.45 s
    EXPECT_EQ(ps->particleCount(), 4);
    // 31 frames in total make about 0.517 s, just past the 0.5 s lifetime.
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    // Clear drops the live particles but leaves the playing state alone, unlike Stop, which ends
    // emission and keeps the particles.
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Particles, PlaybackSpeedScalesLifeAndDuration) {
    ParticleSystem* ps = Make();
    ps->burst = 3;
    ps->lifetime = 1;
    ps->duration = 1;
    ps->playbackSpeed = 2;
    ps->Play();
    Frames(33);   // 0.55 s of game time, 1.1 s for the emitter
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, MoveUnderGravityAndFadeFromColorToEndColor) {
    ParticleSystem* ps = Make();
    ps->burst = 1;
    ps->speed = 2;
    // With no spread the particle leaves exactly along the direction, so x is simply speed times
    // time.
    ps->spreadAngle = 0;
    ps->direction = {1, 0, 0};
    ps->gravity = 1;
    ps->lifetime = 1;
    ps->worldSpace = true;
    ps->color = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->startSize = 1;
    ps->endSize = 0;
    ps->gameObject()->localPosition = {0, 10, 0};
    ps->Play();
    const float dt = 1.0f / 100;
    // 50 steps of 0.01 s reach half the lifetime, so colour, alpha and size should all be midway
    // between their start and end values.
    Frames(50, dt);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    Vec3 at = ps->ParticlePosition(p);
    EXPECT_NEAR(at.x, 2 * 0.5f, 1e-3);
    // The exact parabola gives about 8.774. Stepping at 0.01 s shifts that by roughly 0.025, well
    // inside the tolerance.
    EXPECT_NEAR(at.y, 10 - 0.5f * 9.81f * 0.25f, 0.06f);   // stepwise integration lands close
    EXPECT_NEAR(at.z, 0, 1e-4);
    Vec4 c = ps->ParticleColor(p);
    EXPECT_NEAR(c.x, 0.5f, 0.02f);
    EXPECT_NEAR(c.z, 0.5f, 0.02f);
    EXPECT_NEAR(c.w, 0.5f, 0.02f);
    EXPECT_NEAR(ps->ParticleSize(p), 0.5f, 0.02f);
}

TEST_F(Particles, DirectionFollowsTheObjectAndSpreadStaysInsideItsCone) {
    ParticleSystem* ps = Make();
    ps->burst = 200;
    // The cap has to admit the whole burst, or the statistics below would rest on fewer samples.
    ps->maxParticles = 200;
    ps->spreadAngle = 30;
    ps->direction = {0, 1, 0};
    ps->speed = 1;
    ps->gameObject()->localRotation = eng::Quat::Euler({90, 0, 0});   // local up becomes world +z
    ps->Play();
    float minCos = 1, meanZ = 0;
    for (const auto& p : ps->particles()) {
        // At speed 1 the z component is the cosine of the angle to the cone's axis. No frame has
        // run since Play, so gravity has not altered it.
        minCos = std::min(minCos, p.velocity.z);
        meanZ += p.velocity.z;
    }
    meanZ /= static_cast<float>(ps->particleCount());
    EXPECT_GE(minCos, std::cos(30 * 3.14159265f / 180) - 1e-4);
    // 0.93 is the cosine of about 21.6 degrees, so at least one of the 200 particles must lean
    // further out than that.
    EXPECT_LT(minCos, 0.93f) << "spread is used, not just the axis";
    // Directions spread evenly by area have cosines spread evenly between cos 30 = 0.866 and 1,
    // which average 0.933. Picking the angle evenly instead would crowd the axis and average about
    // 0.955.
    EXPECT_NEAR(meanZ, (1 + std::cos(30 * 3.14159265f / 180)) / 2, 0.02f) << "spread evenly over the cone's cap";
}

TEST_F(Particles, LocalParticlesTravelWithTheirObjectWorldOnesStay) {
    ParticleSystem* local = Make("local");
    ParticleSystem* world = Make("world");
    world->worldSpace = true;
    for (ParticleSystem* ps : {local, world}) {
        ps->burst = 1;
        ps->speed = 0;
        ps->gravity = 0;
        ps->lifetime = 5;
        ps->Play();
        // The move comes after the burst, so the two modes now differ: the local particle is
        // carried to z = 30 while the world one stays where it was emitted.
        ps->gameObject()->localPosition = {0, 0, 30};
    }
    EXPECT_EQ(local->ParticlePosition(local->particles()[0]), (Vec3{0, 0, 30}));
    EXPECT_EQ(world->ParticlePosition(world->particles()[0]), (Vec3{0, 0, 0}));
}

TEST_F(Particles, EmissionLeavesTheGameRandomSequenceAlone) {
    eng::Random::InitState(7);
    std::vector<uint32_t> plain;
    for (int i = 0; i < 4; ++i) plain.push_back(eng::Random::NextU32());
    // Seeding again with the same value must replay the same four numbers even though a burst
    // happens before they are drawn. One draw from this generator during emission would shift the
    // sequence.
    eng::Random::InitState(7);
    ParticleSystem* ps = Make();
    ps->burst = 30;
    ps->radius = 1;
    ps->Play();
    std::vector<uint32_t> withBurst;
    for (int i = 0; i < 4; ++i) withBurst.push_back(eng::Random::NextU32());
    EXPECT_EQ(plain, withBurst);
}

TEST_F(Particles, PlayOnAwakeAndLoopRestart) {
    eng::GameObject* o = world().CreateGameObject("fx");
    // Inactive during setup, so the fields are already in place when activation triggers
    // playOnAwake.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = true;
    ps->burst = 2;
    ps->duration = 0.1f;
    ps->loop = true;
    o->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->particleCount(), 2);
    // Half a second, five times the 0.1 s duration.
    Frames(30);
    EXPECT_TRUE(ps->IsPlaying()) << "a loop keeps playing past its duration";
}

// ---- blob shadows ----

class BlobShadows : public WorldTest {};

TEST_F(BlobShadows, FootprintSitsOnTheGroundAndFadesWithHeight) {
    eng::GameObject* o = world().CreateGameObject("hero");
    auto* s = o->AddComponent<eng::BlobShadow>();
    s->radius = 0.8f;
    s->opacity = 0.6f;
    s->groundY = 0.5f;
    s->fadeHeight = 4;
    // Heights are world y, so the distance that matters is y minus groundY. At y = 2.5 that is 2
    // of the 4 fade units: opacity halves to 0.3, while the radius shrinks only a quarter, from
    // 0.8 to 0.6.
    struct Row {
        float y;
        bool shows;
        float opacity, radius;
    };
    const Row rows[] = {
        {0.5f, true, 0.6f, 0.8f},     // standing on the ground
        {2.5f, true, 0.3f, 0.6f},     // halfway to the fade height
        {4.5f, false, 0.0f, 0.4f},    // at the fade height: gone
        {-1.0f, false, 0.0f, 0.0f},   // under the ground
    };
    for (const Row& r : rows) {
        o->localPosition = {3, r.y, -7};
        Vec3 c{};
        float radius = 0, opacity = 0;
        bool shows = s->Footprint(c, radius, opacity);
        EXPECT_EQ(shows, r.shows) << r.y;
        // A hidden shadow is judged by the return value alone; its opacity and radius are not
        // compared.
        if (!r.shows) continue;
        // The centre keeps the object's x and z but takes its y from groundY.
        EXPECT_EQ(c, (Vec3{3, 0.5f, -7})) << r.y;
        EXPECT_NEAR(opacity, r.opacity, 1e-5) << r.y;
        EXPECT_NEAR(radius, r.radius, 1e-5) << r.y;
    }
    // Zero means no fading rather than an instant fade, so even 99.5 units above the ground the
    // shadow keeps full opacity.
    s->fadeHeight = 0;
    o->localPosition = {0, 100, 0};
    Vec3 c{};
    float radius = 0, opacity = 0;
    EXPECT_TRUE(s->Footprint(c, radius, opacity));
    EXPECT_NEAR(opacity, 0.6f, 1e-6) << "without a fade height the height does not matter";
}

}  // namespace
