#pragma once
// The one way a content or settings file is read: every JSON the game loads
// (prefabs, assets, scenes, config/, text/) goes through here, so all of them
// allow comments and every problem reads the same way.
//
// Provides: ReadJsonFile (comments allowed; "file:line:column: reason" on a
// syntax error, "file: cannot read the file" when it is missing), the name a
// message gives a file (its path relative to the content folder), and the
// one check for keys a reader does not know.
// Does not: validate values (each reader does), or write files.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Reflect.h"

namespace eng {

// Parses the file at `path`; messages name it `displayName`, which is its
// path relative to the content folder ("config/input.json"). On failure
// returns nothing and sets `error`.
std::optional<Json> ReadJsonFile(const std::string& path, const std::string& displayName, std::string& error);
// The same for text already read.
std::optional<Json> ParseJsonText(const std::string& text, const std::string& displayName, std::string& error);
// The same, throwing ContentError with that message.
Json ReadJsonFileOrThrow(const std::string& path, const std::string& displayName);

// "line:column" (1-based) of the character a JSON parser stopped at, given
// its byte count.
std::string LineColumn(const std::string& text, size_t byte);

// `path` relative to the content folder when it lies inside it (what
// messages show), otherwise `path` as given.
std::string ContentRelativeName(const std::string& path);

// The first key of `object` that `allowed` does not list; nullptr when every
// key is known (or `object` is not an object).
const std::string* FirstUnknownKey(const Json& object, std::initializer_list<std::string_view> allowed);

// The same for the content loaders: fails through `ctx` naming the key as
// "<base>.<key>" (just "<key>" when base is empty): "unknown key for <what>".
void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, LoadContext& ctx,
               const std::string& base, const char* what);

}  // namespace eng
