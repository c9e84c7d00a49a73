/*
 * Bends world points on the CPU and keeps the global shader values for the same bend up to date.
 * The controller gathers wanted strengths and biases into vectors, and LateUpdate compares them
 * with the copies last sent to decide what to send again. Property IDs have to be loaded before a
 * value is sent, so OnEnable loads them first. The eagle eye works through a pair of camera
 * listeners, one changing the field of view before culling and the other putting it back before
 * drawing. The bounds corrector changes a mesh shared between objects, so it keeps the authored
 * bounds and restores them when disabled.
 */
#include "game/world/WorldBend.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ShaderGlobals.h"
#include "game/state/Modules.h"

namespace {

constexpr float kBend = 0.001f;   // keeps scene bend values in a handy range

// Cuts negative distances to 0, so a point inside the flat stretch gets no offset and the curve
// starts smoothly at its edge.
float Pos(float v) { return std::max(v, 0.0f); }

eng::Vec4 WithW0(const eng::Vec3& v) { return {v.x, v.y, v.z, 0}; }

}  // namespace

// ---- the bend -----------------------------------------------------------

eng::Vec3 TorvaneSettingTeam_Controller::TransformPoint(const eng::Vec3& _transformPoint, BEND_TYPE _bendType,
                                                        const eng::Vec3& _bendSize, const eng::Vec3& _bendBias,
                                                        const eng::Vec3& _pivotPoint) {
    // The other modes never read the matrix, so a default one will do and no camera is needed.
    if (_bendType != BEND_TYPE::Perspective2D)
        return TransformPoint(_transformPoint, _bendType, _bendSize, _bendBias, _pivotPoint, eng::Mat4{});
    eng::Camera* cam = eng::Camera::main.get();
    if (!cam) return _transformPoint;   // no camera space to bend in
    return TransformPoint(_transformPoint, _bendType, _bendSize, _bendBias, _pivotPoint, cam->worldToCameraMatrix());
}

eng::Vec3 TorvaneSettingTeam_Controller::TransformPoint(const eng::Vec3& _transformPoint, BEND_TYPE _bendType,
                                                        const eng::Vec3& _bendSize, const eng::Vec3& _bendBias,
                                                        const eng::Vec3& _pivotPoint,
                                                        const eng::Mat4& worldToCamera) {
    const eng::Vec3& p = _transformPoint;
    const eng::Vec3& B = _bendSize;
    const eng::Vec3& b = _bendBias;
    const float dx = p.x - _pivotPoint.x;
    const float dz = p.z - _pivotPoint.z;
    switch (_bendType) {
        // Height and sideways shift grow with the square of the distance ahead. With dz 30, bias x
        // 10 and bend x 5, h is 20 and the point rises 0.001 * 5 * 400 = 2; at dz 5, h is 0 and it
        // stays put. A positive bend y shifts towards negative x.
        case BEND_TYPE::ClassicRunner: {
            // Signed distance: nothing behind the pivot (plus the bias) moves.
            const float h = Pos(dz - b.x), s = Pos(dz - b.y);
            return {p.x - kBend * B.y * s * s, p.y + kBend * B.x * h * h, p.z};
        }
        // The absolute distances curve the ground alike on both sides of the pivot, along z and
        // along x. With dz -30, bias x 10 and bend x -5, a is 20 and the point sinks by 2. Bend y
        // and bias y play no part.
        case BEND_TYPE::LittlePlanet: {
            const float a = Pos(std::fabs(dz) - b.x), c = Pos(std::fabs(dx) - b.z);
            return {p.x, p.y + kBend * (B.x * a * a + B.z * c * c), p.z};
        }
        // LittlePlanet's height plus a sideways shift by bend y. Because the shift uses the
        // absolute dz, it goes the same way ahead of the pivot and behind it.
        case BEND_TYPE::Universal: {
            const float a = Pos(std::fabs(dz) - b.x), s = Pos(std::fabs(dz) - b.y), c = Pos(std::fabs(dx) - b.z);
            return {p.x - kBend * B.y * s * s, p.y + kBend * (B.x * a * a + B.z * c * c), p.z};
        }
        case BEND_TYPE::Perspective2D: {
            // Depth pushed by the height on screen. The pivot is added back
            // so the result is a world position like the other modes (and
            // like what the shader draws).
            eng::Vec3 v = worldToCamera.MultiplyPoint({dx, p.y - _pivotPoint.y, dz});
            // Height above or below the view's centre line counts the same, less the flat band of
            // bias x.
            const float e = Pos(std::fabs(v.y) - b.x);
            // The two strengths simply add up. A view height of -12 with bias x 2 gives e = 10;
            // strengths adding to 5 then lower z by 0.5.
            v.z = v.z - kBend * (B.x + B.y) * e * e;
            return worldToCamera.Inverse().MultiplyPoint(v) + _pivotPoint;
        }
    }
    // Reached only by a value outside the enum; the point is left unbent.
    return _transformPoint;
}

