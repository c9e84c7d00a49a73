/*
 * Checks how a frame is put together without drawing pixels: scenes are built in code, passed to
 * the null renderer and judged by its counts of draw calls, instances, culled objects and
 * triangles. Most expected draw calls include one for the sky of a clearing camera. The shader
 * tests write small files to a temporary directory and check how includes are expanded and how
 * errors are located, then load the game's own shaders. The last test writes a PNG and reads it
 * back through libpng.
 */
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/ShaderSource.h"

using eng::Camera;
using eng::GameObject;
using eng::Material;
using eng::MeshRenderer;
using eng::Vec3;

namespace {

// A small scene built in code: a camera at the origin looking down +z.
class NullRenderer : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The mesh library is shared by the whole program, so it is emptied before and after a
        // test. Otherwise the enlarged bounds set in one test could change culling in another.
        eng::MeshLibrary::Clear();
        renderer = eng::Renderer::CreateNull();
    }
    void TearDown() override {
        eng::MeshLibrary::Clear();
        WorldTest::TearDown();
    }

    Camera* MakeCamera(const char* name, int depth = 0, Vec3 at = {}) {
        GameObject* o = world().CreateGameObject(name);
        o->localPosition = at;
        auto* c = o->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }
    // The size goes to the renderer and not to the object's scale, so boxes of different sizes are
    // different shared meshes and cannot share a draw.
    MeshRenderer* MakeMesh(Vec3 at, const char* mesh = "box", Vec3 size = {1, 1, 1}, Material* m = nullptr) {
        GameObject* o = world().CreateGameObject("thing");
        o->localPosition = at;
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->size = size;
        r->material = m;
        return r;
    }
    // Each material is allocated on its own, so the pointers handed out stay valid when the vector
    // grows.
    Material* MakeMaterial(eng::Vec4 color, bool bend = true) {
        materials.push_back(std::make_unique<Material>());
        materials.back()->color = color;
        materials.back()->bend = bend;
        return materials.back().get();
    }
    // Draws at a portrait size, narrower than it is tall, so objects leave the view sooner
    // sideways than upwards. Read the returned counts before rendering again, as they are a
    // reference and not a copy.
    const eng::RenderStats& Render(const eng::DrawList2D* ui = nullptr) {
        renderer->RenderFrame(world(), 540, 960, ui);
        return renderer->stats();
    }

    std::unique_ptr<eng::Renderer> renderer;
    std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(NullRenderer, CullsWhatTheCameraCannotSee) {
    MakeCamera("cam");
    struct Row {
        Vec3 at;
        Vec3 size;
        bool visible;
    };
    // In the row with width 70 the centre is at x = 30 and the box runs from -5 to 65, so a test
    // of the centre alone would wrongly drop it.
    const Row rows[] = {
        {{0, 0, 10}, {1, 1, 1}, true},
        {{0, 0, -10}, {1, 1, 1}, false},     // behind
        {{0, 0, 1200}, {1, 1, 1}, false},    // past the far plane
        {{40, 0, 10}, {1, 1, 1}, false},     // off to the side
        {{0, 30, 10}, {1, 1, 1}, false},     // above
        {{30, 0, 10}, {70, 1, 1}, true},     // its centre is outside, its end reaches in
        {{0, 0, 0.1f}, {1, 1, 1}, true},     // around the near plane
    };
    for (const Row& r : rows) {
        // Starting from an empty world leaves one box per row, so it shows up as either one
        // instance or one culled object.
        world().Clear();
        MakeCamera("cam");
        MakeMesh(r.at, "box", r.size);
        const auto& s = Render();
        EXPECT_EQ(s.instances, r.visible ? 1 : 0) << r.at.x << "," << r.at.y << "," << r.at.z;
        EXPECT_EQ(s.culled, r.visible ? 0 : 1) << r.at.x << "," << r.at.y << "," << r.at.z;
    }
}

