// The settings files under content/config/: the game at start and the
// content check read each one the same way, so they accept and refuse the
// same files, and a refusal names the file inside the content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunProcess.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The game's content with config/<name>.json replaced by `text`; the other
// settings files are the shipped ones.
std::string ContentWith(const std::string& name, const std::string& text) {
    const fs::path real = QUORVEX_CONTENT_DIR;
    const fs::path dir = testsupport::TempDir("config_" + name);
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "config") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    fs::create_directories(dir / "config");
    for (const auto& entry : fs::directory_iterator(real / "config"))
        fs::copy_file(entry.path(), dir / "config" / entry.path().filename());
    std::ofstream(dir / "config" / (name + ".json"), std::ios::trunc) << text;
    return dir.string();
}

enum class Expect { accepted, refused };

struct Row {
    const char* name;      // config/<name>.json
    const char* what;      // for the failure message
    std::string text;      // the whole file
    Expect expect;
    const char* message;   // the start of the refusal, relative to the content folder
};

std::vector<Row> Rows() {
    auto shipped = [](const char* name) { return ReadFile(fs::path(QUORVEX_CONTENT_DIR) / "config" / (std::string(name) + ".json")); };
    auto commented = [&](const char* name) {
        return "// a note for whoever edits this file\n" + shipped(name) + "\n/* and one at the end */\n";
    };
    return {
        {"fonts", "valid with comments", commented("fonts"), Expect::accepted, nullptr},
        {"input", "valid with comments", commented("input"), Expect::accepted, nullptr},
        {"physics", "valid with comments", commented("physics"), Expect::accepted, nullptr},
        {"save", "valid with comments", commented("save"), Expect::accepted, nullptr},

        // The comment on line 2 counts as a line; the trailing comma is refused at the brace.
        {"fonts", "broken", "{\n  // DejaVu first\n  \"regular\": \"DejaVuSans.ttf\",\n}\n", Expect::refused,
         "config/fonts.json:4:1: syntax error"},
        // The semicolon is column 32 of line 2.
        {"input", "broken", "{\n  \"keys\": {\"Left\": \"swipe_left\"; \"Right\": \"swipe_right\"}\n}\n", Expect::refused,
         "config/input.json:2:32: syntax error"},
        // The last 0 (column 24) where a comma belongs.
        {"physics", "broken", "{\n  \"gravity\": [0, -9.81 0]\n}\n", Expect::refused,
         "config/physics.json:2:24: syntax error"},
        // An unquoted text after a 14-character comment: the Q is column 31.
        {"save", "broken", "/* the key */ { \"defaultKey\": Qv7rXk }\n", Expect::refused,
         "config/save.json:1:31: syntax error"},

        // Well-formed but against the file's rules: the check applies them too.
        {"fonts", "bad value", "{\"regular\": 3}", Expect::refused, "config/fonts.json: regular: expected a font file name"},
        {"input", "bad value", "{\"keys\": {\"Left\": \"jump\"}}", Expect::refused,
         "config/input.json: keys.Left: unknown action \"jump\""},
        {"physics", "bad value", "{\"gravitee\": 1}", Expect::refused, "config/physics.json: gravitee: unknown field"},
        {"save", "bad value", "{\"defaultKey\": \"\"}", Expect::refused,
         "config/save.json: field \"defaultKey\" must be a non-empty text"},
    };
}

// The line of `err` holding `fragment`, empty when none does.
std::string LineWith(const std::string& err, const std::string& fragment) {
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) return line;
    return {};
}

TEST(ConfigFiles, TheGameAndTheContentCheckAcceptAndRefuseTheSameFiles) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(std::string(r.name) + ".json " + r.what);
        const std::string content = ContentWith(r.name, r.text);
        auto game = testsupport::Run({QUORVEX_BINARY, "--headless", "--data", testsupport::TempDir("config_data"),
                                      "--content", content, "--script", "-"},
                                     "quit\n");
        auto check = testsupport::Run({QUORVEX_CHECKER, content});
        if (r.expect == Expect::accepted) {
            EXPECT_EQ(game.exitCode, 0) << game.err;
            EXPECT_EQ(check.exitCode, 0) << check.err;
            EXPECT_NE(check.out.find("content ok"), std::string::npos) << check.out;
            continue;
        }
        EXPECT_NE(game.exitCode, 0);
        EXPECT_NE(check.exitCode, 0);
        // The same message from both, naming the file inside the content folder.
        const std::string gameLine = LineWith(game.err, r.message);
        const std::string checkLine = LineWith(check.err, r.message);
        EXPECT_EQ(gameLine, "quorvex: " + checkLine) << "game:\n" << game.err << "check:\n" << check.err;
        EXPECT_EQ(checkLine.rfind(r.message, 0), 0u) << check.err;
        EXPECT_EQ(game.err.find(content), std::string::npos) << game.err;
        EXPECT_EQ(check.err.find(content), std::string::npos) << check.err;
    }
}

}  // namespace