// Reads the combined vectors, not the single wanted fields: a field changed directly counts here
// only after LateUpdate or ForceUpdate has copied it over.
eng::Vec3 TorvaneSettingTeam_Controller::TransformPoint(const eng::Vec3& _transformPoint) const {
    if (!isActiveAndEnabled()) return _transformPoint;
    return TransformPoint(_transformPoint, bendType, _V_CW_Bend, _V_CW_Bias, PivotPosition());
}

// ---- the controller -----------------------------------------------------

eng::Vec3 TorvaneSettingTeam_Controller::PivotPosition() const {
    return pivotPoint ? pivotPoint->position() : eng::Vec3{};
}

// The IDs stay at -1 until this has run, so every path that sends must come after it. Repeating it
// just looks the same names up again.
void TorvaneSettingTeam_Controller::LoadIDs() {
    _V_CW_PivotPoint_Position_ID = eng::Shader::PropertyToID("_V_CW_PivotPoint_Position");
    _V_CW_Bend_ID = eng::Shader::PropertyToID("_V_CW_Bend");
    _V_CW_Bias_ID = eng::Shader::PropertyToID("_V_CW_Bias");
    _V_CW_BendMode_ID = eng::Shader::PropertyToID("_V_CW_BendMode");
}

void TorvaneSettingTeam_Controller::SendPivot(const eng::Vec3& p) {
    eng::Shader::SetGlobalVector(_V_CW_PivotPoint_Position_ID, WithW0(p));
}

// Records the mode along with the bend, so LateUpdate does not send the mode a second time.
void TorvaneSettingTeam_Controller::SendBend(const eng::Vec3& b) {
    eng::Shader::SetGlobalVector(_V_CW_Bend_ID, WithW0(b));
    sentMode_ = static_cast<int>(bendType);
    eng::Shader::SetGlobalFloat(_V_CW_BendMode_ID, static_cast<float>(sentMode_));
}

void TorvaneSettingTeam_Controller::SendBias(const eng::Vec3& b) {
    eng::Shader::SetGlobalVector(_V_CW_Bias_ID, WithW0(b));
}

void TorvaneSettingTeam_Controller::EnableBend() { ForceUpdate(); }

// Sends everything without comparing. The last-sent copies are left alone, so the next LateUpdate
// may send the same values once more.
void TorvaneSettingTeam_Controller::ForceUpdate() {
    LoadIDs();
    SendPivot(PivotPosition());
    _V_CW_Bend = {_V_CW_Bend_X, _V_CW_Bend_Y, _V_CW_Bend_Z};
    SendBend(_V_CW_Bend);
    _V_CW_Bias = {_V_CW_Bias_X, _V_CW_Bias_Y, _V_CW_Bias_Z};
    SendBias(_V_CW_Bias);
}

// Zero strengths make the offset 0 in every mode. The wanted fields are kept, so ForceUpdate can
// bring the look back.
void TorvaneSettingTeam_Controller::DisableBend() {
    LoadIDs();
    SendPivot({});
    SendBend({});
    SendBias({});
}

// Nothing is sent here: LateUpdate notices the changed fields. The vector is set at once, so
// GetBend and TransformPoint already answer with the new bend.
void TorvaneSettingTeam_Controller::SetBend(const eng::Vec3& _newBend) {
    _V_CW_Bend_X = _newBend.x;
    _V_CW_Bend_Y = _newBend.y;
    _V_CW_Bend_Z = _newBend.z;
    _V_CW_Bend = _newBend;
}

// Negative parts become 0 before they are stored, so (-5, 10, 0) is kept as (0, 10, 0). As with
// SetBend, LateUpdate does the sending.
void TorvaneSettingTeam_Controller::SetBias(const eng::Vec3& _newBias) {
    const eng::Vec3 b{_newBias.x <= 0 ? 0.0f : _newBias.x, _newBias.y <= 0 ? 0.0f : _newBias.y,
                      _newBias.z <= 0 ? 0.0f : _newBias.z};
    _V_CW_Bias_X = b.x;
    _V_CW_Bias_Y = b.y;
    _V_CW_Bias_Z = b.z;
    _V_CW_Bias = b;
}

