/*
 * Keeps shader values in one table for the whole process: PropertyToID turns a name into an id,
 * and the setters and getters work by that id. A slot holds a vector, a matrix and a float side by
 * side, so setting one kind leaves the other two alone. Setters raise both the slot's count and
 * the table's version.
 */
#include "engine/render/ShaderGlobals.h"

#include <unordered_map>

namespace eng {
namespace {
struct Global {
    std::string name;
    Vec4 vector{};
    Mat4 matrix{};
    float value = 0;
    unsigned long long sets = 0;
};
struct Table {
    std::vector<Global> globals;
    std::unordered_map<std::string, int> ids;
    unsigned long long version = 0;
};
Table& T() {
    static Table t;
    return t;
}
Global* At(int id) {
    auto& g = T().globals;
    // An id is an index into globals. One out of range gives null, which setters ignore and
    // getters answer with a default.
    return id >= 0 && id < static_cast<int>(g.size()) ? &g[static_cast<size_t>(id)] : nullptr;
}
}  // namespace

int Shader::PropertyToID(const std::string& name) {
    auto& t = T();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    int id = static_cast<int>(t.globals.size());
    t.globals.push_back({name});
    t.ids[name] = id;
    return id;
}

const std::string& Shader::IdToName(int id) {
    static const std::string none;
    Global* g = At(id);
    return g ? g->name : none;
}

void Shader::SetGlobalVector(int id, const Vec4& v) {
    // This counts as a set even when v equals the stored value.
    if (Global* g = At(id)) { g->vector = v; ++g->sets; ++T().version; }
}
void Shader::SetGlobalMatrix(int id, const Mat4& m) {
    if (Global* g = At(id)) { g->matrix = m; ++g->sets; ++T().version; }
}
void Shader::SetGlobalFloat(int id, float v) {
    if (Global* g = At(id)) { g->value = v; ++g->sets; ++T().version; }
}
Vec4 Shader::GetGlobalVector(int id) { Global* g = At(id); return g ? g->vector : Vec4{}; }
Mat4 Shader::GetGlobalMatrix(int id) { Global* g = At(id); return g ? g->matrix : Mat4{}; }
float Shader::GetGlobalFloat(int id) { Global* g = At(id); return g ? g->value : 0.0f; }
unsigned long long Shader::Version() { return T().version; }
unsigned long long Shader::SetCount(int id) { Global* g = At(id); return g ? g->sets : 0; }

void Shader::ResetAll() {
    // Names and ids stay, so ids already held by callers keep working. The version goes up, not
    // back to 0, so a reset shows as a change.
    for (auto& g : T().globals) {
        g.vector = {};
        g.matrix = {};
        g.value = 0;
        g.sets = 0;
    }
    ++T().version;
}

}  // namespace eng
