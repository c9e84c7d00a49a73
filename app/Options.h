#pragma once
// The command line of quorvex.
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;        // empty: $XDG_DATA_HOME/quorvex
    std::string contentDir;     // empty: the build's content folder
    std::optional<unsigned> seed;
    std::string clock;          // ISO-8601 local wall clock at start
    float dt = 1.0f / 60.0f;
    int screenWidth = 540;
    int screenHeight = 960;
    std::string script;         // file, "-" for stdin, empty for none
    bool autopilot = false;     // the game plays itself
    bool help = false;
};

// Parses argv. On a bad option returns false and sets `error`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace app
