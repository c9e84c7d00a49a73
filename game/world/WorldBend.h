#pragma once
// The curved look of the world. Everything is placed and simulated flat;
// the world vertex shaders bend each vertex when drawing, from a handful of
// global shader values that the components below keep up to date:
//
//   TorvaneSettingTeam_Controller         bend mode, strengths, flat bias, pivot
//   TorvaneSettingTeam_EagleEye           wider culling field of view, camera matrices
//   TorvaneSettingTeam_MeshBoundsCorrector enlarged mesh bounds so bent geometry is not culled
//   CurvedController                      the "Curved Earth" setting: off = flat world
//   RotateSkyBox                          slowly turns the sky
//
// The bend itself is TorvaneSettingTeam_Controller::TransformPoint; the GLSL
// twin in content/shaders/bend.glsl must give the same results.
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

enum class BEND_TYPE { ClassicRunner, LittlePlanet, Universal, Perspective2D };
ENG_ENUM(BEND_TYPE, "ClassicRunner", "LittlePlanet", "Universal", "Perspective2D")

// The one global controller of a scene. Sends the pivot every frame and the
// bend and bias only when a wanted value changed, so animating the wanted
// fields (or SetBend/SetBias) is all it takes to change the look.
class TorvaneSettingTeam_Controller : public eng::Component {
public:
    static inline eng::Ref<TorvaneSettingTeam_Controller> get;

    BEND_TYPE bendType = BEND_TYPE::ClassicRunner;
    eng::Ref<eng::GameObject> pivotPoint;   // empty: the world origin
    int _V_CW_PivotPoint_Position_ID = -1;
    eng::Vec3 _V_CW_Bend{};
    int _V_CW_Bend_ID = -1;
    eng::Vec3 _V_CW_Bias{};
    int _V_CW_Bias_ID = -1;
    // Wanted value, then the value last sent. The copies start at 1 so the
    // first frame sends whatever the scene set, zeros included.
    float _V_CW_Bend_X = 0, _V_CW_Bend_X_current = 1.0f;
    float _V_CW_Bend_Y = 0, _V_CW_Bend_Y_current = 1.0f;
    float _V_CW_Bend_Z = 0, _V_CW_Bend_Z_current = 1.0f;
    float _V_CW_Bias_X = 0, _V_CW_Bias_X_current = 1.0f;
    float _V_CW_Bias_Y = 0, _V_CW_Bias_Y_current = 1.0f;
    float _V_CW_Bias_Z = 0, _V_CW_Bias_Z_current = 1.0f;
    // Shaders cannot see bendType, so the mode travels as one more global
    // ("_V_CW_BendMode", the enum value as a float) with every bend sent.
    int _V_CW_BendMode_ID = -1;

    void LoadIDs();
    void EnableBend();
    void ForceUpdate();
    void DisableBend();   // the world is drawn flat
    void SetBend(const eng::Vec3& _newBend);
    void SetBias(const eng::Vec3& _newBias);
    eng::Vec3 GetBend() const { return _V_CW_Bend; }
    eng::Vec3 GetBias() const { return _V_CW_Bias; }
    // Back to the defaults of a fresh component, everything 0 (what the
    // scene editor's reset does); the pivot is sent as zero at once.
    void Reset();

    // The bend of one world point. Perspective2D works in the space of the
    // main camera; without one the point is returned unchanged.
    static eng::Vec3 TransformPoint(const eng::Vec3& _transformPoint, BEND_TYPE _bendType, const eng::Vec3& _bendSize,
                                    const eng::Vec3& _bendBias, const eng::Vec3& _pivotPoint);
    // The same with the world-to-camera matrix given (what the shader gets
    // as "_V_CW_World2Camera"); only Perspective2D reads it.
    static eng::Vec3 TransformPoint(const eng::Vec3& _transformPoint, BEND_TYPE _bendType, const eng::Vec3& _bendSize,
                                    const eng::Vec3& _bendBias, const eng::Vec3& _pivotPoint,
                                    const eng::Mat4& worldToCamera);
    // With this controller's values; unchanged while it is disabled.
    eng::Vec3 TransformPoint(const eng::Vec3& _transformPoint) const;

    eng::Vec3 PivotPosition() const;

    void OnEnable() override;
    void Start() override;
    // LateUpdate: after every Update has moved the pivot, and before the
    // renderer draws the frame (it draws after the whole world step).
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SendPivot(const eng::Vec3& p);
    void SendBend(const eng::Vec3& b);
    void SendBias(const eng::Vec3& b);
    int sentMode_ = -1;   // the mode last sent, so a mode change alone is sent too
};

// On the drawing camera: culls with a wider field of view (bent geometry
// moves into view from outside the camera's own frustum) and hands the
// camera matrices to the shaders for the Perspective2D bend.
class TorvaneSettingTeam_EagleEye : public eng::Component {
public:
    static inline eng::Ref<TorvaneSettingTeam_EagleEye> get;

    float fieldOfView = 60.0f;   // used for culling, clamped to [1, 179]
    float savedValue = 0;        // the camera's own field of view while culling
    eng::Ref<eng::Camera> _camer; // empty at start: the camera on this object

    // Called through the camera's listener lists; public for the renderer's tests.
    void OnPreCull();
    void OnPreRender();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Hook();
    void Unhook();
    // The camera our listeners sit on. A copy of the component starts
    // unhooked: its listeners are its own.
    struct HookedCamera {
        eng::Ref<eng::Camera> camera;
        HookedCamera() = default;
        HookedCamera(const HookedCamera&) {}
        HookedCamera& operator=(const HookedCamera&) { return *this; }
    } hooked_;
};

// Gives a mesh cube bounds big enough for any bend, so the renderer does not
// cull what the bend brings into view. Bounds live on the shared mesh; the
// authored bounds are kept once per mesh in boundsDictionary so every
// corrector on that mesh starts from them, never from another's result.
class TorvaneSettingTeam_MeshBoundsCorrector : public eng::Component {
public:
    static inline std::unique_ptr<std::unordered_map<int, eng::Bounds>> boundsDictionary;

    float meshBoundsScale = 1.0f;
    float currentMeshBoundsScale = -1.0f;   // the scale last applied; -1 = none
    eng::Vec3 boundsSize{};                 // corrected edge lengths at scale 1
    eng::Bounds origBounds{};               // the mesh as authored
    // This engine has no skinned meshes: it stays empty and bIsSkinned false.
    eng::Ref<eng::MeshRenderer> skinnedMeshRenderer;
    eng::Ref<eng::MeshRenderer> meshFilter;  // the renderer that carries the shared mesh
    bool bIsSkinned = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    eng::Ref<eng::Mesh> mesh_;   // the shared mesh whose bounds we changed
};

// The "Curved Earth" setting: with it off, the object carrying this switch
// (and the bend controller on it or below it) is deactivated at creation,
// which leaves the world flat. Takes effect the next time the scene loads.
class CurvedController : public eng::Component {
public:
    void Awake() override;
};

// Turns the sky material while effects are not at their most reduced.
class RotateSkyBox : public eng::Component {
public:
    eng::Ref<eng::Material> myMatSky;
    float speed = 1.0f;

    void Update() override;
};
