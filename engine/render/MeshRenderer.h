#pragma once
// Looks of an object: a procedural primitive with a material. The renderer
// (GL or null) reads these; headless runs keep them as plain data.
#include <string>

#include "engine/core/Reflect.h"

namespace eng {

class Mesh;

class Material : public Asset {
public:
    Vec4 color{1, 1, 1, 1};
    Vec4 emission{0, 0, 0, 0};
    bool lit = true;
    bool bend = true;     // world materials take the world bend; UI-space ones do not

    // Named float properties ("_Rotation" of the sky).
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;

private:
    std::vector<std::pair<std::string, float>> floats_;
};

class MeshRenderer : public Component {
public:
    // box, cylinder, sphere, capsule, cone, wedge, torus, plane
    std::string mesh = "box";
    Vec3 size{1, 1, 1};
    Ref<Material> material;
    bool castShadow = true;

    // The shared mesh for this shape (built on first use).
    Mesh* sharedMesh() const;
};

}  // namespace eng

ENG_STRUCT(eng::Material)
