/*
 * Keeps the registry of reflected types and static tables and uses it to load, save, inspect and
 * call members by name. Registration turns table rows into field and method descriptions, and
 * lookups hand out pointers into the registry's own storage. ReadFields and WriteFields move
 * values between JSON and a component through those descriptions, while the by-name finders
 * resolve dotted paths to a member and the object it belongs to. Content errors throw through
 * LoadContext, whereas lookups and calls report failure by return value with an error string or a
 * log line. Types must be registered before content that names them is read.
 */
#include "engine/core/Reflect.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "engine/core/ReflectTable.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {
// Types and tables are held by unique_ptr, so the pointers in the maps and those given to callers
// stay valid while the containers grow.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::string, std::unique_ptr<StaticTable>, std::less<>> statics;
};
// Built on first use, so registrations that run during static initialisation find it ready
// whatever the order of source files.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

// Joins only the parts that are set, for example "(content): Root/Child: Mover.speed" when no file
// is known.
std::string LoadContext::Where() const {
    std::string w = file.empty() ? std::string("(content)") : file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!field.empty()) w += ": " + field;
    return w;
}

// Always throws. Callers rely on that and use a pointer right after the check that would have
// failed.
void LoadContext::Fail(const std::string& what) const { throw ContentError(Where() + ": " + what); }

// A linear search with exact, case-sensitive names. The result points into the fields vector, so
// it holds only while that vector is unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const FieldInfo* StaticTable::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* StaticTable::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Plain kinds return at once; an enumeration leaves the switch and lists its accepted names, as in
// "one of Low, High".
std::string MethodArgument::Describe() const {
    switch (kind) {
        case Kind::boolean: return "bool";
        case Kind::integer: return "int";
        case Kind::number: return "float";
        case Kind::text: return "string";
        case Kind::enumeration: break;
    }
    std::string out = "one of ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

std::string MethodInfo::Signature() const {
    std::string out = "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const MethodArgument& a = arguments[i];
        // Enumerations shrink to "enum" here, since listing the names would swamp the signature:
        // "(int, enum)".
        out += (i ? ", " : "") + (a.kind == MethodArgument::Kind::enumeration ? std::string("enum") : a.Describe());
    }
    return out + ")";
}

bool TypeRegistry::Add(std::type_index t, TypeInfo info) {
    auto& r = Reg();
    // Checked before anything is stored, so the first registration stays intact. The refused type
    // gets no index entry either, and Of will not find it through this call.
    if (r.byName.count(info.name)) {
        Log::Error("reflection: type ", info.name, " registered twice");
        return false;
    }
    r.types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    const TypeInfo* p = r.types.back().get();
    r.byType[t] = p;
    // The name is read through p because info has been moved from by now.
    r.byName[p->name] = p;
    return true;
}

bool TypeRegistry::AddStatics(StaticTable table) {
    auto& r = Reg();
    // Copied out first because the table is moved from in the next statement. A later table with
    // the same name replaces the earlier one, unlike types, where the first is kept.
    std::string name = table.name;
    r.statics[name] = std::make_unique<StaticTable>(std::move(table));
    return true;
}

namespace detail {
namespace {
// Usage and preference key belong to the row, so they are laid over whatever the row's builder
// produced.
FieldInfo BuildField(const TableRow& row) {
    FieldInfo f = row.buildField(row);
    f.usage = row.usage;
    f.prefKey = row.prefKey;
    return f;
}
}  // namespace

// Rows are split by kind but keep their order, so WriteFields visits the fields as they were
// listed.
bool RegisterRows(std::type_index type, TypeInfo info, std::initializer_list<TableRow> rows) {
    for (const TableRow& row : rows) {
        if (row.kind == TableRow::Kind::field) info.fields.push_back(BuildField(row));
        else info.methods.push_back(row.buildMethod(row));
    }
    return TypeRegistry::Add(type, std::move(info));
}

bool RegisterStatics(const char* name, std::initializer_list<TableRow> rows) {
    StaticTable t;
    t.name = name;
    for (const TableRow& row : rows) {
        if (row.kind == TableRow::Kind::field) t.fields.push_back(BuildField(row));
        else t.methods.push_back(row.buildMethod(row));
    }
    return TypeRegistry::AddStatics(std::move(t));
}

// Takes every row as a field without looking at its kind, so only field rows may be passed.
std::vector<FieldInfo> StructFields(std::initializer_list<TableRow> rows) {
    std::vector<FieldInfo> fields;
    fields.reserve(rows.size());
    for (const TableRow& row : rows) fields.push_back(BuildField(row));
    return fields;
}

// out must point to the C++ type that matches kind: bool, int, float or std::string. When the
// result is false, out is left untouched.
bool ReadPlainArgument(const Json& j, MethodArgument::Kind kind, void* out) {
    switch (kind) {
        case MethodArgument::Kind::boolean:
            if (!j.is_boolean()) return false;
            *static_cast<bool*>(out) = j.get<bool>();
            return true;
        case MethodArgument::Kind::integer:
            // A JSON 3.0 is a float and is refused here, whereas the number case below also
            // accepts a plain 3.
            if (!j.is_number_integer()) return false;
            // Compared in the wider type before narrowing, so 3000000000 is refused instead of
            // wrapping.
            if (j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX) return false;
            *static_cast<int*>(out) = j.get<int>();
            return true;
        case MethodArgument::Kind::number:
            if (!j.is_number()) return false;
            *static_cast<float*>(out) = j.get<float>();
            return true;
        case MethodArgument::Kind::text:
            if (!j.is_string()) return false;
            *static_cast<std::string*>(out) = j.get<std::string>();
            return true;
        case MethodArgument::Kind::enumeration: break;
    }
    return false;
}

bool ReadEnumArgument(const Json& j, const char* const* names, size_t count, size_t& index) {
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (size_t i = 0; i < count; ++i)
            if (name == names[i]) {
                index = i;
                return true;
            }
        return false;
    }
    // Content written before the names were used gives the index.
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() < static_cast<long long>(count)) {
        // With three names, 0 to 2 are accepted, while 3 and -1 fall through to failure and leave
        // index unchanged.
        index = static_cast<size_t>(j.get<long long>());
        return true;
    }
    return false;
}

