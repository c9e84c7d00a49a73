#pragma once
// Reflection: every component (and every static table such as the game
// state store) lists its serialized fields and callable methods once, in a
// table in the class's own source file:
//
//   // TerrainController.cpp
//   ENG_REFLECT(TerrainController,
//       ENG_FIELD(numEditSpeed), ENG_FIELD(listIndexScenesNormal),
//       ENG_METHOD(UpdateSpeedMap))
//
// That one table serves the content loader, calls by method name (delayed
// steps, animation events, button bindings, SendMessage) and the automation
// get/set/state commands. Plain serializable structs are declared with
// ENG_STRUCT(T) beside the struct and list their fields with
// ENG_STRUCT_FIELDS in one source file; enums use ENG_ENUM beside the enum;
// classes of static fields ENG_STATICS with ENG_SFIELD and ENG_SMETHOD.
//
// This header is what a class's header needs (the registry, the field and
// type records, ENG_ENUM and ENG_STRUCT); the table macros and the JSON
// reading and writing behind them are in ReflectTable.h, included by the
// source files that hold tables. Compiling a table is costly, so each one is
// compiled once, not in every file that includes the class.
//
// Each field says what it is for. ENG_FIELD is tuning a prefab sets;
// ENG_STATE is a value the game sets while it runs: content may not set it
// (the loader refuses it with file, object and field), the automation
// `state` shows it and `set` may change it. On a table of static fields
// ENG_SSTATE is the same, and ENG_SSAVED(x, "Key") a state field kept in
// the preference store under that key.
//
// Methods (ENG_METHOD on a component, ENG_SMETHOD on a table of static
// fields) take any few arguments of bool, int, float, string and reflected
// enum types, and may return a value, which is dropped. Calls by name from
// content (buttons, clip events, delayed steps) pass one argument at most;
// the automation's `call` passes them all.
//
// Does not: reflect base-class fields automatically, overloaded methods,
// arguments of other types, or usage inside an ENG_STRUCT (a struct field
// takes the usage of the component field that holds it).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
// How a field type is read from and written to JSON; defined in ReflectTable.h.
template <class T, class Enable = void> struct FieldTraits;

namespace detail {
void ReadStruct(void* obj, const std::vector<FieldInfo>& fields, const Json& j, LoadContext& ctx, const char* typeName);
}  // namespace detail


// ---- methods ------------------------------------------------------------
// What a method argument may be: an enumeration is written by its value's name.
struct MethodArgument {
    enum class Kind { boolean, integer, number, text, enumeration } kind = Kind::boolean;
    std::vector<std::string> names;   // enumeration only: its values in order
    // "bool", "int", "float", "string" or "one of a, b, c".
    std::string Describe() const;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;   // one argument or more
    std::vector<MethodArgument> arguments;
    // The form of calls by name: no argument or one. Returns false when the
    // argument is missing or of the wrong kind, or the method takes more.
    std::function<bool(Component*, const Json*)> call;
    // Every argument in order. The count and each kind are checked before
    // anything is called; on a mismatch nothing happens and it returns false
    // with the reason in `error`. A static method ignores the component.
    std::function<bool(Component*, const std::vector<Json>&, std::string& error)> invoke;
    // "(bool, int)", the argument kinds as Describe writes them.
    std::string Signature() const;
};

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
    std::vector<MethodInfo> methods;   // static functions
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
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

// A method by the name the automation's `call` uses, resolved as
// FindFieldByName resolves a field: "Table.Method" for a static function of
// a table of static fields, "Type.instance.Method" for a method of a
// one-per-process component. Sets `object` to the component to call it on
// (nullptr for a static one); on failure returns nullptr with the reason.
const MethodInfo* FindMethodByName(std::string_view name, Component*& object, std::string& error);

// Every state field of every table of static fields and of every component
// whose static instance is set, keyed by the name FindFieldByName takes.
Json StateFields();

}  // namespace eng

// Declares a plain struct as reflected; its fields are listed once, with
// ENG_STRUCT_FIELDS, in a source file.
#define ENG_STRUCT(T)                                                   \
    template <> struct eng::StructInfo<T> {                             \
        static constexpr const char* name = #T;                         \
        static const std::vector<::eng::FieldInfo>& Fields();          \
    };

#define ENG_ENUM(E, ...)                                                  \
    template <> struct eng::EnumNames<E> {                                \
        static constexpr const char* names[] = {__VA_ARGS__};             \
    };
