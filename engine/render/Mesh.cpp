#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"

// Procedural primitives for the low-poly look. Every shape is centred on the
// origin and `size` is its full extent on each axis, so bounds == (0, size).
// Faces are flat-shaded: each face has its own vertices carrying the face
// normal, and triangles wind counter-clockwise seen from outside.
//
//   box       axis-aligned
//   cylinder  axis y; size.x, size.z are the diameters (an ellipse if they differ)
//   sphere    an ellipsoid with radii size / 2
//   capsule   axis y; rounded ends whose height is min(size.x, size.z) / 2
//   cone      axis y; base at -y, apex at +y
//   wedge     a ramp: the top rises from nothing at the -z end to full height
//             at the +z end (a vertical face there), flat bottom
//   torus     a ring lying in the xz plane; size.y is the tube's thickness
//   plane     a quad in the xz plane facing +y (size.y is ignored)

namespace eng {

Bounds Mesh::ComputeBounds() const {
    if (vertices.empty()) return {};
    Vec3 lo = vertices[0].position, hi = lo;
    for (const auto& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 12;   // around an axis: few enough to read as low-poly
constexpr int kRings = 8;       // from pole to pole of a sphere

Vec3 Normalized(const Vec3& v) {
    float len = v.Length();
    return len > 0 ? v / len : Vec3{0, 1, 0};
}

class Builder {
public:
    explicit Builder(Mesh& m) : m_(m) {}

    // Corners counter-clockwise seen from outside.
    void Tri(const Vec3& a, const Vec3& b, const Vec3& c) {
        Vec3 n = Vec3::Cross(b - a, c - a);
        if (n.Length() < 1e-12f) return;   // collapsed (a pole, a zero size)
        n = Normalized(n);
        uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        m_.vertices.push_back({a, n});
        m_.vertices.push_back({b, n});
        m_.vertices.push_back({c, n});
        m_.indices.insert(m_.indices.end(), {base, base + 1, base + 2});
    }

    // A planar (or nearly planar) quad shares one normal over its 4 corners;
    // one that folds noticeably is split so each half keeps its own normal.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        Vec3 n = Vec3::Cross(c - a, d - b);
        if (n.Length() < 1e-12f) {
            Tri(a, b, c);
            Tri(a, c, d);
            return;
        }
        n = Normalized(n);
        Vec3 n1 = Vec3::Cross(b - a, c - a), n2 = Vec3::Cross(c - a, d - a);
        bool degenerate = n1.Length() < 1e-12f || n2.Length() < 1e-12f;
        if (degenerate || Vec3::Dot(Normalized(n1), Normalized(n2)) < 0.999f) {
            Tri(a, b, c);
            Tri(a, c, d);
            return;
        }
        uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        for (const Vec3* p : {&a, &b, &c, &d}) m_.vertices.push_back({*p, n});
        m_.indices.insert(m_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

    // A convex flat polygon, corners counter-clockwise seen from outside.
    void Fan(const std::vector<Vec3>& ring) {
        for (size_t i = 1; i + 1 < ring.size(); ++i) Tri(ring[0], ring[i], ring[i + 1]);
    }

private:
    Mesh& m_;
};

// Point on an ellipse of radii (rx, rz) at angle a, measured so that
// increasing a runs counter-clockwise seen from +y.
Vec3 Around(float a, float rx, float y, float rz) { return {rx * std::cos(a), y, -rz * std::sin(a)}; }

// A flat quad cut into cells no longer than kMaxCell on a side: the world
// bend moves vertices only, so a long road must have some along its length.
constexpr float kMaxCell = 5.0f;
void GridQuad(Builder& b, const Vec3& a, const Vec3& bb, const Vec3& c, const Vec3& d) {
    auto cells = [](float len) { return std::max(1, static_cast<int>(std::ceil(len / kMaxCell - 1e-4f))); };
    const int nu = cells((bb - a).Length()), nv = cells((d - a).Length());
    auto at = [&](int i, int j) {
        float u = static_cast<float>(i) / static_cast<float>(nu), v = static_cast<float>(j) / static_cast<float>(nv);
        Vec3 lo = a + (bb - a) * u, hi = d + (c - d) * u;
        return lo + (hi - lo) * v;
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

void BuildBox(Builder& b, const Vec3& s) {
    const Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return Vec3{x * h.x, y * h.y, z * h.z}; };
    GridQuad(b, P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));        // +x
    GridQuad(b, P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));    // -x
    GridQuad(b, P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1));        // +y
    GridQuad(b, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));    // -y
    GridQuad(b, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));        // +z
    GridQuad(b, P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));    // -z
}

