/*
 * Builds prefab templates, assets and scenes from JSON files under one root folder, and caches
 * prefabs and assets in a shared State. A prefab file is read, rewritten by its folder's expander
 * if there is one, and built by BuildRoot, which comes back to FindPrefab for nested prefabs.
 * References wait as fix-ups in the LoadContext until the tree exists; then the components
 * validate themselves. Scenes are built as templates too, and LoadScene copies them into the
 * world. Asset kinds, config checks and expanders have to be registered before the content that
 * needs them is loaded.
 */
#include "engine/core/Content.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/JsonFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#ifndef QUORVEX_CONTENT_DIR
// Used unless the build defines its own folder. Being relative, it is resolved against the working
// directory of the process.
#define QUORVEX_CONTENT_DIR "content"
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

// How one kind of asset is named and read.
struct AssetKind {
    std::type_index type;
    std::string typeName;   // for messages
    std::string folder;     // the asset's name starts with "<folder>/"
    Content::AssetReader read;
};

// Each module adds its kinds (RegisterAssetKind) from static initialisers,
// hence the function-local list.
std::vector<AssetKind>& AssetKinds() {
    static std::vector<AssetKind> kinds;
    return kinds;
}

const AssetKind* KindOf(std::type_index t) {
    for (const auto& k : AssetKinds())
        if (k.type == t) return &k;
    return nullptr;
}

// Whether `name` lies under the kind's folder ("anim/clips/run" is under
// "anim/clips").
bool InKindFolder(std::string_view name, const AssetKind& k) {
    // The length test keeps the index of the slash in range and asks for at least one character
    // after it. With the folder "anim/clips", "anim/clips/" is too short, and "anim/clipsets/a"
    // fails because its character 10 is 'e', not '/'.
    return name.size() > k.folder.size() + 1 && name.compare(0, k.folder.size(), k.folder) == 0 &&
           name[k.folder.size()] == '/';
}

// The kind whose folder holds `name` (the deepest folder when they nest).
const AssetKind* KindOfName(std::string_view name) {
    // If "anim" and "anim/clips" are both registered, "anim/clips/run" lies in both and the longer
    // folder wins, whatever the order of registration.
    const AssetKind* best = nullptr;
    for (const auto& k : AssetKinds())
        if (InKindFolder(name, k) && (!best || k.folder.size() > best->folder.size())) best = &k;
    return best;
}

struct State {
    std::string root = QUORVEX_CONTENT_DIR;
    // The templates themselves live in the world, so a reference here can go empty when the world
    // is cleared; whoever reads the map must test it.
    std::map<std::string, Ref<GameObject>> prefabs;
    std::vector<std::string> loading;   // prefabs being built, outermost first
    // Owns the assets: a pointer handed out by LoadAsset is good only until Clear(). The type is
    // part of the key, so asking for a name under the wrong type never returns an asset of another
    // type.
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> assets;
    std::map<std::string, Content::Expander, std::less<>> expanders;
};

// Keyed by "config/<name>"; function-local for the same reason as the kinds.
std::map<std::string, Content::ConfigCheck>& ConfigChecks() {
    static std::map<std::string, Content::ConfigCheck> checks;
    return checks;
}

State& S() {
    static State s;
    return s;
}

// Folders whose files are only parsed here unless their owner registered a
// check (config/, RegisterConfigCheck).
bool IsParseOnlyFolder(std::string_view folder) { return folder == "config" || folder == "text"; }

// "ui/menu" gives "ui". A name without a slash gives an empty text, which IsExpanded takes to mean
// an ordinary prefab.
std::string FirstFolder(std::string_view name) {
    size_t slash = name.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

// Content names are relative paths without ".json"; nothing may climb out
// of the content folder.
bool ValidName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find("//") != std::string_view::npos) return false;
    size_t start = 0;
    // Compares whole parts, so "a/../b" is refused at its second part while a name such as "..a"
    // passes.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool IsExpanded(const std::string& name) {
    std::string folder = FirstFolder(name);
    return !folder.empty() && S().expanders.count(folder) > 0;
}

// With an expander registered for "ui", "ui/menu" is read from "ui/menu.json"; without one it is
// read from "prefabs/ui/menu.json".
std::string PrefabFile(const std::string& name) {
    return IsExpanded(name) ? name + ".json" : "prefabs/" + name + ".json";
}

