/*
 * Turns the rows of a reflection table into records that reach a field or method through
 * type-erased pointers. A table macro makes a list of TableRow values, each holding a name, a
 * pointer stored as bytes and the builder instantiated for that pointer's type. Registration
 * receives the list, and the builder restores the typed pointer and captures it in the record's
 * lambdas. Field lambdas go through FieldTraits, which recurses for lists and structs, while
 * method lambdas are made by SetCalls, which checks JSON arguments before it calls. References to
 * objects need two more steps, a fix-up after loading and a Remap after copying.
 */
#pragma once
// The reflection tables' half that reads and writes JSON: the field traits,
// the field and method records and the table macros (see Reflect.h). Only
// source files that hold a table, or read a field type's JSON themselves,
// include this.
#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <tuple>
#include <utility>
#include <type_traits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"

namespace eng {

namespace detail {
// True once ENG_STRUCT(T) has been seen. The compiler fixes the answer at the first use for T, so
// the declaration must come before any table or trait that uses the struct; the same holds for
// HasEnumNames and ENG_ENUM.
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
    // The condition depends on T so that it fails only when an unsupported type is really used; a
    // plain false could reject the template itself.
    static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

// The plain types read and write out of line (ReflectTraits.cpp), so that a
// table's file compiles only what is particular to its own fields.
template <> struct FieldTraits<bool> {
    static void Read(const Json& j, bool& v, LoadContext& c);
    static Json Write(const bool& v);
};
template <> struct FieldTraits<int> {
    static void Read(const Json& j, int& v, LoadContext& c);
    static Json Write(const int& v);
};
template <> struct FieldTraits<float> {
    static void Read(const Json& j, float& v, LoadContext& c);
    static Json Write(const float& v);
};
template <> struct FieldTraits<double> {
    static void Read(const Json& j, double& v, LoadContext& c);
    static Json Write(const double& v);
};
template <> struct FieldTraits<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext& c);
    static Json Write(const std::string& v);
};
template <> struct FieldTraits<Vec2> {
    static void Read(const Json& j, Vec2& v, LoadContext& c);
    static Json Write(const Vec2& v);
};
template <> struct FieldTraits<Vec3> {
    static void Read(const Json& j, Vec3& v, LoadContext& c);
    static Json Write(const Vec3& v);
};
template <> struct FieldTraits<Vec4> {
    static void Read(const Json& j, Vec4& v, LoadContext& c);
    static Json Write(const Vec4& v);
};

namespace detail {
// The parts of the templates below that do not depend on the field's type.
[[noreturn]] void FailExpected(LoadContext& c, const char* expected, const Json& got);
// Returns an index below count or fails through the context, so callers can cast the result
// without a check of their own.
size_t ReadEnumIndex(const Json& j, const char* const* names, size_t count, LoadContext& c);
bool IsList(const Json& j);
size_t ListSize(const Json& j);
const Json& ListItem(const Json& j, size_t i);
Json NewList();
void Append(Json& list, Json item);
// A reference field: what Ref<T>::Read needs to know of T.
struct RefKind {
    // Handed to findAsset, so that the lookup returns an asset of the right kind.
    std::type_index type;
    bool asset;                              // named asset, else an object in the tree or a prefab
    // Used for object references only; ReadRef handles an asset before it would need this.
    Object* (*pick)(GameObject* target);     // the field's target on that object, or nullptr
    // The value is cast down to T without a check, so it must be null or really a T, as the
    // results of pick are.
    void (*set)(void* slot, Object* value);  // stores into the Ref<T> at slot
};
void ReadRef(const Json& j, void* slot, const RefKind& kind, LoadContext& c);
Json WriteStruct(const void* v, const std::vector<FieldInfo>& fields);
}  // namespace detail

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E> && detail::HasEnumNames<E>::value>> {
    static void Read(const Json& j, E& v, LoadContext& c) {
        // The index becomes the enum value directly, so the enumerators must count up from 0 in
        // the order of the names: with names a, b, c the text "c" gives the value 2.
        v = static_cast<E>(detail::ReadEnumIndex(j, EnumNames<E>::names, std::size(EnumNames<E>::names), c));
    }
    // A value past the end of the names is written as "?".
    static Json Write(const E& v) { return EnumName(v); }
};

