#pragma once
// Triangle meshes built from primitives. One shared mesh per (primitive,
// size): every MeshRenderer with the same shape draws the same mesh, so the
// renderer can batch them, and changing a shared mesh's bounds affects all.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

class Mesh : public Object {
public:
    std::string name;                 // "box 1x2x3"
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;    // triangles
    Bounds bounds;                    // used for culling; may be enlarged (bent world)
    uint64_t version = 1;             // bumped when the vertices change

    // Bounds of the vertices as built.
    Bounds ComputeBounds() const;
};

class MeshLibrary {
public:
    // primitive: box, cylinder, sphere, capsule, cone, wedge, torus, plane.
    // An unknown primitive logs an error once and gives a unit box.
    static Mesh* Get(const std::string& primitive, const Vec3& size);
    static bool IsKnownPrimitive(const std::string& primitive);
    static void Clear();
};

}  // namespace eng
