#pragma once
// Start-up until the menu and screen parts exist: counts the launch, loads
// the saved game, creates the world bend, the game scene (characters,
// resources, camera rig, chaser, music), the item pool, the track
// controller and the episode's piece pool (built one piece per physics
// step), sets the track up through the same calls the environment loader
// makes (CallStart, GetPercent, SetUpTerrains) and opens the in-run page,
// which resets the run and lays the track. Replace with the environment
// loader and the screen manager when they land.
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
    std::string gameScenePrefab = "world/GameScene";
    // The main screen's page; empty: none, the menu track is laid instead.
    std::string pagePrefab = "screens/PageMainGame";

    bool ready = false;        // the track is laid: first interactive frame
    float progress = 0;        // last polled GetPercent
    std::string error;         // content that could not be loaded

    // Seam: the screen manager makes the in-run page for each main screen.
    // Until it exists the app calls this at start and again after a game
    // over, so the game stays playable. False (with `error`) when the page
    // cannot be made.
    bool SpawnMainPage();

    void Awake() override;
    void Start() override;

private:
    eng::Routine Load();
    eng::GameObject* Spawn(const std::string& prefab);
};

}  // namespace app