Json ReadContentFile(const fs::path& path, const std::string& rel) { return ReadJsonFileOrThrow(path.string(), rel); }

GameObject* FindPrefab(const std::string& name, const LoadContext* from);
Asset* FindAsset(std::type_index kind, const std::string& name);

void SetUpContext(LoadContext& ctx, const std::string& file) {
    ctx.file = file;
    // The lookups keep the address of ctx, so the context must stay where it is and outlive them;
    // a copy of it would still search the original's root.
    LoadContext* self = &ctx;
    ctx.findObject = [self](const std::string& path) -> GameObject* {
        // The root is null until BuildRoot has finished the tree, so a path looked up while fields
        // are still being read finds nothing. That is why references to objects have to wait for
        // the fix-ups.
        return self->root ? self->root->Find(path) : nullptr;
    };
    ctx.findPrefab = [self](const std::string& name) { return FindPrefab(name, self); };
    ctx.findAsset = [](std::type_index kind, const std::string& name) { return FindAsset(kind, name); };
}

const std::initializer_list<std::string_view> kObjectKeys = {"name", "tag", "layer", "active", "position",
                                                             "rotation", "scale", "components", "children"};
const std::initializer_list<std::string_view> kInstanceKeys = {"prefab", "name", "active", "position",
                                                               "rotation", "scale", "fields"};

std::string ReadName(const Json& j, LoadContext& ctx, const std::string& fallback) {
    auto it = j.find("name");
    if (it == j.end()) {
        // An empty fallback makes the name compulsory, as for children and scene roots. Prefab
        // files pass their file stem and instances pass the name of their template.
        if (fallback.empty()) {
            ctx.field = "name";
            ctx.Fail("an object needs a name");
        }
        return fallback;
    }
    ctx.field = "name";
    if (!it->is_string()) ctx.Fail("expected a text, got " + it->dump());
    std::string name = it->get<std::string>();
    if (name.empty()) ctx.Fail("a name cannot be empty");
    if (name.find('/') != std::string::npos) ctx.Fail("a name cannot contain '/' (it separates path parts)");
    ctx.field.clear();
    return name;
}

// Touches only what the JSON mentions, so a prefab instance keeps its template's values for the
// keys it leaves out. Rotation is written in degrees and stored as a quaternion.
void ReadTransformAndActive(const Json& j, GameObject* o, LoadContext& ctx) {
    if (auto it = j.find("position"); it != j.end()) {
        ctx.field = "position";
        FieldTraits<Vec3>::Read(*it, o->localPosition, ctx);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        ctx.field = "rotation";
        Vec3 degrees;
        FieldTraits<Vec3>::Read(*it, degrees, ctx);
        o->localRotation = Quat::Euler(degrees);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        ctx.field = "scale";
        FieldTraits<Vec3>::Read(*it, o->localScale, ctx);
    }
    if (auto it = j.find("active"); it != j.end()) {
        ctx.field = "active";
        if (!it->is_boolean()) ctx.Fail("expected true or false, got " + it->dump());
        o->SetActive(it->get<bool>());
    }
    ctx.field.clear();
}

GameObject* BuildInstance(World& w, const Json& j, GameObject* parent, LoadContext& ctx, const std::string& parentPath);
void FillObject(World& w, const Json& j, GameObject* o, LoadContext& ctx);

std::string ChildPath(const std::string& parentPath, const std::string& name) {
    return parentPath.empty() ? name : parentPath + "/" + name;
}

void BuildChildren(World& w, const Json& list, GameObject* parent, LoadContext& ctx) {
    // A copy, because ctx.objectPath is overwritten for each child and needs the parent's value
    // back at the end.
    const std::string parentPath = ctx.objectPath;
    if (!list.is_array()) {
        ctx.field = "children";
        ctx.Fail("expected a list of objects, got " + list.dump());
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& cj = list[i];
        // Stands in for the name in messages until the name is read, for example
        // "door/children[2]" for the third child of "door".
        ctx.objectPath = parentPath + "/children[" + std::to_string(i) + "]";
        ctx.field.clear();
        if (!cj.is_object()) ctx.Fail("expected an object, got " + cj.dump());
        if (cj.contains("prefab")) {
            BuildInstance(w, cj, parent, ctx, parentPath);
        } else {
            std::string name = ReadName(cj, ctx, "");
            ctx.objectPath = ChildPath(parentPath, name);
            CheckKeys(cj, kObjectKeys, ctx, "", "an object");
            GameObject* child = w.CreateGameObject(name, parent);
            FillObject(w, cj, child, ctx);
        }
    }
    ctx.objectPath = parentPath;
    ctx.field.clear();
}

