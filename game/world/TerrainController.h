#pragma once
// Lays pooled track pieces end to end along +z and scrolls them toward the
// hero, who stays near z = 0. Also keeps the run's speed ramp and distance
// score, switches track scenes, runs the bonus-road run-in backward, and
// remembers where the track stood at game over.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainInformation.h"

class TerrainController : public eng::Component {
public:
    static inline eng::Ref<TerrainController> instance;

    int indexScenesNow = 0;
    std::vector<int> listIndexScenesNormal;
    std::vector<int> listIndexScenesBonus;
    int maxShowTerrainFront = 4;   // pieces laid by a reset; also the window never borrowed from
    int maxShowTerrainBack = 4;    // pieces laid when the bonus road starts
    int originMaxShowFront = 4;
    int originMaxShowBack = 4;
    int runFront = 1;              // 1 forward, -1 during the bonus-road run-in
    std::vector<eng::Ref<TerrainInformation>> listShowTerrain;   // laid pieces, oldest first
    int runCodeTerrain = 0;        // next code position of the current scene
    float pointCodeTerrain = 0;    // z of the first piece laid into an empty row
    std::string listCodeTerrain;   // pending codes "A;B;C" the next pieces reproduce
    float numEditSpeed = 0.75f;
    float pointBySpeed = 1.0f;
    float timeChangeSpeed = 3.0f;
    float stepSpeedMove = 0.001f;
    float destanShowMore = 15.0f;
    eng::Ref<CreatePoolTerrains> poolTerrains;
    float oldSpeedGame = 1.0f;
    int oldIndexScenesNow = -1;
    float pointFirst = 0;
    float distanEffect = 3.0f;
    float speedEffect = 0.25f;

    // The score as the HUD shows it: at least 7 digits with leading zeros.
    // Kept here as well so it can be read without the HUD.
    std::string scoreText = "0000000";

    void SetUpTerrains();
    void ResetTerrain();
    void AddNewTerrain(bool handleSafe);
    void SetNewScene(int indexScene);
    void SetBonusScene();
    void UpdateSpeedMap();
    void UpdateSpeedBack();
    // (scene, code position of the oldest piece, z of the first piece, hero height)
    eng::Vec4 GetPointRunTerrain();
    void GetListCodeTerrainNow();

    // "0000123" for 123; longer numbers in full.
    static std::string FormatScore(float score);

    void Awake() override;
    void LateUpdate() override;   // after every other per-frame step

private:
    int SceneCodeCount(int scene) const;
    void HideAllLaid();
    void Recycle();
    // Data errors met while laying are said once per scene and position,
    // not on every pass of the track.
    bool FirstReport(int scene, int position);

    std::set<std::pair<int, int>> reportedSlots_;
};
