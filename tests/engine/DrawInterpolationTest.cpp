// Interpolated bodies drawn between physics steps: frames at 60 Hz over
// 50 Hz steps, read back from what the render queue hands the backends.
#include <algorithm>
#include <cmath>
#include <string>

#include "PhysicsFixture.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"

using eng::GameObject;
using eng::Physics;
using eng::Rigidbody;
using eng::RigidbodyInterpolation;
using eng::Vec3;

namespace {

constexpr float kFrame60 = 1.0f / 60;
constexpr float kModelLift = 0.5f;   // the model hangs this far above its body

// A camera at the origin looking down +z at a body 20 ahead: the body
// carries a model child (the mesh drawn) and a blob shadow that fades with
// height. The drawn height is read back from the model's instance matrix.
class DrawInterpolationTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        eng::MeshLibrary::Clear();
        world().CreateGameObject("Camera")->AddComponent<eng::Camera>();
    }
    void TearDown() override {
        eng::MeshLibrary::Clear();
        PhysicsTest::TearDown();
    }

    Rigidbody* Faller(RigidbodyInterpolation mode, Vec3 at = {0, 2, 20}) {
        GameObject* o = world().CreateGameObject("Faller");
        o->SetPosition(at);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->interpolation = mode;
        auto* shadow = o->AddComponent<eng::BlobShadow>();
        shadow->groundY = -10;
        shadow->fadeHeight = 20;
        shadow->radius = 1;
        model = world().CreateGameObject("Model", o);
        model->localPosition = {0, kModelLift, 0};
        model->AddComponent<eng::MeshRenderer>()->mesh = "box";
        return rb;
    }

    struct Drawn {
        Vec3 model;           // the model's drawn position
        Vec3 at;              // the body's, from its model's (unturned)
        float shadowRadius;
    };
    Drawn Draw() {
        eng::render::RenderQueue queue;
        eng::render::CameraPass pass;
        eng::RenderStats stats;
        queue.Collect(world());
        queue.BuildPass(0, 540, 960, pass, stats);
        EXPECT_EQ(pass.instances.size(), 1u);
        EXPECT_EQ(pass.shadows.size(), 1u);
        if (pass.instances.empty() || pass.shadows.empty()) return {};
        const float* m = pass.instances[0].model;
        return {{m[12], m[13], m[14]}, {m[12], m[13] - kModelLift, m[14]}, pass.shadows[0].size};
    }

    // The radius the shadow has with its body at height y.
    static float ShadowRadiusAt(float y) {
        const float keep = std::clamp(1.0f - (y + 10) / 20, 0.0f, 1.0f);
        return 0.5f + 0.5f * keep;
    }
    // How far this frame lies between the last step and the next, from the clocks.
    static float Alpha() {
        return static_cast<float>((eng::Time::time - eng::Time::fixedTime) / eng::Time::fixedDeltaTime);
    }

    GameObject* model = nullptr;
};

// The simulated height before and after the last step, followed frame by
// frame (60 Hz over 50 Hz: at most one step a frame).
struct StepPoses {
    float from, to;
    bool stepped = false;
    explicit StepPoses(float start) : from(start), to(start) {}
    void See(float y) {
        if (y == to) return;
        from = to;
        to = y;
        stepped = true;
    }
    bool Holds(float y) const {
        return y >= std::min(from, to) - 1e-5f && y <= std::max(from, to) + 1e-5f;
    }
};

