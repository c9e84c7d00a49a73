#include "engine/render/Mesh.h"

#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace eng {

Bounds Mesh::ComputeBounds() const {
    if (vertices.empty()) return {};
    Vec3 lo = vertices[0].position, hi = lo;
    for (const auto& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

namespace {
std::map<std::string, std::unique_ptr<Mesh>>& Cache() {
    static std::map<std::string, std::unique_ptr<Mesh>> c;
    return c;
}

void AddBox(Mesh& m, const Vec3& s) {
    const Vec3 h = s * 0.5f;
    const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& nn : n) {
        // Two axes spanning the face.
        Vec3 u = std::abs(nn.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = Vec3::Cross(nn, u);
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            float a = (k == 0 || k == 3) ? -1.0f : 1.0f, b = (k < 2) ? -1.0f : 1.0f;
            Vec3 p = nn + u * a + v * b;
            m.vertices.push_back({Vec3::Scale(p, h), nn});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}
}  // namespace

bool MeshLibrary::IsKnownPrimitive(const std::string& primitive) { return primitive == "box"; }

Mesh* MeshLibrary::Get(const std::string& primitive, const Vec3& size) {
    std::string key = primitive + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + "x" + std::to_string(size.z);
    auto& c = Cache();
    auto it = c.find(key);
    if (it != c.end()) return it->second.get();
    auto mesh = std::make_unique<Mesh>();
    mesh->name = key;
    if (!IsKnownPrimitive(primitive)) Log::Error("mesh: unknown primitive \"", primitive, "\"; drawing a box");
    AddBox(*mesh, size);
    mesh->bounds = mesh->ComputeBounds();
    Mesh* raw = mesh.get();
    c[key] = std::move(mesh);
    return raw;
}

void MeshLibrary::Clear() { Cache().clear(); }

}  // namespace eng
