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

namespace fs = std::filesystem;

namespace {
class EnvironmentContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() / ("quorvex_env_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(dir_);
        eng::World::Get().Clear();
        eng::Content::SetRoot(dir_.string());
        RegisterPieceFormat();
        Write("pieces/P1.json", R"({"code": "P1", "length": 40})");
        Write("pieces/P2.json", R"({"code": "P2", "length": 60})");
    }
    void TearDown() override {
        eng::Content::Clear();
        eng::World::Get().Clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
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
    fs::path dir_;
};
}  // namespace

TEST_F(EnvironmentContentTest, EveryCodeWithATemplateLoads) {
    EXPECT_EQ(LoadError(R"([{"listTerrain": ["P1", "P2", "P1"]}, {"listTerrain": ["P2"]}])"), "");
}

TEST_F(EnvironmentContentTest, ACodeWithoutATemplateNamesFileObjectAndPosition) {
    std::string e = LoadError(R"([{"listTerrain": ["P1"]}, {"listTerrain": ["P2", "P9"]}])");
    EXPECT_NE(e.find("prefabs/env.json"), std::string::npos) << e;
    EXPECT_NE(e.find("Env"), std::string::npos) << e;
    EXPECT_NE(e.find("CreatePoolTerrains.listSceneTerrain[1].listTerrain[1]"), std::string::npos) << e;
    EXPECT_NE(e.find("\"P9\""), std::string::npos) << e;
}

TEST_F(EnvironmentContentTest, ATemplateThatIsNotAPieceIsRefused) {
    Write("prefabs/plain.json", R"({"name": "Plain"})");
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
