#pragma once
// Runs the game binary as a child process for scenario tests and collects
// what it printed.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Every stdout line that parses as a JSON object, in order.
    std::vector<nlohmann::json> json;
};

// Runs `args` (argv[0] first) with `input` on stdin and extra environment
// settings "NAME=value".
ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::string>& env = {});

// A fresh empty folder under the system temp folder.
std::string TempDir(const std::string& tag);

// A whole file (a scenario), failing the test when it cannot be read.
std::string ReadFile(const std::string& path);

// The windowed game could not get a display or a GL 3.3 context: a picture
// test skips rather than fails on such a machine.
bool NoGl(const ProcessResult& r);

}  // namespace testsupport
