#include "engine/render/BlobShadow.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>

namespace eng {

bool BlobShadow::Footprint(Vec3& center, float& drawRadius, float& drawOpacity) const {
    const GameObject* o = gameObject();
    return o && Footprint(o->position(), center, drawRadius, drawOpacity);
}

bool BlobShadow::Footprint(const Vec3& p, Vec3& center, float& drawRadius, float& drawOpacity) const {
    float height = p.y - groundY;
    if (height < -0.01f) return false;   // below the ground: nothing to fall on
    float keep = 1.0f;
    if (fadeHeight > 0) keep = std::clamp(1.0f - height / fadeHeight, 0.0f, 1.0f);
    drawOpacity = std::clamp(opacity, 0.0f, 1.0f) * keep;
    drawRadius = radius * (0.5f + 0.5f * keep);
    center = {p.x, groundY, p.z};
    return drawOpacity > 0.0f && drawRadius > 0.0f;
}

ENG_REFLECT(BlobShadow, ENG_FIELD(radius), ENG_FIELD(opacity), ENG_FIELD(groundY), ENG_FIELD(fadeHeight),
            ENG_FIELD(bend))
}  // namespace eng
