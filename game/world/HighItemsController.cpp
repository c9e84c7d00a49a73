/*
 * Feeds a limited set of coins and power-ups into the sky ahead of a flying hero. FixedUpdate lays
 * a coin whenever the last one has moved far enough from the laying point, counts coins into lane
 * runs, and part way through a run may call LaySkyItems for the lanes beside the coins.
 * LaySkyObject attaches what it lays to the newest track piece, and hidden objects are used again.
 * The effect methods lend out particle effects in the same first-free way.
 */
#include "game/world/HighItemsController.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Random.h"
#include "game/state/Modules.h"
#include "game/state/TrackLayout.h"
#include "game/world/TerrainController.h"
#include "game/world/WorldLinks.h"

namespace {
// A sky object counts as free when it cannot be seen: hidden itself, or
// still hanging under a piece that went back to the pool.
bool IsHidden(const eng::Ref<eng::GameObject>& o) { return o && !o->activeInHierarchy(); }
}  // namespace

void HighItemsController::Awake() { instance = this; }

void HighItemsController::OnDestroy() {
    // Clears the link only when it still points here, so a controller going away cannot erase one
    // that registered after it.
    if (instance.get() == this) instance.reset();
}

void HighItemsController::ResetAllItems() {
    for (auto& coin : listCoins)
        if (coin) coin->SetActive(false);
    for (auto& item : listItems)
        if (item) item->SetActive(false);
}

int HighItemsController::DrawTotalCoinLane() const {
    // Callers rely on the upper bound being exclusive: the default 15..30 gives runs of 15 to 29
    // coins.
    return eng::Random::Range(eng::RoundToInt(rangeChange.x), eng::RoundToInt(rangeChange.y));
}

void HighItemsController::LaySkyObject(eng::GameObject* object, float x) {
    // Switching the object on is not enough if it still hangs under a hidden piece; the new parent
    // set below is what brings it back into view.
    object->SetActive(true);
    object->SetPosition(eng::Vec3{x, heighItems, farMaxItems});
    WorldLinks::StartItem(object);
    // Riding on the newest piece, the object comes toward the hero with the track.
    if (auto track = TerrainController::instance)
        if (!track->listShowTerrain.empty())
            if (auto piece = track->listShowTerrain.back()) object->SetParent(piece->gameObject(), true);
}

void HighItemsController::FixedUpdate() {
    if (Modules::statusGame != StatusGame::play) return;
    const bool flying = Modules::useJumper || Modules::useRocket || Modules::useCable;
    if (!flying) {
        // Once, on the first step after a flight.
        if (!lockAllItem) {
            ResetAllItems();
            lockAllItem = true;
        }
        return;
    }
    lockAllItem = false;
    if (listCoins.empty()) return;

    // The index is kept between steps and may not fit the list, so it is brought into range before
    // use.
    if (oldIndexCoins < 0 || oldIndexCoins >= static_cast<int>(listCoins.size())) oldIndexCoins = 0;
    eng::GameObject* last = listCoins[static_cast<size_t>(oldIndexCoins)].get();
    if (!last) return;
    if (!last->activeInHierarchy()) {
        // First coin of a flight (or the last one was taken): a new lane run.
        LaySkyObject(last, kLaneWidth * static_cast<float>(indexLane));
        totalCoinLane = DrawTotalCoinLane();
        runCoinLane = 1;
        return;
    }
    // Coins are laid at farMaxItems, so with the defaults the next one waits until the last has
    // come from z = 50 to 45. This sets the spacing by distance travelled, not by time.
    if (last->position().z > farMaxItems - distance) return;

    // The last coin is visible at this point, so the search finds a different one. Empty entries
    // do not count as hidden, and when no coin is free the next physics step tries again.
    int free = -1;
    for (size_t i = 0; i < listCoins.size(); ++i)
        if (IsHidden(listCoins[i])) {
            free = static_cast<int>(i);
            break;
        }
    if (free < 0) return;

    float x = kLaneWidth * static_cast<float>(indexLane);
    // Runs change between the middle and a side, never from side to side, so one of the two lanes
    // is 0 and the other gives the sign. Going from 0 to 1 or from 1 to 0 both give x = 0.5 x 5 x
    // 1 = 2.5.
    if (oldLane != indexLane) {
        // One coin half-way between the lanes shows the way over.
        x = 0.5f * kLaneWidth * static_cast<float>(indexLane != 0 ? indexLane : oldLane);
        oldLane = indexLane;
    }
    LaySkyObject(listCoins[static_cast<size_t>(free)].get(), x);
    oldIndexCoins = free;
    runCoinLane += 1;

    // The equality makes this happen once per run. With the default minimum of 15 it is 7.5
    // rounded to 8, which even the shortest run reaches. A trampoline flight lays items whatever
    // the roll says.
    if (runCoinLane == eng::RoundToInt(0.5 * rangeChange.x)) {
        const bool roll = eng::Random::Range(0, 100) < percentItems;
        if (roll || Modules::useJumper) LaySkyItems();
    }

    if (runCoinLane >= totalCoinLane) {
        // The old lane is remembered so that the next coin laid becomes the half-way one.
        oldLane = indexLane;
        if (indexLane == 0) indexLane = eng::Random::Range(0, 2) == 0 ? -1 : 1;
        else indexLane = 0;
        totalCoinLane = DrawTotalCoinLane();
        runCoinLane = 1;
    }
}

