#pragma once
// A collider's shape at its object's current transform (for the physics
// module's own files).
#include "engine/physics/Collider.h"
#include "engine/physics/Shapes.h"

namespace eng::detail {

shapes::Shape WorldShape(const Collider& c);

}  // namespace eng::detail
