#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/render/Mesh.h"

using eng::Mesh;
using eng::MeshLibrary;
using eng::Vec3;

namespace {

class MeshPrimitives : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MeshLibrary::Clear();
    }
    void TearDown() override {
        MeshLibrary::Clear();
        WorldTest::TearDown();
    }
};

struct Tri {
    Vec3 a, b, c, n;   // n: the normal the vertices carry
};

std::vector<Tri> Triangles(const Mesh& m) {
    std::vector<Tri> out;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& va = m.vertices[m.indices[i]];
        const auto& vb = m.vertices[m.indices[i + 1]];
        const auto& vc = m.vertices[m.indices[i + 2]];
        out.push_back({va.position, vb.position, vc.position, va.normal});
    }
    return out;
}

Vec3 Unit(const Vec3& v) { return v / v.Length(); }

const char* const kPrimitives[] = {"box", "cylinder", "sphere", "capsule", "cone", "wedge", "torus", "plane"};
const Vec3 kSizes[] = {{1, 1, 1}, {2, 0.5f, 3}, {0.4f, 3, 0.9f}};

TEST_F(MeshPrimitives, BoundsAreTheFullSizeAroundTheOrigin) {
    for (const char* p : kPrimitives)
        for (const Vec3& s : kSizes) {
            const Mesh* m = MeshLibrary::Get(p, s);
            ASSERT_FALSE(m->indices.empty()) << p;
            const Vec3 expected{s.x, std::string(p) == "plane" ? 0.0f : s.y, s.z};
            for (const eng::Bounds& b : {m->bounds, m->ComputeBounds()}) {
                EXPECT_NEAR(b.center.x, 0, 1e-5) << p;
                EXPECT_NEAR(b.center.y, 0, 1e-5) << p;
                EXPECT_NEAR(b.center.z, 0, 1e-5) << p;
                EXPECT_NEAR(b.size.x, expected.x, 1e-5) << p << " " << s.x;
                EXPECT_NEAR(b.size.y, expected.y, 1e-5) << p << " " << s.y;
                EXPECT_NEAR(b.size.z, expected.z, 1e-5) << p << " " << s.z;
            }
        }
}

// Flat shading: each triangle's vertices carry one unit normal, the one its
// counter-clockwise winding gives (so back-face culling keeps the outside).
TEST_F(MeshPrimitives, EveryFaceIsFlatAndWoundOutward) {
    for (const char* p : kPrimitives)
        for (const Vec3& s : kSizes) {
            const Mesh* m = MeshLibrary::Get(p, s);
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const Vec3 n0 = m->vertices[m->indices[i]].normal;
                for (int k = 1; k < 3; ++k) {
                    const Vec3 nk = m->vertices[m->indices[i + static_cast<size_t>(k)]].normal;
                    ASSERT_NEAR((nk - n0).Length(), 0, 1e-6) << p << " triangle " << i / 3;
                }
            }
            // A point inside the solid (the wedge's slope runs through the origin).
            const Vec3 center = std::string(p) == "wedge" ? Vec3{0, -s.y / 6, s.z / 6} : Vec3{};
            for (const Tri& t : Triangles(*m)) {
                EXPECT_NEAR(t.n.Length(), 1, 1e-4) << p;
                Vec3 geometric = Unit(Vec3::Cross(t.b - t.a, t.c - t.a));
                EXPECT_GT(Vec3::Dot(geometric, t.n), 0.99f) << p << " " << s.x << "x" << s.y << "x" << s.z;
                Vec3 mid = (t.a + t.b + t.c) / 3.0f;
                if (std::string(p) == "torus") {
                    // Outward from the tube: away from the nearest point of its centre ring.
                    float tube = std::min({s.y * 0.5f, s.x * 0.25f, s.z * 0.25f});
                    float rx = s.x * 0.5f - tube, rz = s.z * 0.5f - tube;
                    float a = std::atan2(-mid.z / rz, mid.x / rx);
                    Vec3 ring{rx * std::cos(a), 0, -rz * std::sin(a)};
                    // (>= 0: where a thick tube closes the hole, faces meet edge-on.)
                    EXPECT_GT(Vec3::Dot(t.n, mid - ring), -1e-5) << p << " " << s.x << "x" << s.y << "x" << s.z;
                } else if (std::string(p) == "plane") {
                    EXPECT_NEAR(t.n.y, 1, 1e-6);
                } else {
                    EXPECT_GT(Vec3::Dot(t.n, mid - center), 0) << p;   // convex around an inner point
                }
            }
        }
}

