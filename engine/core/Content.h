#pragma once
// The content loader: prefabs, scenes and assets read from JSON under the
// content root, through the reflection tables.
//
// Provides: prefab templates loaded once and cached by name (nested prefab
// instances with overrides, references by path inside a file, to other
// prefabs and to assets), expanders that turn a compact file form into a
// prefab (track pieces), a registry of named assets (materials, sound
// recipes), scene loading for the World, and a check of every content file.
// Does not: watch files for changes, or write content back.
//
// Every problem is an eng::ContentError whose message names the file, the
// object path and the field ("prefabs/a.json: A/B: BoxCollider.size: ...";
// syntax errors as "file:line:column: ...", see JsonFile.h).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng {

class World;

class Content {
public:
    // The folder holding prefabs/, scenes/, materials/... Changing it forgets
    // every cache.
    static void SetRoot(const std::string& path);
    static const std::string& Root();

    // The template of content/prefabs/<name>.json (or of an expanded file,
    // see RegisterExpander), loaded on first use. Throws ContentError.
    static GameObject* LoadPrefab(const std::string& name);

    // Files under content/<folder>/ are compact forms: the expander turns one
    // into the full prefab JSON. `name` is the prefab name ("pieces/A01").
    using Expander = std::function<Json(const Json& compact, const std::string& name)>;
    static void RegisterExpander(std::string folder, Expander expander);

    // A named asset, e.g. LoadAsset<Material>("materials/road_water").
    // Loaded once; the registry keeps it alive until Clear. Throws
    // ContentError when it is missing or malformed.
    template <class T> static T* LoadAsset(const std::string& name) {
        return static_cast<T*>(LoadAsset(std::type_index(typeid(T)), name));
    }
    static Asset* LoadAsset(std::type_index kind, const std::string& name);

    // Makes a kind of asset loadable: files content/<folder>/<name>.json
    // (folder may be nested: "anim/clips") are read by `read` as `kind`.
    // Modules outside core register their own kinds at start-up. `read`
    // reports problems through ctx.Fail; the loader sets assetName.
    using AssetReader = std::function<std::unique_ptr<Asset>(const Json& j, LoadContext& ctx)>;
    static void RegisterAssetKind(std::type_index kind, std::string typeName, std::string folder, AssetReader read);
    // For a reader: the asset's reflected fields from j, errors naming typeName.
    template <class T> static void ReadAssetFields(T& asset, const Json& j, LoadContext& ctx, const char* typeName) {
        ctx.field = typeName;
        detail::ReadStruct(&asset, StructInfo<T>::Fields(), j, ctx, typeName);
        ctx.field.clear();
    }

    // A settings file content/config/<name>.json is read by its owner when
    // the game starts; the owner registers here the check it applies then
    // (values only, nothing applied), so that CheckAll refuses exactly the
    // files the game refuses. `check` returns false and sets `error`
    // ("config/input.json: keys.Foo: ..."). Files nobody registered are only
    // parsed.
    using ConfigCheck = std::function<bool(const Json& j, const std::string& displayName, std::string* error)>;
    static void RegisterConfigCheck(std::string name, ConfigCheck check);

    // Adds the roots of content/scenes/<name>.json to the world, each root
    // copied from a fully built template so that Awake sees the complete tree
    // with its references in place. Nothing is added when any root fails.
    static void LoadScene(World& world, const std::string& name);
    // The same, reporting a failure instead of throwing.
    static bool TryLoadScene(World& world, const std::string& name, std::string* error);
    // Makes world.LoadScene/LoadSceneNow read scenes from content. A failure
    // is logged and rethrown: the app must not run on broken content.
    static void InstallSceneLoader(World& world);

    // Forgets (and destroys) the cached templates and assets. Expanders stay.
    static void Clear();

    // Loads every file under `root` (prefabs, expanded files, scenes, assets;
    // config/ files through their registered checks; text/ is only parsed)
    // and returns one message per problem,
    // empty when all is well. Restores the previous root afterwards.
    static std::vector<std::string> CheckAll(const std::string& root, size_t* filesChecked = nullptr);
};

}  // namespace eng