// A surface of revolution around y: `profile` lists (radius factor, y) from
// the bottom up; a radius of 0 closes the shape at that end.
void BuildLathe(Builder& b, const Vec3& s, const std::vector<std::pair<float, float>>& profile, bool capBottom,
                bool capTop) {
    const float rx = s.x * 0.5f, rz = s.z * 0.5f;
    for (int i = 0; i < kSegments; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / kSegments, a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            auto [r0, y0] = profile[k];
            auto [r1, y1] = profile[k + 1];
            Vec3 p00 = Around(a0, rx * r0, y0, rz * r0), p10 = Around(a1, rx * r0, y0, rz * r0);
            Vec3 p01 = Around(a0, rx * r1, y1, rz * r1), p11 = Around(a1, rx * r1, y1, rz * r1);
            if (r0 <= 0) b.Tri(p00, p11, p01);
            else if (r1 <= 0) b.Tri(p00, p10, p11);
            else b.Quad(p00, p10, p11, p01);
        }
    }
    std::vector<Vec3> ring;
    if (capBottom && profile.front().first > 0) {
        auto [r, y] = profile.front();
        for (int i = kSegments - 1; i >= 0; --i)
            ring.push_back(Around(2 * kPi * static_cast<float>(i) / kSegments, rx * r, y, rz * r));
        b.Fan(ring);
    }
    if (capTop && profile.back().first > 0) {
        ring.clear();
        auto [r, y] = profile.back();
        for (int i = 0; i < kSegments; ++i)
            ring.push_back(Around(2 * kPi * static_cast<float>(i) / kSegments, rx * r, y, rz * r));
        b.Fan(ring);
    }
}

void BuildCylinder(Builder& b, const Vec3& s) {
    BuildLathe(b, s, {{1.0f, -s.y * 0.5f}, {1.0f, s.y * 0.5f}}, true, true);
}

void BuildCone(Builder& b, const Vec3& s) {
    BuildLathe(b, s, {{1.0f, -s.y * 0.5f}, {0.0f, s.y * 0.5f}}, true, false);
}

void BuildSphere(Builder& b, const Vec3& s) {
    std::vector<std::pair<float, float>> profile;
    for (int k = 0; k <= kRings; ++k) {
        float t = -kPi / 2 + kPi * static_cast<float>(k) / kRings;
        float r = (k == 0 || k == kRings) ? 0.0f : std::cos(t);
        profile.push_back({r, std::sin(t) * s.y * 0.5f});
    }
    BuildLathe(b, s, profile, false, false);
}

void BuildCapsule(Builder& b, const Vec3& s) {
    const int capRings = kRings / 2;
    const float cap = std::min(std::min(s.x, s.z) * 0.5f, s.y * 0.5f);
    const float straight = s.y * 0.5f - cap;   // half-height of the cylindrical part
    std::vector<std::pair<float, float>> profile;
    for (int k = 0; k <= capRings; ++k) {      // bottom pole to the equator
        float t = -kPi / 2 + (kPi / 2) * static_cast<float>(k) / capRings;
        profile.push_back({k == 0 ? 0.0f : std::cos(t), -straight + std::sin(t) * cap});
    }
    for (int k = 0; k <= capRings; ++k) {      // equator to the top pole
        float t = (kPi / 2) * static_cast<float>(k) / capRings;
        profile.push_back({k == capRings ? 0.0f : std::cos(t), straight + std::sin(t) * cap});
    }
    BuildLathe(b, s, profile, false, false);
}

void BuildWedge(Builder& b, const Vec3& s) {
    const Vec3 h = s * 0.5f;
    Vec3 bl{-h.x, -h.y, -h.z}, br{h.x, -h.y, -h.z};      // the thin front edge, on the ground
    Vec3 fbl{-h.x, -h.y, h.z}, fbr{h.x, -h.y, h.z};      // bottom of the tall end
    Vec3 ftl{-h.x, h.y, h.z}, ftr{h.x, h.y, h.z};        // top of the tall end
    b.Quad(bl, br, fbr, fbl);            // bottom (faces -y)
    b.Quad(fbl, fbr, ftr, ftl);          // tall end (faces +z)
    b.Quad(bl, ftl, ftr, br);            // the slope
    b.Tri(bl, fbl, ftl);                 // -x side
    b.Tri(br, ftr, fbr);                 // +x side
}