TEST_F(NullRenderer, InstancingDrawsEachSharedMeshOnce) {
    MakeCamera("cam");
    const Vec3 sizes[] = {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}};
    // The colours, and the missing material, must not split a batch: four choices still end in one
    // draw per box size.
    Material* colors[] = {MakeMaterial({1, 0, 0, 1}), MakeMaterial({0, 1, 0, 1}), MakeMaterial({0, 0, 1, 1}), nullptr};
    // Spreads the boxes over x from -5 to 4, y from 0 to 4 and z from 20 to 35, all within view.
    // For example i = 137 lands at (2, 3, 30) with the third size and the second colour.
    for (int i = 0; i < 200; ++i)
        MakeMesh({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10 % 5), 20.0f + static_cast<float>(i / 50) * 5},
                 "box", sizes[i % 3], colors[i % 4]);
    eng::DrawList2D ui;
    ui.vertices = {{0, 0, 0, 0, 0xffffffff}, {10, 0, 1, 0, 0xffffffff}, {10, 10, 1, 1, 0xffffffff}};
    ui.indices = {0, 1, 2};
    ui.commands.push_back({nullptr, 0, 3});
    const auto& s = Render(&ui);
    EXPECT_EQ(s.instances, 200);
    EXPECT_EQ(s.culled, 0);
    EXPECT_EQ(s.drawCalls, 3 + 1 + 1) << "three box sizes, the sky, the UI";
    // A box has 12 triangles, so the boxes give 2400; the sky and the UI add one each, for 2402.
    EXPECT_EQ(s.triangles, 200 * 12 + 1 + 1);
}

TEST_F(NullRenderer, TransparentAndUnbentMaterialsGetBatchesOfTheirOwn) {
    MakeCamera("cam");
    Material* opaque = MakeMaterial({1, 1, 1, 1});
    Material* flat = MakeMaterial({1, 1, 1, 1}, false);
    Material* glass = MakeMaterial({1, 1, 1, 0.5f});
    for (int i = 0; i < 3; ++i) {
        MakeMesh({0, 0, 10.0f + static_cast<float>(i)}, "sphere", {1, 1, 1}, opaque);
        MakeMesh({1, 0, 10.0f + static_cast<float>(i)}, "sphere", {1, 1, 1}, flat);
        MakeMesh({2, 0, 10.0f + static_cast<float>(i)}, "sphere", {1, 1, 1}, glass);
    }
    // The nine spheres share one mesh but fall into three batches, as flat differs from opaque
    // only in its bend flag and glass only in its alpha. The last draw is the sky.
    EXPECT_EQ(Render().drawCalls, 3 + 1);
}

TEST_F(NullRenderer, OnlyActiveEnabledThingsCount) {
    Camera* off = MakeCamera("off");
    off->SetEnabled(false);
    Camera* hidden = MakeCamera("hidden");
    hidden->gameObject()->SetActive(false);
    // The sky belongs to a camera, so without an active, enabled one it is not drawn either.
    EXPECT_EQ(Render().drawCalls, 0) << "no camera: nothing but the (absent) UI";

    MakeCamera("cam");
    MakeMesh({0, 0, 10})->SetEnabled(false);
    MakeMesh({0, 0, 10})->gameObject()->SetActive(false);
    GameObject* parent = world().CreateGameObject("parent");
    MeshRenderer* child = MakeMesh({0, 0, 10});
    child->gameObject()->SetParent(parent);
    // The child stays active itself; it must be skipped because its parent is not.
    parent->SetActive(false);
    const auto& s = Render();
    // Disabled things are left out before culling, so they do not count as culled either.
    EXPECT_EQ(s.instances + s.culled, 0);
    EXPECT_EQ(s.drawCalls, 1) << "just the sky";
}