// Picks hidden items and puts them in lanes the coins are not using. A trampoline flight asks for
// two items, other flights for one or two, and nothing is laid when too few are free.
void HighItemsController::LaySkyItems() {
    std::vector<int> candidates;
    for (size_t i = 0; i < listItems.size(); ++i) {
        if (!IsHidden(listItems[i])) continue;
        if (!Modules::useJumper) {
            // A flight power-up during a jetpack or hoverbike flight would clash with it.
            if (WorldLinks::IsFlightItem(listItems[i].get())) continue;
        }
        candidates.push_back(static_cast<int>(i));
    }

    const int count = Modules::useJumper ? 2 : (eng::Random::Range(0, 2) == 0 ? 1 : 2);
    std::vector<int> lanes;
    if (count == 1) {
        if (candidates.empty()) return;
        if (indexLane != 0) lanes = {0};
        else lanes = {eng::Random::Range(0, 2) == 0 ? -1 : 1};
    } else {
        if (candidates.size() < 2) return;
        if (indexLane == -1) lanes = {0, 1};
        else if (indexLane == 1) lanes = {0, -1};
        else lanes = {-1, 1};
    }
    for (int lane : lanes) {
        const int pick = eng::Random::Range(0, static_cast<int>(candidates.size()));
        const int index = candidates[static_cast<size_t>(pick)];
        // Taken out of the draw, so one object cannot be laid in two lanes.
        candidates.erase(candidates.begin() + pick);
        LaySkyObject(listItems[static_cast<size_t>(index)].get(), kLaneWidth * static_cast<float>(lane));
    }
}

// Borrows the first free sparkle and hangs it on the coin. If all are busy the coin simply goes
// without.
void HighItemsController::PlayEffectCoin(eng::GameObject* parent) {
    if (!parent) return;
    for (auto& sparkle : listParCoins) {
        if (!sparkle) continue;
        eng::GameObject* holder = sparkle->gameObject();
        // A sparkle left on a coin that was hidden meanwhile is free too:
        // a hidden emitter never finishes on its own.
        if (sparkle->IsPlaying() && holder->activeInHierarchy()) continue;
        holder->SetParent(parent, false);
        holder->localPosition = eng::Vec3{0, 0, 0};
        holder->SetActive(true);
        sparkle->Play();
        return;
    }
}

void HighItemsController::PlayFirstFree(const std::vector<eng::Ref<PlayParticle>>& list, const eng::Vec3& point,
                                        bool isCoins) {
    for (auto& effect : list) {
        // Effects still playing are left to finish; when none is free, no burst is shown.
        if (!effect || effect->IsPlay()) continue;
        effect->gameObject()->SetPosition(point);
        effect->Play(isCoins);
        return;
    }
}

void HighItemsController::PlayEffectEatCoins(const eng::Vec3& point) { PlayFirstFree(listParEatCoins, point, true); }

void HighItemsController::PlayEffectEatItems(const eng::Vec3& point) { PlayFirstFree(listParEatItems, point, false); }

ENG_REFLECT(HighItemsController,
    ENG_FIELD(heighItems), ENG_FIELD(farMaxItems), ENG_FIELD(rangeChange), ENG_FIELD(percentItems),
    ENG_FIELD(listCoins), ENG_FIELD(listItems), ENG_FIELD(listParCoins), ENG_FIELD(listParEatCoins),
    ENG_FIELD(listParEatItems), ENG_STATE(lockAllItem), ENG_STATE(oldIndexCoins), ENG_STATE(runCoinLane),
    ENG_STATE(totalCoinLane), ENG_STATE(indexLane), ENG_STATE(oldLane), ENG_FIELD(distance),
    ENG_METHOD(ResetAllItems))