// Only the expected count carries the noun, which turns singular for one: "takes 1 argument, got
// 3".
std::string ArgumentCountError(size_t expected, size_t got) {
    auto count = [](size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    return "takes " + count(expected) + ", got " + std::to_string(got);
}

std::string ArgumentKindError(size_t index, const MethodArgument& expected, const Json& got) {
    // The index counts from zero, but the message counts from one.
    return "argument " + std::to_string(index + 1) + ": expected " + expected.Describe() + ", got " + got.dump();
}
}  // namespace detail

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(std::type_index t) {
    auto& r = Reg();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second;
}

const StaticTable* TypeRegistry::FindStatics(std::string_view name) {
    auto& r = Reg();
    auto it = r.statics.find(name);
    return it == r.statics.end() ? nullptr : it->second.get();
}

// Returns the types in order of registration; AllStatics follows the map and is sorted by name.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& t : Reg().types) out.push_back(t.get());
    return out;
}

std::vector<const StaticTable*> TypeRegistry::AllStatics() {
    std::vector<const StaticTable*> out;
    for (const auto& [name, t] : Reg().statics) out.push_back(t.get());
    return out;
}

namespace {
// "Table.member" or "Type.instance.member": the table, or the type read
// through its static instance, and the member's name. `what` names the
// member kind in messages ("field", "method"), `use` what the instance is
// for ("read", "call").
struct NamedOwner {
    std::string owner;
    const StaticTable* table = nullptr;
    const TypeInfo* type = nullptr;
    // A view into the name given to ResolveOwner, so it must not outlive that string.
    std::string_view member;
};
// Splits at the first dot and fills either table or type. "Player.instance.speed" gives owner
// "Player" and member "speed". Whether the member exists is left to the caller.
bool ResolveOwner(std::string_view name, const char* what, const char* use, NamedOwner& out, std::string& error) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        error = std::string("expected Modules.") + what + " or Type.instance." + what + ", got \"" + std::string(name) + "\"";
        return false;
    }
    out.owner = std::string(name.substr(0, dot));
    const std::string_view rest = name.substr(dot + 1);
    // Static tables are tried first, so a table hides a type of the same name.
    if ((out.table = TypeRegistry::FindStatics(out.owner))) {
        out.member = rest;
        return true;
    }
    out.type = TypeRegistry::Find(out.owner);
    if (!out.type) {
        error = "unknown name \"" + out.owner + "\"";
        return false;
    }
    constexpr std::string_view through = "instance.";
    // This only checks that the type offers an instance function; the callers still have to handle
    // one that returns null.
    if (rest.substr(0, through.size()) != through || !out.type->instance) {
        error = out.owner + " has no static instance to " + use + " through";
        return false;
    }
    out.member = rest.substr(through.size());
    return true;
}
}  // namespace

// object stays null for a static field as well as on failure, so success must be judged by the
// returned pointer. error is written only on failure.
const FieldInfo* FindFieldByName(std::string_view name, void*& object, std::string& error) {
    object = nullptr;
    NamedOwner n;
    if (!ResolveOwner(name, "field", "read", n, error)) return nullptr;
    const FieldInfo* f = nullptr;
    if (n.table) {
        f = n.table->FindField(n.member);
    } else {
        Component* c = n.type->instance();
        if (!c) {
            error = n.owner + ".instance is empty";
            return nullptr;
        }
        f = n.type->FindField(n.member);
        if (f) object = c;
    }
    if (!f) error = n.owner + " has no field \"" + std::string(n.member) + "\"";
    return f;
}