TEST_F(NullRenderer, ChildrenCullAtTheirWorldPlace) {
    MakeCamera("cam");
    GameObject* piece = world().CreateGameObject("piece");
    piece->localPosition = {0, 0, 50};
    piece->localRotation = eng::Quat::Euler({0, 90, 0});
    MeshRenderer* m = MakeMesh({0, 0, 0});
    m->gameObject()->SetParent(piece, false);
    m->gameObject()->localPosition = {0, 0, 30};   // turned by the parent: lands at x = 30, z = 50
    // The point (30, 0, 50) is about 31 degrees to the side, too far for the narrow portrait view.
    EXPECT_EQ(Render().culled, 1);
    // The same turn now puts the box at x = -0.5, z = 50, almost straight ahead. Judged by its
    // local position it would lie behind the camera.
    m->gameObject()->localPosition = {0, 0, -0.5f};
    EXPECT_EQ(Render().instances, 1);
}

// The world bend widens the culling field of view before culling and puts
// it back before drawing; listeners run per camera in depth order.
TEST_F(NullRenderer, ListenersRunAroundCullingInCameraDepthOrder) {
    // The camera with the higher depth is created first and gets its listeners first, so creation
    // order cannot produce the expected sequence by accident.
    Camera* late = MakeCamera("late", 3);
    Camera* early = MakeCamera("early", -1);
    MakeMesh({12, 0, 10});   // about 50 degrees off the view axis: outside 60 degrees of portrait view
    std::vector<std::string> calls;
    for (Camera* c : {late, early}) {
        c->onPreCull.push_back([&calls](Camera& cam) {
            calls.push_back(cam.gameObject()->name + ".cull");
            // Widened for culling only. The box at 50 degrees fits within the 75 degrees on either
            // side, and onPreRender sets 60 again before drawing.
            cam.fieldOfView = 150;
        });
        c->onPreRender.push_back([&calls](Camera& cam) {
            calls.push_back(cam.gameObject()->name + ".render");
            cam.fieldOfView = 60;
        });
    }
    const auto& s = Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"early.cull", "early.render", "late.cull", "late.render"}));
    // Counts add up over cameras: one box seen by two cameras is two instances.
    EXPECT_EQ(s.instances, 2);
    EXPECT_EQ(s.culled, 0);

    late->onPreCull.clear();
    early->onPreCull.clear();
    // The last onPreRender left both cameras at 60, so with no listener to widen the view each of
    // them culls the box.
    EXPECT_EQ(Render().culled, 2) << "without the wider view the box is culled";
}

TEST_F(NullRenderer, EnlargedSharedBoundsKeepBentGeometryDrawn) {
    MakeCamera("cam");
    MeshRenderer* a = MakeMesh({0, -80, 100}, "cylinder", {1, 2, 1});   // below the view
    MeshRenderer* b = MakeMesh({0, -80, 120}, "cylinder", {1, 2, 1});
    EXPECT_EQ(Render().culled, 2);
    eng::Mesh* shared = a->sharedMesh();
    // Equal mesh name and size give both renderers the same mesh object, so one change of bounds
    // reaches both.
    ASSERT_EQ(shared, b->sharedMesh());
    // Neither object moves; only the box used for culling grows tall enough to reach into the
    // view.
    shared->bounds.size = {1, 100, 1};
    const auto& s = Render();
    EXPECT_EQ(s.culled, 0);
    // Both cylinders go out in one draw, and the sky is the other.
    EXPECT_EQ(s.drawCalls, 1 + 1);
}

TEST_F(NullRenderer, SkyOnlyForClearingCamerasAndUiAfterTheMarkedOne) {
    Camera* world3d = MakeCamera("world", 0);
    Camera* overlay = MakeCamera("overlay", 5, {100, 0, 0});
    // A camera that does not clear keeps what was drawn before it, so it must not paint a sky over
    // the first camera's picture.
    overlay->clearColor = false;
    MakeMesh({0, 0, 10});
    MakeMesh({100, 0, 10});
    const auto& s = Render();
    EXPECT_EQ(s.drawCalls, 1 + 1 + 1) << "one sky, one box per camera";
    EXPECT_EQ(s.instances, 2);
    // Each camera tests both boxes, sees the one in front of it and culls the one 100 units to the
    // side. The two boxes are not merged, as batches are per camera.
    EXPECT_EQ(s.culled, 2);
    (void)world3d;
}

