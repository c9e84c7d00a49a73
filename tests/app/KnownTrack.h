#pragma once
// For scenario tests: a content folder, the game's own content with the
// water park's pieces replaced by a short known track, and the data folder
// of a player past the tutorial.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProcess.h"

namespace {

// A content folder (named by `tag`) that links everything of the game's
// content but its pieces and its environments (the scenes), with empty
// "pieces" and "prefabs/environments" folders for a test to fill.
inline std::filesystem::path ContentWithOwnTrack(const std::string& tag) {
    const std::filesystem::path real = QUORVEX_CONTENT_DIR;
    const std::filesystem::path dir = testsupport::TempDir(tag);
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        if (name == "pieces" || name == "prefabs") continue;
        std::filesystem::create_directory_symlink(entry.path(), dir / name);
    }
    std::filesystem::create_directories(dir / "prefabs" / "environments");
    for (const auto& entry : std::filesystem::directory_iterator(real / "prefabs"))
        if (entry.path().filename() != "environments")
            std::filesystem::create_directory_symlink(entry.path(), dir / "prefabs" / entry.path().filename());
    std::filesystem::create_directories(dir / "pieces");
    return dir;
}

// The game's content with the water park's pieces replaced by a short
// known track: empty pieces, and with `train` a standing train in the
// middle lane on the fourth piece (150 units ahead of the hero).
inline std::string KnownTrack(bool train) {
    const std::filesystem::path real = QUORVEX_CONTENT_DIR;
    const std::filesystem::path dir = ContentWithOwnTrack(train ? "train_track" : "empty_track");
    // Different empty pieces, more than half a minute of running passes,
    // so a piece seen again is not one laid before.
    constexpr int kEmpty = 24;
    // append, not "E" + std::to_string(i): GCC 12 reports a false -Wrestrict
    // on the latter in optimised builds.
    std::vector<std::string> codes;
    for (int i = 0; i < kEmpty; ++i) codes.push_back(std::string("E").append(std::to_string(i)));
    for (const std::string& code : codes)
        std::ofstream(dir / "pieces" / (code + ".json"))
            << R"({"code": ")" << code << R"(", "length": 50, "supportMenu": true, "theme": "water", "decor": true})";
    std::ofstream(dir / "pieces" / "T01.json")
        << R"({"code": "T01", "length": 50, "supportMenu": true, "theme": "water",
              "obstacles": [{"prefab": "obstacles/train_standing", "lane": 0, "z": 0}]})";
    std::string pieces, empty;
    for (const std::string& code : codes) {
        pieces += R"({"prefab": "pieces/)" + code + R"("}, )";
        empty += std::string(empty.empty() ? "" : ", ") + "\"" + code + "\"";
    }
    std::ofstream(dir / "prefabs" / "environments" / "waterpark.json")
        << R"({"name": "Environment_WaterPark", "components": [{"type": "CreatePoolTerrains", "listTypeTerrain": [)"
        << pieces << R"({"prefab": "pieces/T01"}], "listSceneTerrain": [{"listTerrain": )"
        << (train ? R"(["E0", "E1", "E2", "T01", "E3", "E4"])" : "[" + empty + "]") << "}]}]}";
    return dir.string();
}

// A data folder of a player who has finished the tutorial, written by the
// headless game; empty (and the test failed) when it could not be written.
inline std::string VeteranData(const std::string& tag, const std::string& content = "") {
    const std::string data = testsupport::TempDir(tag);
    std::vector<std::string> args = {QUORVEX_BINARY, "--headless", "--data", data};
    if (!content.empty()) {
        args.push_back("--content");
        args.push_back(content);
    }
    args.push_back("--script");
    args.push_back("-");
    auto r = testsupport::Run(args, "setpref GameTutorial int 1\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? data : "";
}

}  // namespace
