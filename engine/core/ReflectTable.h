#pragma once
// The reflection tables' half that reads and writes JSON: the field traits,
// the field and method records and the table macros (see Reflect.h). Only
// source files that hold a table, or read a field type's JSON themselves,
// include this.
#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <type_traits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"

namespace eng {

namespace detail {
template <class T, class = void> struct HasStructInfo : std::false_type {};
template <class T> struct HasStructInfo<T, std::void_t<decltype(StructInfo<T>::Fields())>> : std::true_type {};
template <class T, class = void> struct HasEnumNames : std::false_type {};
template <class T> struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::names)>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
}  // namespace detail

// ---- field traits -------------------------------------------------------
template <class T, class Enable> struct FieldTraits {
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

// One row of a table as written: plain data, so that a table of any length
// compiles to a short array and a loop. The field and method records, with
// their std::function halves, are built when the table registers, by one
// small function per field type or method signature; built inline in one
// expression, a long table took the optimiser quadratic time.
struct TableRow {
    enum class Kind { field, method } kind = Kind::field;
    const char* name = "";
    FieldUsage usage = FieldUsage::content;
    const char* prefKey = "";
    FieldInfo (*buildField)(const TableRow&) = nullptr;
    MethodInfo (*buildMethod)(const TableRow&) = nullptr;
    // The member, static or method pointer the row names, as bytes.
    alignas(void*) unsigned char pointer[2 * sizeof(void*)] = {};
};

template <class P> void StorePointer(TableRow& row, P p) {
    static_assert(std::is_trivially_copyable_v<P> && sizeof(P) <= sizeof(row.pointer), "pointer too large for a row");
    std::memcpy(row.pointer, &p, sizeof p);
}
template <class P> P LoadPointer(const TableRow& row) {
    P p;
    std::memcpy(&p, row.pointer, sizeof p);
    return p;
}

template <class C, class T> FieldInfo BuildMemberField(const TableRow& row) {
    const auto member = LoadPointer<T C::*>(row);
    FieldInfo f;
    f.name = row.name;
    f.read = [member](void* o, const Json& j, LoadContext& c) { FieldTraits<T>::Read(j, static_cast<C*>(o)->*member, c); };
    f.write = [member](const void* o) { return FieldTraits<T>::Write(static_cast<const C*>(o)->*member); };
    f.remap = [member](void* o, const RemapTable& m) { RemapValue(static_cast<C*>(o)->*member, m); };
    f.type = std::type_index(typeid(T));
    f.address = [member](void* o) -> void* { return &(static_cast<C*>(o)->*member); };
    f.assign = &AssignAs<T>;
    return f;
}
template <class T> FieldInfo BuildStaticField(const TableRow& row) {
    T* const address = LoadPointer<T*>(row);
    FieldInfo f;
    f.name = row.name;
    f.read = [address](void*, const Json& j, LoadContext& c) { FieldTraits<T>::Read(j, *address, c); };
    f.write = [address](const void*) { return FieldTraits<T>::Write(*address); };
    f.remap = [](void*, const RemapTable&) {};
    f.type = std::type_index(typeid(T));
    f.address = [address](void*) -> void* { return address; };
    f.assign = &AssignAs<T>;
    return f;
}
template <class C, class T> TableRow MakeField(const char* name, T C::*member) {
    TableRow row;
    row.name = name;
    row.buildField = &BuildMemberField<C, T>;
    StorePointer(row, member);
    return row;
}
template <class T> TableRow MakeStaticField(const char* name, T* address) {
    TableRow row;
    row.name = name;
    row.buildField = &BuildStaticField<T>;
    StorePointer(row, address);
    return row;
}
constexpr TableRow WithUsage(TableRow row, FieldUsage usage, const char* prefKey = "") {
    row.usage = usage;
    row.prefKey = prefKey;
    return row;
}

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
template <class C> MethodInfo BuildMethod(const TableRow& row) {
    const auto fn = LoadPointer<void (C::*)()>(row);
    return MethodInfo{row.name, false, [fn](Component* c, const Json*) { (static_cast<C*>(c)->*fn)(); return true; }};
}
template <class C, class A> MethodInfo BuildMethodWithArgument(const TableRow& row) {
    const auto fn = LoadPointer<void (C::*)(A)>(row);
    return MethodInfo{row.name, true, [fn](Component* c, const Json* j) {
                          std::decay_t<A> a{};
                          if (!ArgFrom(j, a)) return false;
                          (static_cast<C*>(c)->*fn)(a);
                          return true;
                      }};
}
template <class C> TableRow MakeMethod(const char* name, void (C::*fn)()) {
    TableRow row;
    row.kind = TableRow::Kind::method;
    row.name = name;
    row.buildMethod = &BuildMethod<C>;
    StorePointer(row, fn);
    return row;
}
template <class C, class A> TableRow MakeMethod(const char* name, void (C::*fn)(A)) {
    TableRow row;
    row.kind = TableRow::Kind::method;
    row.name = name;
    row.buildMethod = &BuildMethodWithArgument<C, A>;
    StorePointer(row, fn);
    return row;
}

// The registry's side, compiled once (Reflect.cpp): the rows become records.
bool RegisterRows(std::type_index type, TypeInfo info, std::initializer_list<TableRow> rows);
bool RegisterStatics(const char* name, std::initializer_list<TableRow> rows);
std::vector<FieldInfo> StructFields(std::initializer_list<TableRow> rows);

template <class C> bool RegisterType(const char* name, std::initializer_list<TableRow> rows) {
    static_assert(std::is_base_of_v<Component, C>, "ENG_REFLECT is for components; use ENG_STRUCT for plain data");
    TypeInfo t;
    t.name = name;
    t.create = [] { return std::unique_ptr<Component>(new C()); };
    t.clone = [](const Component& c) { return std::unique_ptr<Component>(new C(static_cast<const C&>(c))); };
    if constexpr (requires { C::instance.get(); }) t.instance = [] { return static_cast<Component*>(C::instance.get()); };
    return RegisterRows(std::type_index(typeid(C)), std::move(t), rows);
}
}  // namespace detail

}  // namespace eng

#define ENG_FIELD(x) ::eng::detail::MakeField(#x, &Self::x)
#define ENG_METHOD(x) ::eng::detail::MakeMethod<Self>(#x, &Self::x)
#define ENG_SFIELD(x) ::eng::detail::MakeStaticField(#x, &Self::x)
#define ENG_STATE(x) ::eng::detail::WithUsage(ENG_FIELD(x), ::eng::FieldUsage::state)
#define ENG_SSTATE(x) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state)
#define ENG_SSAVED(x, key) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state, key)

#define ENG_REFLECT(T, ...) \
    inline const bool eng_reflected_##T = [] { using Self = T; return ::eng::detail::RegisterType<Self>(#T, {__VA_ARGS__}); }();

#define ENG_STATICS(T, ...) \
    inline const bool eng_statics_##T = [] { using Self = T; return ::eng::detail::RegisterStatics(#T, {__VA_ARGS__}); }();

// The fields of a struct declared with ENG_STRUCT(T), in one source file.
#define ENG_STRUCT_FIELDS(T, ...)                                                           \
    const std::vector<::eng::FieldInfo>& eng::StructInfo<T>::Fields() {                    \
        using Self = T;                                                                     \
        static const std::vector<::eng::FieldInfo> f = ::eng::detail::StructFields({__VA_ARGS__}); \
        return f;                                                                           \
    }
