// The GL backend drawing into a hidden offscreen window (EGL on Mesa
// llvmpipe, no X server needed). Skipped, saying why, when no GL 3.3 core
// context can be made on this machine.
#include <epoxy/gl.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Content.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderGlobals.h"

using eng::Camera;
using eng::GameObject;
using eng::Material;
using eng::MeshRenderer;
using eng::Vec3;
using eng::Vec4;

namespace {

// The window, the rendered frame and the pixels read back share this size, so a screen position
// can be used directly as a pixel index.
constexpr int W = 160, H = 120;
// The build has to define this macro as a string with the path of the content directory.
constexpr const char* kContent = QUORVEX_CONTENT_DIR;

// Channels run from 0 to 1; alpha is dropped.
struct Rgb {
    float r, g, b;
};

float Distance(const Rgb& a, const Vec3& b) {
    return std::sqrt((a.r - b.x) * (a.r - b.x) + (a.g - b.y) * (a.g - b.y) + (a.b - b.z) * (a.b - b.z));
}

// One hidden window and GL context serve the whole suite, while a test gets its own renderer,
// materials and pixels. A test calls Start, builds its scene, calls Frame and then looks up
// colours in the picture read back.
class GLRender : public WorldTest {
protected:
    static void SetUpTestSuite() {
        // These must be set before SDL starts its video system. The offscreen driver is forced,
        // while the Mesa overrides give way to values already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3FC", 0);
        setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // A failure here is recorded rather than reported as a test failure; SetUp sees the
            // missing context and skips with this text.
            why = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they come
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("render test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            why = std::string("window: ") + SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) why = std::string("GL 3.3 core context: ") + SDL_GetError();
    }
    static void TearDownTestSuite() {
        // The context goes before the window it was made for.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        WorldTest::SetUp();
        eng::MeshLibrary::Clear();
        eng::Shader::ResetAll();
        // TearDown still runs after a skip, so it has to cope with a missing renderer and an empty
        // previousRoot.
        if (!context) GTEST_SKIP() << "no GL context can be made here: " << why;
        // GL calls act on whichever context is current, so this comes before a renderer is made.
        SDL_GL_MakeCurrent(window, context);
        previousRoot = eng::Content::Root();
        if (previousRoot != kContent) eng::Content::SetRoot(kContent);   // the game's own shaders
    }
    void TearDown() override {
        // The renderer goes first, while the context is still there: GL objects can be deleted
        // only with a context current.
        renderer.reset();
        // previousRoot is empty when SetUp skipped before reading it; the content root was not
        // touched then and stays as it is.
        if (!previousRoot.empty() && eng::Content::Root() != previousRoot) eng::Content::SetRoot(previousRoot);
        // Removed after the content root has been pointed away from it.
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        eng::Shader::ResetAll();
        eng::MeshLibrary::Clear();
        WorldTest::TearDown();
    }

    // The renderer on the game's shaders, or on a copy of them with some
    // files replaced (name -> text).
    void Start(const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
        // The root has to change before the renderer is created, because that is when the shaders
        // are loaded and compiled.
        if (!replaced.empty()) eng::Content::SetRoot(ScratchContent(replaced));
        std::string error;
        renderer = eng::Renderer::CreateGL(error);
        ASSERT_TRUE(renderer) << error;
    }
    // Copies the whole shader directory and then overwrites the named files, so that unreplaced
    // shaders and includes still resolve. The directory is wiped on each call, so a replacement
    // from an earlier call does not linger. The source directory must be flat, as copy_file throws
    // on a subdirectory.
    std::string ScratchContent(const std::vector<std::pair<std::string, std::string>>& replaced) {
        scratch = std::filesystem::path(::testing::TempDir()) / ("gl_content_" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "shaders");
        for (const auto& e : std::filesystem::directory_iterator(std::string(kContent) + "/shaders"))
            std::filesystem::copy_file(e.path(), scratch / "shaders" / e.path().filename());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a shader is loaded.
        for (const auto& [name, text] : replaced) std::ofstream(scratch / "shaders" / name, std::ios::trunc) << text;
        return scratch.string();
    }

    // Draws the world as it stands, with an optional UI on top, and replaces `pixels` with the
    // result. The picture goes through a member because the ASSERT macros need a function that
    // returns void.
    void Frame(const eng::DrawList2D* ui = nullptr) {
        renderer->RenderFrame(world(), W, H, ui);
        ASSERT_TRUE(renderer->ReadPixels(W, H, pixels));
        // Four bytes per pixel without row padding is the layout At indexes into.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H * 4));
    }
    // Row 0 is the top of the picture. Pixel (20, 1) starts at byte (1 * 160 + 20) * 4 = 720.
    // There is no bounds check, so x must be in 0..W-1 and y in 0..H-1.
    Rgb At(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    // Gives the colour drawn at the pixel where p projects, which belongs to whatever is nearest
    // there. Callers therefore pick points on visible faces, and p must be inside the view.
    Rgb AtWorld(const Camera* cam, const Vec3& p) const {
        Vec3 s = cam->WorldToScreenPoint(p, W, H);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Without arguments the camera sits at the origin and looks along +z. Angles are in degrees,
    // and a positive x pitches the view down.
    Camera* MakeCamera(Vec3 at = {}, Vec3 euler = {}, int depth = 0) {
        GameObject* o = world().CreateGameObject("camera");
        o->localPosition = at;
        o->localRotation = eng::Quat::Euler(euler);
        auto* c = o->AddComponent<Camera>();
        c->depth = depth;
        c->farClipPlane = 500;
        return c;
    }
    Material* MakeMaterial(Vec4 color, bool lit = false) {
        // Held through unique_ptr so that the pointers given to mesh renderers stay valid when the
        // vector grows. The fixture frees them after TearDown, when the test is done drawing.
        materials.push_back(std::make_unique<Material>());
        materials.back()->color = color;
        materials.back()->lit = lit;
        return materials.back().get();
    }
    // `size` is the full extent centred on `at`: a box of size 1 at z = 8 has its front face at
    // 7.5. The material is borrowed and must outlive the frames drawn with it.
    MeshRenderer* MakeMesh(Vec3 at, Vec3 size, Material* m, const char* mesh = "box") {
        GameObject* o = world().CreateGameObject("mesh");
        o->localPosition = at;
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->size = size;
        r->material = m;
        return r;
    }
    eng::RenderSettings* MakeSettings() { return world().CreateGameObject("look")->AddComponent<eng::RenderSettings>(); }

    // Mean row of the pixels in column x that are close to `color`; -1 if none.
    float RowOf(int x, const Vec3& color) const {
        // Averaging gives the middle of a patch: matches in rows 50 to 53 return 51.5. Since rows
        // count downward, a larger result is lower on the screen, and -1 cannot be mistaken for a
        // row.
        float sum = 0;
        int n = 0;
        for (int y = 0; y < H; ++y)
            if (Distance(At(x, y), color) < 0.08f) {
                sum += static_cast<float>(y);
                ++n;
            }
        return n ? sum / static_cast<float>(n) : -1.0f;
    }

    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;
    static inline std::string why;

    std::unique_ptr<eng::Renderer> renderer;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<unsigned char> pixels;
    std::string previousRoot;
    std::filesystem::path scratch;
};

TEST_F(GLRender, BoxesWhereTheCameraSaysSkyElsewhereAndFogWithDistance) {
    Start();
    eng::RenderSettings* look = MakeSettings();
    look->fog = true;
    look->fogColor = {1, 1, 1, 1};
    look->fogStart = 10;
    look->fogEnd = 60;
    look->skyTop = {0.1f, 0.2f, 0.8f, 1};
    look->skyHorizon = {0.9f, 0.6f, 0.3f, 1};
    Camera* cam = MakeCamera();
    Material* red = MakeMaterial({0.8f, 0.1f, 0.1f, 1});
    MakeMesh({-2, 0, 8}, {1, 1, 1}, red);
    MakeMesh({6, 0, 35}, {4, 4, 4}, red);
    Frame();

    Rgb nearBox = AtWorld(cam, {-2, 0, 7.5f});
    EXPECT_LT(Distance(nearBox, {0.8f, 0.1f, 0.1f}), 0.02f) << "inside the fog start: the material's own colour";
    // The far box's front face is 33 units ahead: (60 - 33) / 50 of it shows through the fog.
    const float keep = (60.0f - 33.0f) / 50.0f;
    Rgb farBox = AtWorld(cam, {6, 0, 33});
    // Each channel is mixed with white fog: keep is 0.54, so red becomes 0.8 * 0.54 + 0.46 = 0.892
    // and the other two 0.1 * 0.54 + 0.46 = 0.514.
    Vec3 fogged{0.8f * keep + (1 - keep), 0.1f * keep + (1 - keep), 0.1f * keep + (1 - keep)};
    EXPECT_LT(Distance(farBox, fogged), 0.03f) << farBox.r << " " << farBox.g << " " << farBox.b;

    // Column 20 is read as sky, so both boxes have to stay clear of it. The camera is level, which
    // puts the horizon at row 60 and nearHorizon four rows above it.
    Rgb top = At(20, 1), belowHorizon = At(20, H - 2), nearHorizon = At(20, H / 2 - 4);
    EXPECT_LT(Distance(belowHorizon, {0.9f, 0.6f, 0.3f}), 0.02f);
    // Compared relatively, since the gradient need not have reached the full top colour at the
    // edge of the view.
    EXPECT_LT(Distance(top, {0.1f, 0.2f, 0.8f}), Distance(top, {0.9f, 0.6f, 0.3f}));
    EXPECT_GT(top.b, nearHorizon.b) << "bluer toward the top";
    EXPECT_GT(nearHorizon.b, belowHorizon.b);

    std::string error;
    // The picture stays in the temporary directory, where it can be opened after a failure.
    const std::string shot = ::testing::TempDir() + "/gl_render_scene.png";
    EXPECT_TRUE(eng::WritePng(shot, W, H, pixels, error)) << error;
    EXPECT_GT(std::filesystem::file_size(shot), 100u);
}

// The world has +x on the player's right. A picture drawn mirrored still
// agrees with WorldToScreenPoint when both share the wrong matrix, so the
// pixels are counted on their own and the projection is checked against them.
TEST_F(GLRender, TheWorldsLeftIsDrawnOnTheLeft) {
    struct Row {
        const char* what;
        Vec3 at, euler;
        bool redOnLeft;   // red stands at world x -3, green at +3, both ahead along +z
    };
    // Looking along +z, world +x is on the right. Seen from z = 20 with a half turn, the
    // right-hand side is -x, so red at x = -3 moves to the right half.
    const Row rows[] = {
        {"looking ahead", {0, 0, 0}, {0, 0, 0}, true},
        {"the run camera: raised and pitched down", {0, 6, -6}, {26, 0, 0}, true},
        {"turned round, looking back from beyond them", {0, 0, 20}, {0, 180, 0}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears the previous row's cameras and boxes, which would otherwise be drawn into this
        // picture as well.
        world().Clear();
        Start();
        MakeSettings()->fog = false;
        Camera* cam = MakeCamera(r.at, r.euler);
        MakeMesh({-3, 0, 10}, {2, 2, 2}, MakeMaterial({1, 0, 0, 1}));
        MakeMesh({3, 0, 10}, {2, 2, 2}, MakeMaterial({0, 1, 0, 1}));
        Frame();
        long redX = 0, greenX = 0;
        int red = 0, green = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Sums the columns of the matching pixels and counts them, giving the mean column
                // of each box.
                if (Distance(At(x, y), {1, 0, 0}) < 0.08f) redX += x, ++red;
                if (Distance(At(x, y), {0, 1, 0}) < 0.08f) greenX += x, ++green;
            }
        // Also keeps the divisions below away from zero and the means from resting on a few stray
        // pixels.
        ASSERT_GT(red, 20);
        ASSERT_GT(green, 20);
        const float redMean = static_cast<float>(redX) / red, greenMean = static_cast<float>(greenX) / green;
        if (r.redOnLeft) {
            EXPECT_LT(redMean, W / 2.0f);
            EXPECT_GT(greenMean, W / 2.0f);
        } else {
            EXPECT_GT(redMean, W / 2.0f);
            EXPECT_LT(greenMean, W / 2.0f);
        }
        // The mean covers all visible faces of the box while the projected point is its centre, so
        // the two agree only within a few pixels.
        EXPECT_NEAR(cam->WorldToScreenPoint({-3, 0, 10}, W, H).x, redMean, 3.0f) << "projection agrees with the picture";
        EXPECT_NEAR(cam->WorldToScreenPoint({3, 0, 10}, W, H).x, greenMean, 3.0f);
    }
}

TEST_F(GLRender, LitFacesFollowTheLightAndEmissionAdds) {
    Start();
    eng::RenderSettings* look = MakeSettings();
    look->fog = false;
    look->ambient = {0.3f, 0.3f, 0.3f, 1};
    GameObject* sun = world().CreateGameObject("sun");
    sun->localRotation = eng::Quat::Euler({90, 0, 0});   // forward turned straight down
    auto* light = sun->AddComponent<eng::Light>();
    light->color = {1, 1, 1, 1};
    light->intensity = 1;
    // The pitch is atan(3 / 6) = 26.565 degrees, which aims the camera at the box's centre and
    // shows both its top and its front face.
    Camera* cam = MakeCamera({0, 3, -6}, {26.565f, 0, 0});
    Material* grey = MakeMaterial({0.5f, 0.5f, 0.5f, 1}, true);
    MakeMesh({0, 0, 0}, {2, 2, 2}, grey);
    Frame();
    // The top faces the sun squarely: 0.5 * (0.3 + 1) = 0.65. The light runs along the front face
    // and adds nothing there, leaving 0.5 * 0.3 = 0.15.
    EXPECT_LT(Distance(AtWorld(cam, {0, 1, 0}), {0.65f, 0.65f, 0.65f}), 0.02f) << "top: ambient + full sun";
    EXPECT_LT(Distance(AtWorld(cam, {0, 0, -1}), {0.15f, 0.15f, 0.15f}), 0.02f) << "front: ambient only";

    // Emission is added after lighting and is not scaled by the material's colour: red is 0.15 +
    // 0.2 = 0.35, the others stay at 0.15.
    grey->emission = {0.2f, 0, 0, 0};
    light->SetEnabled(false);
    Frame();
    EXPECT_LT(Distance(AtWorld(cam, {0, 1, 0}), {0.35f, 0.15f, 0.15f}), 0.02f) << "no light: ambient + emission";
}

TEST_F(GLRender, InstancingKeepsDrawCallsToTheDistinctMeshes) {
    Start();
    MakeCamera({0, 4, -10}, {10, 0, 0});
    const Vec3 sizes[] = {{1, 1, 1}, {2, 0.5f, 1}, {0.5f, 2, 0.5f}};
    Material* mats[] = {MakeMaterial({1, 0, 0, 1}), MakeMaterial({0, 1, 0, 1}, true), MakeMaterial({0, 0, 1, 1})};
    // Ten columns from x = -7 to 6.5 and twenty rows from z = 5 to 62, all inside the view. The
    // second and third sizes mix a lit and an unlit material, so three box draw calls are reached
    // only if material differences do not split a batch.
    for (int i = 0; i < 200; ++i)
        MakeMesh({static_cast<float>(i % 10) * 1.5f - 7, 0, 5 + static_cast<float>(i / 10) * 3}, sizes[i % 3], mats[i % 3 == 0 ? 0 : i % 2 + 1]);
    MakeMesh({0, 0, -50}, {1, 1, 1}, mats[0]);   // behind the camera
    eng::DrawList2D ui;
    // The lowest byte of a colour is red: 0xff00ffff has red and green full, blue zero and alpha
    // full, which is yellow. A command with a null texture draws the plain vertex colour.
    ui.vertices = {{0, 0, 0, 0, 0xff00ffff}, {20, 0, 0, 0, 0xff00ffff}, {20, 20, 0, 0, 0xff00ffff}};
    ui.indices = {0, 1, 2};
    ui.commands.push_back({nullptr, 0, 3});
    Frame(&ui);
    const eng::RenderStats gl = renderer->stats();
    EXPECT_EQ(gl.drawCalls, 3 + 1 + 1) << "three box sizes, the sky, the UI";
    EXPECT_EQ(gl.instances, 200);
    EXPECT_EQ(gl.culled, 1);

    // The null renderer has no GL behind it but must report the same counts for the same world and
    // UI.
    auto null = eng::Renderer::CreateNull();
    null->RenderFrame(world(), W, H, &ui);
    EXPECT_EQ(null->stats().drawCalls, gl.drawCalls);
    EXPECT_EQ(null->stats().instances, gl.instances);
    EXPECT_EQ(null->stats().culled, gl.culled);
    EXPECT_EQ(null->stats().triangles, gl.triangles);
    EXPECT_LT(Distance(At(3, 1), {1, 1, 0}), 0.02f) << "the UI triangle";
}

// Camera 0 draws the world, the UI follows it, and a camera with a higher
// depth that keeps the colour draws its model over the UI.
TEST_F(GLRender, UiOverTheWorldAndAModelOverTheUi) {
    Start();
    Camera* worldCam = MakeCamera();
    worldCam->drawsUi = true;
    MakeMesh({0, 0, 10}, {8, 8, 1}, MakeMaterial({1, 0, 0, 1}));
    // Both cameras look at one world, so the model and its camera stand 100 units to the side,
    // where neither camera sees the other's box.
    Camera* modelCam = MakeCamera({100, 0, 0}, {}, 1);
    modelCam->clearColor = false;
    MakeMesh({100, 0, 5}, {1, 1, 1}, MakeMaterial({0, 1, 0, 1}));

    eng::Texture2D tex;
    tex.width = tex.height = 2;
    // Two by two pixels of four bytes. The loop fills red, green and alpha and leaves blue at 0,
    // so the texture is yellow.
    tex.rgba.assign(16, 0);
    for (int i = 0; i < 4; ++i) {
        tex.rgba[static_cast<size_t>(i) * 4 + 0] = 255;
        tex.rgba[static_cast<size_t>(i) * 4 + 1] = 255;
        tex.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    eng::DrawList2D ui;
    // Adds four corners, clockwise on screen from the top left, and six indices for two triangles.
    // With three quads the index ranges start at 0, 6 and 12, which the commands below rely on.
    auto quad = [&](float x0, float y0, float x1, float y1, uint32_t rgba) {
        uint32_t b = static_cast<uint32_t>(ui.vertices.size());
        ui.vertices.push_back({x0, y0, 0, 0, rgba});
        ui.vertices.push_back({x1, y0, 1, 0, rgba});
        ui.vertices.push_back({x1, y1, 1, 1, rgba});
        ui.vertices.push_back({x0, y1, 0, 1, rgba});
        ui.indices.insert(ui.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    quad(0, 0, W, H, 0xffff0000);       // blue page
    quad(0, 0, 60, H, 0xffffffff);      // textured left strip
    quad(0, 0, W, H, 0xffffffff);       // white, clipped to the top-left corner
    ui.commands.push_back({nullptr, 0, 6});
    ui.commands.push_back({&tex, 6, 6});
    // The last four values clip the white page to the top-left 20 by 20 pixels. The other two
    // commands give no clip and are drawn whole.
    ui.commands.push_back({nullptr, 12, 6, 0, 0, 20, 20});
    Frame(&ui);

    EXPECT_LT(Distance(At(W / 2, H / 2), {0, 1, 0}), 0.02f) << "the model camera draws over the UI";
    EXPECT_LT(Distance(At(130, 30), {0, 0, 1}), 0.02f) << "the UI covers the world camera's red box";
    EXPECT_LT(Distance(At(30, 60), {1, 1, 0}), 0.02f) << "texture";
    EXPECT_LT(Distance(At(5, 5), {1, 1, 1}), 0.02f) << "inside the clip";
    // Pixel (40, 30) lies in the textured strip but beyond the clip, so the strip drawn earlier
    // shows through.
    EXPECT_LT(Distance(At(40, 30), {1, 1, 0}), 0.02f) << "outside the clip";

    for (int i = 0; i < 4; ++i) {   // now magenta
        tex.rgba[static_cast<size_t>(i) * 4 + 1] = 0;
        tex.rgba[static_cast<size_t>(i) * 4 + 2] = 255;
    }
    // The pixel data has changed but the version has not, so the renderer must keep using its
    // uploaded copy. Whoever edits rgba has to raise the version for the change to appear.
    Frame(&ui);
    EXPECT_LT(Distance(At(30, 60), {1, 1, 0}), 0.02f) << "same version: the uploaded copy stays";
    ++tex.version;
    Frame(&ui);
    EXPECT_LT(Distance(At(30, 60), {1, 0, 1}), 0.02f) << "a new version is uploaded again";
}

TEST_F(GLRender, BlobShadowsDarkenTheGroundAndParticlesShow) {
    Start();
    MakeSettings()->fog = false;
    Camera* cam = MakeCamera({0, 6, -6}, {45, 0, 0});
    MakeMesh({0, 0, 0}, {20, 0, 20}, MakeMaterial({0.6f, 0.6f, 0.6f, 1}), "plane");
    // The hero has a shadow but no mesh, so nothing hides the ground beneath it from the camera.
    GameObject* hero = world().CreateGameObject("hero");
    hero->localPosition = {0, 0.5f, 0};
    auto* shadow = hero->AddComponent<eng::BlobShadow>();
    shadow->radius = 1.5f;
    shadow->opacity = 0.8f;
    GameObject* fx = world().CreateGameObject("fx");
    fx->localPosition = {-3, 1, 1};
    auto* ps = fx->AddComponent<eng::ParticleSystem>();
    // One particle without speed or gravity stays at its emitter, where the test looks for it.
    // Equal start and end values make its size and colour independent of its age.
    ps->burst = 1;
    ps->speed = 0;
    ps->gravity = 0;
    ps->startSize = ps->endSize = 1.5f;
    ps->color = ps->endColor = {1, 1, 0, 1};
    ps->lifetime = 10;
    ps->Play();
    Frame();
    // The shadow lets 1 - 0.8 of the ground colour through: 0.6 * 0.2 = 0.12.
    EXPECT_LT(Distance(AtWorld(cam, {0, 0, 0}), {0.12f, 0.12f, 0.12f}), 0.03f) << "opacity 0.8 at the centre";
    EXPECT_LT(Distance(AtWorld(cam, {4, 0, 0}), {0.6f, 0.6f, 0.6f}), 0.02f) << "bare ground";
    EXPECT_LT(Distance(AtWorld(cam, {-3, 1, 1}), {1, 1, 0}), 0.03f) << "the particle";
    // The ground, the sky, the shadow and the particle take one draw call each.
    EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 1 + 1);
}

TEST_F(GLRender, SkyBandsTurnWithTheSkyMaterial) {
    Start();
    eng::RenderSettings* look = MakeSettings();
    // The settings hold a plain pointer to this local, which lives until after the last frame is
    // drawn.
    Material sky;
    MakeCamera({}, {-10, 0, 0});   // looking up a little: bands sit just above the horizon
    Frame();
    std::vector<unsigned char> plain = pixels;
    // Without a sky material the sky is a plain gradient; setting one brings in the bands.
    look->skyMaterial = &sky;
    Frame();
    std::vector<unsigned char> banded = pixels;
    sky.SetFloat("_Rotation", 40);
    Frame();
    // Whole pictures are compared, and merely for being different, so the look of the bands may
    // change without breaking the test.
    EXPECT_NE(plain, banded);
    EXPECT_NE(banded, pixels) << "turning the sky moves its bands";
}

// Replaces the game's bend.glsl with a known formula, so the expected shift can be worked out by
// hand. With pivot and bias left at zero, dz is simply the world z. A bend of x = -1 moves a point
// at z = 78 by -0.001 * 78 * 78, about -6.1 units in height. Depth is untouched.
const char* const kTestBend = R"(
uniform vec4 _V_CW_PivotPoint_Position;
uniform vec4 _V_CW_Bend;
uniform vec4 _V_CW_Bias;
uniform float _V_CW_BendMode;
// The runner bend alone, enough to see the globals reach the vertex shader.
vec3 CW_BendWorld(vec3 p) {
    if (_V_CW_BendMode != 0.0) return p;
    float dz = p.z - _V_CW_PivotPoint_Position.z;
    float h = max(dz - _V_CW_Bias.x, 0.0);
    float s = max(dz - _V_CW_Bias.y, 0.0);
    return vec3(p.x - 0.001 * _V_CW_Bend.y * s * s, p.y + 0.001 * _V_CW_Bend.x * h * h, p.z);
}
)";

TEST_F(GLRender, BendGlobalsReachBentMaterialsOnly) {
    Start({{"bend.glsl", kTestBend}});
    MakeSettings()->fog = false;
    Camera* cam = MakeCamera({0, 2, 0});
    Material* red = MakeMaterial({1, 0, 0, 1});
    Material* green = MakeMaterial({0, 1, 0, 1});
    green->bend = false;
    MakeMesh({-4, 2, 80}, {4, 4, 4}, red);
    MakeMesh({4, 2, 80}, {4, 4, 4}, green);
    // The front faces are at 80 - 2 = 78. The projection knows nothing of the bend, but the test
    // bends height alone, so these columns still hit the boxes afterwards.
    const int redX = static_cast<int>(cam->WorldToScreenPoint({-4, 2, 78}, W, H).x);
    const int greenX = static_cast<int>(cam->WorldToScreenPoint({4, 2, 78}, W, H).x);
    Frame();
    const float redFlat = RowOf(redX, {1, 0, 0}), greenFlat = RowOf(greenX, {0, 1, 0});
    // RowOf returns -1 when the colour is missing, so this confirms that the box is visible before
    // rows are compared.
    ASSERT_GT(redFlat, 0);
    ASSERT_GT(greenFlat, 0);
    EXPECT_NEAR(redFlat, cam->WorldToScreenPoint({-4, 2, 78}, W, H).y, 1.5f);

    eng::Shader::SetGlobalFloat(eng::Shader::PropertyToID("_V_CW_BendMode"), 0);
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_V_CW_Bend"), {-1, 0, 0, 0});
    Frame();
    const float redBent = RowOf(redX, {1, 0, 0});
    // Falls by 0.001 * 78^2 = 6 units at the front face: well down the screen.
    EXPECT_GT(redBent, redFlat + 5) << redFlat << " -> " << redBent;
    EXPECT_NEAR(RowOf(greenX, {0, 1, 0}), greenFlat, 0.5f) << "a material with bend off stays put";

    // The bend vector is still set, so returning to the flat row shows that the mode is read and
    // that changed globals reach the next frame.
    eng::Shader::SetGlobalFloat(eng::Shader::PropertyToID("_V_CW_BendMode"), 7);   // no such mode: flat
    Frame();
    EXPECT_NEAR(RowOf(redX, {1, 0, 0}), redFlat, 0.5f);
}

TEST_F(GLRender, GameBendFunctionDropsTheRoadAhead) {
    std::ifstream in(std::string(kContent) + "/shaders/bend.glsl");
    std::stringstream text;
    text << in.rdbuf();
    // Recognizes a bend function that returns its input by this exact text; with it the box could
    // not move and the last check would fail.
    if (text.str().find("{ return p; }") != std::string::npos)
        GTEST_SKIP() << "content/shaders/bend.glsl is still the stand-in that leaves points in place";
    Start();
    MakeSettings()->fog = false;
    Camera* cam = MakeCamera({0, 2, 0});
    MakeMesh({0, 2, 80}, {4, 4, 4}, MakeMaterial({1, 0, 0, 1}));
    const int x = static_cast<int>(cam->WorldToScreenPoint({0, 2, 78}, W, H).x);
    // The mode is set before the flat frame, so the bend vector is all that differs between the
    // two pictures.
    eng::Shader::SetGlobalFloat(eng::Shader::PropertyToID("_V_CW_BendMode"), 0);
    Frame();
    const float flat = RowOf(x, {1, 0, 0});
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_V_CW_Bend"), {-1, 0, 0, 0});
    Frame();
    // Asks for a clear drop of more than five rows and not for an exact one, so the curve can be
    // tuned freely.
    EXPECT_GT(RowOf(x, {1, 0, 0}), flat + 5);
}

TEST_F(GLRender, ShaderErrorsNameTheFileAndKeepTheDriversMessage) {
    struct Row {
        const char* file;
        const char* text;
        const char* says;   // besides the file's name
    };
    // One row per kind of failure: a compile error in a shader, an error inside an included file,
    // which must be reported with that file's own line number, and an include that cannot be
    // found, reported at the line asking for it.
    const Row rows[] = {
        {"world.frag", "layout(location = 0) out vec4 o_Color;\nvoid main() { o_Color = undefinedThing; }\n",
         "undefinedThing"},                                                       // the driver's own words
        {"bend.glsl", "vec3 CW_BendWorld(vec3 p) { return q; }\n", "bend.glsl:1"},  // the line inside the include
        {"sky.vert", "#include \"nowhere.glsl\"\n", "sky.vert:1"},
    };
    for (const Row& r : rows) {
        renderer.reset();
        // Start is not used here because it asserts that the renderer was created. The scratch
        // directory is rebuilt for each row, so one broken shader is present at a time.
        eng::Content::SetRoot(ScratchContent({{r.file, r.text}}));
        std::string error;
        renderer = eng::Renderer::CreateGL(error);
        // A broken shader must yield no renderer at all, with the reason left in `error`.
        EXPECT_EQ(renderer, nullptr) << r.file;
        EXPECT_NE(error.find(r.file), std::string::npos) << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

}  // namespace
