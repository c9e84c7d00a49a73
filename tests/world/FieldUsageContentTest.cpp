// Content may set tuning but not the values the game sets while it runs:
// a prefab naming a runtime field is refused with its file, object and
// field, whether it sets it directly, as an override of a nested prefab or
// under the content check.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Content.h"
#include "world/TempContent.h"

namespace {

class FieldUsageContent : public TempContentTest {};

std::string LoadError(const std::string& prefab) {
    try {
        eng::Content::LoadPrefab(prefab);
    } catch (const eng::ContentError& e) {
        return e.what();
    }
    return "";
}

TEST_F(FieldUsageContent, APrefabSettingARuntimeFieldIsRefusedWithFileObjectAndField) {
    struct Row {
        const char* type;
        const char* field;
        const char* value;
        bool refused;
    };
    const Row rows[] = {
        {"HeroController", "mesStartMove", "true", true},
        {"HeroController", "countTimeFallNormal", "0.5", true},
        {"HeroController", "numberLaneNew", "1", true},
        {"HeroController", "speedJumpNormal", "1.5", false},   // tuning
        {"EnemyController", "overGame", "true", true},
        {"EnemyController", "pointZNear", "-3", false},
        {"CameraController", "mesStartFollow", "true", true},
        {"CameraController", "timeFollow", "0.2", false},
        {"TerrainController", "runCodeTerrain", "3", true},
        {"ItemInformation", "startNow", "true", true},
        {"ItemInformation", "speedRotate", "90", false},
    };
    int n = 0;
    for (const Row& r : rows) {
        const std::string name = "probe" + std::to_string(n++);
        // Appended piece by piece: GCC 12 warns falsely (array bounds) on this one long chain of +.
        std::string prefab = R"({"name": "Root", "children": [{"name": "Body", "components": [{"type": ")";
        prefab.append(r.type).append(R"(", ")").append(r.field).append(R"(": )").append(r.value).append("}]}]}");
        Write("prefabs/" + name + ".json", prefab);
        const std::string error = LoadError(name);
        const std::string where = std::string(r.type) + "." + r.field;
        if (r.refused)
            EXPECT_EQ(error, "prefabs/" + name + ".json: Root/Body: " + where + ": a runtime field, not set in content");
        else
            EXPECT_EQ(error, "") << where;
    }
}

TEST_F(FieldUsageContent, AnOverrideOfANestedPrefabAndTheContentCheckRefuseItToo) {
    Write("prefabs/hero.json", R"({"name": "Hero", "components": [{"type": "HeroController"}]})");
    Write("prefabs/stage.json", R"({"name": "Stage", "children": [
        {"prefab": "hero", "name": "Runner", "fields": {"HeroController": {"checkFalling": true}}}]})");
    EXPECT_EQ(LoadError("stage"),
              "prefabs/stage.json: Stage/Runner: HeroController.checkFalling: a runtime field, not set in content");

    const auto problems = eng::Content::CheckAll(dir_.string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("prefabs/stage.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("HeroController.checkFalling"), std::string::npos) << problems[0];
}

}  // namespace
