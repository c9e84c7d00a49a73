#include "engine/core/Reflect.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::string, std::unique_ptr<StaticTable>, std::less<>> statics;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

std::string LoadContext::Where() const {
    std::string w = file.empty() ? std::string("(content)") : file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!field.empty()) w += ": " + field;
    return w;
}

void LoadContext::Fail(const std::string& what) const { throw ContentError(Where() + ": " + what); }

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

bool TypeRegistry::Add(std::type_index t, TypeInfo info) {
    auto& r = Reg();
    if (r.byName.count(info.name)) {
        Log::Error("reflection: type ", info.name, " registered twice");
        return false;
    }
    r.types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    const TypeInfo* p = r.types.back().get();
    r.byType[t] = p;
    r.byName[p->name] = p;
    return true;
}

bool TypeRegistry::AddStatics(StaticTable table) {
    auto& r = Reg();
    std::string name = table.name;
    r.statics[name] = std::make_unique<StaticTable>(std::move(table));
    return true;
}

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

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& t : Reg().types) out.push_back(t.get());
    return out;
}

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

void ReadFields(Component* c, const TypeInfo& type, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("a component must be a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        const FieldInfo* f = type.FindField(it.key());
        std::string saved = ctx.field;
        ctx.field = type.name + "." + it.key();
        if (!f) ctx.Fail("unknown field");
        f->read(c, it.value(), ctx);
        ctx.field = saved;
    }
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) ctx.Fail(type.name + ".enabled: expected true or false");
        c->SetEnabled(j["enabled"].get<bool>());
    }
}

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
        ctx.field = base + "." + it.key();
        if (!f) ctx.Fail("unknown field");
        f->read(obj, it.value(), ctx);
    }
    ctx.field = base;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.create();
    c->type_ = &type;
    return AttachComponent(std::move(c));
}

}  // namespace eng
