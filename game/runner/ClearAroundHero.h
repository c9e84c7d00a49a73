#pragma once
// Clearing the track around the hero, as a hoverboard taking a crash and a
// continue of the run both do: the obstacle groups within reach are reset and
// put away (all but those marked never to go), and so are the pickups, but
// for the gates and tunnel markers that drive the track.
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

class BarrierInformation;
namespace eng {
class WarnOnce;
}

// scratch: the caller's list for the sphere query, kept between calls.
// warn: where a group without a controller is reported; null, quietly.
// eachBarrier: a further step for every obstacle collider found, after the
// clearing of its group; null for none.
void ClearAroundHero(const eng::Vec3& centre, float radius, std::vector<eng::Collider*>& scratch, eng::WarnOnce* warn,
                     void (*eachBarrier)(BarrierInformation&) = nullptr);