// Everything of a plain object but its name.
void FillObject(World& w, const Json& j, GameObject* o, LoadContext& ctx) {
    if (auto it = j.find("tag"); it != j.end()) {
        ctx.field = "tag";
        if (!it->is_string()) ctx.Fail("expected a text, got " + it->dump());
        o->tag = it->get<std::string>();
    }
    if (auto it = j.find("layer"); it != j.end()) {
        ctx.field = "layer";
        if (!it->is_string()) ctx.Fail("expected a layer name, got " + it->dump());
        int layer = Layers::NameToLayer(it->get<std::string>());
        if (layer < 0) ctx.Fail("unknown layer " + it->dump());
        o->layer = layer;
    }
    ReadTransformAndActive(j, o, ctx);

    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            ctx.field = "components";
            ctx.Fail("expected a list of components, got " + it->dump());
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& cj = (*it)[i];
            ctx.field = "components[" + std::to_string(i) + "]";
            if (!cj.is_object()) ctx.Fail("expected an object with a \"type\", got " + cj.dump());
            auto type = cj.find("type");
            if (type == cj.end() || !type->is_string()) ctx.Fail("a component needs a \"type\" name");
            const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
            if (!info) ctx.Fail("unknown component type " + type->dump());
            // The fields are read after the component is attached. The object belongs to a
            // template tree started by BuildRoot, which keeps it from waking up with half its
            // fields read.
            Component* c = o->AddComponent(*info);
            ctx.field.clear();
            ReadFields(c, *info, cj, ctx);
        }
        ctx.field.clear();
    }

    if (auto it = j.find("children"); it != j.end()) BuildChildren(w, *it, o, ctx);
}

// A copy of another prefab under `parent`, with its overrides.
GameObject* BuildInstance(World& w, const Json& j, GameObject* parent, LoadContext& ctx, const std::string& parentPath) {
    // A given name names the instance in messages even when its prefab is missing.
    if (auto n = j.find("name"); n != j.end() && n->is_string() && !n->get<std::string>().empty())
        ctx.objectPath = ChildPath(parentPath, n->get<std::string>());
    const Json& pj = j.at("prefab");
    ctx.field = "prefab";
    if (!pj.is_string() || pj.get<std::string>().empty()) ctx.Fail("expected a prefab name, got " + pj.dump());
    const std::string prefab = pj.get<std::string>();
    // A nested prefab is built here on demand with a LoadContext of its own. This one is passed
    // along only so that a message about a cycle can name the place that asked.
    GameObject* tmpl = FindPrefab(prefab, &ctx);
    if (!tmpl) ctx.Fail("no prefab named \"" + prefab + "\" (" + PrefabFile(prefab) + ")");
    ctx.field.clear();
    std::string name = ReadName(j, ctx, tmpl->name);
    ctx.objectPath = ChildPath(parentPath, name);
    CheckKeys(j, kInstanceKeys, ctx, "", "a prefab instance");

    // The overrides below go to this copy, so the cached template stays as its file describes it
    // and other instances are not affected.
    GameObject* o = w.Instantiate(*tmpl, parent);
    o->name = name;   // not "<name>(Clone)": paths name it
    ReadTransformAndActive(j, o, ctx);

    if (auto it = j.find("fields"); it != j.end()) {
        if (!it->is_object()) {
            ctx.field = "fields";
            ctx.Fail("expected {\"ComponentType\": {field: value}}, got " + it->dump());
        }
        for (auto f = it->begin(); f != it->end(); ++f) {
            ctx.field = "fields." + f.key();
            if (!f->is_object()) ctx.Fail("expected an object of field values, got " + f->dump());
            Component* target = nullptr;
            // Overrides reach the root's own components only, and the first one of the named type.
            // If the root has two of that type, the second keeps the template's values, and
            // components on children cannot be addressed.
            for (const auto& c : o->components())
                if (c->Type().name == f.key()) {
                    target = c.get();
                    break;
                }
            if (!target) ctx.Fail("prefab \"" + prefab + "\" has no " + f.key() + " on its root");
            ctx.field.clear();
            ReadFields(target, target->Type(), *f, ctx);
        }
        ctx.field.clear();
    }
    return o;
}

