// An episode's piece pool as content: every code of every scene must name a
// template, and the loader says which one does not.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/PieceFormat.h"
#include "world/TempContent.h"

namespace fs = std::filesystem;

namespace {
// Writes two piece files into a temporary content folder before each test. LoadError then wraps a
// scene list in a prefab that offers both as templates and hands back the loader's message.
class EnvironmentContentTest : public TempContentTest {
protected:
    void SetUp() override {
        TempContentTest::SetUp();
        Write("pieces/P1.json", R"({"code": "P1", "length": 40})");
        Write("pieces/P2.json", R"({"code": "P2", "length": 60})");
    }
    // `scenes` is pasted into the prefab as raw JSON, so it must be a complete array. The result
    // is "" when the prefab loads; only ContentError is caught, and another exception type would
    // fail the test.
    std::string LoadError(const std::string& scenes) {
        Write("prefabs/env.json", R"({"name": "Env", "components": [{"type": "CreatePoolTerrains",
            "listTypeTerrain": [{"prefab": "pieces/P1"}, {"prefab": "pieces/P2"}],
            "listSceneTerrain": )" + scenes + "}]}");
        try {
            eng::Content::LoadPrefab("env");
        } catch (const eng::ContentError& e) {
            return e.what();
        }
        return "";
    }
};
}  // namespace

TEST_F(EnvironmentContentTest, EveryCodeWithATemplateLoads) {
    EXPECT_EQ(LoadError(R"([{"listTerrain": ["P1", "P2", "P1"]}, {"listTerrain": ["P2"]}])"), "");
}

TEST_F(EnvironmentContentTest, ACodeWithoutATemplateNamesFileObjectAndPosition) {
    std::string e = LoadError(R"([{"listTerrain": ["P1"]}, {"listTerrain": ["P2", "P9"]}])");
    EXPECT_NE(e.find("prefabs/env.json"), std::string::npos) << e;
    EXPECT_NE(e.find("Env"), std::string::npos) << e;
    // Both indices count from 0: "P9" is the second code of the second scene. The valid codes
    // around it show that the path points at the bad entry itself.
    EXPECT_NE(e.find("CreatePoolTerrains.listSceneTerrain[1].listTerrain[1]"), std::string::npos) << e;
    EXPECT_NE(e.find("\"P9\""), std::string::npos) << e;
}

TEST_F(EnvironmentContentTest, ATemplateThatIsNotAPieceIsRefused) {
    Write("prefabs/plain.json", R"({"name": "Plain"})");
    // The scene list is empty, so the refusal can only come from the check of the template and not
    // from a code without a match.
    Write("prefabs/env.json", R"({"name": "Env", "components": [{"type": "CreatePoolTerrains",
        "listTypeTerrain": [{"prefab": "plain"}], "listSceneTerrain": []}]})");
    try {
        eng::Content::LoadPrefab("env");
        FAIL() << "loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("listTypeTerrain[0]: Plain has no TerrainInformation"), std::string::npos)
            << e.what();
    }
}
