#pragma once
// A soft dark disc on the ground under its object: the cheap shadow of the
// low-poly look. The renderer draws every active one, flat on the plane
// y = groundY below the object's position, through the world bend.
#include "engine/core/Reflect.h"

namespace eng {

class BlobShadow : public Component {
public:
    float radius = 0.5f;
    float opacity = 0.5f;        // darkness at the centre, 0..1
    float groundY = 0.0f;        // height of the ground plane in world space
    // > 0: the disc shrinks and fades as the object rises above the ground,
    // gone at this height. 0: the same at any height.
    float fadeHeight = 0.0f;
    bool bend = true;

    // Centre on the ground, radius and opacity to draw this frame; false
    // when nothing shows (no opacity left, or the object under the ground).
    bool Footprint(Vec3& center, float& drawRadius, float& drawOpacity) const;
    // The same for the object standing at `at` (where it is drawn).
    bool Footprint(const Vec3& at, Vec3& center, float& drawRadius, float& drawOpacity) const;
};

}  // namespace eng