void RunFixups(LoadContext& ctx) {
    // A fix-up may not add more, but index anyway rather than trust iterators.
    for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
    ctx.fixups.clear();
}

// Asks every component of the finished tree to check itself.
void ValidateTree(const GameObject* o, const std::string& parentPath, LoadContext& ctx) {
    // The path is worked out from the names in the tree, since ctx.objectPath no longer follows
    // the object being visited once building is over.
    const std::string path = ChildPath(parentPath, o->name);
    std::vector<std::string> problems;
    for (const auto& c : o->components()) {
        problems.clear();
        c->Validate(problems);
        if (!problems.empty()) {
            ctx.objectPath = path;
            // Only the first problem is reported before the load stops. A problem "code: unknown"
            // from a component type Door reads "Door.code: unknown" after the file and object
            // path.
            ctx.field = c->Type().name + "." + problems.front();
            throw ContentError(ctx.Where());
        }
    }
    for (int i = 0; i < o->childCount(); ++i) ValidateTree(o->GetChild(i), path, ctx);
}

// One root of a file as a template: a plain object or a prefab instance.
// `slot` names it in messages until its name is known. Nothing is left
// behind when it fails.
GameObject* BuildRoot(World& w, const Json& j, LoadContext& ctx, const std::string& defaultName, const std::string& slot) {
    GameObject* root = nullptr;
    GameObject* holder = nullptr;
    try {
        ctx.objectPath = slot;
        ctx.field.clear();
        if (!j.is_object()) ctx.Fail("expected an object, got " + j.dump());
        if (j.contains("prefab")) {
            // Copies of a template are built under a template parent so
            // that nothing wakes up; then the copy stands on its own.
            holder = w.CreateTemplate("(loading)");
            root = BuildInstance(w, j, holder, ctx, "");
            // The copy has to leave the holder before the holder is destroyed, or it would be
            // destroyed along with it.
            root->SetParent(nullptr, false);
            w.DestroyImmediate(holder);
            holder = nullptr;
        } else {
            std::string name = ReadName(j, ctx, defaultName);
            ctx.objectPath = name;
            CheckKeys(j, kObjectKeys, ctx, "", "an object");
            root = w.CreateTemplate(name);
            FillObject(w, j, root, ctx);
        }
        // Fix-ups search from this root, so it is set only when the whole tree exists. Validation
        // comes last because a component may want to check its resolved references.
        ctx.root = root;
        RunFixups(ctx);
        ValidateTree(root, "", ctx);
    } catch (...) {
        // Pending fix-ups belong to the tree that is about to go, so they are dropped unrun.
        ctx.fixups.clear();
        ctx.root = nullptr;
        // BuildInstance can throw after making its copy, while root is still null. The copy then
        // hangs under the holder, and destroying the holder removes both; without a holder, root
        // is all there is to remove.
        if (holder) w.DestroyImmediate(holder);
        else if (root) w.DestroyImmediate(root);
        throw;
    }
    ctx.objectPath.clear();
    return root;
}

