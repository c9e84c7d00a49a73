#pragma once
// Physics for a runner: a few hundred box and sphere colliders, one or two
// rigid bodies.
//
// Provides: the fixed step (integration of dynamic bodies, push-out from
// static and kinematic colliders, contact begin/end with contact points,
// trigger enter/exit, sleeping), a layer collision matrix, ray and sphere
// queries, and settings read from content/config/physics.json.
// Does not: spin bodies from contacts, apply friction or bounce, sweep fast
// bodies (no tunnelling guard), or keep world shapes between steps: every
// step and every query reads the transforms as they are then.
//
// Events. A collision pair needs a dynamic body on one side and no trigger;
// a trigger pair needs a trigger on one side and a body (of any kind) on
// one side. Colliders of the same body never pair. The begin and end hooks
// go to every component of each collider's object and, when different, of
// its body's object. Every begin has exactly one end: when a collider is
// disabled, its object deactivated or destroyed, the end is sent right then
// (an object being destroyed hears nothing more itself). Hooks run after the
// step has moved everything, begins before ends; in a pair the side with the
// moving body hears first. A hook that ends a pair (disables or destroys a
// collider) before the other side heard the begin spares it the end too.
//
// Drawing: interpolated bodies are drawn between their last two step poses
// (DrawShifts for the renderer, DrawnPose for whatever follows them on
// screen); nothing here moves them.
//
// Wiring: Physics::Install(world) makes the step run after each FixedUpdate
// pass (World::Clear forgets it; install again after a Clear), and
// LoadSettings reads content/config/physics.json.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

class World;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = -1;

    // ---- settings (ResetSettings restores these defaults) ----
    static inline Vec3 gravity{0, -9.81f, 0};
    static inline bool queriesHitTriggers = true;
    // Colliders closer than this count as touching: a resting body keeps its
    // contact although the push-out leaves no overlap.
    static inline float contactOffset = 0.01f;
    static inline float sleepDelay = 0.5f;   // seconds of stillness before a body sleeps
    static inline int solverIterations = 8;   // push-outs per body per step, deepest first

    static void ResetSettings();
    // Reads the settings file (gravity, queriesHitTriggers, contactOffset,
    // sleepDelay, solverIterations, ignoreLayerCollisions). On a problem
    // nothing changes and `error` names the file, the place and the field.
    static bool LoadSettings(const std::string& path, const std::string& displayName, std::string* error);
    static bool LoadSettingsJson(const Json& settings, const std::string& displayName, std::string* error);
    // The same rules without changing anything: what the content check applies.
    static bool CheckSettingsJson(const Json& settings, const std::string& displayName, std::string* error);

    // ---- layers ----
    // Layer indices 0..31; "*" in the settings file stands for every layer.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Bit mask (1 << layer) of the named layers; an unknown name is logged.
    static int GetMask(std::initializer_list<std::string_view> layerNames);

    // ---- stepping ----
    static void Install(World& world);
    // One step of Time::fixedDeltaTime.
    static void Step();
    static void Simulate(float dt);

    // ---- queries (current transforms; colliders that take part in physics) ----
    // Nearest hit. A collider the ray starts inside is not hit.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, RaycastHit* hit = nullptr,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit, nearest first. The second form fills `out` (cleared first)
    // and returns the count, for callers that keep their vector.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                          std::vector<RaycastHit>& out,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the ball.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // ---- drawing (interpolated bodies between steps, see Rigidbody) ----
    // Where an object is drawn this frame: its simulated pose carried along
    // with the nearest body it belongs to (itself or a parent). What follows
    // something on screen (the run camera) reads this, not the simulated pose.
    static void DrawnPose(const GameObject* o, Vec3& position, Quat& rotation);
    static Vec3 DrawnPosition(const GameObject* o);
    // Simulated world pose to drawn world pose of one body's whole subtree.
    struct DrawShift {
        const GameObject* object;
        Mat4 shift;
    };
    // The bodies drawn away from their simulated pose this frame. `out` is
    // cleared first and keeps its room.
    static int DrawShifts(std::vector<DrawShift>& out);

    // ---- diagnostics ----
    static int colliderCount();
    static int bodyCount();
    static int contactCount();   // pairs touching after the last step (collisions and triggers)

    // ---- used by Collider and Rigidbody ----
    static void Add(Collider* c);
    static void Remove(Collider* c);
    static void Add(Rigidbody* b);
    static void Remove(Rigidbody* b);
    static bool IsListed(const Collider* c) { return c->slot_.index >= 0; }
    static Rigidbody* BodyOf(const Collider* c);

private:
    static bool ReadSettingsJson(const Json& settings, const std::string& displayName, std::string* error, bool apply);
};

}  // namespace eng
