#pragma once
// Coins and power-ups laid in the sky while the hero flies (trampoline,
// jetpack, hoverbike), lane run by lane run, plus the pools of coin
// sparkles and pickup bursts the pickups borrow. One per process, on the
// shared item pool object; it survives scene loads.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/PlayParticle.h"

class HighItemsController : public eng::Component {
public:
    static inline eng::Ref<HighItemsController> instance;

    float heighItems = 27.0f;
    float farMaxItems = 50.0f;
    eng::Vec2 rangeChange{15, 30};
    int percentItems = 5;
    std::vector<eng::Ref<eng::GameObject>> listCoins;
    std::vector<eng::Ref<eng::GameObject>> listItems;
    std::vector<eng::Ref<eng::ParticleSystem>> listParCoins;
    std::vector<eng::Ref<PlayParticle>> listParEatCoins;
    std::vector<eng::Ref<PlayParticle>> listParEatItems;
    bool lockAllItem = true;
    int oldIndexCoins = 0;
    int runCoinLane = 0;
    int totalCoinLane = 15;
    int indexLane = 0;
    int oldLane = 0;
    float distance = 5.0f;

    // Lane x positions are this many units apart.

    void ResetAllItems();
    void PlayEffectCoin(eng::GameObject* parent);
    void PlayEffectEatCoins(const eng::Vec3& point);
    void PlayEffectEatItems(const eng::Vec3& point);

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    // Shows, places, restarts and attaches one sky object to the newest piece.
    void LaySkyObject(eng::GameObject* object, float x);
    int DrawTotalCoinLane() const;
    void LaySkyItems();
    static void PlayFirstFree(const std::vector<eng::Ref<PlayParticle>>& list, const eng::Vec3& point, bool isCoins);
};