// nullptr when there is no such file; a ContentError for a broken one.
GameObject* FindPrefab(const std::string& name, const LoadContext* from) {
    State& s = S();
    if (auto it = s.prefabs.find(name); it != s.prefabs.end()) {
        if (GameObject* g = it->second.get()) return g;
        s.prefabs.erase(it);   // the world was cleared under us
    }
    if (!ValidName(name)) return nullptr;
    const bool expanded = IsExpanded(name);
    const std::string rel = PrefabFile(name);
    const fs::path path = fs::path(s.root) / rel;
    if (!fs::is_regular_file(path)) return nullptr;

    // Finished prefabs were answered from the cache above, so a name found here is still being
    // built further up the call chain. If "a" holds "b" and "b" holds "a", the message shows "a ->
    // b -> a". Without this test the recursion would not end.
    if (std::find(s.loading.begin(), s.loading.end(), name) != s.loading.end()) {
        std::string chain;
        for (const auto& n : s.loading) chain += n + " -> ";
        chain += name;
        std::string where = from ? from->Where() : rel;
        throw ContentError(where + ": prefab \"" + name + "\" contains itself (" + chain + ")");
    }
    s.loading.push_back(name);
    // Takes the name off the list on every way out, exceptions included; otherwise a prefab that
    // failed once would look like a cycle at the next attempt.
    struct Pop {
        ~Pop() { S().loading.pop_back(); }
    } pop;

    Json j = ReadContentFile(path, rel);
    if (expanded) {
        // The lookup cannot miss, because IsExpanded has just found this folder in the same map.
        const Content::Expander& expander = s.expanders.find(FirstFolder(name))->second;
        try {
            j = expander(j, name);
        } catch (const ContentError&) {
            // Caught first so that it passes unchanged; the handler below puts the file name in
            // front of other exceptions.
            throw;
        } catch (const std::exception& e) {
            throw ContentError(rel + ": " + e.what());
        }
    }
    if (!j.is_object()) throw ContentError(rel + ": expected a JSON object");

    LoadContext ctx;
    SetUpContext(ctx, rel);
    // "enemies/bat" gives "bat", which names the root if the file does not, and also stands for it
    // in early messages.
    std::string stem = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    GameObject* root = BuildRoot(World::Get(), j, ctx, stem, stem);
    // Stored only after a complete build, so a broken file is read again, and reports its error
    // again, at each request.
    s.prefabs[name] = Ref<GameObject>(root);
    return root;
}

// nullptr when the kind is unknown, the name is outside the kind's folder
// or there is no such file; a ContentError for a broken one.
Asset* FindAsset(std::type_index type, const std::string& name) {
    State& s = S();
    auto key = std::make_pair(type, name);
    if (auto it = s.assets.find(key); it != s.assets.end()) return it->second.get();
    const AssetKind* kind = KindOf(type);
    if (!kind || !ValidName(name) || !InKindFolder(name, *kind)) return nullptr;
    const std::string rel = name + ".json";
    const fs::path path = fs::path(s.root) / rel;
    if (!fs::is_regular_file(path)) return nullptr;

    Json j = ReadContentFile(path, rel);
    LoadContext ctx;
    SetUpContext(ctx, rel);
    if (!j.is_object()) ctx.Fail(std::string("expected an object of ") + kind->typeName + " fields");
    // An asset has no object tree: ctx.root stays null, so its references by object path find
    // nothing, while prefabs and other assets can be looked up.
    std::unique_ptr<Asset> asset = kind->read(j, ctx);
    RunFixups(ctx);
    asset->assetName = name;
    // Taken before the move, which leaves the unique_ptr empty. The object itself does not move,
    // so the pointer stays good while the map owns it.
    Asset* raw = asset.get();
    s.assets[key] = std::move(asset);
    return raw;
}

// The roots of a scene file, each a finished template in `w`.
std::vector<GameObject*> BuildScene(World& w, const std::string& name) {
    const std::string rel = "scenes/" + name + ".json";
    const fs::path path = fs::path(S().root) / rel;
    // The name is tested first, so the disk is not asked about a path that could leave the content
    // folder.
    if (!ValidName(name) || !fs::is_regular_file(path)) throw ContentError(rel + ": no such scene");
    Json j = ReadContentFile(path, rel);
    if (!j.is_object() || !j.contains("objects")) throw ContentError(rel + ": expected {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects") throw ContentError(rel + ": " + it.key() + ": unknown key for a scene");
    const Json& objects = j["objects"];
    if (!objects.is_array()) throw ContentError(rel + ": objects: expected a list of objects");

    std::vector<GameObject*> made;
    try {
        for (size_t i = 0; i < objects.size(); ++i) {
            // Each root is its own scope for paths.
            LoadContext ctx;
            SetUpContext(ctx, rel);
            made.push_back(BuildRoot(w, objects[i], ctx, "", "objects[" + std::to_string(i) + "]"));
        }
    } catch (...) {
        // Removes the roots finished so far; BuildRoot has already cleaned up the one that failed.
        for (GameObject* g : made) w.DestroyImmediate(g);
        throw;
    }
    return made;
}

}  // namespace

