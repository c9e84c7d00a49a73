#pragma once
// Reflection: every component (and every static table such as the game
// state store) lists its serialized fields and callable methods once,
// beside the class:
//
//   ENG_REFLECT(TerrainController,
//       ENG_FIELD(numEditSpeed), ENG_FIELD(listIndexScenesNormal),
//       ENG_METHOD(UpdateSpeedMap))
//
// That one table serves the content loader, calls by method name (delayed
// steps, animation events, button bindings, SendMessage) and the automation
// get/set/state commands. Plain serializable structs use ENG_STRUCT, enums
// ENG_ENUM, classes of static fields ENG_STATICS with ENG_SFIELD.
//
// Each field says what it is for. ENG_FIELD is tuning a prefab sets;
// ENG_STATE is a value the game sets while it runs: content may not set it
// (the loader refuses it with file, object and field), the automation
// `state` shows it and `set` may change it. On a table of static fields
// ENG_SSTATE is the same, and ENG_SSAVED(x, "Key") a state field kept in
// the preference store under that key.
//
// Does not: reflect base-class fields automatically, methods with more
// than one argument, or usage inside an ENG_STRUCT (a struct field takes
// the usage of the component field that holds it).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace eng {

using Json = nlohmann::json;

// A content error: the message names the file, the object path and the field.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Named data loaded from content (sound recipes, materials...). Fields of
// type Ref<T> with T derived from Asset are written as the asset's name.
class Asset : public Object {
public:
    std::string assetName;
};

class LoadContext {
public:
    std::string file;
    std::string objectPath;
    std::string field;
    GameObject* root = nullptr;
    // Reference fix-ups run once the whole tree exists.
    std::vector<std::function<void()>> fixups;
    // Set by the loader: an object path relative to root ("." is root), a
    // template by prefab name, an asset by kind and name. Each returns
    // nullptr when nothing matches.
    std::function<GameObject*(const std::string&)> findObject;
    std::function<GameObject*(const std::string&)> findPrefab;
    std::function<Asset*(std::type_index, const std::string&)> findAsset;

    [[noreturn]] void Fail(const std::string& what) const;
    std::string Where() const;
};

// ---- enums --------------------------------------------------------------
template <class E> struct EnumNames;  // specialised by ENG_ENUM

template <class E> const char* EnumName(E v) {
    const auto& names = EnumNames<E>::names;
    auto i = static_cast<size_t>(v);
    return i < std::size(names) ? names[i] : "?";
}
template <class E> bool EnumFromName(std::string_view name, E& out) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) { out = static_cast<E>(i); return true; }
    return false;
}

// ---- plain structs ------------------------------------------------------
enum class FieldUsage { content, state };

struct FieldInfo {
    std::string name;
    FieldUsage usage = FieldUsage::content;
    std::string prefKey;   // static fields only: the preference key it is saved under, "" when not saved
    std::function<void(void*, const Json&, LoadContext&)> read;
    std::function<Json(const void*)> write;
    std::function<void(void*, const RemapTable&)> remap;
    // The field's C++ type and where it lives in an object (statics ignore
    // the object): for copying a value between fields of the same type
    // without going through JSON (PublishByName).
    std::type_index type = std::type_index(typeid(void));
    std::function<void*(void*)> address;
    void (*assign)(void* to, const void* from) = nullptr;
};

template <class S> struct StructInfo;  // specialised by ENG_STRUCT: static const std::vector<FieldInfo>& Fields()

namespace detail {
template <class T, class = void> struct HasStructInfo : std::false_type {};
template <class T> struct HasStructInfo<T, std::void_t<decltype(StructInfo<T>::Fields())>> : std::true_type {};
template <class T, class = void> struct HasEnumNames : std::false_type {};
template <class T> struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::names)>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
void ReadStruct(void* obj, const std::vector<FieldInfo>& fields, const Json& j, LoadContext& ctx, const char* typeName);
}  // namespace detail

