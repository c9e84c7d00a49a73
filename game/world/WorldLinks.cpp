// The track's calls into the runner: the obstacle groups and pickups it lays
// on each piece and the sky, and the hero it runs under. Each one is skipped
// when the other side is not there (a piece without content, a menu with no
// hero, a test fixture).
#include "game/world/WorldLinks.h"

#include "engine/core/World.h"
#include "game/runner/BarrierController.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/state/Modules.h"

bool WorldLinks::CarriesContent(const eng::GameObject* o) {
    return o->GetComponent<BarrierController>() || o->GetComponent<ItemInformation>();
}

void WorldLinks::StartContent(eng::GameObject* o) {
    if (auto* group = o->GetComponent<BarrierController>()) group->CallStart();
    else if (auto* item = o->GetComponent<ItemInformation>()) item->CallStart();
}

void WorldLinks::StartItem(eng::GameObject* o) {
    if (auto* item = o->GetComponent<ItemInformation>()) item->CallStart();
}

bool WorldLinks::IsFlightItem(eng::GameObject* o) {
    auto* item = o ? o->GetComponent<ItemInformation>() : nullptr;
    return item && (item->typeItem == TypeItems::jetpack || item->typeItem == TypeItems::hoverbike);
}

float WorldLinks::HeroGroundNear() {
    if (eng::GameObject* hero = Modules::mainCharacter.get())
        if (auto* controller = hero->GetComponent<HeroController>()) return controller->GetGroundNear();
    return 0;
}

// The banner lives with the HUD, which the track does not see; the store
// declares it for both.
void WorldLinks::ShowBonusRoadMessage(int kind) { Modules::ShowMessageBonusRoad(kind); }

// ---------------------------------------------------------------------------
// What the game does not have yet: each lands here.