void Content::SetRoot(const std::string& path) {
    // Cached entries are keyed by name without the root, so they must go before the root changes,
    // or the old folder's content would be returned for the new one.
    Clear();
    S().root = path;
}

const std::string& Content::Root() { return S().root; }

GameObject* Content::LoadPrefab(const std::string& name) {
    GameObject* g = FindPrefab(name, nullptr);
    if (!g) {
        // A name that breaks the rules is shown as it was given, since no file path was ever tried
        // for it.
        std::string rel = ValidName(name) ? PrefabFile(name) : name;
        throw ContentError(rel + ": no prefab named \"" + name + "\" (the file does not exist)");
    }
    return g;
}

void Content::RegisterAssetKind(std::type_index kind, std::string typeName, std::string folder, AssetReader read) {
    // A kind is refused if either its type or its folder is already taken. The first registration
    // stays in force and the second is only logged.
    for (auto& k : AssetKinds())
        if (k.type == kind || k.folder == folder) {
            Log::Error("content: asset kind ", typeName, " (", folder, "/) registered twice");
            return;
        }
    AssetKinds().push_back({kind, std::move(typeName), std::move(folder), std::move(read)});
}

void Content::RegisterConfigCheck(std::string name, ConfigCheck check) {
    // emplace leaves an existing entry alone, so the first check registered for a name is the one
    // that runs.
    if (!ConfigChecks().emplace("config/" + name, std::move(check)).second)
        Log::Error("content: the check of config/", name, ".json registered twice");
}

void Content::RegisterExpander(std::string folder, Expander expander) {
    // Unlike kinds and config checks, a second expander for the same folder silently replaces the
    // first. Prefabs already cached from that folder are not rebuilt.
    S().expanders[std::move(folder)] = std::move(expander);
}

Asset* Content::LoadAsset(std::type_index type, const std::string& name) {
    if (Asset* a = FindAsset(type, name)) return a;
    // FindAsset returns null for several reasons; they are told apart here in order: unregistered
    // type, name outside the kind's folder, then no such file.
    const AssetKind* kind = KindOf(type);
    if (!kind) throw ContentError(name + ": this type is not a content asset kind");
    if (!InKindFolder(name, *kind))
        throw ContentError(name + ": a " + kind->typeName + " is named \"" + kind->folder + "/<name>\"");
    throw ContentError(name + ".json: no " + kind->typeName + " named \"" + name + "\" (the file does not exist)");
}

void Content::LoadScene(World& world, const std::string& name) {
    // Anything wrong in the file throws here, before the first copy is made, and BuildScene
    // removes its own templates.
    std::vector<GameObject*> templates = BuildScene(world, name);

    // Copies are made under an inactive parent, so nothing wakes up before
    // every root is in the scene under its own name.
    GameObject* holder = world.CreateGameObject("(loading)");
    holder->SetActive(false);
    std::vector<std::pair<GameObject*, bool>> copies;
    for (GameObject* t : templates) {
        GameObject* copy = world.Instantiate(*t, holder);
        copy->name = t->name;
        // The active flag is noted before it is switched off. The copy must itself be inactive,
        // because leaving the inactive holder would otherwise wake it at once.
        copies.emplace_back(copy, copy->activeSelf());
        copy->SetActive(false);
    }
    for (GameObject* t : templates) world.DestroyImmediate(t);
    // The roots leave the holder before it is destroyed, and the waking comes last, in file order.
    // When the first root's Awake runs, the later roots are already in the scene, though still
    // inactive.
    for (auto& [copy, active] : copies) copy->SetParent(nullptr, false);
    world.DestroyImmediate(holder);
    for (auto& [copy, active] : copies)
        if (active) copy->SetActive(true);
}