TEST_F(NullRenderer, ShadowsAndParticlesAreOneDrawEach) {
    MakeCamera("cam");
    for (int i = 0; i < 3; ++i) {
        GameObject* o = world().CreateGameObject("blob");
        o->localPosition = {static_cast<float>(i), 1, 10};
        o->AddComponent<eng::BlobShadow>();
        auto* ps = o->AddComponent<eng::ParticleSystem>();
        ps->burst = 4;
        // Without speed the particles stay where they are emitted, inside the view.
        ps->speed = 0;
        ps->Play();
    }
    const auto& s = Render();
    EXPECT_EQ(s.drawCalls, 1 + 1 + 1);
    // One triangle for the sky, two for each of 3 shadows and two for each of 12 particles: 31 in
    // all.
    EXPECT_EQ(s.triangles, 1 + 2 * 3 + 2 * 12);
}

TEST_F(NullRenderer, UiCommandsMergeWhenTextureClipAndRangeAgree) {
    eng::Texture2D atlas, icon;
    eng::DrawList2D ui;
    ui.indices.assign(60, 0);
    ui.commands = {
        {&atlas, 0, 6},
        {&atlas, 6, 6},                 // continues the run
        {&icon, 12, 6},                 // another texture
        {&icon, 18, 6, 0, 0, 10, 10},   // clipped
        {&icon, 24, 6, 0, 0, 10, 10},   // same clip: merges
        {&icon, 30, 0},                 // empty: dropped
        {&icon, 30, 6, 5, 5, 10, 0},    // clipped to nothing: dropped
        {&icon, 42, 6, 0, 0, 10, 10},   // a gap in the indices
        {nullptr, 48, 6},
        {nullptr, 54, 60},              // past the end of the list: dropped
    };
    // A run is one draw over an unbroken range of indices. The ten commands shrink to five runs: 0
    // to 11, 12 to 17, 18 to 29, 42 to 47 and 48 to 53.
    std::vector<eng::render::UiRun> runs;
    eng::RenderStats stats;
    eng::render::RenderQueue::BuildUi(ui, runs, stats);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].indexCount, 12u);
    EXPECT_EQ(runs[2].indexCount, 12u);
    EXPECT_TRUE(runs[2].clipped);
    // Texture and clip match the run before, but that run ends at index 30, so joining them would
    // also draw the indices in between.
    EXPECT_EQ(runs[3].firstIndex, 42u);
    EXPECT_EQ(runs[4].texture, nullptr);
    EXPECT_EQ(stats.drawCalls, 5);
    // The five runs hold 12 + 6 + 12 + 6 + 6 = 42 indices, three to a triangle.
    EXPECT_EQ(stats.triangles, 14);

    const auto& s = Render(&ui);   // no camera at all: the UI still draws
    EXPECT_EQ(s.drawCalls, 5);
}

TEST_F(NullRenderer, StatsAreForOneFrameAndNoPixels) {
    MakeCamera("cam");
    MakeMesh({0, 0, 10});
    // The first frame's counts are thrown away. If they carried over, the second frame would
    // report 4 draws and 2 instances.
    Render();
    const auto& s = Render();
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.instances, 1);
    std::vector<unsigned char> px;
    // The null renderer has no picture to read back, so it must say so by returning false.
    EXPECT_FALSE(renderer->ReadPixels(4, 4, px));
}

// ---- shader text ----

class ShaderSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("shaders_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
};

TEST_F(ShaderSourceTest, IncludesExpandOnceWithLineMarks) {
    // Here c.glsl is reached twice, first through b.glsl and then directly. The second include
    // must leave no text, or the shader would declare c twice.
    Write("a.vert", "void main() {}\n#include \"b.glsl\"\n  #include \"c.glsl\"\nint after;\n");
    Write("b.glsl", "#include \"c.glsl\"\nfloat b;\n");
    Write("c.glsl", "float c;\n");
    eng::gl::ShaderSource src;
    std::string error;
    ASSERT_TRUE(eng::gl::LoadShaderSource(dir.string(), "a.vert", src, error)) << error;
    // A file's place in this list is its source number in the line marks, in the order in which
    // the files are first met.
    EXPECT_EQ(src.files, (std::vector<std::string>{"a.vert", "b.glsl", "c.glsl"}));
    EXPECT_EQ(src.text,
              "#line 1 0\nvoid main() {}\n"
              "#line 1 1\n#line 1 2\nfloat c;\n#line 2 1\nfloat b;\n#line 3 0\n"
              "#line 4 0\nint after;\n");
}