// Closed shapes: the area-weighted normals cancel, and the enclosed volume
// (divergence theorem) is what the shape should hold.
TEST_F(MeshPrimitives, ClosedShapesEncloseTheirVolume) {
    const float pi = 3.14159265f;
    struct Row {
        const char* primitive;
        Vec3 size;
        double low, high;   // expected volume range
    };
    const Row rows[] = {
        {"box", {2, 3, 4}, 24, 24},
        {"wedge", {2, 3, 4}, 12, 12},                                        // half the box
        {"cylinder", {2, 3, 2}, 6 * std::sin(pi / 6) * 3, 3 * pi},   // a 12-gon prism inside the true cylinder
        {"cone", {2, 3, 2}, 6 * std::sin(pi / 6), pi},               // a third of that prism
        {"sphere", {2, 2, 2}, 0.85 * 4 / 3 * pi, 4.0 / 3 * pi},
        {"capsule", {1, 3, 1}, 0.85 * (pi * 0.25 * 2 + 4.0 / 3 * pi * 0.125), pi * 0.25 * 2 + 4.0 / 3 * pi * 0.125},
        {"torus", {3, 1, 3}, 0.85 * 2 * pi * pi * 1 * 0.25, 2 * pi * pi * 1 * 0.25},
    };
    for (const Row& r : rows) {
        const Mesh* m = MeshLibrary::Get(r.primitive, r.size);
        Vec3 sum{};
        double volume = 0;
        for (const Tri& t : Triangles(*m)) {
            sum += Vec3::Cross(t.b - t.a, t.c - t.a);
            volume += Vec3::Dot(t.a, Vec3::Cross(t.b, t.c)) / 6.0;
        }
        EXPECT_NEAR(sum.Length(), 0, 1e-3) << r.primitive << " has a hole";
        EXPECT_GE(volume, r.low - 1e-3) << r.primitive;
        EXPECT_LE(volume, r.high + 1e-3) << r.primitive;
    }
}

TEST_F(MeshPrimitives, WedgeRisesFromTheMinusZEndToFullHeightAtPlusZ) {
    const Mesh* m = MeshLibrary::Get("wedge", {2, 1, 4});
    for (const auto& v : m->vertices) {
        // The top surface is y = -0.5 + (z + 2) / 4: no vertex above it.
        float top = -0.5f + (v.position.z + 2) / 4;
        EXPECT_LE(v.position.y, top + 1e-5) << v.position.z;
    }
    bool tallEnd = false;
    for (const auto& v : m->vertices)
        if (v.position.z > 1.99f && v.position.y > 0.49f) tallEnd = true;
    EXPECT_TRUE(tallEnd);
}

TEST_F(MeshPrimitives, SharedPerShapeAndSize) {
    Mesh* a = MeshLibrary::Get("cylinder", {1, 2, 1});
    EXPECT_EQ(MeshLibrary::Get("cylinder", {1, 2, 1}), a);
    EXPECT_NE(MeshLibrary::Get("cylinder", {1, 2.5f, 1}), a);
    EXPECT_NE(MeshLibrary::Get("cone", {1, 2, 1}), a);
    EXPECT_EQ(a->name, "cylinder 1x2x1");
}

TEST_F(MeshPrimitives, UnknownPrimitiveIsAUnitBoxReportedOnce) {
    EXPECT_FALSE(MeshLibrary::IsKnownPrimitive("pyramid"));
    for (const char* p : kPrimitives) EXPECT_TRUE(MeshLibrary::IsKnownPrimitive(p)) << p;
    const Mesh* m = MeshLibrary::Get("pyramid", {4, 4, 4});
    EXPECT_EQ(m->bounds.size, (Vec3{1, 1, 1}));
    MeshLibrary::Get("pyramid", {2, 2, 2});
    int errors = 0;
    for (const Line& l : logged)
        if (l.level == eng::LogLevel::Error && l.text.find("pyramid") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

}  // namespace

// The world bend moves vertices, not pixels: a long road piece needs
// vertices every few units along its length or it is drawn as one kink.
TEST_F(MeshPrimitives, LongBoxesHaveVerticesEveryFewUnitsAlongTheirLength) {
    const Mesh* m = MeshLibrary::Get("box", {15, 1, 60});
    std::vector<float> zs;
    for (const auto& v : m->vertices)
        if (v.normal.y > 0.5f) zs.push_back(v.position.z);
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return std::abs(a - b) < 1e-4f; }), zs.end());
    ASSERT_GE(zs.size(), 2u);
    EXPECT_FLOAT_EQ(zs.front(), -30.0f);
    EXPECT_FLOAT_EQ(zs.back(), 30.0f);
    for (size_t i = 1; i < zs.size(); ++i) EXPECT_LE(zs[i] - zs[i - 1], 5.0f + 1e-3f) << "gap after z = " << zs[i - 1];
}