// ---- field traits -------------------------------------------------------
template <class T, class Enable = void> struct FieldTraits {
    static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

template <> struct FieldTraits<bool> {
    static void Read(const Json& j, bool& v, LoadContext& c) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) v = j.get<int>() == 1;
        else c.Fail("expected true or false, got " + j.dump());
    }
    static Json Write(const bool& v) { return v; }
};
template <> struct FieldTraits<int> {
    static void Read(const Json& j, int& v, LoadContext& c) {
        if (j.is_number_integer()) v = j.get<int>();
        else if (j.is_number_float() && j.get<double>() == static_cast<int>(j.get<double>())) v = static_cast<int>(j.get<double>());
        else c.Fail("expected an integer, got " + j.dump());
    }
    static Json Write(const int& v) { return v; }
};
template <> struct FieldTraits<float> {
    static void Read(const Json& j, float& v, LoadContext& c) {
        if (j.is_number()) v = j.get<float>();
        else c.Fail("expected a number, got " + j.dump());
    }
    static Json Write(const float& v) { return v; }
};
template <> struct FieldTraits<double> {
    static void Read(const Json& j, double& v, LoadContext& c) {
        if (j.is_number()) v = j.get<double>();
        else c.Fail("expected a number, got " + j.dump());
    }
    static Json Write(const double& v) { return v; }
};
template <> struct FieldTraits<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext& c) {
        if (j.is_string()) v = j.get<std::string>();
        else c.Fail("expected a text, got " + j.dump());
    }
    static Json Write(const std::string& v) { return v; }
};
template <> struct FieldTraits<Vec2> {
    static void Read(const Json& j, Vec2& v, LoadContext& c) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) c.Fail("expected [x, y], got " + j.dump());
        v = {j[0].get<float>(), j[1].get<float>()};
    }
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <> struct FieldTraits<Vec3> {
    static void Read(const Json& j, Vec3& v, LoadContext& c) {
        if (!j.is_array() || j.size() != 3) c.Fail("expected [x, y, z], got " + j.dump());
        for (auto& e : j) if (!e.is_number()) c.Fail("expected [x, y, z], got " + j.dump());
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldTraits<Vec4> {
    static void Read(const Json& j, Vec4& v, LoadContext& c) {
        if (!j.is_array() || j.size() != 4) c.Fail("expected [x, y, z, w], got " + j.dump());
        for (auto& e : j) if (!e.is_number()) c.Fail("expected [x, y, z, w], got " + j.dump());
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E> && detail::HasEnumNames<E>::value>> {
    static void Read(const Json& j, E& v, LoadContext& c) {
        if (j.is_string()) {
            if (!EnumFromName(j.get<std::string>(), v)) c.Fail("unknown value " + j.dump());
        } else if (j.is_number_integer()) {
            int i = j.get<int>();
            if (i < 0 || i >= static_cast<int>(std::size(EnumNames<E>::names))) c.Fail("value out of range " + j.dump());
            v = static_cast<E>(i);
        } else {
            c.Fail("expected a name, got " + j.dump());
        }
    }
    static Json Write(const E& v) { return EnumName(v); }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, LoadContext& c) {
        if (!j.is_array()) c.Fail("expected a list, got " + j.dump());
        std::string base = c.field;
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            c.field = base + "[" + std::to_string(i) + "]";
            FieldTraits<T>::Read(j[i], v[i], c);
        }
        c.field = base;
    }
    static Json Write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldTraits<T>::Write(e));
        return out;
    }
    static void Remap(std::vector<T>& v, const RemapTable& m) {
        if constexpr (requires(T& e, const RemapTable& t) { FieldTraits<T>::Remap(e, t); })
            for (auto& e : v) FieldTraits<T>::Remap(e, m);
    }
};