template <class T> struct FieldTraits<std::vector<T>> {
    // The list gets its full size before an element is read, because ReadRef keeps the address of
    // a reference element for a later fix-up. Growing or moving the list before the fix-ups have
    // run would leave that address dangling.
    static void Read(const Json& j, std::vector<T>& v, LoadContext& c) {
        if (!detail::IsList(j)) detail::FailExpected(c, "a list", j);
        std::string base = c.field;
        const size_t n = detail::ListSize(j);
        // Clearing first makes the elements start from their defaults; resize alone would keep old
        // values in fields the JSON leaves out.
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // Extends the field name so that an error points at the element: for a field "points"
            // the second one reads "points[1]", and nested lists add a further index.
            c.field = base + "[" + std::to_string(i) + "]";
            FieldTraits<T>::Read(detail::ListItem(j, i), v[i], c);
        }
        // Without this, an error in what is read next would still name the last element.
        c.field = base;
    }
    static Json Write(const std::vector<T>& v) {
        Json out = detail::NewList();
        for (const auto& e : v) detail::Append(out, FieldTraits<T>::Write(e));
        return out;
    }
    static void Remap(std::vector<T>& v, const RemapTable& m) {
        // Compiles to nothing for elements without a Remap, such as numbers, so that a list of a
        // supported type can be given to RemapValue.
        if constexpr (requires(T& e, const RemapTable& t) { FieldTraits<T>::Remap(e, t); })
            for (auto& e : v) FieldTraits<T>::Remap(e, m);
    }
};

template <class T> struct FieldTraits<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, LoadContext& c) {
        // Static because ReadRef's fix-ups keep a pointer to it and run after this call has
        // returned.
        static const detail::RefKind kind{std::type_index(typeid(T)), std::is_base_of_v<Asset, T>, &Pick,
                                          [](void* slot, Object* value) { *static_cast<Ref<T>*>(slot) = static_cast<T*>(value); }};
        detail::ReadRef(j, &v, kind, c);
    }
    // Finds what the field refers to on the given object: the object itself for a Ref<GameObject>,
    // otherwise its component of type T, with nullptr when it has none.
    static Object* Pick(GameObject* target) {
        if constexpr (std::is_same_v<T, GameObject>) return target;
        else if constexpr (std::is_base_of_v<Asset, T>) return nullptr;
        else return target->GetComponent<T>();
    }
    static Json Write(const Ref<T>& v) {
        // Null reads back as an empty reference. A component is written as the name of the object
        // that holds it.
        if (!v) return nullptr;
        if constexpr (std::is_base_of_v<Asset, T>) return v->assetName;
        else if constexpr (std::is_same_v<T, GameObject>) return v->name;
        else return v->gameObject()->name;
    }
    // Redirects a reference after its owner was copied: a target listed in the map is replaced by
    // its counterpart. A target that is not listed keeps its place, and asset references are left
    // alone, so copies share the asset.
    static void Remap(Ref<T>& v, const RemapTable& m) {
        if constexpr (!std::is_base_of_v<Asset, T>) {
            // get(), not the raw pointer: a reference to a destroyed object
            // stays empty even if a template object now has its address.
            T* raw = v.get();
            if (!raw) return;
            // The map is keyed by the Object address, hence the cast. Casting the result back to T
            // relies on each entry pairing an object with one of the same type.
            auto it = m.find(static_cast<const Object*>(raw));
            if (it != m.end()) v = static_cast<T*>(it->second);
        }
    }
};

template <class S> struct FieldTraits<S, std::enable_if_t<detail::HasStructInfo<S>::value>> {
    static void Read(const Json& j, S& v, LoadContext& c) {
        detail::ReadStruct(&v, StructInfo<S>::Fields(), j, c, StructInfo<S>::name);
    }
    static Json Write(const S& v) { return detail::WriteStruct(&v, StructInfo<S>::Fields()); }
    static void Remap(S& v, const RemapTable& m) {
        // Calls remap without testing it, which works because both field builders set it, if only
        // to an empty function.
        for (const auto& f : StructInfo<S>::Fields()) f.remap(&v, m);
    }
};

namespace detail {
// Lets RemapValue skip types that hold no references, so a new field type needs a Remap only when
// it can contain one.
template <class T, class = void> struct HasRemap : std::false_type {};
template <class T> struct HasRemap<T, std::void_t<decltype(FieldTraits<T>::Remap(std::declval<T&>(), std::declval<const RemapTable&>()))>> : std::true_type {};

template <class T> void RemapValue(T& v, const RemapTable& m) {
    if constexpr (HasRemap<T>::value) FieldTraits<T>::Remap(v, m);
}

// Neither cast is checked: both pointers must address a T, so compare the two fields' `type`
// before calling `assign`.
template <class T> void AssignAs(void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); }

