#pragma once
// The camera, the sun and the scene's look (fog, sky, ambient).
// A camera announces "before cull" and "before draw" to listeners so that
// components can adjust it for one frame (the world bend widens the field
// of view for culling and sends the camera matrices).
#include <functional>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"

namespace eng {

class Camera : public Component {
public:
    static inline Ref<Camera> main;   // the camera with tag "MainCamera", else the first enabled

    float fieldOfView = 60.0f;        // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int depth = 0;                    // cameras draw in increasing depth
    bool clearColor = true;           // false: draws over what is there (a 3D model in front of UI)
    bool clearDepth = true;
    Vec4 backgroundColor{0.5f, 0.7f, 1.0f, 1.0f};
    bool drawsUi = false;             // the UI canvas is drawn right after this camera

    // The camera looks along its object's +z; view space looks down -z (GL).
    Mat4 cameraToWorldMatrix() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // World point to screen pixels (origin top left) for a w x h target;
    // z is the distance in front of the camera (negative = behind).
    Vec3 WorldToScreenPoint(const Vec3& world, int w, int h) const;

    // Listeners, called by the renderer each frame for this camera.
    std::vector<std::function<void(Camera&)>> onPreCull;
    std::vector<std::function<void(Camera&)>> onPreRender;

    void OnEnable() override;
    void OnDisable() override;
};

class Light : public Component {
public:
    Vec4 color{1, 0.97f, 0.9f, 1};
    float intensity = 1.0f;
    // Direction light travels: the object's forward (+z) rotated by its rotation.
};

// One per scene (last enabled wins); the renderer's defaults otherwise.
class RenderSettings : public Component {
public:
    static inline Ref<RenderSettings> current;
    Vec4 ambient{0.45f, 0.5f, 0.6f, 1};
    bool fog = true;
    Vec4 fogColor{0.75f, 0.88f, 1.0f, 1};
    float fogStart = 60.0f;
    float fogEnd = 260.0f;
    Vec4 skyTop{0.25f, 0.55f, 0.95f, 1};
    Vec4 skyHorizon{0.8f, 0.92f, 1.0f, 1};
    Ref<Material> skyMaterial;        // optional: "_Rotation" turns the sky
    void OnEnable() override { current = this; }
};

}  // namespace eng