void TorvaneSettingTeam_Controller::Reset() {
    // Needed before SendPivot, since a component that was never enabled has no IDs yet.
    LoadIDs();
    SendPivot({});
    _V_CW_Bend = _V_CW_Bias = {};
    _V_CW_Bend_X = _V_CW_Bend_X_current = _V_CW_Bend_Y = _V_CW_Bend_Y_current = 0;
    _V_CW_Bend_Z = _V_CW_Bend_Z_current = 0;
    _V_CW_Bias_X = _V_CW_Bias_X_current = _V_CW_Bias_Y = _V_CW_Bias_Y_current = 0;
    _V_CW_Bias_Z = _V_CW_Bias_Z_current = 0;
}

void TorvaneSettingTeam_Controller::OnEnable() {
    LoadIDs();
    // Must send regardless of the copies: after a disable and enable they still match the wanted
    // fields, so LateUpdate alone would see no change and leave the world flat.
    ForceUpdate();
}

void TorvaneSettingTeam_Controller::Start() {
    // LateUpdate may already have put this controller into the reference, which is no duplicate.
    // For a real one the error is only logged, and the takeover goes ahead.
    if (get && get.get() != this) {
        eng::Log::Error("There is more then one TorvaneSettingTeam Global Controller in the scene.\n",
                        "Please ensure there is always exactly one TorvaneSettingTeam Global Controller in the scene.\n");
    }
    get = this;   // the newest takes over
    LoadIDs();
}

void TorvaneSettingTeam_Controller::LateUpdate() {
    // Fills the reference when it is empty, for instance after the controller that held it was
    // destroyed.
    if (!get) get = this;
    if (!isActiveAndEnabled()) return;

    SendPivot(PivotPosition());

    // Exact comparison is fine here, because the copies are plain assignments of the same fields
    // and not computed results.
    if (_V_CW_Bend_X != _V_CW_Bend_X_current || _V_CW_Bend_Y != _V_CW_Bend_Y_current ||
        _V_CW_Bend_Z != _V_CW_Bend_Z_current) {
        _V_CW_Bend_X_current = _V_CW_Bend_X;
        _V_CW_Bend_Y_current = _V_CW_Bend_Y;
        _V_CW_Bend_Z_current = _V_CW_Bend_Z;
        _V_CW_Bend = {_V_CW_Bend_X, _V_CW_Bend_Y, _V_CW_Bend_Z};
        SendBend(_V_CW_Bend);
    } else if (static_cast<int>(bendType) != sentMode_) {
        // Only the mode changed, so the bend vector need not be sent again. When both change,
        // SendBend above carries the mode.
        eng::Shader::SetGlobalFloat(_V_CW_BendMode_ID, static_cast<float>(bendType));
        sentMode_ = static_cast<int>(bendType);
    }

    if (_V_CW_Bias_X != _V_CW_Bias_X_current || _V_CW_Bias_Y != _V_CW_Bias_Y_current ||
        _V_CW_Bias_Z != _V_CW_Bias_Z_current) {
        // A negative bias would bend the ground behind the flat stretch.
        if (_V_CW_Bias_X < 0) _V_CW_Bias_X = 0;
        if (_V_CW_Bias_Y < 0) _V_CW_Bias_Y = 0;
        if (_V_CW_Bias_Z < 0) _V_CW_Bias_Z = 0;
        // The copies are taken after the clamp. A bias of -3 is thus stored as 0 in both places
        // and sent once; copying before the clamp would show a difference again on the next frame.
        _V_CW_Bias_X_current = _V_CW_Bias_X;
        _V_CW_Bias_Y_current = _V_CW_Bias_Y;
        _V_CW_Bias_Z_current = _V_CW_Bias_Z;
        _V_CW_Bias = {_V_CW_Bias_X, _V_CW_Bias_Y, _V_CW_Bias_Z};
        SendBias(_V_CW_Bias);
    }
}

void TorvaneSettingTeam_Controller::OnDisable() { DisableBend(); }

void TorvaneSettingTeam_Controller::OnDestroy() {
    // A newer controller may have taken over the reference, and it must keep it when the older one
    // goes.
    if (get.get() == this) get.reset();
}

// ---- eagle eye ----------------------------------------------------------

