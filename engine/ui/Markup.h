#pragma once
// Colours by name or hex, and the inline colour markup of texts:
//   "Click the button below to get free <color=orange>KEYS</color>."
// Tags nest; the innermost open colour applies. Only <color=...> and
// </color> are markup: any other '<' is text. A malformed or unknown
// colour tag, or a </color> with nothing open, is drawn as the literal
// text it is and reported; a tag left open colours the rest of the text
// and is reported too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng::ui {

// "red", "orange", ... (the usual rich-text names), "#RRGGBB" or
// "#RRGGBBAA", case-insensitive. False for anything else.
bool ParseColor(std::string_view text, Vec4& out);
// 0xAABBGGRR, the vertex colour layout of the 2D draw list.
uint32_t PackColor(const Vec4& c);

struct MarkupRun {
    std::string text;     // UTF-8, markup removed
    bool colored = false; // false: the text's own colour
    Vec4 color{1, 1, 1, 1};
    friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

struct MarkupResult {
    std::vector<MarkupRun> runs;        // adjacent runs of one colour are merged
    std::vector<std::string> problems;  // one line per malformed tag, empty when clean
    std::string PlainText() const;
};

MarkupResult ParseMarkup(std::string_view text);

// UTF-8 to code points. A malformed sequence becomes U+FFFD; the result is
// false and `badByte` (when given) holds the offset of the first one.
bool DecodeUtf8(std::string_view text, std::vector<uint32_t>& out, size_t* badByte = nullptr);
std::string EncodeUtf8(uint32_t codepoint);

}  // namespace eng::ui
