/*
 * Stores a material's named floats, finds a renderer's shared mesh, and registers the JSON loader
 * for materials during static initialization.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Content.h"
#include "engine/render/Mesh.h"

namespace eng {

void Material::SetFloat(const std::string& name, float v) {
    for (auto& [n, value] : floats_)
        if (n == name) { value = v; return; }
    // Reached only when no entry matched, so names stay unique: setting "_Rotation" to 10, then
    // 20, leaves one entry holding 20.
    floats_.emplace_back(name, v);
}

float Material::GetFloat(const std::string& name) const {
    for (const auto& [n, value] : floats_)
        if (n == name) return value;
    // An unset name reads the same as one set to 0.
    return 0.0f;
}

// Looked up afresh on each call, so edits to mesh or size take effect; MeshLibrary::Clear destroys
// the returned mesh.
Mesh* MeshRenderer::sharedMesh() const { return MeshLibrary::Get(mesh, size); }

// Materials are content: content/materials/<name>.json.
static const bool materialKindRegistered = [] {
    Content::RegisterAssetKind(std::type_index(typeid(Material)), "Material", "materials",
                               [](const Json& j, LoadContext& ctx) -> std::unique_ptr<Asset> {
                                   auto m = std::make_unique<Material>();
                                   Content::ReadAssetFields(*m, j, ctx, "Material");
                                   return m;
                               });
    return true;
}();

}  // namespace eng

// Values set through SetFloat are not in this list.
ENG_STRUCT_FIELDS(eng::Material, ENG_FIELD(color), ENG_FIELD(emission), ENG_FIELD(lit), ENG_FIELD(bend))

namespace eng {
ENG_REFLECT(MeshRenderer, ENG_FIELD(mesh), ENG_FIELD(size), ENG_FIELD(material), ENG_FIELD(castShadow))
}  // namespace eng
