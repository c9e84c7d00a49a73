#include "engine/render/Camera.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/World.h"

namespace eng {

Mat4 Camera::cameraToWorldMatrix() const {
    // The world has +x on the right, +y up and +z ahead (left-handed); view
    // space is GL's right-handed one looking down -z with +x still on the
    // right. Only z flips: flipping x too would draw the world mirrored.
    // The mirror reverses triangle winding; the renderer allows for it.
    const GameObject* o = gameObject();
    Mat4 world = Mat4::TRS(o->position(), o->rotation(), {1, 1, 1});
    Mat4 flip;
    flip.at(2, 2) = -1;
    return world * flip;
}

Mat4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().Inverse(); }

Mat4 Camera::projectionMatrix(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int w, int h) const {
    Vec3 v = worldToCameraMatrix().MultiplyPoint(world);
    float depthAhead = -v.z;
    Mat4 p = projectionMatrix(h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f);
    float cx = p.at(0, 0) * v.x, cy = p.at(1, 1) * v.y;
    float cw = depthAhead != 0 ? depthAhead : 1e-6f;
    float nx = cx / cw, ny = cy / cw;
    return {(nx * 0.5f + 0.5f) * static_cast<float>(w), (0.5f - ny * 0.5f) * static_cast<float>(h), depthAhead};
}

void Camera::OnEnable() {
    if (!main || gameObject()->tag == "MainCamera") main = this;
}

void Camera::OnDisable() {
    if (main.get() == this) main.reset();
}

ENG_REFLECT(Camera, ENG_FIELD(fieldOfView), ENG_FIELD(nearClipPlane), ENG_FIELD(farClipPlane), ENG_FIELD(depth),
            ENG_FIELD(clearColor), ENG_FIELD(clearDepth), ENG_FIELD(backgroundColor), ENG_FIELD(drawsUi))
ENG_REFLECT(Light, ENG_FIELD(color), ENG_FIELD(intensity))
ENG_REFLECT(RenderSettings, ENG_FIELD(ambient), ENG_FIELD(fog), ENG_FIELD(fogColor), ENG_FIELD(fogStart),
            ENG_FIELD(fogEnd), ENG_FIELD(skyTop), ENG_FIELD(skyHorizon), ENG_FIELD(skyMaterial))
}  // namespace eng
