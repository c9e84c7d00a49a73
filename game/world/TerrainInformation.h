#pragma once
// One track piece: its code, length, alternates and menu flag, and the
// obstacles, coins and pickups placed in it at design time, which it puts
// back and restarts every time the piece is laid.
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

class TerrainInformation : public eng::Component {
public:
    std::string codeTerrain = "A00";
    float lengthTerrain = 5.0f;
    std::vector<std::string> listTerrainRan;
    int percentRan = 0;
    bool supportMenu = true;
    eng::Ref<eng::GameObject> objectTwoSide;
    eng::Ref<eng::GameObject> containDisplays;
    eng::Ref<eng::GameObject> containInsteads;
    eng::Ref<eng::GameObject> coinDisplays;
    eng::Ref<eng::GameObject> coinInsteads;
    std::vector<eng::Ref<eng::GameObject>> listObjectChilds;
    std::vector<eng::Ref<eng::GameObject>> listDisplays;
    std::vector<eng::Ref<eng::GameObject>> listInsteads;
    std::vector<eng::Vec3> listOriginPointDisplays;
    std::vector<eng::Vec3> listOriginPointInsteads;
    int runReset = 0;
    int typeReset = 0;
    bool startReset = false;
    int handelPerTime = 10;

    void GetStart();
    void Restart(bool handleSafe);

    void Update() override;   // the spread reset
    void Validate(std::vector<std::string>& problems) const override;

private:
    void ResetDisplay(int index);
    void ResetInstead(int index);
};