bool Content::TryLoadScene(World& world, const std::string& name, std::string* error) {
    // Turns any standard exception into false and a message; error may be null when the caller
    // does not want the text.
    try {
        LoadScene(world, name);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

void Content::InstallSceneLoader(World& world) {
    world.SetSceneLoader([](World& w, const std::string& name) {
        try {
            LoadScene(w, name);
        } catch (const ContentError& e) {
            Log::Error(e.what());
            // Logged here and thrown on, so whoever asked the world for the scene also learns that
            // it failed.
            throw;
        }
    });
}

void Content::Clear() {
    State& s = S();
    for (auto& [name, ref] : s.prefabs)
        if (GameObject* g = ref.get()) World::Get().DestroyImmediate(g);
    s.prefabs.clear();
    s.assets.clear();
    s.loading.clear();
}

std::vector<std::string> Content::CheckAll(const std::string& root, size_t* filesChecked) {
    // Copied by value because SetRoot overwrites the original. SetRoot also clears the caches,
    // here and again at the end, so a check drops whatever prefabs and assets the program had
    // loaded.
    const std::string previous = S().root;
    SetRoot(root);
    std::vector<std::string> errors;
    std::set<std::string> seen;
    // A broken prefab fails every file that uses it, with the same message.
    auto report = [&](const std::string& m) {
        if (seen.insert(m).second) errors.push_back(m);
    };

    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        report(root + ": not a content folder");
    } else {
        // Uses the error_code forms so that a folder that cannot be read ends the walk with a
        // reported message instead of an exception.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string leaf = it->path().filename().string();
            if (!leaf.empty() && leaf.front() == '.') {   // editor and VCS leftovers
                // Skipping the entry alone would still descend into it, so recursion is switched
                // off for a hidden folder.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) files.push_back(it->path());
        }
        if (ec) report(root + ": " + ec.message());
    }
    // The order of directory entries is not specified; sorting gives the same list of errors in
    // the same order on each run.
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        try {
            // Shader sources are compiled by the renderer at start, not here.
            const std::string ext = file.extension().string();
            if (rel.rfind("shaders/", 0) == 0 && (ext == ".vert" || ext == ".frag" || ext == ".glsl")) continue;
            if (file.extension() != ".json") {
                report(rel + ": not a content file (content files are .json)");
                continue;
            }
            // Drops the five characters of ".json". Below, substr(8) and substr(7) likewise drop
            // "prefabs/" and "scenes/", so "prefabs/enemies/bat.json" ends up as "enemies/bat".
            const std::string name = rel.substr(0, rel.size() - 5);
            const std::string folder = FirstFolder(name);
            if (folder == "prefabs") {
                std::string prefab = name.substr(8);
                // PrefabFile would send such a name to the expander's folder, so loading it here
                // would test a different file from the one found.
                if (IsExpanded(prefab)) {
                    report(rel + ": unreachable: prefab names starting with \"" + FirstFolder(prefab) +
                           "/\" are read from " + FirstFolder(prefab) + "/");
                    continue;
                }
                LoadPrefab(prefab);
            } else if (IsExpanded(name)) {
                LoadPrefab(name);
            } else if (folder == "scenes") {
                // Only the templates are built and then destroyed. No copies are put into the
                // scene, so a check wakes no scene object.
                for (GameObject* g : BuildScene(World::Get(), name.substr(7))) World::Get().DestroyImmediate(g);
            } else if (const AssetKind* kind = KindOfName(name)) {
                LoadAsset(kind->type, name);
            } else if (auto check = ConfigChecks().find(name); check != ConfigChecks().end()) {
                Json j = ReadContentFile(file, rel);
                std::string error;
                if (!check->second(j, rel, &error)) report(error.empty() ? rel + ": refused" : error);
            } else if (IsParseOnlyFolder(folder)) {
                ReadContentFile(file, rel);
            } else {
                std::string known = "prefabs/, scenes/, config/, text/";
                // By name: the modules register their kinds in no set order.
                std::vector<std::string> folders;
                for (const auto& k : AssetKinds()) folders.push_back(k.folder);
                std::sort(folders.begin(), folders.end());
                for (const auto& f : folders) known += ", " + f + "/";
                for (const auto& [f, e] : S().expanders) known += ", " + f + "/";
                report(rel + ": unknown content file (expected under " + known + ")");
            }
        } catch (const ContentError& e) {
            report(e.what());
        } catch (const std::exception& e) {
            report(rel + ": " + e.what());
        }
    }
    // Counts every file the walk collected, including shader sources and files refused for their
    // extension, but not hidden ones.
    if (filesChecked) *filesChecked = files.size();
    SetRoot(previous);
    return errors;
}

}  // namespace eng
