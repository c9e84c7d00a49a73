/*
 * Gives each test a cleared world and a private directory as content root; SetUp must have run
 * before Write, which resolves its paths against that directory.
 */
#pragma once
// A content folder of its own for a test: written file by file, with the
// piece format registered, removed afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "game/world/PieceFormat.h"

class TempContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, the counter the tests within one
        // process.
        static std::atomic<int> serial{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvex_content_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
        eng::World::Get().Clear();
        eng::Content::SetRoot(dir_.string());
        RegisterPieceFormat();
    }
    void TearDown() override {
        eng::Content::Clear();
        eng::World::Get().Clear();
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is written out
        // before anything reads it.
        std::ofstream(p) << text;
    }

    std::filesystem::path dir_;
};
