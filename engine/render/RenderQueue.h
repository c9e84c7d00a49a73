#pragma once
// What a frame draws, worked out once for both backends: the cameras in
// depth order and, per camera, the mesh instances that survive culling,
// sorted into batches (one per shared mesh; transparent ones last, far to
// near), the blob shadows and the particles. The GL backend draws what it
// is given; the null backend only counts it, so both report the same
// RenderStats. Buffers are kept between frames: a steady frame allocates
// nothing. Components are matched by their exact type (MeshRenderer,
// Camera, Light, ParticleSystem, BlobShadow), not by subclasses.
// Interpolated rigid bodies, with everything under them, are drawn at their
// draw pose between physics steps (Physics::DrawShifts), not at the
// simulated one.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

namespace eng {

class Camera;
class GameObject;
class Light;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class BlobShadow;

namespace render {

// One mesh instance as the world shader reads it (the instance buffer).
struct InstanceData {
    float model[16];      // column-major local-to-world
    float color[4];
    float emission[4];    // rgb: light the surface gives off; w: 1 when lit
};
static_assert(sizeof(InstanceData) == 96, "the shader's instance layout");

// A particle or a blob shadow: a quad around a point.
struct QuadInstance {
    float center[3];
    float size;           // particle: edge length; shadow: radius
    float color[4];       // shadow: black with the opacity in alpha
    float bend;           // 1: drawn through the world bend
};
static_assert(sizeof(QuadInstance) == 36, "the shader's quad layout");

struct Batch {
    const Mesh* mesh = nullptr;
    uint32_t first = 0;   // into CameraPass::instances
    uint32_t count = 0;
    bool bend = true;
    bool transparent = false;
    float farthest = 0;   // depth of its farthest instance, for ordering see-through batches
};

// The scene's look for this frame (RenderSettings and the light).
struct SceneLook {
    Vec3 ambient;
    bool fog = true;
    Vec3 fogColor;
    float fogStart = 0, fogEnd = 1;
    Vec3 skyTop, skyHorizon;
    bool skyBands = false;    // a sky material is set: draw its turning bands
    float skyRotation = 0;    // degrees ("_Rotation")
    Vec3 lightDirection{0, 0, 1};   // the way the light travels
    Vec3 lightColor;                // colour x intensity; black without a light
};

struct CameraPass {
    Camera* camera = nullptr;
    Mat4 view, projection;
    bool clearColor = true, clearDepth = true, drawSky = true;
    Vec4 background;
    std::vector<InstanceData> instances;
    std::vector<Batch> batches;          // opaque batches, then transparent ones
    size_t firstTransparent = 0;
    std::vector<QuadInstance> shadows;
    std::vector<QuadInstance> particles;
};

// A run of UI triangles with one texture and one clip rect.
struct UiRun {
    const Texture2D* texture = nullptr;
    uint32_t firstIndex = 0, indexCount = 0;
    bool clipped = false;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

class RenderQueue {
public:
    // Gathers the frame's cameras (depth order), mesh renderers, shadows,
    // particle systems, light and look from the active hierarchy.
    void Collect(World& world);
    size_t cameraCount() const { return cameras_.size(); }
    // Position in depth order of the camera the UI follows; -1 without cameras.
    int uiAfter() const { return uiAfter_; }
    const SceneLook& look() const { return look_; }

    // For camera `index`: runs its "before cull" listeners, culls with the
    // field of view they leave, runs its "before draw" listeners and fills
    // `pass` with what to draw. Adds the pass's counts to `stats`. Without
    // `withInstances` the batches are counted but their instance data is not
    // written (nothing will read it).
    void BuildPass(size_t index, int width, int height, CameraPass& pass, RenderStats& stats, bool withInstances = true);
    // Merges consecutive commands that share a texture and a clip rect.
    static void BuildUi(const DrawList2D& ui, std::vector<UiRun>& runs, RenderStats& stats);

private:
    struct Item {
        const Mesh* mesh = nullptr;
        Mat4 world;
        Vec4 color{1, 1, 1, 1};   // without a material: white, lit, bent
        Vec4 emission{};
        bool lit = true, bend = true, transparent = false;
    };
    struct Emitter {
        const ParticleSystem* system;
        Vec3 origin;
    };
    struct Visible {
        uint64_t key;       // groups instances into batches
        float depth;        // transparent: drawn far to near
        uint32_t item;
    };
    struct CameraEntry {
        Camera* camera;
        int order;
    };
    struct Shadow {
        const BlobShadow* shadow;
        Vec3 at;   // the drawn position of its object
    };

    // `shifted`: under a body drawn away from its simulated pose.
    void Visit(GameObject* o, const Mat4& parent, bool shifted);

    std::vector<CameraEntry> cameras_;
    std::vector<Item> items_;
    std::vector<Emitter> emitters_;
    std::vector<Shadow> shadows_;
    std::vector<Physics::DrawShift> shifts_;
    std::vector<Visible> visible_;
    const Light* light_ = nullptr;
    SceneLook look_;
    int uiAfter_ = -1;
};

// The frame loop both backends share; they fill in the drawing.
class QueuedRenderer : public Renderer {
public:
    void RenderFrame(World& world, int width, int height, const DrawList2D* ui) final;
    const RenderStats& stats() const final { return stats_; }

protected:
    explicit QueuedRenderer(bool draws) : draws_(draws) {}
    virtual void BeginFrame(int width, int height) {}
    virtual void DrawPass(const CameraPass& pass, const SceneLook& look, int width, int height) {}
    virtual void DrawUi(const DrawList2D& ui, const std::vector<UiRun>& runs, int width, int height) {}
    // Nothing to look through: the screen is cleared before the UI.
    virtual void ClearScreen() {}

private:
    RenderQueue queue_;
    CameraPass pass_;
    std::vector<UiRun> uiRuns_;
    RenderStats stats_;
    bool draws_;
};

}  // namespace render
}  // namespace eng