namespace {

// A camera listener that knows its owner, so the owner can take exactly its
// own listeners off again.
struct EagleEyeHook {
    eng::Ref<TorvaneSettingTeam_EagleEye> owner;
    // Only compared as an address, never followed, so listeners can be matched without going
    // through the owner reference.
    const TorvaneSettingTeam_EagleEye* id;
    // Picks the callback: true on the listener for culling, false on the one for rendering.
    bool cull;
    void operator()(eng::Camera&) const {
        if (TorvaneSettingTeam_EagleEye* e = owner.get()) cull ? e->OnPreCull() : e->OnPreRender();
    }
};

void RemoveHooks(std::vector<std::function<void(eng::Camera&)>>& list, const TorvaneSettingTeam_EagleEye* id) {
    std::erase_if(list, [id](const std::function<void(eng::Camera&)>& f) {
        // target gives null when the function holds another type, so listeners added by others
        // stay in the list.
        const EagleEyeHook* h = f.target<EagleEyeHook>();
        return h && h->id == id;
    });
}

}  // namespace

// Can be called repeatedly: the same camera is not hooked twice, and after a change of _camer the
// old camera loses its listeners first.
void TorvaneSettingTeam_EagleEye::Hook() {
    if (hooked_.camera == _camer) return;
    Unhook();
    if (eng::Camera* cam = _camer.get()) {
        cam->onPreCull.emplace_back(EagleEyeHook{this, this, true});
        cam->onPreRender.emplace_back(EagleEyeHook{this, this, false});
        hooked_.camera = cam;
    }
}

void TorvaneSettingTeam_EagleEye::Unhook() {
    // Goes by the camera that was hooked, not by _camer, which may point to another one by now.
    if (eng::Camera* cam = hooked_.camera.get()) {
        RemoveHooks(cam->onPreCull, this);
        RemoveHooks(cam->onPreRender, this);
    }
    hooked_.camera.reset();
}

void TorvaneSettingTeam_EagleEye::Start() {
    if (!_camer) _camer = GetComponent<eng::Camera>();
    // Gives OnPreRender a real value to restore should it run before the first OnPreCull;
    // otherwise it would set the field of view to 0.
    if (_camer) savedValue = _camer->fieldOfView;
    Hook();
}

void TorvaneSettingTeam_EagleEye::OnEnable() {
    get = this;
    Hook();   // the first time, Start finds the camera and hooks it
}

void TorvaneSettingTeam_EagleEye::OnDisable() {
    get.reset();
    Unhook();
}

void TorvaneSettingTeam_EagleEye::OnPreCull() {
    eng::Camera* cam = _camer.get();
    if (!cam) {
        get.reset();
        return;
    }
    static const int camera2WorldId = eng::Shader::PropertyToID("_V_CW_Camera2World");
    static const int world2CameraId = eng::Shader::PropertyToID("_V_CW_World2Camera");
    // Saved anew on every cull, so a field of view changed by the game between frames is what gets
    // restored.
    savedValue = cam->fieldOfView;
    cam->fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    const eng::Mat4 cameraToWorld = cam->cameraToWorldMatrix();
    eng::Shader::SetGlobalMatrix(camera2WorldId, cameraToWorld);
    eng::Shader::SetGlobalMatrix(world2CameraId, cameraToWorld.Inverse());
    get = this;
}

// Must follow OnPreCull before the camera draws. With a camera at 60 and fieldOfView at 90,
// objects are culled at 90 but the picture is drawn at 60.
void TorvaneSettingTeam_EagleEye::OnPreRender() {
    if (eng::Camera* cam = _camer.get()) cam->fieldOfView = savedValue;
}

// ---- bounds corrector ---------------------------------------------------

void TorvaneSettingTeam_MeshBoundsCorrector::OnEnable() { currentMeshBoundsScale = -1; }

