// The field traits of the plain types, and the parts of the templated ones
// that do not depend on the field's type: compiled here once instead of in
// every file that holds a table.
#include <nlohmann/json.hpp>

#include "engine/core/ReflectTable.h"

namespace eng {

// Also takes the integers 0 and 1; a 2 or a 1.0 is an error.
void FieldTraits<bool>::Read(const Json& j, bool& v, LoadContext& c) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) v = j.get<int>() == 1;
    else detail::FailExpected(c, "true or false", j);
}
Json FieldTraits<bool>::Write(const bool& v) { return v; }

// A float is accepted when it has no fraction: 3.0 gives 3, while 3.5 is cut to 3, no longer
// compares equal and fails.
void FieldTraits<int>::Read(const Json& j, int& v, LoadContext& c) {
    if (j.is_number_integer()) v = j.get<int>();
    else if (j.is_number_float() && j.get<double>() == static_cast<int>(j.get<double>())) v = static_cast<int>(j.get<double>());
    else detail::FailExpected(c, "an integer", j);
}
Json FieldTraits<int>::Write(const int& v) { return v; }

// Takes integers as well, so content may write 2 for 2.0.
void FieldTraits<float>::Read(const Json& j, float& v, LoadContext& c) {
    if (j.is_number()) v = j.get<float>();
    else detail::FailExpected(c, "a number", j);
}
Json FieldTraits<float>::Write(const float& v) { return v; }

void FieldTraits<double>::Read(const Json& j, double& v, LoadContext& c) {
    if (j.is_number()) v = j.get<double>();
    else detail::FailExpected(c, "a number", j);
}
Json FieldTraits<double>::Write(const double& v) { return v; }

void FieldTraits<std::string>::Read(const Json& j, std::string& v, LoadContext& c) {
    if (j.is_string()) v = j.get<std::string>();
    else detail::FailExpected(c, "a text", j);
}
Json FieldTraits<std::string>::Write(const std::string& v) { return v; }

void FieldTraits<Vec2>::Read(const Json& j, Vec2& v, LoadContext& c) {
    // The size is tested before the elements, because indexing a const JSON array past its end is
    // undefined. FailExpected does not return, so v changes only when both numbers are valid.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) detail::FailExpected(c, "[x, y]", j);
    v = {j[0].get<float>(), j[1].get<float>()};
}
Json FieldTraits<Vec2>::Write(const Vec2& v) { return Json::array({v.x, v.y}); }

void FieldTraits<Vec3>::Read(const Json& j, Vec3& v, LoadContext& c) {
    if (!j.is_array() || j.size() != 3) detail::FailExpected(c, "[x, y, z]", j);
    for (auto& e : j) if (!e.is_number()) detail::FailExpected(c, "[x, y, z]", j);
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
Json FieldTraits<Vec3>::Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

void FieldTraits<Vec4>::Read(const Json& j, Vec4& v, LoadContext& c) {
    if (!j.is_array() || j.size() != 4) detail::FailExpected(c, "[x, y, z, w]", j);
    for (auto& e : j) if (!e.is_number()) detail::FailExpected(c, "[x, y, z, w]", j);
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}
Json FieldTraits<Vec4>::Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }

namespace detail {

// The value is shown as JSON, so text keeps its quotes: expected an integer, got "ten".
void FailExpected(LoadContext& c, const char* expected, const Json& got) {
    c.Fail(std::string("expected ") + expected + ", got " + got.dump());
}

// Names must match exactly, including case. An integer is taken as the index itself: with three
// names 0 to 2 pass, and 3 or -1 is out of range.
size_t ReadEnumIndex(const Json& j, const char* const* names, size_t count, LoadContext& c) {
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (size_t i = 0; i < count; ++i)
            if (name == names[i]) return i;
        c.Fail("unknown value " + j.dump());
    }
    if (j.is_number_integer()) {
        const int i = j.get<int>();
        if (i < 0 || i >= static_cast<int>(count)) c.Fail("value out of range " + j.dump());
        return static_cast<size_t>(i);
    }
    // Ends the function without a return value, which is valid only because FailExpected never
    // returns.
    FailExpected(c, "a name", j);
}

bool IsList(const Json& j) { return j.is_array(); }
size_t ListSize(const Json& j) { return j.size(); }
// Needs i below ListSize. The result refers into j and lives no longer than j does.
const Json& ListItem(const Json& j, size_t i) { return j[i]; }
Json NewList() { return Json::array(); }
void Append(Json& list, Json item) { list.push_back(std::move(item)); }

namespace {
// The target found on `target`, or the error naming what the content gave.
void Resolve(GameObject* target, void* slot, const RefKind& kind, LoadContext& c, const Json& given,
             const std::string* where = nullptr) {
    Object* picked = kind.pick(target);
    if (!picked) {
        std::string msg = "object " + given.dump() + " has no component of the field's type";
        // A fix-up passes the place it saved earlier, since by then the context may describe
        // another field; while reading, Fail takes the place from the context.
        if (where) throw ContentError(*where + ": " + msg);
        c.Fail(msg);
    }
    kind.set(slot, picked);
}
}  // namespace

void ReadRef(const Json& j, void* slot, const RefKind& kind, LoadContext& c) {
    // Cleared first, so null and "" leave the field empty, and an old target does not linger while
    // a path waits for its fix-up.
    kind.set(slot, nullptr);
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
    if (kind.asset) {
        if (!j.is_string()) FailExpected(c, "an asset name", j);
        // A lookup that was not set counts as nothing found, so it ends in the same error.
        Asset* a = c.findAsset ? c.findAsset(kind.type, j.get<std::string>()) : nullptr;
        if (!a) c.Fail("no asset named " + j.dump());
        kind.set(slot, a);
        return;
    }
    // Only an object with "prefab" as its single key is accepted. The contains test must come
    // first, as reading an absent key of a const JSON object is undefined.
    if (j.is_object() && j.contains("prefab") && j.size() == 1 && j["prefab"].is_string()) {
        GameObject* target = c.findPrefab ? c.findPrefab(j["prefab"].get<std::string>()) : nullptr;
        if (!target) c.Fail("no prefab named " + j["prefab"].dump());
        Resolve(target, slot, kind, c, j);
    } else if (j.is_string()) {
        // Paths inside the file resolve once the whole tree exists.
        std::string path = j.get<std::string>();
        // The fix-up keeps the addresses of the context and the field, so neither may move or be
        // destroyed before the fix-ups have run.
        LoadContext* ctx = &c;
        // Taken now, while the context still describes this field.
        std::string where = c.Where();
        const RefKind* k = &kind;
        c.fixups.push_back([ctx, path, where, slot, k]() {
            GameObject* t = ctx->findObject ? ctx->findObject(path) : nullptr;
            if (!t) throw ContentError(where + ": no object at path \"" + path + "\"");
            Resolve(t, slot, *k, *ctx, Json(path), &where);
        });
    } else {
        FailExpected(c, "an object path or {\"prefab\": name}", j);
    }
}

Json WriteStruct(const void* v, const std::vector<FieldInfo>& fields) {
    Json out = Json::object();
    // Keys are the field names; Json objects sort them, so the output does not follow the order of
    // the table.
    for (const auto& f : fields) out[f.name] = f.write(v);
    return out;
}

}  // namespace detail
}  // namespace eng
