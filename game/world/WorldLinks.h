#pragma once
// The track's calls into the runner: the obstacles and pickups it lays and
// the hero it runs under (WorldLinks.cpp). Each one skips quietly, or answers
// "none", when the other side is not there.

namespace eng {
class GameObject;
}

namespace WorldLinks {

// The object is an obstacle group or a pickup the track lays and resets.
bool CarriesContent(const eng::GameObject* o);
// Sets an obstacle group or a pickup going again after its piece was laid.
void StartContent(eng::GameObject* o);
// Sets a pickup going again; other objects are left alone.
void StartItem(eng::GameObject* o);
// The object is a flight pickup (jetpack, hoverbike).
bool IsFlightItem(eng::GameObject* o);
// The ground height near the hero for a continue, 0 without a hero.
float HeroGroundNear();

// The bonus-road message of `kind` on the HUD.
void ShowBonusRoadMessage(int kind);

// ---- calls into what the game does not have yet (empty until it lands) ----

}  // namespace WorldLinks