TEST_F(DrawInterpolationTest, AFallDrawnAt60HzMovesEveryFrameBetweenTheLastTwoSteps) {
    Rigidbody* rb = Faller(RigidbodyInterpolation::Interpolate);
    GameObject* body = rb->gameObject();
    StepPoses poses(body->position().y);
    float lastDrawn = Draw().at.y, lastSimulated = lastDrawn;
    int drawnRepeats = 0, simulatedRepeats = 0;
    const int frames = 60;
    int counted = 0;
    for (int f = 1; f <= frames; ++f) {
        Frames(1, kFrame60);
        const float simulated = body->position().y;
        // From the first step on: before it the body has not begun to fall.
        const bool falling = poses.stepped;
        poses.See(simulated);
        const Drawn d = Draw();
        if (falling) {
            ++counted;
            drawnRepeats += d.at.y == lastDrawn;
            simulatedRepeats += simulated == lastSimulated;
        }
        if (poses.stepped) {
            EXPECT_TRUE(poses.Holds(d.at.y)) << "frame " << f << ": " << d.at.y;
            EXPECT_NEAR(d.at.y, poses.from + (poses.to - poses.from) * Alpha(), 1e-4f) << "frame " << f;
        }
        EXPECT_EQ(d.at.x, 0.0f);
        EXPECT_EQ(d.at.z, 20.0f);
        EXPECT_NEAR(d.shadowRadius, ShadowRadiusAt(d.at.y), 1e-5f) << "the shadow fades with the drawn height";
        // What follows the body on screen reads the same pose.
        EXPECT_NEAR(Physics::DrawnPosition(model).y, d.at.y + kModelLift, 1e-5f) << "frame " << f;
        EXPECT_EQ(model->position().y, simulated + kModelLift) << "the simulation keeps its own pose";
        lastDrawn = d.at.y;
        lastSimulated = simulated;
    }
    // 60 Hz over 50 Hz: one frame in six has no step, and the simulated
    // height stands still in it.
    EXPECT_GE(simulatedRepeats, counted / 6 - 1);
    EXPECT_EQ(drawnRepeats, 0) << "the drawn height changes every frame";
}

TEST_F(DrawInterpolationTest, OtherModesDrawTheSimulatedPose) {
    struct Row {
        const char* name;
        RigidbodyInterpolation mode;
    };
    const Row rows[] = {{"None", RigidbodyInterpolation::None}, {"Extrapolate", RigidbodyInterpolation::Extrapolate}};
    for (const Row& r : rows) {
        world().Clear();
        Physics::Install(world());
        world().CreateGameObject("Camera")->AddComponent<eng::Camera>();
        GameObject* body = Faller(r.mode)->gameObject();
        for (int f = 1; f <= 30; ++f) {
            Frames(1, kFrame60);
            EXPECT_NEAR(Draw().at.y, body->position().y, 1e-5f) << r.name << ", frame " << f;
            EXPECT_EQ(Physics::DrawnPosition(body), body->position()) << r.name;
        }
    }
}

TEST_F(DrawInterpolationTest, APositionSetFromOutsideIsDrawnAsSet) {
    struct Row {
        const char* name;
        bool moveX, moveY;
    };
    const Row rows[] = {
        {"teleport", true, true},
        {"lane change while falling: x as set, y still between the steps", true, false},
        {"only the height set", false, true},
    };
    for (const Row& r : rows) {
        world().Clear();
        Physics::Install(world());
        world().CreateGameObject("Camera")->AddComponent<eng::Camera>();
        GameObject* body = Faller(RigidbodyInterpolation::Interpolate)->gameObject();
        StepPoses poses(body->position().y);
        for (int f = 0; f < 20; ++f) {
            Frames(1, kFrame60);
            poses.See(body->position().y);
        }
        ASSERT_GT(Alpha(), 0.1f) << "a frame between steps";
        ASSERT_GT(std::abs(Draw().at.y - body->position().y), 1e-3f) << r.name << ": drawn away from the step";

        const Vec3 before = body->position();
        const Vec3 set{r.moveX ? 3.0f : before.x, r.moveY ? 7.0f : before.y, before.z};
        body->SetPosition(set);
        const Drawn d = Draw();
        EXPECT_EQ(d.at.x, set.x) << r.name;
        if (r.moveY) {
            EXPECT_NEAR(d.at.y, 7.0f, 1e-5f) << r.name << ": no trace of the old height";
        } else {
            EXPECT_TRUE(poses.Holds(d.at.y) && d.at.y != set.y) << r.name << ": " << d.at.y;
        }

        // The next step starts from the set pose: drawn between it and where
        // the step took the body, never back towards the old place.
        Frames(1, kFrame60);
        const Drawn next = Draw();
        const float simulated = body->position().y;
        if (r.moveY) {
            EXPECT_LE(next.at.y, set.y + 1e-5f) << r.name;
            EXPECT_GE(next.at.y, simulated - 1e-5f) << r.name;
        } else {
            poses.See(simulated);
            EXPECT_TRUE(poses.Holds(next.at.y)) << r.name << ": " << next.at.y;
        }
        EXPECT_NEAR(next.at.x, set.x, 1e-5f) << r.name;
    }
}

