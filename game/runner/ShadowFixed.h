#pragma once
// The hero's blob shadow: a shadow model kept on the ground straight under
// the hero, found by a ray cast down each frame. It lives under the page
// that shows the hero (the high-score page, else the in-run page) so it goes
// with that page.
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

class ShadowFixed : public eng::Component {
public:
    eng::Ref<eng::GameObject> fakeShadow;    // template of the shadow model
    eng::Ref<eng::GameObject> pointRaycast;  // the ray starts at its position
    int colliderAllow = 0;                   // layer mask of the ground
    eng::Ref<eng::GameObject> shadowShow;    // the live shadow model
    eng::RaycastHit hit;                     // the last ray hit

    // How far down the ground is looked for, and how far above it the shadow sits.
    static constexpr float kRayLength = 50.0f;
    static constexpr float kLift = 0.1f;

    void SetActiveShadow(bool value);
    void RemoveShadow();

    // One frame of the shadow with `page` as the page it belongs under;
    // without a page nothing happens.
    void UpdateShadow(eng::GameObject* page);

    void Update() override;
};
