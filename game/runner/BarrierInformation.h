#pragma once
// What an obstacle collider tells the hero when it is touched: how the
// contact counts, which crash it causes, and which group to clear.
#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"

// Side of a contact as the hero classifies it.
enum class TypeCollider { top, bottom, right, left, front, slower, enemy };
ENG_ENUM(TypeCollider, "top", "bottom", "right", "left", "front", "slower", "enemy")

// Contact rule of an obstacle.
enum class TypeBarrier { normal, alwaysFall, neverFall, slowSpeed };
ENG_ENUM(TypeBarrier, "normal", "alwaysFall", "neverFall", "slowSpeed")

// Crash kind of a front hit.
enum class TypeFalling { front, back, backScene, policeCatch };
ENG_ENUM(TypeFalling, "front", "back", "backScene", "policeCatch")

class BarrierInformation : public eng::Component {
public:
    bool supportSkis = false;
    TypeBarrier typeBarrier = TypeBarrier::normal;
    TypeFalling typeFalling = TypeFalling::back;
    bool isWallLeft = false;
    bool isWallRight = false;
    bool neverDestroy = false;
    eng::Ref<eng::GameObject> parentBarrier;
    eng::Ref<eng::GameObject> coll03;
    // Optional: runs while the obstacle is out, stops when the hero touches it.
    eng::Ref<eng::Animator> DrumAniamator;

    // Switches coll03's collider off for a moment (tunnels at a continue).
    void DisColl();
    void CollFalse();
    // The delayed half of CollFalse: the collider comes back.
    void CollTrue();

    // How long coll03's collider stays off.
    static constexpr float kCollOffSeconds = 3.1f;

    void Awake() override;
    void OnEnable() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

private:
    void SetCollEnabled(bool value);
};