TEST_F(ShaderSourceTest, BadIncludesNameTheFileAndLine) {
    Write("a.frag", "float x;\n#include \"missing.glsl\"\n");
    Write("b.frag", "#include \"ok.glsl\"\n");
    Write("ok.glsl", "\n\n#include <angle.glsl>\n");
    eng::gl::ShaderSource src;
    std::string error;
    EXPECT_FALSE(eng::gl::LoadShaderSource(dir.string(), "a.frag", src, error));
    EXPECT_NE(error.find("a.frag:2:"), std::string::npos) << error;
    EXPECT_NE(error.find("missing.glsl"), std::string::npos) << error;
    EXPECT_FALSE(eng::gl::LoadShaderSource(dir.string(), "b.frag", src, error));
    EXPECT_NE(error.find("ok.glsl:3:"), std::string::npos) << error;
    EXPECT_FALSE(eng::gl::LoadShaderSource(dir.string(), "none.vert", src, error));
    EXPECT_NE(error.find("none.vert"), std::string::npos) << error;
}

TEST(ShaderLog, SourceNumbersBecomeFileNames) {
    std::vector<std::string> files{"world.vert", "bend.glsl"};
    // The number before the first colon picks the file name. Here 1 is bend.glsl and 0 is
    // world.vert, while 7 is past the end of the list, so that line is kept unchanged, like the
    // one without a number.
    EXPECT_EQ(eng::gl::DescribeShaderLog("1:12(3): error: `p' undeclared\n0:4(1): warning\n7:1(1): odd\nplain\n", files),
              "bend.glsl:12(3): error: `p' undeclared\nworld.vert:4(1): warning\n7:1(1): odd\nplain\n");
}

TEST(GameShaders, EveryShaderFileLoadsWithItsIncludes) {
    const std::string dir = std::string(QUORVEX_CONTENT_DIR) + "/shaders";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        // Other files in the folder are not loaded on their own; they count only where a shader
        // includes them.
        if (ext != ".vert" && ext != ".frag") continue;
        eng::gl::ShaderSource src;
        std::string error;
        EXPECT_TRUE(eng::gl::LoadShaderSource(dir, entry.path().filename().string(), src, error)) << error;
        ++count;
    }
    // Keeps the test from passing when the folder holds few or no shaders.
    EXPECT_GE(count, 10) << "world, sky, particles, blob shadow and UI: a vertex and a fragment shader each";
}

// ---- PNG ----

TEST(WritePng, RoundTripsPixelsAndRejectsBadInput) {
    const std::string path = ::testing::TempDir() + "/render_test_" + std::to_string(::getpid()) + ".png";
    // Six pixels of four bytes. The alphas 128 and 0 matter: colours must be stored as given, even
    // under a fully transparent pixel, and not multiplied by alpha.
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128,
                                       10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0};
    std::string error;
    ASSERT_TRUE(eng::WritePng(path, 3, 2, rgba, error)) << error;

    png_image image{};
    // libpng's simplified reader checks this field, so it must be set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Reading the header fills in the file's own format. Asking for RGBA here, before the buffer
    // is sized, makes it 3 * 2 * 4 = 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    std::vector<unsigned char> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
    // Removed so that the exists check below proves the refused write created nothing.
    std::filesystem::remove(path);

    // A 4 by 2 image needs 4 * 2 * 4 = 32 bytes, but only 24 are passed, so the call must fail
    // before it makes a file.
    EXPECT_FALSE(eng::WritePng(path, 4, 2, rgba, error));
    EXPECT_NE(error.find("expected 32 bytes"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(eng::WritePng("/nonexistent-dir/x.png", 3, 2, rgba, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

}  // namespace