// One row of a table as written: plain data, so that a table of any length
// compiles to a short array and a loop. The field and method records, with
// their std::function halves, are built when the table registers, by one
// small function per field type or method signature; built inline in one
// expression, a long table took the optimiser quadratic time.
struct TableRow {
    // Tells which builder is set: buildField for a field, buildMethod for a method. The other one
    // stays null.
    enum class Kind { field, method } kind = Kind::field;
    const char* name = "";
    FieldUsage usage = FieldUsage::content;
    const char* prefKey = "";
    FieldInfo (*buildField)(const TableRow&) = nullptr;
    MethodInfo (*buildMethod)(const TableRow&) = nullptr;
    // The member, static or method pointer the row names, as bytes.
    alignas(void*) unsigned char pointer[2 * sizeof(void*)] = {};
};

// Copies the bytes because a pointer to member cannot be cast to void*. Member function pointers
// are often two words, 16 bytes on a 64-bit platform, which is what a row holds; a larger one
// stops the build here.
template <class P> void StorePointer(TableRow& row, P p) {
    static_assert(std::is_trivially_copyable_v<P> && sizeof(P) <= sizeof(row.pointer), "pointer too large for a row");
    std::memcpy(row.pointer, &p, sizeof p);
}
// P must be exactly the type that was stored, since the row does not record it. Each Make function
// guarantees this by choosing the builder for the same pointer type it stores.
template <class P> P LoadPointer(const TableRow& row) {
    P p;
    std::memcpy(&p, row.pointer, sizeof p);
    return p;
}

// The records cast void* straight to C*, which adjusts nothing, so the caller must pass the
// address of the C object itself. Usage and prefKey stay at FieldInfo's defaults here, so a caller
// that needs the row's values copies them over.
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
// Captures the variable's address, so the object pointer given to the lambdas is ignored and may
// be null.
template <class T> FieldInfo BuildStaticField(const TableRow& row) {
    T* const address = LoadPointer<T*>(row);
    FieldInfo f;
    f.name = row.name;
    f.read = [address](void*, const Json& j, LoadContext& c) { FieldTraits<T>::Read(j, *address, c); };
    f.write = [address](const void*) { return FieldTraits<T>::Write(*address); };
    // Empty but set, so that remap can be called on a static field as on any other; there is one
    // static value, not one per copy.
    f.remap = [](void*, const RemapTable&) {};
    f.type = std::type_index(typeid(T));
    f.address = [address](void*) -> void* { return address; };
    f.assign = &AssignAs<T>;
    return f;
}
// C is deduced as the class that declares the member: for an inherited x, &Self::x is a pointer to
// a member of the base, and the record then casts the object to that base.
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
// Takes and returns the row by value, so it can wrap another row macro inside the table's list.
constexpr TableRow WithUsage(TableRow row, FieldUsage usage, const char* prefKey = "") {
    row.usage = usage;
    row.prefKey = prefKey;
    return row;
}

// ---- method arguments ----
template <class A> MethodArgument ArgumentOf() {
    using D = std::decay_t<A>;
    // Arguments live in a local tuple during the call, so anything written through a mutable
    // reference would be lost.
    static_assert(!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                  "a method argument is passed by value or const reference");
    MethodArgument a;
    // The match is on the exact type after const and reference are dropped: const std::string&
    // counts as text, while double or unsigned stops the build.
    if constexpr (std::is_same_v<D, bool>) a.kind = MethodArgument::Kind::boolean;
    else if constexpr (std::is_same_v<D, int>) a.kind = MethodArgument::Kind::integer;
    else if constexpr (std::is_same_v<D, float>) a.kind = MethodArgument::Kind::number;
    else if constexpr (std::is_same_v<D, std::string>) a.kind = MethodArgument::Kind::text;
    else if constexpr (std::is_enum_v<D> && HasEnumNames<D>::value) {
        a.kind = MethodArgument::Kind::enumeration;
        for (const char* n : EnumNames<D>::names) a.names.emplace_back(n);
    } else static_assert(sizeof(D) == 0, "unsupported method argument type");
    return a;
}
// The type-free halves (Reflect.cpp): a value of a plain kind, an enum
// value's index, and the messages.
bool ReadPlainArgument(const Json& j, MethodArgument::Kind kind, void* out);
bool ReadEnumArgument(const Json& j, const char* const* names, size_t count, size_t& index);
std::string ArgumentCountError(size_t expected, size_t got);
std::string ArgumentKindError(size_t index, const MethodArgument& expected, const Json& got);

