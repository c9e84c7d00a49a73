#pragma once
// Start-up until the menu and screen parts exist: counts the launch, loads
// the saved game, creates the world bend, the item pool, the track
// controller and the episode's piece pool (built one piece per physics step), then sets up and
// lays the track through the same calls the environment loader and the
// in-run page will make (CallStart, GetPercent, SetUpTerrains,
// ResetTerrain). Replace with the environment loader when it lands.
#include <string>

#include "engine/core/Reflect.h"

namespace app {

class StartupLoader : public eng::Component {
public:
    static inline eng::Ref<StartupLoader> instance;

    std::string poolOthersPrefab = "world/PoolOthers";
    std::string terrainManagerPrefab = "world/TerrainManager";
    std::string environmentPrefab = "environments/waterpark";
    // The world bend, made after the saved game is loaded: its "Curved
    // Earth" switch reads the saved setting when it wakes.
    std::string worldBendPrefab = "world/WorldBend";

    bool ready = false;        // the track is laid: first interactive frame
    float progress = 0;        // last polled GetPercent
    std::string error;         // content that could not be loaded

    void Awake() override;
    void Start() override;

private:
    eng::Routine Load();
    eng::GameObject* Spawn(const std::string& prefab);
};

}  // namespace app

namespace app {
ENG_REFLECT(StartupLoader, ENG_FIELD(poolOthersPrefab), ENG_FIELD(terrainManagerPrefab), ENG_FIELD(environmentPrefab),
            ENG_FIELD(worldBendPrefab), ENG_FIELD(ready), ENG_FIELD(progress))
}