template <class T> struct FieldTraits<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, LoadContext& c) {
        v.reset();
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
        if constexpr (std::is_base_of_v<Asset, T>) {
            if (!j.is_string()) c.Fail("expected an asset name, got " + j.dump());
            Asset* a = c.findAsset ? c.findAsset(std::type_index(typeid(T)), j.get<std::string>()) : nullptr;
            if (!a) c.Fail("no asset named " + j.dump());
            v = static_cast<T*>(a);
        } else {
            GameObject* target = nullptr;
            if (j.is_object() && j.contains("prefab") && j.size() == 1 && j["prefab"].is_string()) {
                target = c.findPrefab ? c.findPrefab(j["prefab"].get<std::string>()) : nullptr;
                if (!target) c.Fail("no prefab named " + j["prefab"].dump());
                Resolve(target, v, c, j);
            } else if (j.is_string()) {
                // Paths inside the file resolve once the whole tree exists.
                std::string path = j.get<std::string>();
                LoadContext* ctx = &c;
                std::string where = c.Where();
                Ref<T>* slot = &v;
                c.fixups.push_back([ctx, path, where, slot]() {
                    GameObject* t = ctx->findObject ? ctx->findObject(path) : nullptr;
                    if (!t) throw ContentError(where + ": no object at path \"" + path + "\"");
                    Resolve(t, *slot, *ctx, Json(path), &where);
                });
            } else {
                c.Fail("expected an object path or {\"prefab\": name}, got " + j.dump());
            }
        }
    }
    static void Resolve(GameObject* target, Ref<T>& v, LoadContext& c, const Json& j, const std::string* where = nullptr) {
        if constexpr (std::is_same_v<T, GameObject>) {
            v = target;
        } else {
            T* comp = target->GetComponent<T>();
            if (!comp) {
                std::string msg = "object " + j.dump() + " has no component of the field's type";
                if (where) throw ContentError(*where + ": " + msg);
                c.Fail(msg);
            }
            v = comp;
        }
    }
    static Json Write(const Ref<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_base_of_v<Asset, T>) return v->assetName;
        else if constexpr (std::is_same_v<T, GameObject>) return v->name;
        else return v->gameObject()->name;
    }
    static void Remap(Ref<T>& v, const RemapTable& m) {
        if constexpr (!std::is_base_of_v<Asset, T>) {
            // get(), not the raw pointer: a reference to a destroyed object
            // stays empty even if a template object now has its address.
            T* raw = v.get();
            if (!raw) return;
            auto it = m.find(static_cast<const Object*>(raw));
            if (it != m.end()) v = static_cast<T*>(it->second);
        }
    }
};

template <class S> struct FieldTraits<S, std::enable_if_t<detail::HasStructInfo<S>::value>> {
    static void Read(const Json& j, S& v, LoadContext& c) {
        detail::ReadStruct(&v, StructInfo<S>::Fields(), j, c, StructInfo<S>::name);
    }
    static Json Write(const S& v) {
        Json out = Json::object();
        for (const auto& f : StructInfo<S>::Fields()) out[f.name] = f.write(&v);
        return out;
    }
    static void Remap(S& v, const RemapTable& m) {
        for (const auto& f : StructInfo<S>::Fields()) f.remap(&v, m);
    }
};

namespace detail {
template <class T, class = void> struct HasRemap : std::false_type {};
template <class T> struct HasRemap<T, std::void_t<decltype(FieldTraits<T>::Remap(std::declval<T&>(), std::declval<const RemapTable&>()))>> : std::true_type {};

template <class T> void RemapValue(T& v, const RemapTable& m) {
    if constexpr (HasRemap<T>::value) FieldTraits<T>::Remap(v, m);
}

template <class T> void AssignAs(void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); }

