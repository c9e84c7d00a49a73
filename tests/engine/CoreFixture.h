#pragma once
// A clean world for each test, a shared list of the hooks that ran, and the
// log lines written while the test ran.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

// Hooks and steps append "label.Hook" here; tests compare whole sequences.
inline std::vector<std::string> events;

class WorldTest : public ::testing::Test {
protected:
    struct Line {
        eng::LogLevel level;
        std::string text;
    };

    void SetUp() override {
        eng::World::Get().Clear();
        events.clear();
        previousSink_ = eng::Log::SetSink(
            [this](eng::LogLevel level, std::string_view line) { logged.push_back({level, std::string(line)}); });
    }
    void TearDown() override {
        eng::World::Get().Clear();
        eng::Log::SetSink(std::move(previousSink_));
        events.clear();
    }

    static eng::World& world() { return eng::World::Get(); }
    static void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) eng::World::Get().Tick(dt);
    }
    // Returns the events recorded since the last call, and forgets them.
    static std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    bool Logged(eng::LogLevel level, std::string_view part) const {
        for (const Line& l : logged)
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<Line> logged;

private:
    eng::Log::Sink previousSink_;
};

using Events = std::vector<std::string>;
