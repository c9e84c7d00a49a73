#pragma once
// Collision volumes. The shapes and flags are data the physics step reads;
// layers are the object's layer (names in engine/core/Layers.h).
#include "engine/core/Reflect.h"

namespace eng {

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{};
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

// What a contact hook receives.
struct Collision {
    GameObject* other = nullptr;
    Collider* collider = nullptr;
    std::vector<Vec3> contacts;   // world space
};

}  // namespace eng

namespace eng {
ENG_REFLECT(BoxCollider, ENG_FIELD(isTrigger), ENG_FIELD(center), ENG_FIELD(size))
ENG_REFLECT(SphereCollider, ENG_FIELD(isTrigger), ENG_FIELD(center), ENG_FIELD(radius))
}