void TorvaneSettingTeam_MeshBoundsCorrector::Start() {
    if (!boundsDictionary) boundsDictionary = std::make_unique<std::unordered_map<int, eng::Bounds>>();
    meshFilter = GetComponent<eng::MeshRenderer>();
    skinnedMeshRenderer.reset();
    eng::Mesh* mesh = meshFilter ? meshFilter->sharedMesh() : nullptr;
    if (!mesh) {
        eng::Log::Warning("TorvaneSettingTeam_MeshBoundsCorrector: ", gameObject()->name, " has no mesh.");
        SetEnabled(false);
        currentMeshBoundsScale = 0;
        return;
    }
    bIsSkinned = false;
    mesh_ = mesh;

    const int id = mesh->GetInstanceID();
    auto it = boundsDictionary->find(id);
    if (it != boundsDictionary->end()) {
        // A second corrector on the same mesh gets here after the first may have enlarged it, so
        // mesh->bounds can no longer be trusted as the authored size.
        origBounds = it->second;
    } else {
        origBounds = mesh->bounds;
        (*boundsDictionary)[id] = origBounds;
    }
    // A cube on the largest edge, at least 1: the bend can carry any part
    // of the mesh in any direction.
    float edge = std::max(origBounds.size.x, 1.0f);
    // Sizes of (0.5, 4, 2) start at 1, rise to 4 here and stay there, giving a cube of 4.
    if (origBounds.size.y > edge) edge = origBounds.size.y;
    if (origBounds.size.z > edge) edge = origBounds.size.z;
    boundsSize = {edge, edge, edge};
    currentMeshBoundsScale = 0;
}

void TorvaneSettingTeam_MeshBoundsCorrector::Update() {
    // OnEnable sets the applied scale to -1, so a component switched back on applies its bounds
    // again after OnDisable has restored them.
    if (meshBoundsScale == currentMeshBoundsScale) return;
    if (meshBoundsScale < 0) meshBoundsScale = 0;
    currentMeshBoundsScale = meshBoundsScale;
    // Scales the fixed cube, not the current bounds, so repeated changes do not build up: a cube
    // of 4 at scale 2 is 8, and back at scale 1 it is 4 again.
    if (meshFilter && mesh_) mesh_->bounds = {mesh_->bounds.center, boundsSize * meshBoundsScale};
}

void TorvaneSettingTeam_MeshBoundsCorrector::OnDisable() {
    // mesh_ is still empty when Start found no mesh and disabled the component, so there is
    // nothing to restore then.
    if (meshFilter && mesh_) mesh_->bounds = origBounds;
}

// ---- curved-earth switch and sky ----------------------------------------

void CurvedController::Awake() {
    // Exactly 0 means off; any other value leaves the object active.
    if (Modules::CurvedEarth == 0) gameObject()->SetActive(false);
}

// The angle comes from the total time, not from steps added up: at speed 2 it is 180 after 90
// seconds. Changing the speed therefore makes the sky jump, and while the effect is off the
// material keeps its last angle.
void RotateSkyBox::Update() {
    if (Modules::reducedEffect > 1 || !myMatSky) return;
    // Game time: the sky holds still while the game is paused.
    myMatSky->SetFloat("_Rotation", static_cast<float>(eng::Time::time) * speed);
}

ENG_REFLECT(TorvaneSettingTeam_Controller,
    ENG_FIELD(bendType), ENG_FIELD(pivotPoint), ENG_STATE(_V_CW_PivotPoint_Position_ID),
    ENG_STATE(_V_CW_Bend), ENG_STATE(_V_CW_Bend_ID), ENG_STATE(_V_CW_Bias), ENG_STATE(_V_CW_Bias_ID),
    ENG_FIELD(_V_CW_Bend_X), ENG_STATE(_V_CW_Bend_X_current), ENG_FIELD(_V_CW_Bend_Y), ENG_STATE(_V_CW_Bend_Y_current),
    ENG_FIELD(_V_CW_Bend_Z), ENG_STATE(_V_CW_Bend_Z_current), ENG_FIELD(_V_CW_Bias_X), ENG_STATE(_V_CW_Bias_X_current),
    ENG_FIELD(_V_CW_Bias_Y), ENG_STATE(_V_CW_Bias_Y_current), ENG_FIELD(_V_CW_Bias_Z), ENG_STATE(_V_CW_Bias_Z_current),
    ENG_METHOD(LoadIDs), ENG_METHOD(EnableBend), ENG_METHOD(ForceUpdate), ENG_METHOD(DisableBend), ENG_METHOD(Reset))
ENG_REFLECT(TorvaneSettingTeam_EagleEye, ENG_FIELD(fieldOfView), ENG_STATE(savedValue), ENG_STATE(_camer))
ENG_REFLECT(TorvaneSettingTeam_MeshBoundsCorrector,
    ENG_FIELD(meshBoundsScale), ENG_STATE(currentMeshBoundsScale), ENG_STATE(boundsSize), ENG_STATE(bIsSkinned))
ENG_REFLECT(CurvedController)
ENG_REFLECT(RotateSkyBox, ENG_FIELD(myMatSky), ENG_FIELD(speed))
