#pragma once
// Looks of an object: a procedural primitive with a material. The renderer
// (GL or null) reads these; headless runs keep them as plain data.
#include <string>

#include "engine/core/Reflect.h"

namespace eng {

class Material : public Asset {
public:
    Vec4 color{1, 1, 1, 1};
    Vec4 emission{0, 0, 0, 0};
    bool lit = true;
};

class MeshRenderer : public Component {
public:
    // box, cylinder, sphere, capsule, cone, wedge, torus, plane
    std::string mesh = "box";
    Vec3 size{1, 1, 1};
    Ref<Material> material;
    bool castShadow = true;
};

}  // namespace eng

ENG_STRUCT(eng::Material, ENG_FIELD(color), ENG_FIELD(emission), ENG_FIELD(lit))
namespace eng {
ENG_REFLECT(MeshRenderer, ENG_FIELD(mesh), ENG_FIELD(size), ENG_FIELD(material), ENG_FIELD(castShadow))
}