void BuildTorus(Builder& b, const Vec3& s) {
    const int tube = kRings;
    // The tube is round unless it is too thick for the ring: then it
    // flattens radially, closing the hole at most, so the outer edge still
    // lands on size / 2 and the surface never passes through itself.
    const float ry = s.y * 0.5f;
    const float rr = std::min({ry, s.x * 0.25f, s.z * 0.25f});
    const float ringX = s.x * 0.5f - rr, ringZ = s.z * 0.5f - rr;
    auto P = [&](float a, float t) {
        float c = std::cos(t);
        return Vec3{(ringX + rr * c) * std::cos(a), ry * std::sin(t), -(ringZ + rr * c) * std::sin(a)};
    };
    for (int i = 0; i < kSegments; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / kSegments, a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
        for (int k = 0; k < tube; ++k) {
            float t0 = 2 * kPi * static_cast<float>(k) / tube - kPi, t1 = 2 * kPi * static_cast<float>(k + 1) / tube - kPi;
            b.Quad(P(a0, t0), P(a1, t0), P(a1, t1), P(a0, t1));
        }
    }
}

void BuildPlane(Builder& b, const Vec3& s) {
    const float hx = s.x * 0.5f, hz = s.z * 0.5f;
    b.Quad({-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz});
}

using BuildFn = void (*)(Builder&, const Vec3&);
struct Primitive {
    std::string_view name;
    BuildFn build;
};
constexpr Primitive kPrimitives[] = {
    {"box", BuildBox},       {"cylinder", BuildCylinder}, {"sphere", BuildSphere}, {"capsule", BuildCapsule},
    {"cone", BuildCone},     {"wedge", BuildWedge},       {"torus", BuildTorus},   {"plane", BuildPlane},
};

BuildFn Find(std::string_view primitive) {
    for (const Primitive& p : kPrimitives)
        if (p.name == primitive) return p.build;
    return nullptr;
}

// Keyed by (primitive, size) and searchable without building a string, so
// the per-frame lookup of every renderer's shared mesh allocates nothing.
struct Key {
    std::string primitive;
    Vec3 size;
};
struct KeyView {
    std::string_view primitive;
    Vec3 size;
};
KeyView View(const Key& k) { return {k.primitive, k.size}; }
KeyView View(const KeyView& k) { return k; }
// Sizes compare by their bits (with -0 as 0), so that even a NaN size finds
// its mesh again instead of building a new one every frame.
uint32_t Bits(float f) {
    if (f == 0) return 0;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
struct KeyHash {
    using is_transparent = void;
    template <class K> size_t operator()(const K& key) const {
        KeyView k = View(key);
        // FNV-1a: the names are a few letters, a general string hash costs more.
        uint64_t h = 0xcbf29ce484222325ull;
        for (char ch : k.primitive) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
        for (float f : {k.size.x, k.size.y, k.size.z}) h = (h ^ Bits(f)) * 0x100000001b3ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
struct KeyEqual {
    using is_transparent = void;
    template <class A, class B> bool operator()(const A& a, const B& b) const {
        KeyView x = View(a), y = View(b);
        return Bits(x.size.x) == Bits(y.size.x) && Bits(x.size.y) == Bits(y.size.y) && Bits(x.size.z) == Bits(y.size.z) &&
               x.primitive == y.primitive;
    }
};

struct Library {
    std::unordered_map<Key, std::unique_ptr<Mesh>, KeyHash, KeyEqual> meshes;
    std::set<std::string, std::less<>> reportedUnknown;
};
Library& Lib() {
    static Library l;
    return l;
}

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

bool MeshLibrary::IsKnownPrimitive(const std::string& primitive) { return Find(primitive) != nullptr; }

Mesh* MeshLibrary::Get(const std::string& primitive, const Vec3& size) {
    Library& lib = Lib();
    auto it = lib.meshes.find(KeyView{primitive, size});
    if (it != lib.meshes.end()) return it->second.get();

    auto mesh = std::make_unique<Mesh>();
    BuildFn build = Find(primitive);
    Vec3 builtSize = size;
    if (!build) {
        if (lib.reportedUnknown.insert(primitive).second)
            Log::Error("mesh: unknown primitive \"", primitive, "\"; drawing a unit box");
        build = BuildBox;
        builtSize = {1, 1, 1};
    }
    mesh->name = primitive + " " + Number(size.x) + "x" + Number(size.y) + "x" + Number(size.z);
    Builder b(*mesh);
    build(b, builtSize);
    mesh->bounds = mesh->ComputeBounds();
    Mesh* raw = mesh.get();
    lib.meshes.emplace(Key{primitive, size}, std::move(mesh));
    return raw;
}

void MeshLibrary::Clear() {
    Lib().meshes.clear();
    Lib().reportedUnknown.clear();
}

}  // namespace eng