const MethodInfo* FindMethodByName(std::string_view name, Component*& object, std::string& error) {
    object = nullptr;
    NamedOwner n;
    if (!ResolveOwner(name, "Method", "call", n, error)) return nullptr;
    // The method is looked up before the instance, so a misspelt name is reported even while the
    // instance is empty. FindFieldByName checks in the opposite order.
    const MethodInfo* m = n.table ? n.table->FindMethod(n.member) : n.type->FindMethod(n.member);
    if (!m) {
        error = n.owner + " has no method \"" + std::string(n.member) + "\"";
        return nullptr;
    }
    if (n.type) {
        Component* c = n.type->instance();
        if (!c) {
            error = n.owner + ".instance is empty";
            return nullptr;
        }
        object = c;
    }
    return m;
}

// Collects runtime fields under the same dotted names that FindFieldByName accepts. Types without
// a live instance are left out.
Json StateFields() {
    Json out = Json::object();
    for (const StaticTable* t : TypeRegistry::AllStatics())
        for (const auto& f : t->fields)
            if (f.usage == FieldUsage::state) out[t->name + "." + f.name] = f.write(nullptr);
    for (const TypeInfo* t : TypeRegistry::All()) {
        Component* c = t->instance ? t->instance() : nullptr;
        if (!c) continue;
        for (const auto& f : t->fields)
            if (f.usage == FieldUsage::state) out[t->name + ".instance." + f.name] = f.write(c);
    }
    return out;
}

// A null component fails silently; an unknown method or a refused argument also logs a warning.
// The method is looked up on the component's own reflected type.
bool CallMethod(Component* c, std::string_view method, const Json* argument) {
    if (!c) return false;
    const MethodInfo* m = c->Type().FindMethod(method);
    if (!m) {
        Log::Warning(c->Type().name, " has no method \"", method, "\"");
        return false;
    }
    if (!m->call(c, argument)) {
        Log::Warning(c->Type().name, ".", method, ": missing or wrong argument");
        return false;
    }
    return true;
}

// c must be an instance of type, because the field readers work on an untyped object. Fields
// absent from the JSON keep their values, and a failure part-way leaves the earlier ones already
// set.
void ReadFields(Component* c, const TypeInfo& type, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("a component must be a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Neither key is looked up as a reflected field; without this skip both would fail as
        // unknown.
        if (it.key() == "type" || it.key() == "enabled") continue;
        const FieldInfo* f = type.FindField(it.key());
        std::string saved = ctx.field;
        ctx.field = type.name + "." + it.key();
        if (!f) ctx.Fail("unknown field");
        // The game sets these while it runs: a value here is a mistake that
        // would start the object half-way through its own state.
        if (f->usage == FieldUsage::state) ctx.Fail("a runtime field, not set in content");
        f->read(c, it.value(), ctx);
        // Restored only after success; a failure throws with the path already in its message.
        ctx.field = saved;
    }
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) ctx.Fail(type.name + ".enabled: expected true or false");
        // Applied after the loop, so whatever enabling triggers sees all the loaded fields,
        // wherever the key stood in the object.
        c->SetEnabled(j["enabled"].get<bool>());
    }
}

// Writes runtime fields too and leaves out "type" and "enabled". For a type with runtime fields,
// ReadFields would therefore reject this output as it stands.
Json WriteFields(const Component* c, const TypeInfo& type) {
    Json out = Json::object();
    for (const auto& f : type.fields) out[f.name] = f.write(c);
    return out;
}

void detail::ReadStruct(void* obj, const std::vector<FieldInfo>& fields, const Json& j, LoadContext& ctx, const char* typeName) {
    if (!j.is_object()) ctx.Fail(std::string("expected an object of ") + typeName);
    std::string base = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const auto& cand : fields)
            if (cand.name == it.key()) f = &cand;
        // Rebuilt from base for each key, so names do not pile up, while nested structs extend it
        // further, as in "Mover.offset.x".
        ctx.field = base + "." + it.key();
        if (!f) ctx.Fail("unknown field");
        f->read(obj, it.value(), ctx);
    }
    ctx.field = base;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.create();
    // Recorded before attaching, so code run by the attachment can already ask for the type. Only
    // the pointer is kept, so the TypeInfo must outlive the component.
    c->type_ = &type;
    return AttachComponent(std::move(c));
}

// Copies component fields into the static fields of the same name and returns how many were
// copied. A type mismatch does not stop the loop: with two matches and one mismatch the result is
// 2 and error is set, so callers should look at both.
int PublishByName(const TypeInfo& type, Component& component, std::string_view statics, std::string& error) {
    const StaticTable* table = TypeRegistry::FindStatics(statics);
    if (!table) {
        error = "no static table named \"" + std::string(statics) + "\"";
        return 0;
    }
    int copied = 0;
    for (const FieldInfo& from : type.fields) {
        const FieldInfo* to = table->FindField(from.name);
        // Fields without a counterpart, or without the functions needed to reach and assign them,
        // are passed over without an error.
        if (!to || !from.assign || !to->address || !from.address) continue;
        // assign works on bare addresses, so the types must be known to agree before it runs.
        if (to->type != from.type) {
            error = type.name + "." + from.name + " and " + table->name + "." + to->name + " differ in type";
            continue;
        }
        from.assign(to->address(nullptr), from.address(&component));
        ++copied;
    }
    return copied;
}

}  // namespace eng
