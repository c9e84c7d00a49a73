#pragma once
// What an obstacle collider tells the hero when it is touched: how the
// contact counts, which crash it causes, and which group to clear.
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
    // DrumAniamator (the optional state-machine animator switched on with the
    // obstacle and off at the hero's touch) joins once the animator exists.

    // Switches coll03's collider off for a moment (tunnels at a continue).
    void DisColl();
    void CollFalse();
    // The delayed half of CollFalse: the collider comes back.
    void CollTrue();

    // How long coll03's collider stays off.
    static constexpr float kCollOffSeconds = 3.1f;

    void Awake() override;

private:
    void SetCollEnabled(bool value);
};

ENG_REFLECT(BarrierInformation,
    ENG_FIELD(supportSkis), ENG_FIELD(typeBarrier), ENG_FIELD(typeFalling), ENG_FIELD(isWallLeft),
    ENG_FIELD(isWallRight), ENG_FIELD(neverDestroy), ENG_FIELD(parentBarrier), ENG_FIELD(coll03),
    ENG_METHOD(DisColl), ENG_METHOD(CollFalse), ENG_METHOD(CollTrue))