// Returns false when the value does not fit, instead of failing through a LoadContext, as calls
// have none. An enum index is cast as in FieldTraits, so the same numbering from 0 is required.
template <class D> bool ReadArgument(const Json& j, D& out) {
    if constexpr (std::is_enum_v<D>) {
        size_t index = 0;
        if (!ReadEnumArgument(j, EnumNames<D>::names, std::size(EnumNames<D>::names), index)) return false;
        out = static_cast<D>(index);
        return true;
    } else {
        return ReadPlainArgument(j, ArgumentOf<D>().kind, &out);
    }
}
// Reads every argument into `values`; nothing is called unless all fit.
template <class... A, size_t... I>
bool ReadArguments(const std::vector<Json>& args, std::tuple<std::decay_t<A>...>& values, std::string& error,
                   std::index_sequence<I...>) {
    // Must come first: the expressions below index args without a bounds check.
    if (args.size() != sizeof...(A)) {
        error = ArgumentCountError(sizeof...(A), args.size());
        return false;
    }
    // Arguments are read from left to right, and the first misfit stops the rest. If the second of
    // three is wrong, the error is made for index 1 and the third is not read, so it cannot
    // overwrite the message.
    bool ok = true;
    ((ok = ok && (ReadArgument(args[I], std::get<I>(values)) ||
                  (error = ArgumentKindError(I, ArgumentOf<A>(), args[I]), false))),
     ...);
    return ok;
}

// Both call forms of a method whose arguments are A...; `f(component, values...)` calls it.
template <class... A, class F> void SetCalls(MethodInfo& m, F f) {
    // Each lambda below holds its own copy of f, so the records stay usable after the builder has
    // returned.
    m.arguments = {ArgumentOf<A>()...};
    m.takesArgument = sizeof...(A) > 0;
    m.invoke = [f](Component* c, const std::vector<Json>& args, std::string& error) {
        // Decayed types make the tuple own its values, so a const std::string& parameter refers to
        // a string that lives until the call ends.
        std::tuple<std::decay_t<A>...> values;
        if (!ReadArguments<A...>(args, values, error, std::index_sequence_for<A...>{})) return false;
        std::apply([&](auto&... v) { f(c, v...); }, values);
        return true;
    };
    // Without building a list: calls by name run every frame and must not allocate.
    m.call = [f](Component* c, const Json* j) {
        // A method without arguments ignores a JSON value that is passed anyway and still returns
        // true.
        if constexpr (sizeof...(A) == 0) {
            f(c);
            return true;
        } else if constexpr (sizeof...(A) == 1) {
            std::tuple<std::decay_t<A>...> values;
            // Tests for a missing argument before reading it; in either failure the method is not
            // called.
            if (!j || !ReadArgument(*j, std::get<0>(values))) return false;
            f(c, std::get<0>(values));
            return true;
        } else {
            return false;
        }
    };
}
// P is the whole member function pointer type, so const and non-const methods share this builder.
template <class C, class P, class R, class... A> MethodInfo BuildMemberMethod(const TableRow& row) {
    const auto fn = LoadPointer<P>(row);
    MethodInfo m;
    m.name = row.name;
    // The cast to C is unchecked: the component must be non-null and of the class whose table
    // holds the record.
    SetCalls<A...>(m, [fn](Component* c, auto&... v) { (static_cast<C*>(c)->*fn)(v...); });
    return m;
}
template <class R, class... A> MethodInfo BuildStaticMethod(const TableRow& row) {
    const auto fn = LoadPointer<R (*)(A...)>(row);
    MethodInfo m;
    m.name = row.name;
    SetCalls<A...>(m, [fn](Component*, auto&... v) { fn(v...); });
    return m;
}
// Needs its const twin below because const is part of a member function pointer's type.
template <class C, class R, class... A> TableRow MakeMethod(const char* name, R (C::*fn)(A...)) {
    TableRow row;
    row.kind = TableRow::Kind::method;
    row.name = name;
    row.buildMethod = &BuildMemberMethod<C, R (C::*)(A...), R, A...>;
    StorePointer(row, fn);
    return row;
}
template <class C, class R, class... A> TableRow MakeMethod(const char* name, R (C::*fn)(A...) const) {
    TableRow row;
    row.kind = TableRow::Kind::method;
    row.name = name;
    row.buildMethod = &BuildMemberMethod<C, R (C::*)(A...) const, R, A...>;
    StorePointer(row, fn);
    return row;
}
// A method the class inherits, listed in the derived class's table.
template <class C, class B, class R, class... A>
    requires(!std::is_same_v<B, C> && std::is_base_of_v<B, C>)