TEST_F(DrawInterpolationTest, ATurningBodyTurnsItsChildrenAboutItselfBetweenSteps) {
    Rigidbody* rb = Faller(RigidbodyInterpolation::Interpolate);
    rb->useGravity = false;
    rb->angularVelocity = {0, 0, 3.14159265f};   // half a turn a second about z
    GameObject* body = rb->gameObject();
    // The model hangs at (0, lift) from the body: its angle about the body.
    auto angle = [&](const Vec3& m) { return std::atan2(-(m.x - 0.0f), m.y - 2.0f); };
    StepPoses poses(angle(model->position()));
    for (int f = 1; f <= 40; ++f) {
        Frames(1, kFrame60);
        poses.See(angle(model->position()));
        const Drawn d = Draw();
        EXPECT_EQ(body->position(), (Vec3{0, 2, 20})) << "turning only";
        EXPECT_NEAR(std::hypot(d.model.x, d.model.y - 2.0f), kModelLift, 1e-5f) << "frame " << f;
        if (poses.stepped) {
            EXPECT_NEAR(angle(d.model), poses.from + (poses.to - poses.from) * Alpha(), 1e-4f) << "frame " << f;
        }
    }
}

TEST_F(DrawInterpolationTest, KinematicStartsAndModeSwitchesDrawSanely) {
    Rigidbody* rb = Faller(RigidbodyInterpolation::Interpolate);
    GameObject* body = rb->gameObject();
    EXPECT_EQ(Draw().at.y, 2.0f) << "before its first step a body is drawn where it is";

    // Kinematic and carried from outside, as the hero is through a rise:
    // drawn exactly where it is put.
    rb->isKinematic = true;
    for (int f = 1; f <= 12; ++f) {
        body->SetPosition({0, 2 + 0.1f * static_cast<float>(f), 20});
        Frames(1, kFrame60);
        EXPECT_NEAR(Draw().at.y, body->position().y, 1e-5f) << "kinematic, frame " << f;
    }

    // Let go: from its first step the fall is drawn between steps.
    rb->isKinematic = false;
    StepPoses poses(body->position().y);
    for (int f = 1; f <= 12; ++f) {
        Frames(1, kFrame60);
        poses.See(body->position().y);
        if (poses.stepped) {
            EXPECT_TRUE(poses.Holds(Draw().at.y)) << "falling, frame " << f;
        }
    }
    ASSERT_TRUE(poses.stepped);

    // None mid-fall: the simulated pose at once; back to Interpolate: between
    // the last two steps at once, since every step keeps its poses.
    while (Alpha() < 0.1f) {
        Frames(1, kFrame60);
        poses.See(body->position().y);
    }
    rb->interpolation = RigidbodyInterpolation::None;
    EXPECT_NEAR(Draw().at.y, body->position().y, 1e-5f);
    Frames(1, kFrame60);
    poses.See(body->position().y);
    EXPECT_NEAR(Draw().at.y, body->position().y, 1e-5f);
    while (Alpha() < 0.1f) {
        Frames(1, kFrame60);
        poses.See(body->position().y);
    }
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    const float y = Draw().at.y;
    EXPECT_TRUE(poses.Holds(y) && std::abs(y - body->position().y) > 1e-3f) << y;

    // Switched off and on again: drawn where it is until its next step.
    rb->SetEnabled(false);
    rb->SetEnabled(true);
    EXPECT_NEAR(Draw().at.y, body->position().y, 1e-5f);
}

}  // namespace
