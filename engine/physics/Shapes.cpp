/*
 * Builds world-space spheres and boxes and answers geometric questions about them: contact between
 * two shapes, a ray hit, the closest point and overlap with a ball. Collide picks a routine by the
 * two kinds; each one gives a normal pointing from b towards a and a depth that is positive for
 * overlap and negative for a gap still within the margin. Contact points are worked out only on
 * request. Box pairs first look for the axis of least overlap, and that axis decides whether faces
 * are clipped or two edges compared. No state is kept between calls.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::shapes {
namespace {

float Dot(const Vec3& a, const Vec3& b) { return Vec3::Dot(a, b); }

// A vector too short to have a direction yields the fallback, which keeps NaN out of the normals.
Vec3 Normalized(const Vec3& v, const Vec3& fallback) {
    float len = v.Length();
    return len > 1e-12f ? v / len : fallback;
}

float Comp(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

void UpdateBounds(Shape& s) {
    if (s.kind == Shape::Kind::Sphere) {
        Vec3 r{s.radius, s.radius, s.radius};
        s.min = s.center - r;
        s.max = s.center + r;
        return;
    }
    // The world extent of a turned box is the sum of its half edges' absolute parts on each world
    // axis. A box with halves of 1, turned 45 degrees about y, reaches 0.707 + 0.707 = 1.414 along
    // x and still 1 along y.
    Vec3 ext{};
    for (int k = 0; k < 3; ++k) {
        float h = Comp(s.half, k);
        ext.x += std::fabs(s.axis[k].x) * h;
        ext.y += std::fabs(s.axis[k].y) * h;
        ext.z += std::fabs(s.axis[k].z) * h;
    }
    s.min = s.center - ext;
    s.max = s.center + ext;
}

// ---- sphere against sphere and box ------------------------------------------

bool SphereSphere(const Shape& a, const Shape& b, float margin, Contact& out, bool withPoints) {
    Vec3 d = a.center - b.center;
    float dist = d.Length();
    float reach = a.radius + b.radius;
    // Radii of 1 and 1 with centres 2.005 apart and a margin of 0.01 count as touching, with a
    // depth of -0.005.
    if (dist > reach + margin) return false;
    // Coinciding centres give no direction, so a is pushed straight up.
    out.normal = dist > 1e-6f ? d / dist : Vec3{0, 1, 0};
    out.depth = reach - dist;
    out.count = 0;
    if (withPoints) {
        // Halfway between the two surfaces: with radii of 1 and centres 1.5 apart, depth is 0.5
        // and the point lies 0.75 from b's centre.
        out.points[0] = b.center + out.normal * (b.radius - out.depth * 0.5f);
        out.count = 1;
    }
    return true;
}

// a is the sphere, b the box.
bool SphereBox(const Shape& a, const Shape& b, float margin, Contact& out, bool withPoints) {
    // The centre is expressed along the box's axes and clamped to its halves, which gives the
    // closest point of the box. If clamping changes nothing, the centre is inside or on a face and
    // that point gives no direction to push in.
    Vec3 rel = a.center - b.center;
    float local[3], clamped[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        local[k] = Dot(rel, b.axis[k]);
        float h = Comp(b.half, k);
        clamped[k] = std::clamp(local[k], -h, h);
        if (clamped[k] != local[k]) inside = false;
    }
    Vec3 surface;   // point of the box surface the sphere is pushed off
    if (!inside) {
        Vec3 q = b.center + b.axis[0] * clamped[0] + b.axis[1] * clamped[1] + b.axis[2] * clamped[2];
        Vec3 diff = a.center - q;
        float dist = diff.Length();
        if (dist > a.radius + margin) return false;
        out.normal = Normalized(diff, Vec3{0, 1, 0});
        out.depth = a.radius - dist;
        surface = q;
    } else {
        // Centre inside: out through the nearest face.
        int best = 0;
        float bestGap = std::numeric_limits<float>::max();
        for (int k = 0; k < 3; ++k) {
            float gap = Comp(b.half, k) - std::fabs(local[k]);
            if (gap < bestGap) {
                bestGap = gap;
                best = k;
            }
        }
        out.normal = local[best] >= 0 ? b.axis[best] : -b.axis[best];
        // The whole sphere has to clear the face, not just its centre: radius 0.5 with the centre
        // 0.2 below the face gives a depth of 0.7.
        out.depth = a.radius + bestGap;
        surface = a.center + out.normal * bestGap;
    }
    out.count = 0;
    if (withPoints) {
        Vec3 onSphere = a.center - out.normal * a.radius;
        out.points[0] = (surface + onSphere) * 0.5f;
        out.count = 1;
    }
    return true;
}

// ---- box against box (separating axes, then face clipping) -------------------

// Keeps the part of the polygon on the side dot(p, n) <= offset.
int ClipPolygon(const Vec3* in, int n, Vec3* out, const Vec3& normal, float offset) {
    // `in` and `out` must be different arrays. The corners must go round in order, because each
    // one is joined to the next and the last to the first. A convex polygon gains at most one
    // corner per call, so a quad clipped four times has at most 8 and fits the callers' 16.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& p = in[i];
        const Vec3& q = in[(i + 1) % n];
        float dp = Dot(p, normal) - offset;
        float dq = Dot(q, normal) - offset;
        if (dp <= 0) out[m++] = p;
        // The point where the edge crosses the plane: dp = -1 and dq = 3 put it a quarter of the
        // way from p to q. The strict signs keep a corner lying on the plane, already stored
        // above, from being added twice.
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out[m++] = p + (q - p) * (dp / (dp - dq));
    }
    return m;
}

void AddCentre(Contact& out) {
    // A single point is its own centre. With more, the caller must have left one slot free in
    // out.points.
    if (out.count < 2) return;
    Vec3 sum{};
    for (int i = 0; i < out.count; ++i) sum += out.points[i];
    out.points[out.count] = sum / static_cast<float>(out.count);
    ++out.count;
}

// The reference face is face k of `ref` whose outward normal nRef faces `inc`.
void FaceContacts(const Shape& ref, int k, const Vec3& nRef, const Shape& inc, float margin, Contact& out) {
    // Finds the face of `inc` that most directly opposes the reference face: the axis most
    // parallel to nRef, with its sign chosen to point against it.
    int j = 0;
    float jDot = 0;
    for (int i = 0; i < 3; ++i) {
        float d = Dot(inc.axis[i], nRef);
        if (std::fabs(d) > std::fabs(jDot)) {
            jDot = d;
            j = i;
        }
    }
    const Vec3 incNormal = jDot > 0 ? -inc.axis[j] : inc.axis[j];
    const Vec3 fc = inc.center + incNormal * Comp(inc.half, j);
    const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const Vec3 u = inc.axis[j1] * Comp(inc.half, j1);
    const Vec3 v = inc.axis[j2] * Comp(inc.half, j2);

    Vec3 bufA[16] = {fc + u + v, fc - u + v, fc - u - v, fc + u - v};
    Vec3 bufB[16];
    int n = 4;
    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    const float c1 = Dot(ref.center, ref.axis[k1]), h1 = Comp(ref.half, k1);
    const float c2 = Dot(ref.center, ref.axis[k2]), h2 = Comp(ref.half, k2);
    // Cuts the incident face down to the part over the reference face, one side plane at a time.
    // The lower sides use a negated axis and offset: centre 5 and half 2 give dot <= 7 and -dot <=
    // -3, that is dot >= 3. The buffers alternate, so after four cuts the result is back in bufA.
    n = ClipPolygon(bufA, n, bufB, ref.axis[k1], c1 + h1);
    n = ClipPolygon(bufB, n, bufA, -ref.axis[k1], -(c1 - h1));
    n = ClipPolygon(bufA, n, bufB, ref.axis[k2], c2 + h2);
    n = ClipPolygon(bufB, n, bufA, -ref.axis[k2], -(c2 - h2));

    const Vec3 rc = ref.center + nRef * Comp(ref.half, k);
    out.count = 0;
    // Stops one short of kMaxPoints to leave the slot AddCentre fills.
    for (int i = 0; i < n && out.count < kMaxPoints - 1; ++i) {
        float depth = Dot(rc - bufA[i], nRef);
        // Depth is measured from the reference face down to the point; moving back by half of it
        // puts the contact midway between the two surfaces.
        if (depth >= -margin) out.points[out.count++] = bufA[i] + nRef * (depth * 0.5f);
    }
    if (out.count == 0) {
        // Only grazing within the margin: the deepest incident corner,
        // clamped onto the reference face.
        Vec3 corners[4] = {fc + u + v, fc - u + v, fc - u - v, fc + u - v};
        Vec3 deepest = corners[0];
        for (const Vec3& c : corners)
            if (Dot(rc - c, nRef) > Dot(rc - deepest, nRef)) deepest = c;
        Vec3 rel = deepest - ref.center;
        Vec3 p = rc + ref.axis[k1] * std::clamp(Dot(rel, ref.axis[k1]), -h1, h1) +
                 ref.axis[k2] * std::clamp(Dot(rel, ref.axis[k2]), -h2, h2);
        out.points[out.count++] = p;
    }
    AddCentre(out);
}

// Starts from the midpoints of the two edges that meet: a's lies furthest along axisAB, b's
// furthest against it. The edges' own axes i and j are skipped, so s and t run along them from the
// midpoints, limited by the half lengths.
void EdgeContact(const Shape& a, int i, const Shape& b, int j, const Vec3& axisAB, Contact& out) {
    Vec3 pa = a.center, pb = b.center;
    for (int k = 0; k < 3; ++k) {
        if (k != i) pa += a.axis[k] * (Comp(a.half, k) * (Dot(a.axis[k], axisAB) > 0 ? 1.0f : -1.0f));
        if (k != j) pb += b.axis[k] * (Comp(b.half, k) * (Dot(b.axis[k], axisAB) > 0 ? -1.0f : 1.0f));
    }
    const Vec3& d1 = a.axis[i];
    const Vec3& d2 = b.axis[j];
    const float ha = Comp(a.half, i), hb = Comp(b.half, j);
    const Vec3 r = pa - pb;
    const float bb = Dot(d1, d2), c = Dot(d1, r), f = Dot(d2, r);
    const float denom = 1 - bb * bb;
    // Closest points of two segments. Solve for s on the endless lines, find the best t for it and
    // clamp, then solve s again, since clamping t may have moved the best s. Parallel edges have
    // no single answer and start from the midpoint.
    float s = denom > 1e-9f ? std::clamp((bb * f - c) / denom, -ha, ha) : 0.0f;
    float t = std::clamp(f + bb * s, -hb, hb);
    s = std::clamp(bb * t - c, -ha, ha);
    out.points[0] = ((pa + d1 * s) + (pb + d2 * t)) * 0.5f;
    out.count = 1;
}

// Tests the three face axes of each box and the nine edge pairs. One axis with a gap wider than
// the margin proves the boxes apart; otherwise the axis of least overlap becomes the normal.
bool BoxBox(const Shape& a, const Shape& b, float margin, Contact& out, bool withPoints) {
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float R[3][3], AR[3][3], t[3];
    const Vec3 tw = b.center - a.center;
    for (int i = 0; i < 3; ++i) {
        t[i] = Dot(tw, a.axis[i]);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(a.axis[i], b.axis[j]);
            // The small addition outweighs rounding when edges are nearly parallel, where the edge
            // tests could otherwise find a false gap.
            AR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    }
    constexpr float kInf = std::numeric_limits<float>::max();
    float faceA = kInf, faceB = kInf, edge = kInf;
    int iA = 0, jB = 0, ei = 0, ej = 0;
    float tbBest = 0;
    Vec3 edgeAxis{};
    for (int i = 0; i < 3; ++i) {
        // Overlap along a's axis i: the reach of both boxes minus the distance between centres.
        // Two aligned boxes with halves of 1, centres 1.9 apart on x, overlap there by about 0.1.
        float s = ea[i] + eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2] - std::fabs(t[i]);
        if (s < -margin) return false;
        if (s < faceA) {
            faceA = s;
            iA = i;
        }
    }
    for (int j = 0; j < 3; ++j) {
        float tb = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        float s = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j] + eb[j] - std::fabs(tb);
        if (s < -margin) return false;
        if (s < faceB) {
            faceB = s;
            jB = j;
            tbBest = tb;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            float len2 = 1 - R[i][j] * R[i][j];
            if (len2 < 1e-6f) continue;   // parallel edges: the face axes cover them
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            float d = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            // The cross product of two unit axes is shorter than 1 unless they are perpendicular;
            // dividing by its length turns the scaled overlap into a real distance, comparable
            // with the face results.
            float s = (ra + rb - d) / std::sqrt(len2);
            if (s < -margin) return false;
            if (s < edge) {
                edge = s;
                ei = i;
                ej = j;
            }
        }
    }
    // Prefer faces (stable resting contacts), and a's face over b's.
    const bool useB = faceB < faceA - 1e-4f;
    const float face = useB ? faceB : faceA;
    // An edge must win clearly: against a face overlap of 0.1 it needs less than 0.09. If all the
    // edge pairs were skipped as parallel, edge keeps its huge start value and cannot win.
    const bool useEdge = edge < face * 0.95f - 0.005f;
    Vec3 nAB;
    if (useEdge) {
        edgeAxis = Normalized(Vec3::Cross(a.axis[ei], b.axis[ej]), Vec3{0, 1, 0});
        // A cross product may point either way; this turns it from a towards b, as the face
        // branches below do by sign.
        if (Dot(edgeAxis, tw) < 0) edgeAxis = -edgeAxis;
        nAB = edgeAxis;
        out.depth = edge;
    } else if (useB) {
        nAB = tbBest >= 0 ? b.axis[jB] : -b.axis[jB];
        out.depth = faceB;
    } else {
        nAB = t[iA] >= 0 ? a.axis[iA] : -a.axis[iA];
        out.depth = faceA;
    }
    out.normal = -nAB;
    out.count = 0;
    if (!withPoints) return true;
    // FaceContacts needs the normal that points out of the reference box towards the other, hence
    // -nAB for b's face and nAB for a's.
    if (useEdge) EdgeContact(a, ei, b, ej, nAB, out);
    else if (useB) FaceContacts(b, jB, -nAB, a, margin, out);
    else FaceContacts(a, iA, nAB, b, margin, out);
    return true;
}

}  // namespace

Shape MakeBox(const Vec3& center, const Quat& rotation, const Vec3& size) {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center;
    // The rotation's matrix columns, from the normalised quaternion.
    Quat q = rotation;
    const float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A quaternion near zero has no direction to normalise; left as it is, its tiny products give
    // axes that are practically the world's.
    if (n2 > 1e-12f && std::fabs(n2 - 1) > 1e-6f) {
        const float inv = 1 / std::sqrt(n2);
        q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    }
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    s.axis[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    s.axis[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    s.axis[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    // Negative sizes count as positive, so the halves used for clamping never swap their limits.
    s.half = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    UpdateBounds(s);
    return s;
}

Shape MakeAxisBox(const Vec3& center, const Vec3& size) {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center;
    s.half = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    // The axes stay as a new Shape has them, and the bounds are simply centre plus and minus half,
    // without the sum a turned box needs.
    s.min = center - s.half;
    s.max = center + s.half;
    return s;
}

Shape MakeSphere(const Vec3& center, float radius) {
    Shape s;
    s.kind = Shape::Kind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    UpdateBounds(s);
    return s;
}

// A cheap test before Collide: bounds may overlap while the shapes do not. A margin smaller than
// Collide's would drop pairs that Collide counts as touching.
bool BoundsOverlap(const Shape& a, const Shape& b, float margin) {
    return a.min.x <= b.max.x + margin && b.min.x <= a.max.x + margin && a.min.y <= b.max.y + margin &&
           b.min.y <= a.max.y + margin && a.min.z <= b.max.z + margin && b.min.z <= a.max.z + margin;
}

bool Collide(const Shape& a, const Shape& b, float margin, Contact& out, bool withPoints) {
    using K = Shape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b, margin, out, withPoints);
    if (a.kind == K::Sphere && b.kind == K::Sphere) return SphereSphere(a, b, margin, out, withPoints);
    if (a.kind == K::Sphere) return SphereBox(a, b, margin, out, withPoints);
    // SphereBox wants the sphere first, so the arguments are swapped and the normal is turned back
    // to point from b to a.
    if (!SphereBox(b, a, margin, out, withPoints)) return false;
    out.normal = -out.normal;
    return true;
}

// `direction` must have unit length: the sphere formula relies on it, and the result is a distance
// only then. `distance` and `normal` are written only on a hit.
bool Raycast(const Shape& s, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
             Vec3& normal) {
    if (s.kind == Shape::Kind::Sphere) {
        Vec3 m = origin - s.center;
        float b = Dot(m, direction);
        float c = Dot(m, m) - s.radius * s.radius;
        if (c < 0) return false;           // starts inside
        if (b > 0) return false;           // outside and pointing away
        float disc = b * b - c;
        if (disc < 0) return false;
        // From 5 away, aimed at the centre of a sphere of radius 1: b = -5, c = 24, disc = 1 and t
        // = 4. The max removes a tiny negative result when the ray starts on the surface.
        float t = std::max(0.0f, -b - std::sqrt(disc));
        if (t > maxDistance) return false;
        distance = t;
        normal = Normalized(origin + direction * t - s.center, -direction);
        return true;
    }
    // The box is the overlap of three slabs. The ray is inside it from the latest entry to the
    // earliest exit, and misses when the entry comes after the exit.
    float tEnter = -std::numeric_limits<float>::max();
    float tExit = std::numeric_limits<float>::max();
    Vec3 enterNormal{};
    const Vec3 rel = origin - s.center;
    for (int k = 0; k < 3; ++k) {
        float o = Dot(rel, s.axis[k]);
        float d = Dot(direction, s.axis[k]);
        float h = Comp(s.half, k);
        // A ray parallel to the slab never crosses its planes: it misses if it starts outside, and
        // otherwise this axis sets no limit. It also avoids dividing by zero.
        if (std::fabs(d) < 1e-12f) {
            if (o < -h || o > h) return false;
            continue;
        }
        // With h = 1, o = -5 and d = 1, the slab is entered at 4 and left at 6. For a negative d
        // the two swap, hence the min and max.
        float t1 = (-h - o) / d, t2 = (h - o) / d;
        float tn = std::min(t1, t2), tf = std::max(t1, t2);
        if (tn > tEnter) {
            tEnter = tn;
            enterNormal = d > 0 ? -s.axis[k] : s.axis[k];
        }
        tExit = std::min(tExit, tf);
        if (tEnter > tExit) return false;
    }
    if (tEnter < 0 || tEnter > maxDistance) return false;   // inside, behind, or too far
    distance = tEnter;
    normal = enterNormal;
    return true;
}

Vec3 ClosestPoint(const Shape& s, const Vec3& p) {
    if (s.kind == Shape::Kind::Sphere) {
        Vec3 d = p - s.center;
        float len = d.Length();
        // A point inside is its own closest point. This also covers p at the centre, where len is
        // 0 and must not divide.
        return len <= s.radius ? p : s.center + d * (s.radius / len);
    }
    Vec3 rel = p - s.center;
    Vec3 q = s.center;
    for (int k = 0; k < 3; ++k) {
        float h = Comp(s.half, k);
        q += s.axis[k] * std::clamp(Dot(rel, s.axis[k]), -h, h);
    }
    return q;
}

bool OverlapsSphere(const Shape& s, const Vec3& center, float radius) {
    Vec3 d = ClosestPoint(s, center) - center;
    // Compares squares to avoid a root. Exact touching counts, and the sign of radius has no
    // effect.
    return Dot(d, d) <= radius * radius;
}

}  // namespace eng::shapes
