// The one reader of content and settings files and the one check for keys a
// reader does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "support/RunProcess.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;

TEST(JsonFile, CommentsAreAllowedAndErrorsGiveLineAndColumn) {
    struct Row {
        const char* text;
        const char* error;   // empty: parses
    };
    const Row rows[] = {
        {"// a note\n{\"a\": 1 /* inline */}\n", ""},
        {"{\"a\": 1}\n// the end, no newline after", ""},
        {"", "t.json:1:1: syntax error"},
        {"{\"a\": 1,\n \"b\": }", "t.json:2:7: syntax error"},
        {"/* one\n   two */ {\"a\": tru}", "t.json:2:20: syntax error"},   // lines count through a comment
        {"/* never closed", "t.json:1:16: syntax error"},                    // just past the end
        {"{\"a\": 1} {\"b\": 2}", "t.json:1:10: syntax error"},   // one value a file
    };
    const std::string dir = testsupport::TempDir("jsonfile");
    for (const Row& r : rows) {
        const std::string path = dir + "/t.json";
        std::ofstream(path, std::ios::trunc) << r.text;
        std::string error;
        std::optional<Json> j = eng::ReadJsonFile(path, "t.json", error);
        if (*r.error == '\0') {
            EXPECT_TRUE(j.has_value()) << r.text << ": " << error;
            if (j) {
                EXPECT_EQ((*j)["a"], 1) << r.text;
            }
            continue;
        }
        EXPECT_FALSE(j.has_value()) << r.text;
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.text << ": " << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;   // the parser's own prefix is ours
        EXPECT_THROW(eng::ReadJsonFileOrThrow(path, "t.json"), eng::ContentError) << r.text;
    }
    std::string error;
    EXPECT_FALSE(eng::ReadJsonFile(dir + "/missing.json", "config/missing.json", error));
    EXPECT_EQ(error, "config/missing.json: cannot read the file");
}

TEST(JsonFile, FilesAreNamedRelativeToTheContentFolder) {
    const std::string root = eng::Content::Root();
    EXPECT_EQ(eng::ContentRelativeName(root + "/config/fonts.json"), "config/fonts.json");
    EXPECT_EQ(eng::ContentRelativeName(root + "/config/../config/./fonts.json"), "config/fonts.json");
    // Outside the folder (a sibling whose name starts the same way too) the path stays as given.
    EXPECT_EQ(eng::ContentRelativeName("/tmp/fonts.json"), "/tmp/fonts.json");
    EXPECT_EQ(eng::ContentRelativeName(root + "-other/fonts.json"), root + "-other/fonts.json");
    EXPECT_EQ(eng::ContentRelativeName(root + "/../fonts.json"), root + "/../fonts.json");
}

TEST(KeyCheck, TheFirstUnknownKeyIsNamed) {
    struct Row {
        const char* json;
        const char* unknown;   // nullptr: every key is known
    };
    const Row rows[] = {
        {R"({"name": "a", "speed": 1})", nullptr},
        {R"({})", nullptr},
        {R"({"name": "a", "sped": 1})", "sped"},
        {R"({"Name": "a"})", "Name"},             // keys are case-sensitive
        {R"({"name": "a", "b": 1, "c": 2})", "b"},   // the first in key order
        {R"(["name", "sped"])", nullptr},        // not an object: nothing to check
    };
    for (const Row& r : rows) {
        const Json j = Json::parse(r.json);
        const std::string* key = eng::FirstUnknownKey(j, {"name", "speed"});
        if (!r.unknown) {
            EXPECT_EQ(key, nullptr) << r.json << ": " << *key;
        } else {
            ASSERT_NE(key, nullptr) << r.json;
            EXPECT_EQ(*key, r.unknown) << r.json;
        }
    }
}

TEST(KeyCheck, ContentLoadersFailNamingTheFileObjectAndKey) {
    eng::LoadContext ctx;
    ctx.file = "anim/clips/run.json";
    ctx.objectPath = "Hero";
    const Json j = Json::parse(R"({"time": 1, "fuction": "Step"})");
    try {
        eng::CheckKeys(j, {"time", "function", "argument"}, ctx, "events[2]", "an event");
        ADD_FAILURE() << "an unknown key was let through";
    } catch (const eng::ContentError& e) {
        EXPECT_STREQ(e.what(), "anim/clips/run.json: Hero: events[2].fuction: unknown key for an event");
    }
    try {
        eng::CheckKeys(j, {"time", "function"}, ctx, "", "a clip");
        ADD_FAILURE() << "an unknown key was let through";
    } catch (const eng::ContentError& e) {
        EXPECT_STREQ(e.what(), "anim/clips/run.json: Hero: fuction: unknown key for a clip");
    }
    ctx.field = "kept";
    EXPECT_NO_THROW(eng::CheckKeys(j, {"time", "fuction"}, ctx, "", "a clip"));
    EXPECT_EQ(ctx.field, "kept");   // a passing check leaves the context as it was
}

}  // namespace
