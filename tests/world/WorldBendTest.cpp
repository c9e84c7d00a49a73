/*
 * Runs the world-bending components in a live engine world and checks what reaches the shaders,
 * the cameras and the shared meshes. A test builds objects through a fixture helper, advances the
 * world with Tick, then reads back the shader globals' values and send counts or the components'
 * own fields. The world, the shader globals, the module settings and the components' static
 * pointers are shared by all tests, so Clean resets them around each test and between the rows of
 * several tables. Components that need their fields set before waking are built on an inactive
 * object, which is then activated. The last tests cover the Curved Earth setting, the shipped
 * prefab and the turning sky.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderGlobals.h"
#include "game/state/Modules.h"
#include "game/world/WorldBend.h"
#include "world/WorldBendCases.h"

namespace {

using Controller = TorvaneSettingTeam_Controller;
using EagleEye = TorvaneSettingTeam_EagleEye;
using BoundsCorrector = TorvaneSettingTeam_MeshBoundsCorrector;

// Shader globals are looked up by these exact strings, so a rename on the sending side shows up
// here as a send count that stays at 0 or a value that stays zero.
constexpr const char* kPivot = "_V_CW_PivotPoint_Position";
constexpr const char* kBend = "_V_CW_Bend";
constexpr const char* kBias = "_V_CW_Bias";
constexpr const char* kMode = "_V_CW_BendMode";

// The tolerance is absolute and applies to each component, so an offset smaller than 0.0001 passes
// as no bend at all.
void ExpectNear(const eng::Vec3& got, const eng::Vec3& want, const std::string& what, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

void ExpectMatrixNear(const eng::Mat4& got, const eng::Mat4& want, const std::string& what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-5f) << what << " element " << i;
}

class WorldBendTest : public ::testing::Test {
protected:
    // Clean runs before the sink is installed, so anything logged while leftovers are cleared
    // stays out of this test's errors_ and warnings_. The sink captures this, which is why
    // TearDown has to remove it before the fixture object dies.
    void SetUp() override {
        Clean();
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(line);
            if (level == eng::LogLevel::Warning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        Clean();
        eng::Log::SetSink(nullptr);
    }
    // The world is cleared before the shader globals are reset, because a controller that is
    // switched off sends zeros and those sends must not count in the next test. Settings return to
    // curved earth on and effects not reduced, so a test wanting other values must set them after
    // Clean, not before.
    static void Clean() {
        eng::World::Get().Clear();
        eng::Content::Clear();
        eng::Shader::ResetAll();
        Modules::CurvedEarth = 1;
        Modules::reducedEffect = 0;
        Controller::get.reset();
        EagleEye::get.reset();
        BoundsCorrector::boundsDictionary.reset();
    }

    static eng::World& W() { return eng::World::Get(); }
    // Frames are a sixtieth of a second. Most checks depend on how many frames ran, not on how
    // long they took.
    static void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) W().Tick(1.0f / 60);
    }
    static int Id(const char* name) { return eng::Shader::PropertyToID(name); }
    // Counts sends since the last ResetAll. Sent alone cannot tell a value that was sent again
    // from one that was left alone, so the tests on resending compare this count before and after.
    static unsigned long long Sets(const char* name) { return eng::Shader::SetCount(Id(name)); }
    static eng::Vec4 Sent(const char* name) { return eng::Shader::GetGlobalVector(Id(name)); }

    // A controller whose fields are set before it wakes up, as the scene's are.
    static Controller* MakeController(const std::function<void(Controller&)>& setup = {},
                                      const std::string& name = "WorldBend") {
        eng::GameObject* o = W().CreateGameObject(name);
        // On an active object the component would wake inside AddComponent, before setup could
        // touch its fields.
        o->SetActive(false);
        auto* c = o->AddComponent<Controller>();
        if (setup) setup(*c);
        // Waking sends every global once, so on return the bend and bias counts already stand at
        // 1. Tests that count later sends take their starting count after this call.
        o->SetActive(true);
        return c;
    }

    // Filled by the log sink from SetUp. Clean does not empty them, so a test that calls it midway
    // keeps the earlier messages.
    std::vector<std::string> errors_, warnings_;
};

// ---- the bend function --------------------------------------------------

TEST_F(WorldBendTest, BendFunctionMatchesTheWorkedTable) {
    for (const WorldBendCase& r : kWorldBendCases) {
        // The table describes where the camera is, while the bend needs world to camera, hence the
        // inverse.
        const eng::Mat4 worldToCamera = WorldBendCameraToWorld(r.camera).Inverse();
        ExpectNear(Controller::TransformPoint(r.point, r.mode, r.bend, r.bias, r.pivot, worldToCamera), r.expected, r.what);
        // Perspective2D is left out because this test has no main camera, and without one that
        // mode returns the point unbent.
        if (r.mode != BEND_TYPE::Perspective2D)   // the main-camera form must agree when no camera is involved
            ExpectNear(Controller::TransformPoint(r.point, r.mode, r.bend, r.bias, r.pivot), r.expected, r.what);
    }
}

TEST_F(WorldBendTest, Perspective2DUsesTheMainCamera) {
    const eng::Vec3 point{2, 16, 30};
    // Without a camera there is no camera space to bend in.
    ExpectNear(Controller::TransformPoint(point, BEND_TYPE::Perspective2D, {-1, -1, 0}, {1, 0, 0}, {}), point, "no camera");

    // From (0, 10, -20) the point (2, 16, 30) lies at offset (2, 6, 50). The expected result moves
    // only z, from 30 to 29.95, so a bend computed from world coordinates instead of camera ones
    // would miss it.
    eng::GameObject* camObject = W().CreateGameObject("Main Camera");
    camObject->tag = "MainCamera";
    camObject->SetPosition({0, 10, -20});
    camObject->AddComponent<eng::Camera>();
    ASSERT_TRUE(eng::Camera::main);
    ExpectNear(Controller::TransformPoint(point, BEND_TYPE::Perspective2D, {-1, -1, 0}, {1, 0, 0}, {}), {2, 16, 29.95f},
               "main camera at (0, 10, -20)");
}

TEST_F(WorldBendTest, MemberTransformPointUsesTheControllersBendBiasAndPivot) {
    eng::GameObject* pivot = W().CreateGameObject("Pivot");
    pivot->SetPosition({0, 0, 40});
    // The expected heights fit bend x times the square of the distance beyond pivot and bias,
    // divided by 1000. With the pivot at z 40 and no bias, the point at 100 is 60 beyond: -1 *
    // 3600 / 1000 = -3.6.
    Controller* c = MakeController([&](Controller& k) {
        k.bendType = BEND_TYPE::ClassicRunner;
        k._V_CW_Bend_X = -1;
        k.pivotPoint = pivot;
    });
    ExpectNear(c->TransformPoint({0, 0, 100}), {0, -3.6f, 100}, "bend from enabling, pivot at z 40");

    c->SetBend({-2, 0, 0});   // in force at once, even before it is sent
    ExpectNear(c->TransformPoint({0, 0, 100}), {0, -7.2f, 100}, "after SetBend");
    // A bias of 10 leaves 50 of the 60 units to bend: -2 * 2500 / 1000 = -5. Moving the pivot back
    // to 0 below makes that 90 units: -2 * 8100 / 1000 = -16.2.
    c->SetBias({10, 0, 0});
    ExpectNear(c->TransformPoint({0, 0, 100}), {0, -5.0f, 100}, "after SetBias");

    pivot->SetPosition({0, 0, 0});
    ExpectNear(c->TransformPoint({0, 0, 100}), {0, -16.2f, 100}, "pivot moved");

    // The wanted bend is still -2 here. Being disabled is enough to return the point unchanged, so
    // positions computed by game code agree with the flattened shaders.
    c->SetEnabled(false);
    ExpectNear(c->TransformPoint({0, 0, 100}), {0, 0, 100}, "disabled: flat");
}

// ---- the controller's sending -------------------------------------------

TEST_F(WorldBendTest, FirstFrameSendsEvenZerosThenOnlyChanges) {
    Controller* c = MakeController();   // every wanted value 0
    EXPECT_EQ(Sets(kBend), 1u) << "enabling sends everything once";
    EXPECT_EQ(Sets(kBias), 1u);

    Tick();
    EXPECT_EQ(Sets(kBend), 2u) << "the last-sent copies start at 1, so zeros differ";
    EXPECT_EQ(Sets(kBias), 2u);
    EXPECT_EQ(Sent(kBend), (eng::Vec4{0, 0, 0, 0}));
    EXPECT_EQ(Sent(kBias), (eng::Vec4{0, 0, 0, 0}));
    EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 0, 0, 0})) << "no pivot: the origin";
    EXPECT_EQ(c->_V_CW_Bend_X_current, 0.0f);
    EXPECT_EQ(c->_V_CW_Bias_Z_current, 0.0f);

    // The pivot is not compared with a last-sent copy as bend and bias are, so its count grows by
    // one a frame even though it stays at the origin.
    const unsigned long long pivotBefore = Sets(kPivot);
    Tick(5);
    EXPECT_EQ(Sets(kBend), 2u) << "nothing changed";
    EXPECT_EQ(Sets(kBias), 2u);
    EXPECT_EQ(Sets(kPivot), pivotBefore + 5) << "the pivot goes every frame";

    // One change at a time: exactly that global goes, once.
    struct Row {
        const char* what;
        std::function<void()> change;
        int bendSends, biasSends;
        eng::Vec4 bend, bias;
    };
    // The rows run in order on one controller, so each expects the state left by the rows before
    // it. "both", for example, sets only bias x to 3 and still expects the 20 and 4 that "SetBias"
    // left. A row added or moved changes what the later ones must expect.
    const Row rows[] = {
        {"bend y field", [&] { c->_V_CW_Bend_Y = 0.5f; }, 1, 0, {0, 0.5f, 0, 0}, {0, 0, 0, 0}},
        {"SetBend", [&] { c->SetBend({-1, 0.5f, 0}); }, 1, 0, {-1, 0.5f, 0, 0}, {0, 0, 0, 0}},
        {"SetBend, same value", [&] { c->SetBend({-1, 0.5f, 0}); }, 0, 0, {-1, 0.5f, 0, 0}, {0, 0, 0, 0}},
        {"bias z field", [&] { c->_V_CW_Bias_Z = 4; }, 0, 1, {-1, 0.5f, 0, 0}, {0, 0, 4, 0}},
        {"SetBias", [&] { c->SetBias({15, 20, 4}); }, 0, 1, {-1, 0.5f, 0, 0}, {15, 20, 4, 0}},
        {"both", [&] { c->_V_CW_Bend_Z = 1; c->_V_CW_Bias_X = 3; }, 1, 1, {-1, 0.5f, 1, 0}, {3, 20, 4, 0}},
        {"nothing", [] {}, 0, 0, {-1, 0.5f, 1, 0}, {3, 20, 4, 0}},
    };
    for (const Row& r : rows) {
        // Taken before the change, so a setter that sent by itself as well as through the frame
        // would be counted twice and fail.
        const unsigned long long bend0 = Sets(kBend), bias0 = Sets(kBias);
        r.change();
        Tick();
        EXPECT_EQ(Sets(kBend) - bend0, static_cast<unsigned long long>(r.bendSends)) << r.what;
        EXPECT_EQ(Sets(kBias) - bias0, static_cast<unsigned long long>(r.biasSends)) << r.what;
        EXPECT_EQ(Sent(kBend), r.bend) << r.what;
        EXPECT_EQ(Sent(kBias), r.bias) << r.what;
        // A second frame without a change shows that the send also updated the last-sent copies.
        // If it had not, the same global would go out every frame.
        Tick();
        EXPECT_EQ(Sets(kBend) - bend0, static_cast<unsigned long long>(r.bendSends)) << r.what << ": not again";
        EXPECT_EQ(Sets(kBias) - bias0, static_cast<unsigned long long>(r.biasSends)) << r.what << ": not again";
    }
}

TEST_F(WorldBendTest, EveryLastSentCopyStartsAtOne) {
    // All wanted values 1 except one 0: the first frame sends exactly the
    // global of that value, because only its copy differs.
    struct Row { float Controller::*wanted; const char* sent; const char* quiet; };
    // Takes the six values one by one through member pointers, since a single copy with another
    // starting value would go unnoticed if they were all tested together. In the first row bend x
    // is 0 against a copy of 1, so the bend is sent, while all three biases equal their copies and
    // stay quiet.
    const Row rows[] = {
        {&Controller::_V_CW_Bend_X, kBend, kBias}, {&Controller::_V_CW_Bend_Y, kBend, kBias},
        {&Controller::_V_CW_Bend_Z, kBend, kBias}, {&Controller::_V_CW_Bias_X, kBias, kBend},
        {&Controller::_V_CW_Bias_Y, kBias, kBend}, {&Controller::_V_CW_Bias_Z, kBias, kBend},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Clean();
        MakeController([&](Controller& k) {
            k._V_CW_Bend_X = k._V_CW_Bend_Y = k._V_CW_Bend_Z = 1;
            k._V_CW_Bias_X = k._V_CW_Bias_Y = k._V_CW_Bias_Z = 1;
            k.*rows[i].wanted = 0;
        });
        // Read after waking, which has already sent both globals once, so only the frame's own
        // comparison is measured.
        const unsigned long long sent0 = Sets(rows[i].sent), quiet0 = Sets(rows[i].quiet);
        Tick();
        EXPECT_EQ(Sets(rows[i].sent), sent0 + 1) << "row " << i;
        EXPECT_EQ(Sets(rows[i].quiet), quiet0) << "row " << i;
    }
}

// The enum's number is what the shaders receive, as a float: 2 for Universal and 1 for
// LittlePlanet here, and 0 for ClassicRunner in the prefab test. Reordering BEND_TYPE would
// therefore change what the shaders draw.
TEST_F(WorldBendTest, ModeTravelsWithTheBend) {
    Controller* c = MakeController([](Controller& k) {
        k.bendType = BEND_TYPE::Universal;
        k._V_CW_Bend_X = -1;
    });
    Tick();
    EXPECT_EQ(eng::Shader::GetGlobalFloat(Id(kMode)), 2.0f);

    // The mode alone changed (an animation, a tool): it still reaches the
    // shaders, once, without resending the bend.
    const unsigned long long bend0 = Sets(kBend), mode0 = Sets(kMode);
    c->bendType = BEND_TYPE::LittlePlanet;
    Tick(3);
    EXPECT_EQ(eng::Shader::GetGlobalFloat(Id(kMode)), 1.0f);
    EXPECT_EQ(Sets(kMode) - mode0, 1u);
    EXPECT_EQ(Sets(kBend), bend0);
}

TEST_F(WorldBendTest, NegativeBiasIsStoredBackAsZero) {
    Controller* c = MakeController([](Controller& k) {
        k._V_CW_Bias_X = -3;
        k._V_CW_Bias_Y = 5;
        k._V_CW_Bias_Z = -0.5f;
    });
    // Enabling sends the wanted values as they stand; the frame's check is
    // the one that clamps.
    EXPECT_EQ(Sent(kBias), (eng::Vec4{-3, 5, -0.5f, 0}));
    // The clamp writes back to the wanted field as well as the copy. Were only the sent value
    // clamped, the field would stay at -3, differ from its copy of 0 and be sent again every
    // frame.
    Tick();
    EXPECT_EQ(c->_V_CW_Bias_X, 0.0f) << "clamped in the field itself";
    EXPECT_EQ(c->_V_CW_Bias_Y, 5.0f);
    EXPECT_EQ(c->_V_CW_Bias_Z, 0.0f);
    EXPECT_EQ(c->_V_CW_Bias_X_current, 0.0f);
    EXPECT_EQ(c->GetBias(), (eng::Vec3{0, 5, 0}));
    EXPECT_EQ(Sent(kBias), (eng::Vec4{0, 5, 0, 0}));

    // The setter clamps by itself: the field and GetBias are checked before any frame has run.
    c->SetBias({-2, 7, 0});
    EXPECT_EQ(c->_V_CW_Bias_X, 0.0f);
    EXPECT_EQ(c->GetBias(), (eng::Vec3{0, 7, 0}));
    Tick();
    EXPECT_EQ(Sent(kBias), (eng::Vec4{0, 7, 0, 0}));
}

TEST_F(WorldBendTest, PivotFollowsItsObjectEveryFrame) {
    eng::GameObject* pivot = W().CreateGameObject("Pivot");
    pivot->SetPosition({1, 2, 3});
    MakeController([&](Controller& k) { k.pivotPoint = pivot; });
    Tick();
    EXPECT_EQ(Sent(kPivot), (eng::Vec4{1, 2, 3, 0}));
    pivot->SetPosition({4, 5, 6});
    Tick();
    EXPECT_EQ(Sent(kPivot), (eng::Vec4{4, 5, 6, 0}));
    W().Destroy(pivot);
    // Destruction takes effect at the end of a frame, so the first of these frames can still see
    // the pivot. The second is the one that must fall back to the origin.
    Tick(2);
    EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 0, 0, 0})) << "pivot gone: the origin";
}

TEST_F(WorldBendTest, SwitchingOffFlattensAndSwitchingOnSendsEverythingAnew) {
    struct Way {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing and get the
        // controller as an argument.
        void (*off)(Controller&);
        void (*on)(Controller&);
    };
    const Way ways[] = {
        {"component disabled", [](Controller& c) { c.SetEnabled(false); }, [](Controller& c) { c.SetEnabled(true); }},
        {"object deactivated", [](Controller& c) { c.gameObject()->SetActive(false); },
         [](Controller& c) { c.gameObject()->SetActive(true); }},
    };
    for (const Way& way : ways) {
        Clean();
        eng::GameObject* pivot = W().CreateGameObject("Pivot");
        pivot->SetPosition({0, 1, 0});
        Controller* c = MakeController([&](Controller& k) {
            k.pivotPoint = pivot;
            k._V_CW_Bend_X = -1;
            k._V_CW_Bend_Y = 0.5f;
            k._V_CW_Bias_X = 15;
            k._V_CW_Bias_Y = 20;
        });
        Tick(2);
        ASSERT_EQ(Sent(kBend), (eng::Vec4{-1, 0.5f, 0, 0})) << way.what;

        // The zeros are checked without a Tick in between: they must go out during the switch
        // itself, since a controller that is off gets no further frame in which to send them.
        way.off(*c);
        EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 0, 0, 0})) << way.what;
        EXPECT_EQ(Sent(kBend), (eng::Vec4{0, 0, 0, 0})) << way.what;
        EXPECT_EQ(Sent(kBias), (eng::Vec4{0, 0, 0, 0})) << way.what;
        // Read after the flattening sends, so the counts below cover only the frames spent
        // switched off.
        const unsigned long long pivot0 = Sets(kPivot), bend0 = Sets(kBend), bias0 = Sets(kBias);
        c->_V_CW_Bend_X = -2;   // changed while off: waits
        Tick(3);
        EXPECT_EQ(Sets(kPivot), pivot0) << way.what << ": nothing goes while off";
        EXPECT_EQ(Sets(kBend), bend0) << way.what;
        EXPECT_EQ(Sets(kBias), bias0) << way.what;

        // Everything must be sent again here, because switching off overwrote the shaders' values
        // with zeros. Comparing with the copies alone would miss the bias, whose wanted 15 and 20
        // never changed.
        way.on(*c);
        EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 1, 0, 0})) << way.what;
        EXPECT_EQ(Sent(kBend), (eng::Vec4{-2, 0.5f, 0, 0})) << way.what;
        EXPECT_EQ(Sent(kBias), (eng::Vec4{15, 20, 0, 0})) << way.what << ": unchanged values go too";
        EXPECT_EQ(Sets(kBias), bias0 + 1) << way.what;
    }
}

TEST_F(WorldBendTest, ResetZeroesEveryValueAndItsCopy) {
    Controller* c = MakeController([](Controller& k) {
        k._V_CW_Bend_X = -1;
        k._V_CW_Bias_Y = 20;
    });
    eng::GameObject* pivot = W().CreateGameObject("Pivot");
    pivot->SetPosition({3, 0, 0});
    c->pivotPoint = pivot;
    Tick();
    // Reset sends a zero pivot at once, although the pivot object is still assigned and stands at
    // x 3.
    c->Reset();
    EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 0, 0, 0}));
    EXPECT_EQ(c->GetBend(), (eng::Vec3{}));
    EXPECT_EQ(c->GetBias(), (eng::Vec3{}));
    // Both halves of each pair are listed because zeroing only one would leave a difference, and
    // the next frame would then send a bend or bias nobody asked for.
    const float* all[] = {&c->_V_CW_Bend_X, &c->_V_CW_Bend_X_current, &c->_V_CW_Bend_Y, &c->_V_CW_Bend_Y_current,
                          &c->_V_CW_Bend_Z, &c->_V_CW_Bend_Z_current, &c->_V_CW_Bias_X, &c->_V_CW_Bias_X_current,
                          &c->_V_CW_Bias_Y, &c->_V_CW_Bias_Y_current, &c->_V_CW_Bias_Z, &c->_V_CW_Bias_Z_current};
    for (size_t i = 0; i < std::size(all); ++i) EXPECT_EQ(*all[i], 0.0f) << i;
    // Wanted values now equal their copies: the next frame sends no bend.
    const unsigned long long bend0 = Sets(kBend);
    Tick();
    EXPECT_EQ(Sets(kBend), bend0);
}

TEST_F(WorldBendTest, SecondControllerIsReportedAndTheNewestWins) {
    Controller* first = MakeController({}, "First");
    Tick();
    EXPECT_EQ(Controller::get.get(), first);
    EXPECT_TRUE(errors_.empty());

    // Two enabled controllers write the same globals, so the second is reported as an error. It is
    // reported once, not every frame, and get moves on to it.
    Controller* second = MakeController({}, "Second");
    Tick();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              "There is more then one TorvaneSettingTeam Global Controller in the scene.\n"
              "Please ensure there is always exactly one TorvaneSettingTeam Global Controller in the scene.\n");
    EXPECT_EQ(Controller::get.get(), second);

    // The static pointer goes from the second controller to empty and then to the first. The first
    // claims it in its own next frame, and since it finds the pointer empty it reports nothing, so
    // the error count stays at 1.
    W().Destroy(second->gameObject());
    Tick();   // destroyed at the end of this frame: get is cleared
    EXPECT_FALSE(Controller::get);
    Tick();   // the remaining controller picks it up
    EXPECT_EQ(Controller::get.get(), first);
    EXPECT_EQ(errors_.size(), 1u);
}

// ---- eagle eye ----------------------------------------------------------

class EagleEyeTest : public WorldBendTest {
protected:
    // A camera with its own field of view 50 and an eagle eye on it.
    EagleEye* MakeEagleEye(float fieldOfView) {
        eng::GameObject* o = W().CreateGameObject("Camera");
        o->SetPosition({0, 7, -10});
        o->SetRotation(eng::Quat::Euler({15, 0, 0}));
        camera_ = o->AddComponent<eng::Camera>();
        // 50 differs from every culling value used in these tests, so a missed change and a missed
        // restore both show.
        camera_->fieldOfView = 50;
        auto* eye = o->AddComponent<EagleEye>();
        eye->fieldOfView = fieldOfView;
        // By the end of this frame the eye has its camera, has saved that camera's field of view
        // and listens to its two events.
        Tick();
        return eye;
    }
    // What the renderer does around culling and drawing.
    void PreCull() {
        // Loops over a copy of the list, so a listener that adds or removes listeners while being
        // called does not disturb the loop.
        for (auto& f : std::vector(camera_->onPreCull)) f(*camera_);
    }
    void PreRender() {
        for (auto& f : std::vector(camera_->onPreRender)) f(*camera_);
    }
    // Set by MakeEagleEye and used by PreCull and PreRender without a check. The camera belongs to
    // the world, so after Clean a new one must be made before either is called.
    eng::Camera* camera_ = nullptr;
};

TEST_F(EagleEyeTest, CullsWithTheClampedFieldOfViewAndDrawsWithItsOwn) {
    struct Row { float wanted, culled; };
    // The wanted angle is held between 1 and 179 degrees: 200 and 179.5 become 179, 0 and -5
    // become 1, and the limits themselves pass unchanged.
    const Row rows[] = {{200, 179}, {0, 1}, {-5, 1}, {179.5f, 179}, {90, 90}, {1, 1}, {179, 179}};
    for (const Row& r : rows) {
        Clean();
        EagleEye* eye = MakeEagleEye(r.wanted);
        EXPECT_EQ(eye->_camer.get(), camera_) << "found on its own object";
        EXPECT_EQ(eye->savedValue, 50.0f);

        PreCull();
        EXPECT_EQ(camera_->fieldOfView, r.culled) << r.wanted;
        EXPECT_EQ(eye->savedValue, 50.0f) << r.wanted;
        EXPECT_EQ(EagleEye::get.get(), eye);
        PreRender();
        EXPECT_EQ(camera_->fieldOfView, 50.0f) << r.wanted << ": drawn with the camera's own";
    }
    // The camera's own field of view changed (a zoom): the next frame keeps the new one.
    camera_->fieldOfView = 70;
    // Uses the camera of the last row, whose eye culls with 179. The saved value is read again at
    // each cull, so 70 is saved, replaced by 179 and put back. A value saved only at the start
    // would snap the zoom back to 50.
    PreCull();
    PreRender();
    EXPECT_EQ(camera_->fieldOfView, 70.0f);
}

TEST_F(EagleEyeTest, SendsTheCameraMatricesBeforeCulling) {
    MakeEagleEye(90);
    const unsigned long long before = Sets("_V_CW_Camera2World");
    PreCull();
    EXPECT_EQ(Sets("_V_CW_Camera2World"), before + 1);
    const eng::Mat4 cameraToWorld = camera_->cameraToWorldMatrix();
    ExpectMatrixNear(eng::Shader::GetGlobalMatrix(Id("_V_CW_Camera2World")), cameraToWorld, "camera to world");
    ExpectMatrixNear(eng::Shader::GetGlobalMatrix(Id("_V_CW_World2Camera")), camera_->worldToCameraMatrix(),
                     "world to camera");
    // The camera moved: the next cull sends where it is now.
    camera_->gameObject()->SetPosition({5, 7, -10});
    // A position sent once at the start would leave the shaders bending around the camera's old
    // place, so both matrices are read from the camera at each cull.
    PreCull();
    ExpectMatrixNear(eng::Shader::GetGlobalMatrix(Id("_V_CW_Camera2World")), camera_->cameraToWorldMatrix(), "moved");
}

TEST_F(EagleEyeTest, ListenersComeAndGoWithTheComponent) {
    EagleEye* eye = MakeEagleEye(90);
    int othersCalled = 0;
    // A foreign listener on the same event shows that disabling the eye removes its own entry and
    // does not clear the list.
    camera_->onPreCull.push_back([&](eng::Camera&) { ++othersCalled; });
    ASSERT_EQ(camera_->onPreCull.size(), 2u);
    ASSERT_EQ(camera_->onPreRender.size(), 1u);

    eye->SetEnabled(false);
    EXPECT_FALSE(EagleEye::get);
    EXPECT_EQ(camera_->onPreCull.size(), 1u) << "only its own listener leaves";
    EXPECT_EQ(camera_->onPreRender.size(), 0u);
    PreCull();
    EXPECT_EQ(camera_->fieldOfView, 50.0f) << "disabled: culls with the camera's own";
    EXPECT_EQ(othersCalled, 1);

    eye->SetEnabled(true);
    EXPECT_EQ(EagleEye::get.get(), eye);
    EXPECT_EQ(camera_->onPreCull.size(), 2u) << "back once, not twice";
    EXPECT_EQ(camera_->onPreRender.size(), 1u);
    // No PreRender follows, so the camera is left at the culling value of 90. That proves the
    // listener is really back in the list and not just that the counts match.
    PreCull();
    EXPECT_EQ(camera_->fieldOfView, 90.0f);
}

TEST_F(EagleEyeTest, WithoutACameraDoesNothing) {
    eng::GameObject* o = W().CreateGameObject("NoCamera");
    auto* eye = o->AddComponent<EagleEye>();
    Tick();
    EXPECT_FALSE(eye->_camer);
    EXPECT_EQ(EagleEye::get.get(), eye);
    const unsigned long long before = Sets("_V_CW_Camera2World");
    // Called directly, as there is no camera whose event could do it. The call clears the static
    // pointer and sends no matrices.
    eye->OnPreCull();
    EXPECT_FALSE(EagleEye::get);
    EXPECT_EQ(Sets("_V_CW_Camera2World"), before);
}

TEST_F(EagleEyeTest, CameraSetInTheSceneIsTheOneAdjusted) {
    eng::GameObject* other = W().CreateGameObject("OtherCamera");
    auto* otherCamera = other->AddComponent<eng::Camera>();
    otherCamera->fieldOfView = 40;
    eng::GameObject* o = W().CreateGameObject("Rig");
    o->SetActive(false);
    auto* eye = o->AddComponent<EagleEye>();
    // Set before waking, so the search on the eye's own object must not replace it. The rig has no
    // camera of its own, and the one adjusted sits on another object, going 40, 100 and back to
    // 40.
    eye->_camer = otherCamera;
    eye->fieldOfView = 100;
    o->SetActive(true);
    Tick();
    EXPECT_EQ(eye->savedValue, 40.0f);
    ASSERT_EQ(otherCamera->onPreCull.size(), 1u);
    otherCamera->onPreCull[0](*otherCamera);
    EXPECT_EQ(otherCamera->fieldOfView, 100.0f);
    otherCamera->onPreRender[0](*otherCamera);
    EXPECT_EQ(otherCamera->fieldOfView, 40.0f);
}

// ---- bounds corrector ---------------------------------------------------

class BoundsCorrectorTest : public WorldBendTest {
protected:
    BoundsCorrector* MakeCorrector(const eng::Vec3& size, float scale, eng::MeshRenderer** rendererOut = nullptr) {
        eng::GameObject* o = W().CreateGameObject("Prop");
        o->SetActive(false);
        auto* renderer = o->AddComponent<eng::MeshRenderer>();
        // The size is set while the object is inactive, because the corrector finds its mesh
        // through this renderer once both are awake.
        renderer->size = size;
        auto* corrector = o->AddComponent<BoundsCorrector>();
        corrector->meshBoundsScale = scale;
        o->SetActive(true);
        if (rendererOut) *rendererOut = renderer;
        return corrector;
    }
    // Returns the very mesh the renderer uses for that size, which is how the tests see the
    // corrector's changes. Meshes are shared by size, so each bounds test uses sizes of its own.
    static eng::Mesh* MeshOf(const eng::Vec3& size) { return eng::MeshLibrary::Get("box", size); }
};

TEST_F(BoundsCorrectorTest, CubeBoundsFromTheLargestEdgeAtLeastOne) {
    struct Row { eng::Vec3 size; float edge; };
    // The edge is the largest of the three sides and 1, and the bounds become a cube of edge times
    // scale. A 2 x 0.5 x 8 box gives 8 and so 16 on each side; a 0.2 x 0.3 x 0.1 box gives 1 and
    // so 2.
    const Row rows[] = {{{2, 0.5f, 8}, 8}, {{0.2f, 0.3f, 0.1f}, 1}, {{3, 1, 2}, 3}, {{0.5f, 4, 1}, 4}, {{1, 1, 1}, 1}};
    for (const Row& r : rows) {
        BoundsCorrector* c = MakeCorrector(r.size, 2);
        Tick();
        EXPECT_EQ(c->boundsSize, (eng::Vec3{r.edge, r.edge, r.edge})) << r.size.x << "x" << r.size.y << "x" << r.size.z;
        EXPECT_EQ(MeshOf(r.size)->bounds.size, (eng::Vec3{2 * r.edge, 2 * r.edge, 2 * r.edge})) << "scale 2";
        EXPECT_EQ(MeshOf(r.size)->bounds.center, MeshOf(r.size)->ComputeBounds().center) << "centre kept";
        EXPECT_EQ(c->origBounds, MeshOf(r.size)->ComputeBounds());
        EXPECT_FALSE(c->bIsSkinned);
    }
}

TEST_F(BoundsCorrectorTest, AppliesOnlyWhenTheScaleChanges) {
    const eng::Vec3 size{2, 0.5f, 6};
    BoundsCorrector* c = MakeCorrector(size, 1);
    Tick();
    eng::Mesh* mesh = MeshOf(size);
    EXPECT_EQ(mesh->bounds.size, (eng::Vec3{6, 6, 6}));
    EXPECT_EQ(c->currentMeshBoundsScale, 1.0f);

    // Makes a repeated apply visible: if the corrector wrote the bounds each frame, the 9s would
    // be back to 6 after the next one.
    mesh->bounds.size = {9, 9, 9};   // someone else's change stays until the scale changes
    Tick(3);
    EXPECT_EQ(mesh->bounds.size, (eng::Vec3{9, 9, 9}));

    c->meshBoundsScale = 2;
    Tick();
    EXPECT_EQ(mesh->bounds.size, (eng::Vec3{12, 12, 12}));
    // The clamp is written back to the field before it is compared and applied, so the bounds
    // shrink to nothing instead of turning inside out.
    c->meshBoundsScale = -2;
    Tick();
    EXPECT_EQ(c->meshBoundsScale, 0.0f) << "a negative scale is set to 0";
    EXPECT_EQ(c->currentMeshBoundsScale, 0.0f);
    EXPECT_EQ(mesh->bounds.size, (eng::Vec3{0, 0, 0}));
}

TEST_F(BoundsCorrectorTest, DisablingRestoresTheAuthoredBoundsAndEnablingReapplies) {
    const eng::Vec3 size{1.5f, 0.5f, 5};
    BoundsCorrector* c = MakeCorrector(size, 2);
    Tick();
    eng::Mesh* mesh = MeshOf(size);
    const eng::Bounds authored = mesh->ComputeBounds();
    ASSERT_EQ(mesh->bounds.size, (eng::Vec3{10, 10, 10}));

    c->SetEnabled(false);
    EXPECT_EQ(mesh->bounds, authored);
    // Enabling sets the applied scale to -1, a value no clamped scale can equal. Without that the
    // unchanged scale of 2 would look already applied, and the mesh would keep its authored
    // bounds.
    c->SetEnabled(true);
    EXPECT_EQ(c->currentMeshBoundsScale, -1.0f);
    Tick();
    EXPECT_EQ(mesh->bounds.size, (eng::Vec3{10, 10, 10})) << "same scale, applied again";

    W().Destroy(c->gameObject());
    Tick();
    EXPECT_EQ(mesh->bounds, authored) << "destroyed: restored too";
}

TEST_F(BoundsCorrectorTest, CorrectorsSharingAMeshStartFromTheAuthoredSize) {
    const eng::Vec3 size{2.5f, 0.5f, 7};
    BoundsCorrector* a = MakeCorrector(size, 3);
    Tick();
    ASSERT_EQ(MeshOf(size)->bounds.size, (eng::Vec3{21, 21, 21}));

    // If the second corrector measured the mesh as it is now, it would take 21 for the largest
    // edge. It reads the authored bounds stored under the mesh's instance id instead and gets 7.
    BoundsCorrector* b = MakeCorrector(size, 1);
    Tick();
    EXPECT_EQ(b->origBounds.size, size) << "from the shared table, not from a's enlarged bounds";
    EXPECT_EQ(b->boundsSize, (eng::Vec3{7, 7, 7}));
    EXPECT_EQ(MeshOf(size)->bounds.size, (eng::Vec3{7, 7, 7})) << "one shared mesh: the last applied wins";
    ASSERT_TRUE(BoundsCorrector::boundsDictionary);
    EXPECT_EQ(BoundsCorrector::boundsDictionary->at(MeshOf(size)->GetInstanceID()).size, size);

    // Restores the authored size at once, even though the first corrector is still enabled with a
    // scale of 3.
    b->SetEnabled(false);
    EXPECT_EQ(MeshOf(size)->bounds.size, size);
    EXPECT_EQ(a->origBounds.size, size);
}

TEST_F(BoundsCorrectorTest, WithoutAMeshWarnsAndTurnsItselfOff) {
    eng::GameObject* o = W().CreateGameObject("Empty Prop");
    auto* c = o->AddComponent<BoundsCorrector>();
    Tick();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "TorvaneSettingTeam_MeshBoundsCorrector: Empty Prop has no mesh.");
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(c->currentMeshBoundsScale, 0.0f);
    // Having turned itself off, the corrector gets no more frames, so the warning is not repeated.
    Tick(2);
    EXPECT_EQ(warnings_.size(), 1u);
}

// ---- the Curved Earth switch and the shipped prefab ---------------------

TEST_F(WorldBendTest, CurvedEarthOffLeavesTheSwitchObjectInactiveFromTheStart) {
    // The switch before or after the controller on the same object, or on a
    // parent of it: the world ends up flat either way.
    enum class Place { before, after, parent };
    for (Place place : {Place::before, Place::after, Place::parent}) {
        Clean();
        // Must follow Clean, which turns the setting back on.
        Modules::CurvedEarth = 0;
        eng::GameObject* holder = W().CreateGameObject("Curved");
        // Kept inactive until all components are in place, so they wake together in one activation
        // and their order decides which goes first.
        holder->SetActive(false);
        eng::GameObject* controllerObject = holder;
        if (place == Place::parent) controllerObject = W().CreateGameObject("Bend", holder);
        if (place != Place::after) holder->AddComponent<CurvedController>();
        auto* c = controllerObject->AddComponent<Controller>();
        c->_V_CW_Bend_X = -1;
        if (place == Place::after) holder->AddComponent<CurvedController>();
        holder->SetActive(true);

        const int p = static_cast<int>(place);
        EXPECT_FALSE(holder->activeSelf()) << p;
        EXPECT_FALSE(c->isActiveAndEnabled()) << p;
        Tick(2);
        EXPECT_EQ(Sent(kBend), (eng::Vec4{0, 0, 0, 0})) << p;
        EXPECT_EQ(Sent(kPivot), (eng::Vec4{0, 0, 0, 0})) << p;
        // With the switch first, or on the parent, the object goes inactive before the controller
        // wakes and nothing is sent. With the switch after it, the controller may already have
        // sent its -1, so only the flat end state can be required there.
        if (place != Place::after) {
            EXPECT_EQ(Sets(kBend), 0u) << p << ": the controller never woke";
        }
    }
}

TEST_F(WorldBendTest, ShippedPrefabBendsTheRoadAwayAndRespectsTheSetting) {
    // The content root is global, so it is pointed at the shipped content here and put back at the
    // end for the tests that follow.
    const std::string previousRoot = eng::Content::Root();
    eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    eng::GameObject* prefab = eng::Content::LoadPrefab("world/WorldBend");
    ASSERT_NE(prefab, nullptr);

    Modules::CurvedEarth = 1;
    eng::GameObject* bend = W().Instantiate(*prefab);
    Tick();
    ASSERT_TRUE(bend->activeSelf());
    Controller* c = bend->GetComponent<Controller>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bendType, BEND_TYPE::ClassicRunner);
    EXPECT_EQ(eng::Shader::GetGlobalFloat(Id(kMode)), 0.0f);
    const eng::Vec4 sentBias = Sent(kBias);
    EXPECT_GE(sentBias.x, 10.0f) << "a flat stretch ahead of the hero";
    EXPECT_LE(sentBias.x, 20.0f);
    // Near the hero the lanes stay flat; further on the road falls away and swings.
    ExpectNear(c->TransformPoint({0, 0, 5}), {0, 0, 5}, "near the hero");
    // The limits leave room for tuning the prefab. With the pivot at the origin, a bend of -1 and
    // a bias of 10, the road at 100 drops by 90 * 90 / 1000 = 8.1; a bias of 20 gives 6.4.
    const eng::Vec3 far = c->TransformPoint({0, 0, 100});
    EXPECT_LT(far.y, -5.0f) << "falls away";
    EXPECT_GT(far.y, -15.0f) << "still on screen";
    EXPECT_NE(far.x, 0.0f) << "swings";
    EXPECT_LT(std::abs(far.x), 5.0f) << "gently: less than a lane at 100";

    // Destroyed immediately, not at the end of a frame, so the zeros the controller sends as it
    // goes are counted before ResetAll and cannot spoil the check for 0 sends below.
    W().DestroyImmediate(bend);
    eng::Shader::ResetAll();
    Modules::CurvedEarth = 0;
    eng::GameObject* off = W().Instantiate(*prefab);
    Tick();
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(Sets(kBend), 0u) << "setting off: the controller never sends a bend";

    W().Clear();
    eng::Content::SetRoot(previousRoot);
}

// ---- the sky ------------------------------------------------------------

TEST_F(WorldBendTest, SkyTurnsWithGameTimeUnlessEffectsAreMostReduced) {
    struct Row { int reducedEffect; float timeScale; float expected; };
    // The angle is computed from game time and not added to the old one: starting at 7, one second
    // at speed 2 gives 2, not 9. So a paused game gives 0, while the strongest reduction leaves
    // the material untouched at 7.
    const Row rows[] = {
        {0, 1, 2.0f},    // 1 s of game time x speed 2
        {1, 1, 2.0f},
        {2, 1, 7.0f},    // stays where it was
        {0, 0, 0.0f},    // paused: game time stands still
    };
    for (const Row& r : rows) {
        Clean();
        Modules::reducedEffect = r.reducedEffect;
        auto sky = std::make_unique<eng::Material>();
        sky->SetFloat("_Rotation", 7.0f);
        auto* rotate = W().CreateGameObject("Sky")->AddComponent<RotateSkyBox>();
        // The component holds a plain pointer and the test owns the material, so the material has
        // to live until the last Tick of its row.
        rotate->myMatSky = sky.get();
        rotate->speed = 2;
        eng::Time::timeScale = r.timeScale;
        // Ten frames of 0.1 make one second. The expected angles hold only if game time starts
        // from zero in each row, which relies on the Clean above.
        for (int i = 0; i < 10; ++i) W().Tick(0.1f);
        EXPECT_NEAR(sky->GetFloat("_Rotation"), r.expected, 1e-4f) << r.reducedEffect << " " << r.timeScale;
    }
}

}  // namespace
