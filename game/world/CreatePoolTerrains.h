#pragma once
// The terrain pool: one hidden copy of a track piece for every code
// position of every track scene, built once at start-up, one piece per
// physics step so that loading never stalls.
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/world/TerrainInformation.h"

// The piece codes of one track scene, in laying order.
struct ListCodeTerrain {
    std::vector<std::string> listTerrain;
};
ENG_STRUCT(ListCodeTerrain)

// The pooled pieces of one track scene, same index as its codes. An empty
// Ref is a code that no template has.
struct ListUseTerrain {
    std::vector<eng::Ref<TerrainInformation>> listTerrain;
};
ENG_STRUCT(ListUseTerrain)

class CreatePoolTerrains : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> listTypeTerrain;   // piece templates, searched by code
    std::vector<ListCodeTerrain> listSceneTerrain;            // codes of each track scene
    std::vector<ListUseTerrain> listUseTerrain;               // built: parallel to listSceneTerrain
    int totalObject = 0;
    int runTime = 0;
    bool mesStart = false;
    int indexI = 0;
    int indexJ = 0;
    std::vector<eng::Ref<TerrainInformation>> listTerrainNow;

    // Starts building; the pieces follow one per physics step.
    void CallStart();
    // Building progress 0..1. With nothing to build the pool is complete: 1.
    float GetPercent() const;

    void Awake() override;
    void FixedUpdate() override;
    void Validate(std::vector<std::string>& problems) const override;

private:
    // The template whose piece code is `code`, or nullptr.
    eng::GameObject* FindTemplate(const std::string& code) const;
    // Closes every scene whose codes are all built (an empty scene at once),
    // so that listUseTerrain stays parallel to listSceneTerrain.
    void CloseFinishedScenes();
};