template <class C, class T> FieldInfo MakeField(const char* name, T C::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* o, const Json& j, LoadContext& c) { FieldTraits<T>::Read(j, static_cast<C*>(o)->*member, c); };
    f.write = [member](const void* o) { return FieldTraits<T>::Write(static_cast<const C*>(o)->*member); };
    f.remap = [member](void* o, const RemapTable& m) { RemapValue(static_cast<C*>(o)->*member, m); };
    f.type = std::type_index(typeid(T));
    f.address = [member](void* o) -> void* { return &(static_cast<C*>(o)->*member); };
    f.assign = &AssignAs<T>;
    return f;
}
template <class T> FieldInfo MakeStaticField(const char* name, T* address) {
    FieldInfo f;
    f.name = name;
    f.read = [address](void*, const Json& j, LoadContext& c) { FieldTraits<T>::Read(j, *address, c); };
    f.write = [address](const void*) { return FieldTraits<T>::Write(*address); };
    f.remap = [](void*, const RemapTable&) {};
    f.type = std::type_index(typeid(T));
    f.address = [address](void*) -> void* { return address; };
    f.assign = &AssignAs<T>;
    return f;
}
inline FieldInfo WithUsage(FieldInfo f, FieldUsage usage, const char* prefKey = "") {
    f.usage = usage;
    f.prefKey = prefKey;
    return f;
}
}  // namespace detail

// ---- methods ------------------------------------------------------------
struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    // Returns false when the argument is missing or of the wrong kind.
    std::function<bool(Component*, const Json*)> call;
};

namespace detail {
template <class A> bool ArgFrom(const Json* j, A& out) {
    using D = std::decay_t<A>;
    if (!j) return false;
    if constexpr (std::is_same_v<D, bool>) { if (!j->is_boolean()) return false; out = j->get<bool>(); }
    else if constexpr (std::is_same_v<D, int>) { if (!j->is_number_integer()) return false; out = j->get<int>(); }
    else if constexpr (std::is_same_v<D, float>) { if (!j->is_number()) return false; out = j->get<float>(); }
    else if constexpr (std::is_same_v<D, std::string>) { if (!j->is_string()) return false; out = j->get<std::string>(); }
    else static_assert(sizeof(D) == 0, "unsupported method argument type");
    return true;
}
template <class C> MethodInfo MakeMethod(const char* name, void (C::*fn)()) {
    return MethodInfo{name, false, [fn](Component* c, const Json*) { (static_cast<C*>(c)->*fn)(); return true; }};
}
template <class C, class A> MethodInfo MakeMethod(const char* name, void (C::*fn)(A)) {
    return MethodInfo{name, true, [fn](Component* c, const Json* j) {
                          std::decay_t<A> a{};
                          if (!ArgFrom(j, a)) return false;
                          (static_cast<C*>(c)->*fn)(a);
                          return true;
                      }};
}
}  // namespace detail

// ---- types --------------------------------------------------------------
struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::function<Component*()> instance;  // the static `instance`, when the class has one
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

// A class of static fields (the game state store).
struct StaticTable {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view n) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Of(std::type_index t);
    static const StaticTable* FindStatics(std::string_view name);
    static std::vector<const TypeInfo*> All();
    static std::vector<const StaticTable*> AllStatics();

    static bool Add(std::type_index t, TypeInfo info);
    static bool AddStatics(StaticTable table);
};