TableRow MakeMethod(const char* name, R (B::*fn)(A...)) {
    // Converts the base's pointer into one of C, so that the record casts the component to C as
    // for C's own methods. The constraint keeps this overload out when C declares the method
    // itself.
    return MakeMethod<C, R, A...>(name, static_cast<R (C::*)(A...)>(fn));
}
template <class C, class B, class R, class... A>
    requires(!std::is_same_v<B, C> && std::is_base_of_v<B, C>)
TableRow MakeMethod(const char* name, R (B::*fn)(A...) const) {
    return MakeMethod<C, R, A...>(name, static_cast<R (C::*)(A...) const>(fn));
}
template <class R, class... A> TableRow MakeStaticMethod(const char* name, R (*fn)(A...)) {
    TableRow row;
    row.kind = TableRow::Kind::method;
    row.name = name;
    row.buildMethod = &BuildStaticMethod<R, A...>;
    StorePointer(row, fn);
    return row;
}

// The registry's side, compiled once (Reflect.cpp): the rows become records.
bool RegisterRows(std::type_index type, TypeInfo info, std::initializer_list<TableRow> rows);
// The array behind `rows` lasts only for the call, as in the other two functions here, so the
// records must be built before returning and the list must not be kept.
bool RegisterStatics(const char* name, std::initializer_list<TableRow> rows);
std::vector<FieldInfo> StructFields(std::initializer_list<TableRow> rows);

template <class C> bool RegisterType(const char* name, std::initializer_list<TableRow> rows) {
    static_assert(std::is_base_of_v<Component, C>, "ENG_REFLECT is for components; use ENG_STRUCT for plain data");
    TypeInfo t;
    t.name = name;
    // Requires a default constructor that can be reached from here.
    t.create = [] { return std::unique_ptr<Component>(new C()); };
    // The source must really be a C. The copy constructor takes references as they are, so they
    // keep their old targets until the fields' remap has run.
    t.clone = [](const Component& c) { return std::unique_ptr<Component>(new C(static_cast<const C&>(c))); };
    // Present only when C has a static `instance` with get(). It is asked at each call, so the
    // answer follows the current instance; for other classes the function stays empty and must be
    // tested before use.
    if constexpr (requires { C::instance.get(); }) t.instance = [] { return static_cast<Component*>(C::instance.get()); };
    return RegisterRows(std::type_index(typeid(C)), std::move(t), rows);
}
}  // namespace detail

}  // namespace eng

// The row macros use the alias Self, which the table macros define, so they work only inside a
// table.
#define ENG_FIELD(x) ::eng::detail::MakeField(#x, &Self::x)
// Passing Self explicitly lets an inherited method reach the overloads that convert its pointer.
#define ENG_METHOD(x) ::eng::detail::MakeMethod<Self>(#x, &Self::x)
// For a static member &Self::x is an ordinary pointer, so using this on a non-static member, or
// ENG_FIELD on a static one, does not compile.
#define ENG_SFIELD(x) ::eng::detail::MakeStaticField(#x, &Self::x)
#define ENG_SMETHOD(x) ::eng::detail::MakeStaticMethod(#x, &Self::x)
#define ENG_STATE(x) ::eng::detail::WithUsage(ENG_FIELD(x), ::eng::FieldUsage::state)
#define ENG_SSTATE(x) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state)
// ENG_SSAVED(coins, "Coins") gives a row with usage state and prefKey "Coins".
#define ENG_SSAVED(x, key) ::eng::detail::WithUsage(ENG_SFIELD(x), ::eng::FieldUsage::state, key)

// Registration runs as the variable is initialised at program start. The order between source
// files is not fixed, so a table must not count on another being registered already. T becomes
// part of the variable's name and must be written without a namespace.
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
