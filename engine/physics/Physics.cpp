/*
 * Keeps the lists of colliders and bodies, steps them, reports which colliders touch, answers ray
 * and sphere queries and reads the physics settings. Simulate moves the bodies, builds world
 * shapes, pushes overlaps apart, collects the touching pairs and compares them with those of the
 * step before; the differences become begin and end hooks, sent last. The lists, the layer matrix
 * and the scratch buffers live in one shared State. Queries work from the live transforms, not
 * from the step's shapes. Hooks may call back into the lists, so a pair is copied before it is
 * told.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/WorldShape.h"

namespace eng {
namespace {

using shapes::Contact;
using shapes::Shape;

// Equals the bit width of the uint32_t masks: a layer is one bit, and a shift by a valid layer
// stays defined.
constexpr int kLayers = 32;
constexpr float kSlop = 1e-5f;        // overlap left alone by the push-out
constexpr float kWakeDepth = 1e-3f;   // overlap that wakes a sleeping body

// ---- transforms ---------------------------------------------------------------

// An object's world transform: the exact linear part (as TransformPoint
// applies it), the world rotation and the lossy scale. Track objects are
// mostly unturned; `straight` (no rotation anywhere up the chain, so m is
// diagonal) skips the rotation arithmetic for them.
struct Frame {
    // m[r][c] carries local component c into world component r, with the scale already folded in.
    float m[3][3];
    Vec3 t;
    // Rotation and scale are kept beside m because shapes are built from a turn and a scaled size,
    // not from a matrix.
    Quat q;
    Vec3 s;
    bool straight;

    Vec3 Point(const Vec3& p) const {
        if (straight) return {m[0][0] * p.x + t.x, m[1][1] * p.y + t.y, m[2][2] * p.z + t.z};
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
};

// The frame relative to the parent: scale first, then rotation, so each column of m is a turned
// axis times that axis's scale. The vector part of the quaternion must be exactly zero to count as
// straight; even a tiny turn takes the full route below.
Frame LocalFrame(const GameObject* o) {
    const Quat& q = o->localRotation;
    const Vec3& s = o->localScale;
    Frame f;
    f.t = o->localPosition;
    f.q = q;
    f.s = s;
    f.straight = q.x == 0 && q.y == 0 && q.z == 0;
    if (f.straight) {
        f.m[0][0] = s.x; f.m[0][1] = 0;   f.m[0][2] = 0;
        f.m[1][0] = 0;   f.m[1][1] = s.y; f.m[1][2] = 0;
        f.m[2][0] = 0;   f.m[2][1] = 0;   f.m[2][2] = s.z;
        return f;
    }
    // The usual matrix of a unit quaternion, with the columns scaled. A quarter turn about Y has y
    // = w = 0.7071, so yy and wy are 0.5; with s.x = 2, m[0][0] is (1 - 1) * 2 = 0 and m[2][0] is
    // 2 * (0 - 0.5) * 2 = -2: local X points along -Z, two long.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    f.m[0][0] = (1 - 2 * (yy + zz)) * s.x; f.m[0][1] = 2 * (xy - wz) * s.y;       f.m[0][2] = 2 * (xz + wy) * s.z;
    f.m[1][0] = 2 * (xy + wz) * s.x;       f.m[1][1] = (1 - 2 * (xx + zz)) * s.y; f.m[1][2] = 2 * (yz - wx) * s.z;
    f.m[2][0] = 2 * (xz - wy) * s.x;       f.m[2][1] = 2 * (yz + wx) * s.y;       f.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    return f;
}

// Expresses the child's frame in the space the parent's frame maps to. The scale is a plain
// product by component, so it can't show the shear that an unevenly scaled parent gives a turned
// child; m does carry that shear.
Frame Combine(const Frame& parent, const Frame& child) {
    Frame f;
    f.t = parent.Point(child.t);
    f.s = Vec3::Scale(parent.s, child.s);
    f.straight = parent.straight && child.straight;
    if (child.straight) {
        // Scaling the parent's columns is all an unturned child adds.
        const float cs[3] = {child.s.x, child.s.y, child.s.z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) f.m[r][c] = parent.m[r][c] * cs[c];
        f.q = parent.q;
        return f;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f.m[r][c] = parent.m[r][0] * child.m[0][c] + parent.m[r][1] * child.m[1][c] + parent.m[r][2] * child.m[2][c];
    // An unturned parent adds no rotation, so the quaternion product can be skipped.
    f.q = parent.straight ? child.q : parent.q * child.q;
    return f;
}

// Folds from the object up to the root, each parent applied on the left. An object at x = 1 under
// a parent at x = 10 with scale 2 lands at 10 + 2 * 1 = 12.
Frame WorldFrame(const GameObject* o) {
    Frame f = LocalFrame(o);
    for (const GameObject* p = o->parent(); p; p = p->parent()) f = Combine(LocalFrame(p), f);
    return f;
}

// Siblings share their parent's frame, and the obstacles of one track piece
// their grandparent's: one pass over the colliders reuses both while they
// stay the same. Valid for one pass only (nothing may move meanwhile).
struct FrameCache {
    // The frames are looked up by address alone, so a parent that moved between two calls would
    // still yield its old frame. That is why each user makes a new cache for its own pass.
    const GameObject* parent = nullptr;
    const GameObject* grandparent = nullptr;
    Frame parentFrame{};
    Frame grandFrame{};

    Frame Of(const GameObject* o) {
        const GameObject* p = o->parent();
        if (!p) return LocalFrame(o);
        if (p != parent) {
            parent = p;
            const GameObject* g = p->parent();
            if (!g) {
                parentFrame = LocalFrame(p);
            } else {
                // The climb to the root happens here only when the grandparent changes. Two
                // parents under the same grandparent cost one WorldFrame and two cheap
                // combinations.
                if (g != grandparent) {
                    grandparent = g;
                    grandFrame = WorldFrame(g);
                }
                parentFrame = Combine(grandFrame, LocalFrame(p));
            }
        }
        return Combine(parentFrame, LocalFrame(o));
    }
};

// Turns a collider's local data into a world shape. The centre goes through the exact matrix,
// while the extent uses the rotation and lossy scale, so a box keeps its right angles even where
// the parent chain shears.
Shape ShapeAt(const Collider& c, const Frame& f) {
    const Vec3 center = f.Point(c.center);
    if (c.shape() == Collider::Shape::Sphere) {
        const Vec3& s = f.s;
        // The largest scale by magnitude keeps the sphere round and its scale free of sign: scale
        // (2, -3, 1) with radius 0.5 gives 1.5.
        float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        return shapes::MakeSphere(center, static_cast<const SphereCollider&>(c).radius * scale);
    }
    const Vec3 size = Vec3::Scale(static_cast<const BoxCollider&>(c).size, f.s);
    // A straight frame has no turn to pass on, so the box can be built aligned to the world axes.
    return f.straight ? shapes::MakeAxisBox(center, size) : shapes::MakeBox(center, f.q, size);
}

// A layer outside 0..31 is treated as layer 0, which keeps the later shifts and matrix lookups in
// range.
int LayerOf(const Collider* c) {
    int l = c->gameObject()->layer;
    return l < 0 || l >= kLayers ? 0 : l;
}

// The cast makes the shift work on plain bits, so layer 31, the sign bit of an int mask, behaves
// like the others. A mask of -1 admits the whole range of layers.
bool InMask(int layerMask, int layer) { return ((static_cast<uint32_t>(layerMask) >> layer) & 1u) != 0; }

// UseGlobal defers to queriesHitTriggers at the time of the query; an answer other than these two
// leaves triggers out.
bool HitsTriggers(QueryTriggerInteraction t) {
    return t == QueryTriggerInteraction::Collide || (t == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// ---- the lists and the per-step scratch ------------------------------------------

struct ShapeEntry {
    Shape shape;
    Collider* collider;
    int body;   // index into State::bodyEntries, -1 when static
    int layer;
    bool trigger;
};

// One body as the running step sees it. Mode and detection are read once at the start so that the
// stages agree on them, and begin..end is a half-open range, which works because a body's shapes
// are stored side by side.
struct BodyEntry {
    Rigidbody* rb;
    GameObject* obj;
    bool dynamic;
    bool detect;
    int begin, end;   // its shapes in State::shapes
};

// Identifies a contact from one step to the next by the two instance ids, smaller first. The
// trigger flag is part of the key, so a collider that switches to trigger while touching ends the
// solid pair and begins a trigger pair.
struct PairKey {
    int a, b;
    bool trigger;
    friend bool operator<(const PairKey& x, const PairKey& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.trigger < y.trigger;
    }
    friend bool operator==(const PairKey&, const PairKey&) = default;
};

// Two colliders touching. Side A is the collider with the smaller id.
struct Pair {
    PairKey key{};
    unsigned char told = 0;   // sides that heard the begin: 1 A, 2 B
    unsigned char first = 0;  // the side told first: the one with the moving body
    bool done = false;        // an ended pair whose end has gone out
    // A pair outlives the step that found it, so its sides are held as Refs and tested again
    // before they are told.
    Ref<Collider> a, b;
    Ref<GameObject> objA, objB;
    Ref<Rigidbody> rbA, rbB;
    Vec3 normal{};            // out of B towards A
    // Just the first count entries of points are filled.
    int count = 0;
    std::array<Vec3, shapes::kMaxPoints> points{};
};

// Only the lists, the layer matrix and pairs carry meaning from one step to the next. The other
// vectors are refilled by each step and stay here to reuse their memory.
struct State {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    uint32_t collide[kLayers];   // bit j of row i: layers i and j touch

    std::vector<BodyEntry> bodyEntries;
    std::vector<int> bodyOf;     // per collider, during a step
    std::vector<ShapeEntry> shapes;
    std::vector<Pair> pairs;     // touching now, sorted by key
    std::vector<Pair> fresh;
    std::vector<Pair> ended;     // ended by the running step, ends not yet all sent
    std::vector<PairKey> begun;  // begun by the running step
    bool stepping = false;
    size_t depth = 0;            // nesting of collision hooks
    // One Collision for each nesting level, held by pointer: a nested hook may grow this vector
    // while an outer hook still holds a reference to its own Collision.
    std::vector<std::unique_ptr<Collision>> scratch;

    State() { std::fill(std::begin(collide), std::end(collide), ~0u); }
};

// Never destroyed: the world's own teardown at exit still unlists colliders.
State& S() {
    static State* state = new State();
    return *state;
}

// ---- telling components ------------------------------------------------------------

template <class F> void Broadcast(GameObject* o, const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
    // Calls every component of one object in turn, and does nothing for an object already due for
    // destruction. The Refs let the loop notice a hook that destroyed the object or either
    // collider.
    if (!o || o->destroyRequested()) return;
    Ref<GameObject> alive(o);
    // The size is read anew each round and components are reached by index, because a hook may add
    // or remove components and an iterator would not survive that.
    for (size_t i = 0; i < o->components().size(); ++i) {
        call(o->components()[i].get());
        // A hook that destroyed either side at once ends the telling.
        if (!alive || !self || !other) return;
    }
}

// Tells one side of a pair, 0 for A and 1 for B, about its begin or end. The collider's own object
// hears first, then the object of its body. The caller passes a pair that the hooks can't change.
void TellSide(const Pair& p, int side, bool begin) {
    State& st = S();
    const Ref<Collider>& selfRef = side == 0 ? p.a : p.b;
    const Ref<Collider>& otherRef = side == 0 ? p.b : p.a;
    Collider* self = selfRef.get();
    Collider* other = otherRef.get();
    if (!self || !other) return;
    GameObject* selfObj = (side == 0 ? p.objA : p.objB).get();
    Rigidbody* selfRb = (side == 0 ? p.rbA : p.rbB).get();
    GameObject* bodyObj = selfRb ? selfRb->gameObject() : nullptr;
    // When the body sits on the collider's own object, the second broadcast is dropped, otherwise
    // the same components would hear the event twice.
    if (bodyObj == selfObj) bodyObj = nullptr;
    // Taken before the first broadcast, whose hooks may destroy the body's object.
    Ref<GameObject> bodyRef(bodyObj);

    if (p.key.trigger) {
        auto call = [&](Component* c) { begin ? c->OnTriggerEnter(other) : c->OnTriggerExit(other); };
        Broadcast(selfObj, selfRef, otherRef, call);
        if (bodyRef && selfRef && otherRef) Broadcast(bodyRef.get(), selfRef, otherRef, call);
        return;
    }
    // Depth counts the hooks now running. The outermost uses slot 0, and a contact ended from
    // inside that hook uses slot 1, so the outer hook's data isn't overwritten.
    if (st.scratch.size() <= st.depth) st.scratch.push_back(std::make_unique<Collision>());
    Collision& col = *st.scratch[st.depth];
    ++st.depth;
    Rigidbody* otherRb = (side == 0 ? p.rbB : p.rbA).get();
    GameObject* otherObj = (side == 0 ? p.objB : p.objA).get();
    col.other = otherRb ? otherRb->gameObject() : otherObj;
    col.collider = other;
    col.thisCollider = self;
    col.rigidbody = otherRb;
    // The stored normal points from B to A. Each side must see it pointing towards itself, so B
    // gets it reversed.
    col.normal = side == 0 ? p.normal : -p.normal;
    col.contacts.clear();
    if (begin) col.contacts.assign(p.points.begin(), p.points.begin() + p.count);
    auto call = [&](Component* c) { begin ? c->OnCollisionEnter(col) : c->OnCollisionExit(col); };
    Broadcast(selfObj, selfRef, otherRef, call);
    if (bodyRef && selfRef && otherRef) Broadcast(bodyRef.get(), selfRef, otherRef, call);
    --st.depth;
}

// Only a side that heard the begin hears the end, in the same order as the begin. With told = 1, A
// gets its exit and B gets nothing.
void TellEnd(const Pair& p) {
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? p.first : 1 - p.first;
        if (p.told & (1 << side)) TellSide(p, side, false);
    }
}

// A binary search, which relies on pairs being sorted by key. The pointer holds only until the
// list changes, so it must not be kept across a hook.
Pair* FindPair(const PairKey& key) {
    auto& pairs = S().pairs;
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const Pair& p, const PairKey& k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

// Each side hears the begin in turn; a hook may end the pair in between.
void TellBegin(const PairKey& key) {
    for (int k = 0; k < 2; ++k) {
        // Looked up again for the second side: if the first side's hook disabled a collider, the
        // pair is gone and the other side never hears of it.
        Pair* p = FindPair(key);
        if (!p) return;
        const int side = k == 0 ? p->first : 1 - p->first;
        // Marked in the live list before the hook runs. If the hook itself ends the pair, Remove
        // then sees that this side has begun and sends it the matching end.
        p->told |= static_cast<unsigned char>(1 << side);
        Pair copy = *p;   // the list may change under the hooks
        TellSide(copy, side, true);
    }
}

// Called when a contact begins or ends, since a body at rest may have gained or lost its support.
// Kinematic bodies are passed over.
void WakeBodies(const Pair& p) {
    for (const Ref<Rigidbody>* r : {&p.rbA, &p.rbB})
        if (Rigidbody* rb = r->get(); rb && !rb->isKinematic) rb->WakeUp();
}

}  // namespace

shapes::Shape detail::WorldShape(const Collider& c) { return ShapeAt(c, WorldFrame(c.gameObject())); }

// ---- lists ----------------------------------------------------------------------------

void Physics::Add(Collider* c) {
    State& st = S();
    // A slot index of -1 means unlisted. Adding twice is harmless, as the second call leaves here.
    if (c->slot_.index >= 0) return;
    c->slot_.index = static_cast<int>(st.colliders.size());
    st.colliders.push_back(c);
}

void Physics::Remove(Collider* c) {
    State& st = S();
    const int index = c->slot_.index;
    if (index < 0) return;
    Collider* last = st.colliders.back();
    // Constant-time removal: the last collider fills the gap and learns its new index. The removed
    // one's index is cleared afterwards, because it may itself be the last and would otherwise
    // keep the index just written. List order is therefore not stable.
    st.colliders[static_cast<size_t>(index)] = last;
    last->slot_.index = index;
    st.colliders.pop_back();
    c->slot_.index = -1;

    // Its contacts end now, while it still exists for the hooks. First the
    // ends a running step found but has not sent yet, then the live pairs.
    const int id = c->GetInstanceID();
    for (size_t k = 0; k < st.ended.size(); ++k) {
        Pair& e = st.ended[k];
        if (e.done || (e.key.a != id && e.key.b != id)) continue;
        // Set before the hooks run, so neither a nested Remove nor the step's own loop sends this
        // end a second time.
        e.done = true;
        Pair copy = e;
        WakeBodies(copy);
        TellEnd(copy);
    }
    for (size_t k = 0; k < st.pairs.size();) {
        if (st.pairs[k].key.a != id && st.pairs[k].key.b != id) {
            ++k;
            continue;
        }
        // Taken out of the list before anyone is told, so a hook that looks at the pairs, or
        // removes the other collider, doesn't meet this one again.
        Pair copy = std::move(st.pairs[k]);
        st.pairs.erase(st.pairs.begin() + static_cast<long>(k));
        WakeBodies(copy);
        TellEnd(copy);
        k = 0;   // the hooks may have changed the list
    }
}

void Physics::Add(Rigidbody* b) {
    State& st = S();
    if (b->slot_.index >= 0) return;
    b->slot_.index = static_cast<int>(st.bodies.size());
    st.bodies.push_back(b);
}

void Physics::Remove(Rigidbody* b) {
    // Its colliders turn static; the next step ends the pairs that needed it.
    State& st = S();
    // The same swap with the last entry as for colliders, with the cleared index again written
    // last.
    const int index = b->slot_.index;
    if (index < 0) return;
    Rigidbody* last = st.bodies.back();
    st.bodies[static_cast<size_t>(index)] = last;
    last->slot_.index = index;
    st.bodies.pop_back();
    b->slot_.index = -1;
}

// Climbs from the collider's object upwards and returns the first listed body, so the nearest one
// wins. This scans the body list at each level; the step uses its own cached lookup instead.
Rigidbody* Physics::BodyOf(const Collider* c) {
    const State& st = S();
    if (st.bodies.empty()) return nullptr;
    for (const GameObject* o = c->gameObject(); o; o = o->parent())
        for (Rigidbody* rb : st.bodies)
            if (rb->gameObject() == o) return rb;
    return nullptr;
}

// ---- drawing ----------------------------------------------------------------------------

namespace {
const Rigidbody* DrawnBodyOf(const GameObject* o) {
    const State& st = S();
    for (; o; o = o->parent())
        for (const Rigidbody* rb : st.bodies)
            if (rb->gameObject() == o) return rb;
    return nullptr;
}

// How a body is drawn away from its simulated pose: the turn about its
// simulated position and where that position is drawn. False: as simulated.
bool DrawnOffset(const Rigidbody& rb, Vec3& at, Quat& delta) {
    Quat turn;
    if (!rb.DrawPose(at, turn)) return false;
    // The turn that takes the simulated rotation to the drawn one: delta times the simulated
    // rotation gives back turn.
    delta = turn * rb.gameObject()->rotation().Inverse();
    return true;
}
}  // namespace

// Where an object appears on screen, given that its body may be drawn away from its simulated
// pose. Without such a body the plain world pose is returned.
void Physics::DrawnPose(const GameObject* o, Vec3& position, Quat& rotation) {
    position = o->position();
    rotation = o->rotation();
    const Rigidbody* rb = DrawnBodyOf(o);
    Vec3 at;
    Quat delta;
    if (!rb || !DrawnOffset(*rb, at, delta)) return;
    // The object keeps its place relative to the body. With the body simulated at x = 0 and drawn
    // at x = 1 without a turn, an object at x = 2 is drawn at 1 + (2 - 0) = 3.
    position = at + delta * (position - rb->gameObject()->position());
    rotation = delta * rotation;
}

Vec3 Physics::DrawnPosition(const GameObject* o) {
    Vec3 p;
    Quat q;
    DrawnPose(o, p, q);
    return p;
}

// Fills out with one world-space matrix for each body drawn away from its simulated pose; bodies
// drawn as simulated are left out.
int Physics::DrawShifts(std::vector<DrawShift>& out) {
    out.clear();
    for (const Rigidbody* rb : S().bodies) {
        Vec3 at;
        Quat delta;
        if (!DrawnOffset(*rb, at, delta)) continue;
        const GameObject* b = rb->gameObject();
        // Turn about the simulated position, then move to the drawn one.
        out.push_back({b, Mat4::TRS(at, delta, {1, 1, 1}) * Mat4::TRS(-b->position(), Quat{}, {1, 1, 1})});
    }
    return static_cast<int>(out.size());
}

int Physics::colliderCount() { return static_cast<int>(S().colliders.size()); }
int Physics::bodyCount() { return static_cast<int>(S().bodies.size()); }
int Physics::contactCount() { return static_cast<int>(S().pairs.size()); }

// ---- settings ----------------------------------------------------------------------------

void Physics::ResetSettings() {
    gravity = {0, -9.81f, 0};
    queriesHitTriggers = true;
    contactOffset = 0.01f;
    sleepDelay = 0.5f;
    solverIterations = 8;
    State& st = S();
    std::fill(std::begin(st.collide), std::end(st.collide), ~0u);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= kLayers || layer2 < 0 || layer2 >= kLayers) {
        Log::Error("Physics.IgnoreLayerCollision: layer out of range (", layer1, ", ", layer2, "); layers are 0..31");
        return;
    }
    State& st = S();
    // The matrix is kept symmetric, because the step looks up only the row of one shape's layer.
    // Both rows must change together or the answer would depend on which shape is asked first.
    const uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    if (ignore) {
        st.collide[layer1] &= ~b2;
        st.collide[layer2] &= ~b1;
    } else {
        st.collide[layer1] |= b2;
        st.collide[layer2] |= b1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 >= kLayers || layer2 < 0 || layer2 >= kLayers) return false;
    return (S().collide[layer1] & (1u << layer2)) == 0;
}

// Builds a mask for the queries. Layers 2 and 5 give 4 + 32 = 36; an unknown name is logged and
// skipped, and the others still count.
int Physics::GetMask(std::initializer_list<std::string_view> layerNames) {
    uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        int layer = Layers::NameToLayer(name);
        if (layer < 0) Log::Error("Physics.GetMask: unknown layer \"", name, "\"");
        else mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

namespace {


// Returns false so that callers can report and leave in one statement. The error pointer may be
// null.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool Physics::LoadSettings(const std::string& path, const std::string& displayName, std::string* error) {
    std::string why;
    std::optional<Json> j = ReadJsonFile(path, displayName, why);
    if (!j) return Fail(error, why);
    return LoadSettingsJson(*j, displayName, error);
}

bool Physics::LoadSettingsJson(const Json& settings, const std::string& displayName, std::string* error) {
    return ReadSettingsJson(settings, displayName, error, true);
}

bool Physics::CheckSettingsJson(const Json& settings, const std::string& displayName, std::string* error) {
    return ReadSettingsJson(settings, displayName, error, false);
}

namespace {
// Runs during static initialisation, so the check is registered without an explicit call. The bool
// exists only to give the lambda a place to run.
const bool settingsCheckRegistered = [] {
    Content::RegisterConfigCheck("physics", &Physics::CheckSettingsJson);
    return true;
}();
}  // namespace

// Reads into local copies and writes the live settings only after the last field has passed, so a
// bad file changes nothing. With apply false it stops after the checks.
bool Physics::ReadSettingsJson(const Json& settings, const std::string& displayName, std::string* error, bool apply) {
    auto fail = [&](const std::string& field, const std::string& what) {
        return Fail(error, displayName + ": " + field + ": " + what);
    };
    if (!settings.is_object()) return Fail(error, displayName + ": expected an object, got " + settings.dump());

    // A number or flag missing from the file keeps its current value. The layer matrix differs: it
    // starts with all layers touching, so loading replaces any earlier ignores, even when the list
    // is absent.
    Vec3 g = gravity;
    bool hitTriggers = queriesHitTriggers;
    float offset = contactOffset, delay = sleepDelay;
    int iterations = solverIterations;
    uint32_t matrix[kLayers];
    std::fill(std::begin(matrix), std::end(matrix), ~0u);

    auto number = [&](const Json& v, const std::string& field, float& out) {
        if (!v.is_number()) return fail(field, "expected a number, got " + v.dump());
        if (v.get<double>() < 0) return fail(field, "must not be negative, got " + v.dump());
        out = v.get<float>();
        return true;
    };
    auto layer = [&](const Json& v, const std::string& field, int& out) {
        if (!v.is_string()) return fail(field, "expected a layer name, got " + v.dump());
        const std::string name = v.get<std::string>();
        if (name == "*") {
            // -1 stands for every layer; the loops below read it as no filter.
            out = -1;
            return true;
        }
        out = Layers::NameToLayer(name);
        if (out < 0) return fail(field, "unknown layer \"" + name + "\"");
        return true;
    };

    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return fail(key, "expected [x, y, z], got " + v.dump());
            g = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        } else if (key == "queriesHitTriggers") {
            if (!v.is_boolean()) return fail(key, "expected true or false, got " + v.dump());
            hitTriggers = v.get<bool>();
        } else if (key == "contactOffset") {
            if (!number(v, key, offset)) return false;
        } else if (key == "sleepDelay") {
            if (!number(v, key, delay)) return false;
        } else if (key == "solverIterations") {
            // The type test comes first, so the value is read as an int only when it is a whole
            // number.
            if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 64)
                return fail(key, "expected a whole number from 1 to 64, got " + v.dump());
            iterations = v.get<int>();
        } else if (key == "ignoreLayerCollisions") {
            if (!v.is_array()) return fail(key, "expected a list of [layer, layer] pairs, got " + v.dump());
            for (size_t i = 0; i < v.size(); ++i) {
                const std::string field = key + "[" + std::to_string(i) + "]";
                const Json& pair = v[i];
                if (!pair.is_array() || pair.size() != 2) return fail(field, "expected [layer, layer], got " + pair.dump());
                int l1 = 0, l2 = 0;
                if (!layer(pair[0], field + "[0]", l1) || !layer(pair[1], field + "[1]", l2)) return false;
                for (int x = 0; x < kLayers; ++x) {
                    if (l1 >= 0 && x != l1) continue;
                    for (int y = 0; y < kLayers; ++y) {
                        if (l2 >= 0 && y != l2) continue;
                        // Clears both directions, as IgnoreLayerCollision does. For "*" with layer
                        // 3, y stays at 3 while x runs over 0..31: bit 3 goes from each row, and
                        // row 3 ends up empty.
                        matrix[x] &= ~(1u << y);
                        matrix[y] &= ~(1u << x);
                    }
                }
            }
        } else {
            return fail(key, "unknown field");
        }
    }
    if (!apply) return true;
    gravity = g;
    queriesHitTriggers = hitTriggers;
    contactOffset = offset;
    sleepDelay = delay;
    solverIterations = iterations;
    std::copy(std::begin(matrix), std::end(matrix), std::begin(S().collide));
    return true;
}

// ---- the step -----------------------------------------------------------------------------

void Physics::Install(World& world) {
    // Assigns the world's hook, replacing what was set there before.
    world.afterFixedUpdate = [] { Physics::Step(); };
}

void Physics::Step() { Simulate(Time::fixedDeltaTime); }

// Runs one step of dt. The order of the stages matters: shapes need the integrated poses, contacts
// need the poses after the push-out, and hooks wait until the pair list is complete.
void Physics::Simulate(float dt) {
    State& st = S();
    // The flag stays set while the hooks run. A nested step would refill begun and ended while the
    // outer one is still walking them.
    if (st.stepping) {
        Log::Error("Physics.Simulate: called from inside a contact hook; the step is skipped");
        return;
    }
    st.stepping = true;

    // 1. Bodies move on their own.
    st.bodyEntries.clear();
    for (Rigidbody* rb : st.bodies) {
        BodyEntry e{rb, rb->gameObject(), !rb->isKinematic, rb->detectCollisions, 0, 0};
        // Every body, whatever its mode: one switched to Interpolate later
        // is drawn from this step at once.
        rb->stepFrom_ = e.obj->position();
        rb->stepFromRotation_ = e.obj->rotation();
        if (e.dynamic) {
            // A sleeping body is integrated only if it needs waking, so one left at rest costs
            // little here.
            if (rb->sleeping_ && rb->NeedsWaking()) rb->WakeUp();
            if (!rb->sleeping_) rb->Integrate(dt);
        } else {
            rb->sleeping_ = false;
            // Forces gathered while kinematic are dropped, so they don't all act at once when the
            // body turns dynamic.
            rb->force_ = rb->acceleration_ = {};
        }
        st.bodyEntries.push_back(e);
    }

    // 2. World shapes from the transforms as they are now: the bodies'
    //    first, grouped by body, then the static ones any body could touch.
    st.shapes.clear();
    // Without bodies there is nothing to collide with, so no shape is built and the pairs still
    // open end in stage 6.
    if (!st.bodyEntries.empty()) {
        auto bodyAt = [&](const GameObject* o) {
            for (size_t b = 0; b < st.bodyEntries.size(); ++b)
                if (st.bodyEntries[b].obj == o) return static_cast<int>(b);
            return -1;
        };
        // Siblings share the answer for their parent: walk each parent chain once.
        const GameObject* lastParent = nullptr;
        int lastParentBody = -1;
        // Holds the index of the body each collider moves with, or -1. The collider's own object
        // is tried before its parents, so the nearest body wins.
        st.bodyOf.assign(st.colliders.size(), -1);
        for (size_t i = 0; i < st.colliders.size(); ++i) {
            const GameObject* own = st.colliders[i]->gameObject();
            int body = bodyAt(own);
            if (body < 0 && own->parent()) {
                if (own->parent() != lastParent) {
                    lastParent = own->parent();
                    lastParentBody = -1;
                    for (const GameObject* o = lastParent; o && lastParentBody < 0; o = o->parent()) lastParentBody = bodyAt(o);
                }
                body = lastParentBody;
            }
            st.bodyOf[i] = body;
        }
        // The union of the matrix rows of the body colliders that detect collisions. A static
        // collider whose layer is not in it can't meet a body, so its world shape is never
        // computed.
        uint32_t reach = 0;   // layers some body collider may touch
        for (size_t b = 0; b < st.bodyEntries.size(); ++b) {
            BodyEntry& e = st.bodyEntries[b];
            e.begin = static_cast<int>(st.shapes.size());
            for (size_t i = 0; i < st.colliders.size(); ++i) {
                // Scanning the colliders once per body puts each body's shapes side by side, as
                // begin and end need.
                if (st.bodyOf[i] != static_cast<int>(b)) continue;
                Collider* c = st.colliders[i];
                const int layer = LayerOf(c);
                st.shapes.push_back({ShapeAt(*c, WorldFrame(c->gameObject())), c, static_cast<int>(b), layer, c->isTrigger});
                if (e.detect) reach |= st.collide[layer];
            }
            e.end = static_cast<int>(st.shapes.size());
        }
        // Safe to reuse here because nothing moves while the static shapes are built.
        FrameCache cache;
        for (size_t i = 0; i < st.colliders.size(); ++i) {
            if (st.bodyOf[i] >= 0) continue;
            Collider* c = st.colliders[i];
            const int layer = LayerOf(c);
            if (!(reach & (1u << layer))) continue;
            st.shapes.push_back({ShapeAt(*c, cache.Of(c->gameObject())), c, -1, layer, c->isTrigger});
        }
    }

    auto moveBody = [&](BodyEntry& e, Vec3 d) {
        // Frozen axes are masked first, so the object and its shapes move by the same amount. The
        // shapes have to follow at once: later tests in this stage use them and not the transform.
        const int frozen = e.rb->constraints;
        if (frozen & RigidbodyConstraints::FreezePositionX) d.x = 0;
        if (frozen & RigidbodyConstraints::FreezePositionY) d.y = 0;
        if (frozen & RigidbodyConstraints::FreezePositionZ) d.z = 0;
        e.obj->SetPosition(e.obj->position() + d);
        for (int k = e.begin; k < e.end; ++k) st.shapes[static_cast<size_t>(k)].shape.Translate(d);
    };
    // Which other shape a body shape meets at all: solid, not its own body,
    // on a layer it touches.
    auto solidPartner = [&](const ShapeEntry& mine, const ShapeEntry& other, int myBody) {
        if (other.trigger || other.body == myBody) return false;
        // A body with detection off is ignored as a partner as well, so others pass through it.
        if (other.body >= 0 && !st.bodyEntries[static_cast<size_t>(other.body)].detect) return false;
        return (st.collide[mine.layer] & (1u << other.layer)) != 0;
    };

    // 3. Push dynamic bodies out of what they overlap, each along its
    //    shallowest axis, the deepest overlap first: after the floor is dealt
    //    with, the seam to the next road piece overlaps by nothing.
    for (int iter = 0; iter < solverIterations; ++iter) {
        bool moved = false;
        for (size_t b = 0; b < st.bodyEntries.size(); ++b) {
            BodyEntry& e = st.bodyEntries[b];
            // Kinematic bodies are not pushed themselves, but they still count as obstacles for
            // dynamic ones.
            if (!e.dynamic || !e.detect) continue;
            Contact deepest;
            BodyEntry* partner = nullptr;   // set when the deepest is against another dynamic body
            bool found = false;
            for (int si = e.begin; si < e.end; ++si) {
                const ShapeEntry& mine = st.shapes[static_cast<size_t>(si)];
                if (mine.trigger) continue;
                for (size_t sj = 0; sj < st.shapes.size(); ++sj) {
                    const ShapeEntry& other = st.shapes[sj];
                    if (!solidPartner(mine, other, static_cast<int>(b))) continue;
                    BodyEntry* oe = other.body >= 0 ? &st.bodyEntries[static_cast<size_t>(other.body)] : nullptr;
                    const bool bothDynamic = oe && oe->dynamic;
                    // Two dynamic bodies are handled once, by the one with the lower index, which
                    // moves both.
                    if (bothDynamic && other.body < static_cast<int>(b)) continue;   // met from the other side
                    if (!shapes::BoundsOverlap(mine.shape, other.shape, 0)) continue;
                    Contact c;
                    if (!shapes::Collide(mine.shape, other.shape, 0, c, false) || c.depth <= kSlop) continue;
                    const bool asleep = e.rb->sleeping_ || (bothDynamic && oe->rb->sleeping_);
                    // A sleeping body tolerates overlap below 0.001, so resting contact doesn't
                    // wake it again each step. An overlap of 0.0005 is skipped here, though an
                    // awake body would be pushed out of it.
                    if (asleep && c.depth < kWakeDepth) continue;
                    // On equal depth the contact found first stays.
                    if (found && c.depth <= deepest.depth) continue;
                    deepest = c;
                    partner = bothDynamic ? oe : nullptr;
                    found = true;
                }
            }
            if (!found) continue;
            Rigidbody* rb = e.rb;
            if (rb->sleeping_) rb->WakeUp();
            const Vec3 n = deepest.normal;
            if (!partner) {
                // Against a static or kinematic shape the body takes the whole correction. Then
                // only the speed into the surface is removed: velocity (3, -2, 0) on a floor with
                // normal (0, 1, 0) has vn = -2 and becomes (3, 0, 0), so sliding goes on.
                moveBody(e, n * deepest.depth);
                float vn = Vec3::Dot(rb->velocity, n);
                if (vn < 0) rb->velocity -= n * vn;
            } else {
                Rigidbody* ob = partner->rb;
                if (ob->sleeping_) ob->WakeUp();
                // Inverse masses decide who gives way. Masses 1 and 3 give wa = 1 and wb = 0.333,
                // so share is 0.75: the light body moves three quarters of the depth and the heavy
                // one a quarter. The lower limit keeps a zero mass from dividing by zero.
                const float wa = 1.0f / std::max(rb->mass, 1e-7f);
                const float wb = 1.0f / std::max(ob->mass, 1e-7f);
                const float share = wa / (wa + wb);
                moveBody(e, n * (deepest.depth * share));
                moveBody(*partner, n * (-deepest.depth * (1 - share)));
                float vr = Vec3::Dot(rb->velocity - ob->velocity, n);
                if (vr < 0) {
                    // The impulse that stops the approach and keeps the total momentum. For masses
                    // 1 and 3 closing at vr = -4, j = 4 / 1.333 = 3: the light body gains 3 along
                    // n, the heavy one loses 1, and the relative speed becomes 0.
                    float j = -vr / (wa + wb);
                    rb->velocity += n * (j * wa);
                    ob->velocity -= n * (j * wb);
                }
            }
            moved = true;
        }
        if (!moved) break;
    }

    // 4. Stillness and sleep.
    for (BodyEntry& e : st.bodyEntries)
        if (e.dynamic && !e.rb->sleeping_) e.rb->Settle(dt);

    // 5. Who touches whom now.
    st.fresh.clear();
    for (size_t b = 0; b < st.bodyEntries.size(); ++b) {
        const BodyEntry& e = st.bodyEntries[b];
        if (!e.detect) continue;
        for (int si = e.begin; si < e.end; ++si) {
            const ShapeEntry& mine = st.shapes[static_cast<size_t>(si)];
            for (size_t sj = 0; sj < st.shapes.size(); ++sj) {
                const ShapeEntry& other = st.shapes[sj];
                if (other.body == static_cast<int>(b)) continue;
                const BodyEntry* oe = other.body >= 0 ? &st.bodyEntries[static_cast<size_t>(other.body)] : nullptr;
                if (oe && (other.body < static_cast<int>(b) || !oe->detect)) continue;   // each body pair once
                if (!(st.collide[mine.layer] & (1u << other.layer))) continue;
                const bool trigger = mine.trigger || other.trigger;
                // Solid contact is reported only if at least one side is dynamic; two kinematic
                // bodies, or a kinematic one against a static shape, are skipped. Triggers have no
                // such condition.
                if (!trigger && !e.dynamic && !(oe && oe->dynamic)) continue;
                // The push-out leaves solid shapes just touching, so they count as in contact
                // within contactOffset. Without this margin a resting body could lose and regain
                // its contact from step to step. Triggers use no margin.
                const float margin = trigger ? 0.0f : contactOffset;
                if (!shapes::BoundsOverlap(mine.shape, other.shape, margin)) continue;
                Contact c;
                if (!shapes::Collide(mine.shape, other.shape, margin, c, !trigger)) continue;

                Collider* ci = mine.collider;
                Collider* cj = other.collider;
                // List order changes when colliders are removed, so the sides are ordered by id.
                // The same two colliders then get the same key in each step, whichever was met
                // first.
                const bool mineFirst = ci->GetInstanceID() < cj->GetInstanceID();
                Collider* ca = mineFirst ? ci : cj;
                Collider* cb = mineFirst ? cj : ci;
                Rigidbody* ra = mineFirst ? e.rb : (oe ? oe->rb : nullptr);
                Rigidbody* rb = mineFirst ? (oe ? oe->rb : nullptr) : e.rb;
                st.fresh.emplace_back();
                Pair& p = st.fresh.back();
                p.key = {ca->GetInstanceID(), cb->GetInstanceID(), trigger};
                p.a = ca;
                p.b = cb;
                p.objA = ca->gameObject();
                p.objB = cb->gameObject();
                p.rbA = ra;
                p.rbB = rb;
                // The contact normal points towards mine, so it is reversed when mine ends up as
                // side B.
                p.normal = mineFirst ? c.normal : -c.normal;
                // Mine has a body; the other side goes first only with a
                // dynamic body against my kinematic one.
                const bool otherLeads = oe && oe->dynamic && !e.dynamic;
                // Mine is told first unless otherLeads. If mine is A and the other leads, the
                // result is 1, side B; if mine is B and the other doesn't lead, it is also 1,
                // which is mine.
                p.first = static_cast<unsigned char>((mineFirst != otherLeads) ? 0 : 1);
                p.count = c.count;
                std::copy(c.points, c.points + c.count, p.points.begin());
            }
        }
    }
    // The merge below and the binary search in FindPair both depend on this order.
    std::sort(st.fresh.begin(), st.fresh.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });

    // 6. Compare with the last step: begins and ends.
    st.begun.clear();
    st.ended.clear();
    {
        size_t i = 0, j = 0;
        auto& now = st.fresh;
        auto& before = st.pairs;
        // Walks both sorted lists together. With (1,5) and (2,7) before and (2,7) and (3,4) now,
        // (1,5) has ended, (2,7) goes on and (3,4) has begun.
        while (i < now.size() || j < before.size()) {
            if (j == before.size() || (i < now.size() && now[i].key < before[j].key)) {
                st.begun.push_back(now[i].key);
                WakeBodies(now[i]);
                ++i;
            } else if (i == now.size() || before[j].key < now[i].key) {
                st.ended.push_back(std::move(before[j]));
                WakeBodies(st.ended.back());
                ++j;
            } else {
                // A new pair starts with nobody told. Without carrying this over, a contact that
                // lasts more than one step would never send its end.
                now[i].told = before[j].told;
                ++i;
                ++j;
            }
        }
        // The new list becomes the live one before any hook runs, so TellBegin and Remove work on
        // it. The old vector is emptied and its memory serves the next step.
        st.pairs.swap(st.fresh);
        st.fresh.clear();
    }

    // 7. Remember where the step left each body (a later move from outside wakes it).
    for (BodyEntry& e : st.bodyEntries) {
        // Done before the hooks, so that a hook which moves a body counts as a move from outside.
        // The step's end pose is copied from the placed one, so MarkPlaced comes first.
        e.rb->MarkPlaced();
        e.rb->stepTo_ = e.rb->placedPosition_;
        e.rb->stepToRotation_ = e.rb->placedRotation_;
        e.rb->stepped_ = true;
    }

    // 8. The hooks, last: they may move, enable, disable or destroy anything.
    for (size_t k = 0; k < st.begun.size(); ++k) TellBegin(st.begun[k]);
    for (size_t k = 0; k < st.ended.size(); ++k) {
        // A begin hook may have removed a collider of this pair, in which case Remove has already
        // sent the end.
        if (st.ended[k].done) continue;
        st.ended[k].done = true;
        Pair copy = st.ended[k];
        TellEnd(copy);
    }
    // Emptied so that a Remove between steps finds only live pairs to end. The guard is released
    // last, after the hooks have run.
    st.begun.clear();
    st.ended.clear();
    st.stepping = false;
}

// ---- queries ------------------------------------------------------------------------------------

int Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                        std::vector<RaycastHit>& out, QueryTriggerInteraction triggers) {
    // Cleared first, so a refused ray also leaves an empty list and never an old answer. Colliders
    // are read from the list, so disabled ones are not hit.
    out.clear();
    const float len = direction.Length();
    if (len < 1e-12f || !(maxDistance >= 0)) return 0;
    const Vec3 dir = direction / len;
    const bool withTriggers = HitsTriggers(triggers);
    FrameCache cache;
    for (Collider* c : S().colliders) {
        if (!InMask(layerMask, LayerOf(c)) || (c->isTrigger && !withTriggers)) continue;
        Shape s = ShapeAt(*c, cache.Of(c->gameObject()));
        float d = 0;
        Vec3 n{};
        if (!shapes::Raycast(s, origin, dir, maxDistance, d, n)) continue;
        RaycastHit h;
        h.point = origin + dir * d;
        h.normal = n;
        h.distance = d;
        h.collider = c;
        out.push_back(std::move(h));
    }
    // Nearest first. Hits at equal distance come in no fixed order.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(out.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    RaycastAll(origin, direction, maxDistance, layerMask, out, triggers);
    return out;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit* hit,
                      QueryTriggerInteraction triggers) {
    const float len = direction.Length();
    if (len < 1e-12f || !(maxDistance >= 0)) return false;
    const Vec3 dir = direction / len;
    const bool withTriggers = HitsTriggers(triggers);
    FrameCache cache;
    Collider* best = nullptr;
    // Each hit shortens the ray for the colliders after it, so farther ones drop out in the shape
    // test itself.
    float bestDistance = maxDistance;
    Vec3 bestNormal{};
    for (Collider* c : S().colliders) {
        if (!InMask(layerMask, LayerOf(c)) || (c->isTrigger && !withTriggers)) continue;
        Shape s = ShapeAt(*c, cache.Of(c->gameObject()));
        float d = 0;
        Vec3 n{};
        if (!shapes::Raycast(s, origin, dir, bestDistance, d, n)) continue;
        // Of two hits at the same distance the first found stays. Testing best as well lets a
        // first hit at exactly maxDistance through, since bestDistance starts at that value.
        if (best && d >= bestDistance) continue;
        best = c;
        bestDistance = d;
        bestNormal = n;
    }
    // On a miss the caller's hit is left untouched.
    if (!best) return false;
    if (hit) {
        hit->point = origin + dir * bestDistance;
        hit->normal = bestNormal;
        hit->distance = bestDistance;
        hit->collider = best;
    }
    return true;
}

int Physics::OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                           QueryTriggerInteraction triggers) {
    out.clear();
    // Refuses a negative or NaN radius; zero is accepted and asks about a single point.
    if (!(radius >= 0)) return 0;
    const bool withTriggers = HitsTriggers(triggers);
    FrameCache cache;
    for (Collider* c : S().colliders) {
        if (!InMask(layerMask, LayerOf(c)) || (c->isTrigger && !withTriggers)) continue;
        // Results follow the collider list, not the distance. They are plain pointers, so a caller
        // that keeps them must mind colliders being destroyed later.
        if (shapes::OverlapsSphere(ShapeAt(*c, cache.Of(c->gameObject())), center, radius)) out.push_back(c);
    }
    return static_cast<int>(out.size());
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, layerMask, out, triggers);
    return out;
}

}  // namespace eng
