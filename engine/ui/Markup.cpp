/*
 * Turns colour text and tagged strings into data that text drawing can use, and converts between
 * UTF-8 bytes and code points. ParseMarkup makes one forward pass, keeping a stack of open colours
 * and cutting the input into runs; it asks ParseColor to judge each tag's value. Bad input never
 * stops the parsers here: malformed tags stay as text with a problem line, and malformed bytes
 * become replacement characters. The functions hold no state between calls.
 */
#include "engine/ui/Markup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng::ui {

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgba;   // 0xRRGGBBAA
};

// The names rich text has always understood, with their usual values.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},   {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},  {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},  {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},  {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

// Red sits in the top byte and alpha in the lowest, the reverse of the order PackColor writes.
Vec4 FromRgba(uint32_t v) {
    return {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f};
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Only `s` is lowered, so `prefix` must already be lower case or it can never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool ParseColor(std::string_view text, Vec4& out) {
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        // Eight digits fill the 32 bits exactly, which is why the length is checked before the
        // loop.
        uint32_t v = 0;
        for (char ch : hex) {
            int dgt = HexDigit(ch);
            if (dgt < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(dgt);
        }
        // Six digits leave no alpha, so they move up a byte and become opaque: "#FF8000" gives
        // 0xFF8000, then 0xFF8000FF. `out` is written only on success.
        if (hex.size() == 6) v = (v << 8) | 0xff;
        out = FromRgba(v);
        return true;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    for (const NamedColor& n : kNames)
        if (lower == n.name) {
            out = FromRgba(n.rgba);
            return true;
        }
    return false;
}

// Clamps each channel before rounding, so an out-of-range value cannot spill into its neighbour's
// byte. Orange, 0xffa500ff in the table, packs to 0xff00a5ff.
uint32_t PackColor(const Vec4& c) {
    auto byte = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint32_t>(std::lround(v * 255.0f));
    };
    return byte(c.x) | (byte(c.y) << 8) | (byte(c.z) << 16) | (byte(c.w) << 24);
}

std::string MarkupResult::PlainText() const {
    std::string out;
    for (const MarkupRun& r : runs) out += r.text;
    return out;
}

// `plainStart` marks the first byte not yet emitted and `i` the scan position; each handled tag
// flushes the text between them, then moves both past itself. "a<color=red>b</color>c" has tags at
// bytes 1 and 13 and yields three runs: "a" uncoloured, "b" red, "c" uncoloured.
MarkupResult ParseMarkup(std::string_view text) {
    MarkupResult result;
    std::vector<Vec4> stack;
    // Takes its colour from the top of the stack at the moment of the call, so pending text must
    // be emitted before a push or pop. Comparing `colored` too keeps explicitly white text apart
    // from text that has no tag.
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        bool colored = !stack.empty();
        Vec4 color = colored ? stack.back() : Vec4{1, 1, 1, 1};
        if (!result.runs.empty() && result.runs.back().colored == colored && result.runs.back().color == color) {
            result.runs.back().text += piece;
            return;
        }
        result.runs.push_back({std::string(piece), colored, color});
    };

    size_t i = 0, plainStart = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i);
        size_t close = rest.find('>');
        if (StartsWithNoCase(rest, "</color>")) {
            emit(text.substr(plainStart, i - plainStart));
            if (stack.empty()) {
                result.problems.push_back("</color> at byte " + std::to_string(i) + " closes nothing");
                // Emits the input's own 8 bytes, so the original letter case survives.
                emit(rest.substr(0, 8));
            } else {
                stack.pop_back();
            }
            i += 8;
            plainStart = i;
            continue;
        }
        if (StartsWithNoCase(rest, "<color=")) {
            emit(text.substr(plainStart, i - plainStart));
            // `close` is an offset within `rest`, and 7 is the length of "<color=".
            std::string_view value = close == std::string_view::npos ? std::string_view() : rest.substr(7, close - 7);
            // Needing two characters keeps a lone quote mark from being taken as both the opening
            // and closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            Vec4 color;
            if (close != std::string_view::npos && ParseColor(value, color)) {
                stack.push_back(color);
            } else {
                // Without a '>' the tag swallows the rest of the text, so the loop ends after it.
                std::string tag(close == std::string_view::npos ? rest : rest.substr(0, close + 1));
                result.problems.push_back(close == std::string_view::npos
                                              ? "unterminated tag " + tag + " at byte " + std::to_string(i)
                                              : "unknown colour in " + tag + " at byte " + std::to_string(i));
                emit(tag);
                i += tag.size();
                plainStart = i;
                continue;
            }
            i += close + 1;
            plainStart = i;
            continue;
        }
        // A '<' that starts neither tag stays in the pending text.
        ++i;
    }
    emit(text.substr(plainStart));
    if (!stack.empty())
        result.problems.push_back(std::to_string(stack.size()) + " <color> tag" + (stack.size() > 1 ? "s" : "") +
                                  " left open");
    return result;
}

// Appends to `out` without clearing it. `badByte` is written only when something is malformed, so
// it keeps its old value on success.
bool DecodeUtf8(std::string_view text, std::vector<uint32_t>& out, size_t* badByte) {
    bool ok = true;
    auto bad = [&](size_t at) {
        if (ok && badByte) *badByte = at;
        ok = false;
        out.push_back(0xFFFD);
    };
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
        // continuation byte or an impossible lead.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= text.size())) {
            bad(i);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for one, two or three
        // continuation bytes.
        uint32_t cp = extra == 0 ? b : (b & (0x3f >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cont = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cont >> 6) != 2) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Only one byte is skipped, so decoding resumes at the next possible lead: E2 28 A1
            // gives U+FFFD, '(', U+FFFD.
            bad(i);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return ok;
}

// Expects a valid code point. The lead byte takes the top bits and each later byte six more:
// U+20AC becomes E2 82 AC.
std::string EncodeUtf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return s;
}

}  // namespace eng::ui