namespace detail {
template <class C> struct Item {
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
};
template <class C> void Collect(Item<C>&) {}
template <class C, class... Rest> void Collect(Item<C>& out, FieldInfo f, Rest&&... rest) {
    out.fields.push_back(std::move(f));
    Collect(out, std::forward<Rest>(rest)...);
}
template <class C, class... Rest> void Collect(Item<C>& out, MethodInfo m, Rest&&... rest) {
    out.methods.push_back(std::move(m));
    Collect(out, std::forward<Rest>(rest)...);
}
template <class C, class... Items> bool RegisterType(const char* name, Items&&... items) {
    static_assert(std::is_base_of_v<Component, C>, "ENG_REFLECT is for components; use ENG_STRUCT for plain data");
    Item<C> all;
    Collect(all, std::forward<Items>(items)...);
    TypeInfo t;
    t.name = name;
    t.create = [] { return std::unique_ptr<Component>(new C()); };
    t.clone = [](const Component& c) { return std::unique_ptr<Component>(new C(static_cast<const C&>(c))); };
    if constexpr (requires { C::instance.get(); }) t.instance = [] { return static_cast<Component*>(C::instance.get()); };
    t.fields = std::move(all.fields);
    t.methods = std::move(all.methods);
    return TypeRegistry::Add(std::type_index(typeid(C)), std::move(t));
}
template <class... F> bool RegisterStatics(const char* name, F&&... fields) {
    StaticTable t;
    t.name = name;
    (t.fields.push_back(std::forward<F>(fields)), ...);
    return TypeRegistry::AddStatics(std::move(t));
}
template <class... F> std::vector<FieldInfo> StructFields(F&&... fields) {
    std::vector<FieldInfo> v;
    (v.push_back(std::forward<F>(fields)), ...);
    return v;
}
}  // namespace detail

// Calls a reflected method by name. Logs a warning and returns false when
// the component has no such method or the argument does not fit.
bool CallMethod(Component* c, std::string_view method, const Json* argument = nullptr);

// Reads a component's fields from a JSON object ("type" is skipped). An
// unknown field, or a state field, is an error.
void ReadFields(Component* c, const TypeInfo& type, const Json& j, LoadContext& ctx);
Json WriteFields(const Component* c, const TypeInfo& type);

// A field by the name the automation uses: "Table.field" for a table of
// static fields, "Type.instance.field" for a component through its static
// instance. Sets `object` to what the field's read/write take; on failure
// returns nullptr with the reason in `error`.
// Copies every field of `component` (of reflected type `type`) into the
// static field of the same name and type in the table `statics` names: how
// a scene's holder of resources and references publishes them into the
// game's store, one name in each table and no list of copies. Returns the
// number copied; a same-named field of another type is an error in `error`.
int PublishByName(const TypeInfo& type, Component& component, std::string_view statics, std::string& error);

const FieldInfo* FindFieldByName(std::string_view name, void*& object, std::string& error);

// Every state field of every table of static fields and of every component
// whose static instance is set, keyed by the name FindFieldByName takes.
Json StateFields();

}  // namespace eng

#define ENG_FIELD(x) ::eng::detail::MakeField(#x, &Self::x)
#define ENG_METHOD(x) ::eng::detail::MakeMethod<Self>(#x, &Self::x)
#define ENG_SFIELD(x) ::eng::detail::MakeStaticField(#x, &Self::x)
#define ENG_STATE(x) ::eng::detail::WithUsage(ENG_FIELD(x), ::eng::FieldUsage::state)
#define ENG_SSTATE(x) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state)
#define ENG_SSAVED(x, key) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state, key)

#define ENG_REFLECT(T, ...) \
    inline const bool eng_reflected_##T = [] { using Self = T; return ::eng::detail::RegisterType<Self>(#T __VA_OPT__(, ) __VA_ARGS__); }();

#define ENG_STATICS(T, ...) \
    inline const bool eng_statics_##T = [] { using Self = T; return ::eng::detail::RegisterStatics(#T __VA_OPT__(, ) __VA_ARGS__); }();

#define ENG_STRUCT(T, ...)                                                                  \
    template <> struct eng::StructInfo<T> {                                                 \
        static constexpr const char* name = #T;                                             \
        static const std::vector<::eng::FieldInfo>& Fields() {                              \
            using Self = T;                                                                 \
            static const std::vector<::eng::FieldInfo> f = ::eng::detail::StructFields(__VA_ARGS__); \
            return f;                                                                       \
        }                                                                                   \
    };

#define ENG_ENUM(E, ...)                                                  \
    template <> struct eng::EnumNames<E> {                                \
        static constexpr const char* names[] = {__VA_ARGS__};             \
    };
