/*
 * Reads JSON text and turns parser failures into messages with a name and position.
 * ReadJsonFileOrThrow calls ReadJsonFile, which loads the bytes and passes them to ParseJsonText;
 * failures travel up through the error string until the outermost call throws. The remaining
 * helpers shorten paths for messages and reject unexpected keys.
 */
#include "engine/core/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// The parser's reason without its own "[json.exception...] at line..." prefix:
// the position is ours, counted from the byte it stopped at.
std::string ParseReason(const std::string& what) {
    size_t col = what.find("column ");
    // Searching after "column " skips earlier colons; text without a separator is returned whole.
    size_t colon = col == std::string::npos ? what.find(": ") : what.find(": ", col);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

std::string LineColumn(const std::string& text, size_t byte) {
    // The parser's byte count starts at 1, so one is subtracted. For "{\n x" and byte 4, end is 3
    // and the last line starts at 2, giving "2:2".
    size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return std::to_string(line) + ":" + std::to_string(end - lineStart + 1);
}

std::optional<Json> ParseJsonText(const std::string& text, const std::string& displayName, std::string& error) {
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        error = displayName + ":" + LineColumn(text, e.byte) + ": " + ParseReason(e.what());
        return std::nullopt;
    }
}

std::optional<Json> ReadJsonFile(const std::string& path, const std::string& displayName, std::string& error) {
    // Binary mode prevents newline translation, so byte positions match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = displayName + ": cannot read the file";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseJsonText(text, displayName, error);
}

Json ReadJsonFileOrThrow(const std::string& path, const std::string& displayName) {
    std::string error;
    std::optional<Json> j = ReadJsonFile(path, displayName, error);
    if (!j) throw ContentError(error);
    return std::move(*j);
}

std::string ContentRelativeName(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    const fs::path root = fs::absolute(Content::Root(), ec).lexically_normal();
    if (ec) return path;
    const fs::path rel = full.lexically_relative(root);
    // A path outside the root comes out starting with "..", and an empty result means no relative
    // form exists.
    if (rel.empty() || *rel.begin() == "..") return path;
    return rel.generic_string();
}

// The pointer refers to a key inside `object`, so it is valid only while that object lives
// unchanged.
const std::string* FirstUnknownKey(const Json& object, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) return nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) return &it.key();
    return nullptr;
}

void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, LoadContext& ctx,
               const std::string& base, const char* what) {
    if (const std::string* key = FirstUnknownKey(object, allowed)) {
        // Base "size" and key "w" give the field "size.w".
        ctx.field = base.empty() ? *key : base + "." + *key;
        ctx.Fail(std::string("unknown key for ") + what);
    }
}

}  // namespace eng
