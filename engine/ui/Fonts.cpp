/*
 * Turns UTF-8 text into textured quads: code points are resolved to FreeType faces, measured,
 * broken into lines, and rasterised into shared atlas pages as each glyph is first needed. Faces,
 * pages and the glyph and metric caches live in one State behind S(), which Load fills from a JSON
 * configuration and Layout, CheckCoverage and White load on demand through Ready. Quads hold bare
 * pointers to atlas pages, so they last until the atlas starts over or is dropped, and the
 * generation number rises when that happens. BeginFrame is the place where an overfull atlas is
 * restarted, before new quads are built. The end of the code walks content JSON and runs each Text
 * string through the same coverage check.
 */
#include "engine/ui/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/ui/Markup.h"

namespace eng::ui {

namespace fs = std::filesystem;

namespace {

constexpr int kWhiteSize = 4;      // white block at the top left of page 0
// The test in BeginFrame is "more than", so four pages are kept and a fifth triggers the restart.
constexpr size_t kMaxPages = 4;    // past this the atlas starts over

// A plain handle with its names: copying a Face shares the FT_Face, and no copy releases it.
// State::CloseFaces does the releasing.
struct Face {
    FT_Face face = nullptr;
    std::string file;
    std::string label;   // "DejaVu Sans (DejaVuSans.ttf)"
};

// Measures are in pixels relative to the pen: left runs right from the pen and top runs up from
// the baseline. A page of -1 means there is nothing to draw, as for a space, while the advance
// still counts.
struct Glyph {
    float advance = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int page = -1;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Pixels from the baseline, with FreeType's sign: the descender is negative below it, so ascender
// - descender is the full height of a line's box.
struct LineMetrics {
    float ascender = 0, descender = 0, height = 0;
};

struct State {
    FT_Library library = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<Face> faces;        // [0] regular, [1] bold (may repeat regular), then fallbacks
    size_t fallbackStart = 2;
    bool attempted = false;
    bool ok = false;
    // The content root at the time of the last Load. Ready compares it with the current root to
    // decide whether to load again.
    std::string loadedRoot;
    std::string error;
    int atlasSize = 1024;
    std::vector<std::unique_ptr<Texture2D>> pages;
    // The shelf being filled, on the last page: the next free x, the shelf's top, and the tallest
    // bitmap on it so far.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;
    // Keyed by face index and pixel size, so it must be emptied when the faces change, or a new
    // face would inherit the old one's line height.
    std::unordered_map<uint64_t, LineMetrics> metrics;
    std::unordered_map<FT_Face, int> sizes;   // the pixel size last set on each face
    uint64_t generation = 1;

    // The order matters: faces and stroker were made from the library and have to go before it.
    ~State() {
        CloseFaces();
        if (stroker) FT_Stroker_Done(stroker);
        if (library) FT_Done_FreeType(library);
    }
    void CloseFaces() {
        // Several slots can hold one handle, as when bold repeats regular or a fallback stands in
        // for it. Each handle is remembered so that it is closed once.
        std::vector<FT_Face> closed;
        for (Face& f : faces)
            if (f.face && std::find(closed.begin(), closed.end(), f.face) == closed.end()) {
                closed.push_back(f.face);
                FT_Done_Face(f.face);
            }
        faces.clear();
        // The sizes are keyed by handle. A face opened later may get the same address, and a stale
        // entry would make SetSize skip its first sizing.
        sizes.clear();
    }
};

// Built on the first call and shared by every function here. Nothing locks it, so calls must not
// overlap between threads.
State& S() {
    static State s;
    return s;
}

void ClearPage(Texture2D& page, int size) {
    page.width = page.height = size;
    page.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    // White everywhere, coverage in alpha, so filtered glyph edges never pick up a dark fringe.
    for (size_t i = 3; i < page.rgba.size(); i += 4) page.rgba[i] = 0;
    // The version is raised whenever a page's pixels change, here and in Store.
    ++page.version;
}

void NewPage(State& s) {
    // Pages are held by pointer so that a Texture2D keeps its address while the vector grows;
    // quads already laid out point at it.
    auto page = std::make_unique<Texture2D>();
    ClearPage(*page, s.atlasSize);
    s.shelfX = s.shelfY = s.shelfHeight = 0;
    s.pages.push_back(std::move(page));
}

// Page 0 stays the same object (plain-colour quads of this frame may point
// at it already) and keeps the white block at its top left.
void ResetAtlas(State& s) {
    // Cached glyphs carry page numbers and texture coordinates, which are void once the pages are
    // wiped. References returned by GetGlyph die here too.
    s.glyphs.clear();
    ++s.generation;
    if (s.pages.empty()) NewPage(s);
    // Destroys the later pages, so quads that point at them must no longer be in use.
    s.pages.resize(1);
    Texture2D& page = *s.pages[0];
    ClearPage(page, s.atlasSize);
    for (int y = 0; y < kWhiteSize; ++y)
        for (int x = 0; x < kWhiteSize; ++x) page.rgba[(static_cast<size_t>(y) * s.atlasSize + x) * 4 + 3] = 255;
    // Packing starts beside the white block with the usual one-pixel gap, on a shelf that already
    // counts the block's height. Glyphs therefore begin at x = 5.
    s.shelfX = kWhiteSize + 1;
    s.shelfY = 0;
    s.shelfHeight = kWhiteSize;
}

// Finds room for a w x h bitmap (1 pixel apart); returns the page index.
int Pack(State& s, int w, int h, int& outX, int& outY) {
    if (s.pages.empty()) ResetAtlas(s);
    // A bitmap larger than a whole page is refused first, since a new page would not help. The
    // caller then has a glyph with an advance and no picture.
    if (w + 1 > s.atlasSize || h + 1 > s.atlasSize) return -1;
    if (s.shelfX + w + 1 > s.atlasSize) {
        s.shelfX = 0;
        s.shelfY += s.shelfHeight + 1;
        s.shelfHeight = 0;
    }
    // NewPage puts the shelf back at 0, 0, so the position is read from the state after this line.
    if (s.shelfY + h + 1 > s.atlasSize) NewPage(s);
    outX = s.shelfX;
    outY = s.shelfY;
    s.shelfX += w + 1;
    s.shelfHeight = std::max(s.shelfHeight, h);
    return static_cast<int>(s.pages.size()) - 1;
}

std::string FtError(FT_Error e) {
    // FreeType returns null here when it was built without its error strings, hence the fallback
    // to the number.
    const char* text = FT_Error_String(e);
    return text ? std::string(text) : "FreeType error " + std::to_string(e);
}

// Setting a size runs the face's hinting set-up, so only when it changes.
void SetSize(State& s, const Face& f, int px) {
    // A face not seen before gets an entry of 0. Callers pass at least 1 pixel, so the first call
    // does set the size.
    int& current = s.sizes[f.face];
    if (current == px) return;
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px));
    current = px;
}

LineMetrics Metrics(State& s, size_t faceIndex, int px) {
    uint64_t key = (static_cast<uint64_t>(faceIndex) << 32) | static_cast<uint32_t>(px);
    if (auto it = s.metrics.find(key); it != s.metrics.end()) return it->second;
    Face& f = s.faces[faceIndex];
    SetSize(s, f, px);
    const FT_Size_Metrics& m = f.face->size->metrics;
    // FreeType gives these in 1/64 pixel: an ascender of 1184 becomes 18.5.
    LineMetrics lm{m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
    s.metrics[key] = lm;
    return lm;
}

// Copies a coverage bitmap into the atlas and fills in where it went.
void Store(State& s, const FT_Bitmap& bm, Glyph& g) {
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    int x = 0, y = 0;
    int page = g.width > 0 && g.height > 0 ? Pack(s, g.width, g.height, x, y) : -1;
    if (page < 0) return;
    Texture2D& tex = *s.pages[static_cast<size_t>(page)];
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col) {
            // Rows are pitch bytes apart, which may be more than the width because of padding.
            const unsigned char* src = bm.buffer + row * bm.pitch;
            // One-bit bitmaps hold eight pixels to a byte, highest bit first: column 10 is bit 5
            // of byte 1. The bit is widened to 0 or 255 to match the grey bitmaps.
            unsigned char a = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                                                  : src[col];
            tex.rgba[(static_cast<size_t>(y + row) * tex.width + static_cast<size_t>(x + col)) * 4 + 3] = a;
        }
    ++tex.version;
    float inv = 1.0f / static_cast<float>(s.atlasSize);
    g.page = page;
    g.u0 = x * inv;
    g.v0 = y * inv;
    g.u1 = (x + g.width) * inv;
    g.v1 = (y + g.height) * inv;
}

// The outline is kept in quarter pixels: enough steps for any scale, and
// a key small enough to share the glyph cache.
int OutlineSteps(float pixels) { return std::clamp(static_cast<int>(std::lround(pixels * 4)), 0, 255); }

// A glyph at `px` pixels; `embolden` thickens it (a face without a bold
// cut drawing bold text); `outlineSteps` > 0 gives instead the glyph grown
// by that many quarter pixels, the shape its outline is drawn from.
const Glyph& GetGlyph(State& s, size_t faceIndex, FT_UInt index, int px, bool embolden = false, int outlineSteps = 0) {
    // From the top: 7 bits of face, 1 of embolden, 8 of outline steps, 16 of pixel size, 32 of
    // glyph index. Whatever changes the bitmap must have a place here, or two shapes would share
    // one entry.
    const uint64_t key = (static_cast<uint64_t>(faceIndex & 0x7f) << 57) | (static_cast<uint64_t>(embolden) << 56) |
                         (static_cast<uint64_t>(outlineSteps & 0xff) << 48) |
                         (static_cast<uint64_t>(px & 0xffff) << 32) | index;
    if (auto it = s.glyphs.find(key); it != s.glyphs.end()) return it->second;
    Glyph g;
    Face& f = s.faces[faceIndex];
    SetSize(s, f, px);
    // Embedded bitmap strikes are ignored, because emboldening and stroking need an outline to
    // work on.
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = f.face->glyph;
        if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
        // Read after emboldening, which also widens the advance, so thickened letters do not crowd
        // each other.
        g.advance = slot->advance.x / 64.0f;
        if (outlineSteps == 0) {
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                Store(s, slot->bitmap, g);
            }
        } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (!s.stroker) FT_Stroker_New(s.library, &s.stroker);
            FT_Glyph glyph = nullptr;
            if (s.stroker && FT_Get_Glyph(slot, &glyph) == 0) {
                // The radius is in 1/64 pixel, so a quarter-pixel step is 16 units: 6 steps give
                // 96, which is 1.5 pixels.
                FT_Stroker_Set(s.stroker, static_cast<FT_Fixed>(outlineSteps) * 16, FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
                // The outer border alone, filled: the glyph grown by the radius.
                if (FT_Glyph_StrokeBorder(&glyph, s.stroker, /*inside=*/0, /*destroy=*/1) == 0 &&
                    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, /*destroy=*/1) == 0) {
                    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                    g.left = bitmap->left;
                    g.top = bitmap->top;
                    Store(s, bitmap->bitmap, g);
                }
                FT_Done_Glyph(glyph);
            }
        }
    }
    // A glyph that failed to load or render is cached as well, with page -1, so it is not tried
    // again on every layout.
    return s.glyphs[key] = g;
}

fs::path ResolveFontPath(const std::string& file) {
    fs::path p(file);
    return p.is_absolute() ? p : fs::path(Content::Root()) / p;
}

bool OpenFace(State& s, const std::string& file, int faceIndex, Face& out, std::string& error) {
    fs::path path = ResolveFontPath(file);
    FT_Face face = nullptr;
    FT_Error e = FT_New_Face(s.library, path.string().c_str(), faceIndex, &face);
    if (e) {
        // FreeType's own text is used only when the file exists; otherwise the message says
        // plainly that it does not.
        error = "cannot open the font file " + path.string() +
                (fs::exists(path) ? " (" + FtError(e) + ")" : " (no such file)");
        return false;
    }
    out.face = face;
    out.file = path.string();
    std::string family = face->family_name ? face->family_name : "?";
    out.label = family + " (" + path.filename().string() + ")";
    return true;
}

// The face that draws `cp` in `style`: the style's face, else the first
// fallback that has it. False (with the regular face's box) when none does.
bool Resolve(State& s, uint32_t cp, size_t styleFace, size_t& faceOut, FT_UInt& indexOut) {
    // Writes the results only on a hit. Glyph index 0 is FreeType's answer for a character the
    // face does not map, so it counts as absent.
    auto has = [&](size_t fi) {
        if (fi >= s.faces.size() || !s.faces[fi].face) return false;
        FT_UInt gi = FT_Get_Char_Index(s.faces[fi].face, cp);
        if (!gi) return false;
        faceOut = fi;
        indexOut = gi;
        return true;
    };
    if (has(styleFace)) return true;
    // Bold text tries slot 1, then 0, then the fallbacks; regular text starts at 0, and the test
    // saves asking it twice.
    if (styleFace != 0 && has(0)) return true;
    for (size_t fi = s.fallbackStart; fi < s.faces.size(); ++fi)
        if (has(fi)) return true;
    faceOut = s.faces.empty() || !s.faces[0].face ? styleFace : 0;
    // Index 0 is the face's missing-glyph shape, so the pair can still be measured and drawn
    // although the result is false.
    indexOut = 0;
    return false;
}

bool IsWide(uint32_t cp) {
    // Scripts written without spaces: a line may break beside any of these.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// One code point to lay out. Face and index are resolved once, while the advance is filled in
// again for every size that best fit tries.
struct Char {
    uint32_t cp;
    Vec4 color;
    size_t face;
    FT_UInt index;
    float advance;
    bool embolden;
};

struct Line {
    size_t begin, end;   // [begin, end) of chars, trailing spaces excluded
    float width;
};

struct Block {
    std::vector<Line> lines;
    LineMetrics metrics;
    float lineAdvance = 0;
    float width = 0, height = 0;
};

// Goes through the characters once, remembering the last place a break was allowed. With advances
// of 10 and a box of 35, "ab cd" overflows at 'c' (30 + 10 > 35), breaks there and gives "ab" and
// "cd", each 20 wide since the trailing space is dropped. A box width of 0 turns wrapping off, and
// empty text still gives one empty line.
Block BreakLines(const std::vector<Char>& chars, const LineMetrics& lm, const TextSettings& st, float boxWidth) {
    Block b;
    b.metrics = lm;
    b.lineAdvance = lm.height * st.lineSpacing;
    const bool wrap = st.wrap && boxWidth > 0;
    auto breakAllowed = [&](size_t pos) {   // between chars[pos-1] and chars[pos]
        if (pos == 0 || pos >= chars.size()) return false;
        return IsSpace(chars[pos - 1].cp) || IsWide(chars[pos - 1].cp) || IsWide(chars[pos].cp);
    };
    // Trailing spaces are left out of the line and its width, so they shift neither centred nor
    // right-aligned text.
    auto finish = [&](size_t begin, size_t end) {
        size_t e = end;
        while (e > begin && IsSpace(chars[e - 1].cp)) --e;
        float w = 0;
        for (size_t k = begin; k < e; ++k) w += chars[k].advance;
        b.lines.push_back({begin, e, w});
        b.width = std::max(b.width, w);
    };

    size_t start = 0, lastBreak = 0;
    float pen = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].cp == '\n') {
            finish(start, i);
            // The break position moves along with the start; a position left from the previous
            // line must not be used for this one. A final newline thus yields an empty last line.
            start = lastBreak = i + 1;
            pen = 0;
            continue;
        }
        if (breakAllowed(i)) lastBreak = i;
        // Spaces do not cause a wrap: they may hang past the edge, and the next visible character
        // decides. The test i > start gives each line at least one character, so a box narrower
        // than a glyph still makes progress.
        if (wrap && i > start && !IsSpace(chars[i].cp) && pen + chars[i].advance > boxWidth) {
            // Without a break inside the line, a long word is cut at the character that overflows:
            // "abcdef" in a box of 35 with advances of 10 splits into "abc" and "def".
            size_t at = lastBreak > start ? lastBreak : i;
            finish(start, at);
            start = at;
            while (start < i && IsSpace(chars[start].cp)) ++start;
            lastBreak = start;
            pen = 0;
            // Characters between the break and i move to the new line, so their advances are added
            // up again before i itself is counted.
            for (size_t k = start; k < i; ++k) pen += chars[k].advance;
        }
        pen += chars[i].advance;
    }
    finish(start, chars.size());
    b.height = b.lines.empty() ? 0 : (b.lines.size() - 1) * b.lineAdvance + (lm.ascender - lm.descender);
    return b;
}

// Lists the faces CheckCoverage searches, joined as "A, B or C". The bold slot is skipped because
// coverage is judged from the regular face and the fallbacks.
void Describe(std::string& out, const State& s) {
    std::vector<std::string> names;
    if (!s.faces.empty() && s.faces[0].face) names.push_back(s.faces[0].label);
    for (size_t fi = s.fallbackStart; fi < s.faces.size(); ++fi)
        if (s.faces[fi].face) names.push_back(s.faces[fi].label);
    if (names.empty()) {
        out += "no font (" + (s.error.empty() ? std::string("fonts not loaded") : s.error) + ")";
        return;
    }
    for (size_t k = 0; k < names.size(); ++k) out += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
}

std::string Hex(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

}  // namespace

namespace {

// The key is kept so that Load can still name the entry, for example fallback[1], when its file
// does not open.
struct FaceWanted {
    std::string key, file;
    int index = 0;
};

struct FontConfig {
    FaceWanted regular, bold;
    bool hasBold = false;
    std::vector<FaceWanted> fallbacks;
    int atlasSize = 1024;
};

// The values of a fonts.json; no face is opened here. The message names the
// file and the key ("config/fonts.json: regular: ...").
bool ReadConfig(const Json& j, const std::string& displayName, FontConfig& out, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = displayName + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail("expected an object {\"regular\": file, ...}");
    auto readFace = [&](const std::string& key, const Json& v, FaceWanted& w) -> bool {
        w.key = key;
        if (v.is_string()) {
            w.file = v.get<std::string>();
        } else if (v.is_object() && v.contains("file") && v["file"].is_string()) {
            w.file = v["file"].get<std::string>();
            if (v.contains("index")) {
                if (!v["index"].is_number_integer()) return fail(key + ".index: expected a face number");
                w.index = v["index"].get<int>();
            }
            if (const std::string* unknown = FirstUnknownKey(v, {"file", "index"}))
                return fail(key + "." + *unknown + ": unknown key");
        } else {
            return fail(key + ": expected a font file name or {\"file\": ..., \"index\": n}");
        }
        if (w.file.empty()) return fail(key + ": the font file name is empty");
        return true;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "regular") {
            if (!readFace(k, *it, out.regular)) return false;
        } else if (k == "bold") {
            if (!readFace(k, *it, out.bold)) return false;
            out.hasBold = true;
        } else if (k == "fallback") {
            // A single fallback is wrapped in an array so that both spellings take the same path
            // and messages number the entry from 0.
            Json list = it->is_array() ? *it : Json::array({*it});
            for (size_t i = 0; i < list.size(); ++i) {
                FaceWanted w;
                if (!readFace("fallback[" + std::to_string(i) + "]", list[i], w)) return false;
                out.fallbacks.push_back(w);
            }
        } else if (k == "atlasSize") {
            if (!it->is_number_integer() || it->get<int>() < 256 || it->get<int>() > 8192)
                return fail("atlasSize: expected a whole number of pixels from 256 to 8192");
            out.atlasSize = it->get<int>();
        } else {
            return fail(k + ": unknown key (expected regular, bold, fallback, atlasSize)");
        }
    }
    // Checked after the loop, because the keys may come in any order and regular may be missing
    // altogether.
    if (out.regular.file.empty()) return fail("regular: the regular font is required");
    return true;
}

// The content check and the start-up apply the same rules.
const bool configCheckRegistered = [] {
    Content::RegisterConfigCheck("fonts", &Fonts::CheckConfig);
    return true;
}();

}  // namespace

bool Fonts::CheckConfig(const Json& config, const std::string& displayName, std::string* error) {
    // The values read are thrown away; only the verdict and the message matter here.
    FontConfig c;
    std::string why;
    if (ReadConfig(config, displayName, c, why)) return true;
    if (error) *error = why;
    return false;
}

bool Fonts::CheckConfigFile(const std::string& configPath, const std::string& displayName, std::string* error) {
    std::string why;
    std::optional<Json> j = ReadJsonFile(configPath, displayName, why);
    if (!j) {
        if (error) *error = why;
        return false;
    }
    return CheckConfig(*j, displayName, error);
}

bool Fonts::Load(const std::string& configPath, std::string* error) {
    return Load(configPath, ContentRelativeName(configPath), error);
}

// Everything tied to the old faces is dropped before the new configuration is read, so a failure
// cannot leave cached glyphs of closed faces. The attempt and the content root are recorded up
// front, which keeps Ready from retrying a failed load on every call.
bool Fonts::Load(const std::string& configPath, const std::string& displayName, std::string* error) {
    State& s = S();
    s.CloseFaces();
    s.metrics.clear();
    s.glyphs.clear();
    ++s.generation;
    s.attempted = true;
    s.ok = false;
    s.loadedRoot = Content::Root();
    s.atlasSize = 1024;
    auto fail = [&](const std::string& message) {
        s.error = message;
        if (error) *error = s.error;
        return false;
    };
    // The library is started once and kept across later loads and Reset.
    if (!s.library && FT_Init_FreeType(&s.library)) return fail(displayName + ": FreeType did not start");

    std::string why;
    std::optional<Json> j = ReadJsonFile(configPath, displayName, why);
    if (!j) return fail(why);
    FontConfig config;
    if (!ReadConfig(*j, displayName, config, why)) return fail(why);
    s.atlasSize = config.atlasSize;
    const FaceWanted& reg = config.regular;
    const FaceWanted& bol = config.bold;
    const bool hasBold = config.hasBold;
    const std::vector<FaceWanted>& fallbacks = config.fallbacks;

    // Font files that do not open are collected rather than ending the load, so one message names
    // all of them and the rest can still be used.
    std::vector<std::string> problems;
    // Slots 0 and 1 must exist whatever opens, since styles address them by number.
    s.faces.resize(2);
    if (!OpenFace(s, reg.file, reg.index, s.faces[0], why)) problems.push_back("regular: " + why);
    if (hasBold && !OpenFace(s, bol.file, bol.index, s.faces[1], why)) problems.push_back("bold: " + why);
    if (!s.faces[1].face) s.faces[1] = s.faces[0];   // bold falls back on regular
    s.fallbackStart = 2;
    for (size_t i = 0; i < fallbacks.size(); ++i) {
        Face f;
        // A fallback that fails is left out of the list, and the others keep their configured
        // order.
        if (OpenFace(s, fallbacks[i].file, fallbacks[i].index, f, why)) s.faces.push_back(f);
        else problems.push_back(fallbacks[i].key + ": " + why);
    }
    // After this step slots 0 and 1 both hold an open face, or no face opened at all. Layout
    // relies on that when it takes the metrics of the style's face.
    if (!s.faces[0].face) {
        // Draw with whatever did open rather than nothing at all.
        for (size_t fi = 1; fi < s.faces.size(); ++fi)
            if (s.faces[fi].face) {
                s.faces[0] = s.faces[fi];
                if (!s.faces[1].face) s.faces[1] = s.faces[fi];
                break;
            }
    }
    // Done once the configured atlas size is known, and also when some faces failed, because those
    // that opened will be drawn with.
    ResetAtlas(s);
    if (!problems.empty()) {
        std::string all;
        for (const auto& p : problems) all += (all.empty() ? "" : "; ") + p;
        return fail(displayName + ": " + all);
    }
    s.error.clear();
    s.ok = true;
    return true;
}

bool Fonts::Ready() {
    State& s = S();
    // A failed load answers false from here without loading or logging again. A configuration
    // loaded by hand under the same content root also stays in place, since only the root is
    // compared.
    if (s.attempted && s.loadedRoot == Content::Root()) return s.ok;
    std::string error;
    std::string path = (fs::path(Content::Root()) / "config" / "fonts.json").string();
    if (!Load(path, "config/fonts.json", &error)) {
        Log::Error("fonts: ", error);
        return false;
    }
    return true;
}

const std::string& Fonts::LastError() { return S().error; }

void Fonts::Reset() {
    State& s = S();
    s.CloseFaces();
    s.metrics.clear();
    s.glyphs.clear();
    s.pages.clear();
    ++s.generation;
    s.attempted = s.ok = false;
    s.error.clear();
    s.loadedRoot.clear();
}

std::string Fonts::DescribeMissing(const std::vector<uint32_t>& codepoints, const std::string& text) {
    std::string out = "no glyph for ";
    for (size_t k = 0; k < codepoints.size(); ++k) out += (k ? ", " : "") + Hex(codepoints[k]);
    out += " in ";
    Describe(out, S());
    out += ": text \"" + text + "\"";
    return out;
}

bool Fonts::CheckCoverage(const std::string& text, std::string* missing) {
    // Ready is false even if only one of several fonts failed. Faces that did open are still
    // searched, so the check gives up only when there are none.
    if (!Ready() && S().faces.empty()) {
        if (missing) *missing = "cannot check text \"" + text + "\": " + LastError();
        return false;
    }
    State& s = S();
    std::string plain = ParseMarkup(text).PlainText();
    std::vector<uint32_t> cps;
    size_t bad = 0;
    if (!DecodeUtf8(plain, cps, &bad)) {
        if (missing) *missing = "invalid UTF-8 at byte " + std::to_string(bad) + " of text \"" + text + "\"";
        return false;
    }
    std::vector<uint32_t> absent;
    for (uint32_t cp : cps) {
        if (cp < 0x20 || cp == 0x7f) continue;   // line breaks and tabs are not drawn
        // Both are filled by Resolve and not needed here; only its result counts.
        size_t face;
        FT_UInt index;
        if (!Resolve(s, cp, 0, face, index) && std::find(absent.begin(), absent.end(), cp) == absent.end())
            absent.push_back(cp);
    }
    // A font that failed to open makes the check fail even if no character is absent, and the
    // message is then the load error.
    if (absent.empty() && s.ok) return true;
    if (missing) *missing = absent.empty() ? LastError() : DescribeMissing(absent, text);
    return false;
}

// Works in three passes: resolve each character to a face, choose a size and break the lines, then
// place the quads. A glyph is rasterised the first time its advance is asked for, so sizes that
// best fit tries and rejects also enter the atlas.
TextLayout Fonts::Layout(const std::string& text, const TextSettings& st, float width, float height) {
    TextLayout out;
    if (!Ready() && S().faces.empty()) return out;
    State& s = S();
    if (s.faces.empty() || !s.faces[0].face) return out;
    // Has to come before any glyph is fetched. Left to Pack, the reset would empty the glyph cache
    // in the middle of a layout.
    if (s.pages.empty()) ResetAtlas(s);
    const size_t styleFace = st.style == FontStyle::bold ? 1 : 0;

    // Colour runs, then code points with the face that draws each.
    std::vector<MarkupRun> runs;
    if (st.richText) {
        MarkupResult m = ParseMarkup(text);
        runs = std::move(m.runs);
        out.markupProblems = std::move(m.problems);
    } else {
        runs.push_back({text, false, {}});
    }
    // Bold from a face without a bold cut: the bold slot repeating the
    // regular face, the regular face standing in, or a fallback.
    const bool boldFaceIsOwn = s.faces.size() > 1 && s.faces[1].face && s.faces[1].face != s.faces[0].face;
    // Slot 1 counts as truly bold only if it holds a different face from slot 0; a glyph taken
    // from any other slot is thickened.
    auto emboldens = [&](size_t face) { return st.style == FontStyle::bold && (face != 1 || !boldFaceIsOwn); };
    std::vector<Char> chars;
    for (const MarkupRun& r : runs) {
        std::vector<uint32_t> cps;
        DecodeUtf8(r.text, cps);
        // Markup replaces the colour but multiplies the opacity: a run at 0.5 in text at 0.5 is
        // drawn at 0.25, so fading the text fades its coloured parts too.
        Vec4 c = r.colored ? Vec4{r.color.x, r.color.y, r.color.z, r.color.w * st.color.w} : st.color;
        for (uint32_t cp : cps) {
            // Dropped so that a CR LF pair breaks the line once and draws no missing-glyph box.
            if (cp == '\r') continue;
            Char ch{cp, c, 0, 0, 0, false};
            if (cp != '\n' && cp != '\t' && !Resolve(s, cp, styleFace, ch.face, ch.index) &&
                std::find(out.missing.begin(), out.missing.end(), cp) == out.missing.end())
                out.missing.push_back(cp);
            ch.embolden = emboldens(ch.face);
            chars.push_back(ch);
        }
    }

    int px = std::max(1, st.fontSize);
    // The minimum cannot exceed the requested size: size 8 with a minimum of 10 stays at 8.
    const int minPx = std::max(1, std::min(st.minFontSize, px));
    const float outline = std::max(0.0f, st.outline);
    const int outlineSteps = OutlineSteps(outline);
    const float ring = outlineSteps / 4.0f;   // the outline as drawn
    Block block;
    for (;;) {
        for (Char& ch : chars) {
            if (ch.cp == '\n') { ch.advance = 0; continue; }
            if (ch.cp == '\t') {   // a tab is four spaces wide
                size_t f; FT_UInt gi;
                Resolve(s, ' ', styleFace, f, gi);
                ch.advance = 4 * GetGlyph(s, f, gi, px, emboldens(f)).advance;
                continue;
            }
            ch.advance = GetGlyph(s, ch.face, ch.index, px, ch.embolden).advance;
        }
        // The outline takes its width from both sides. The limit is held at 1 or more because
        // BreakLines reads 0 as unbounded, and a thick outline in a narrow box would otherwise
        // turn wrapping off.
        block = BreakLines(chars, Metrics(s, styleFace, px), st, width > 0 ? std::max(1.0f, width - 2 * ring) : 0);
        // The small tolerance keeps a rounding error in the summed advances from shrinking text
        // that fits exactly. A side of 0 is unbounded and fits anything.
        bool fits = (width <= 0 || block.width + 2 * ring <= width + 0.01f) &&
                    (height <= 0 || block.height + 2 * ring <= height + 0.01f);
        if (!st.bestFit || fits || px <= minPx) break;
        --px;
    }
    out.fontSize = px;
    // The size of the lines alone; the outline is counted in left, top, right and bottom instead.
    out.width = block.width;
    out.height = block.height;

    const float ax = AlignX(st.alignment), ay = AlignY(st.alignment);
    // The outline stays inside the box: the lines are placed in the box less the ring.
    const float innerW = width > 0 ? width - 2 * ring : block.width, innerH = height > 0 ? height - 2 * ring : block.height;
    // Whole pixels keep glyphs sharp; rounding down never pushes a line
    // that fits out of the box on the right or the bottom.
    const float top = ring + std::floor((innerH - block.height) * ay);
    // Starts as an inside-out box, so the first call to cover sets all four sides.
    out.left = out.top = 1e30f;
    out.right = out.bottom = -1e30f;
    auto cover = [&](float x0, float y0, float x1, float y1) {
        out.left = std::min(out.left, x0);
        out.top = std::min(out.top, y0);
        out.right = std::max(out.right, x1);
        out.bottom = std::max(out.bottom, y1);
    };
    // The outline takes on the text's opacity, so both fade together.
    const Vec4 outlineColor{st.outlineColor.x, st.outlineColor.y, st.outlineColor.z, st.outlineColor.w * st.color.w};
    std::vector<GlyphQuad> fills;   // drawn after every outline, so no outline covers a neighbour
    for (size_t li = 0; li < block.lines.size(); ++li) {
        const Line& line = block.lines[li];
        float x = ring + std::floor((innerW - line.width) * ax);
        float baseline = top + std::round(block.metrics.ascender + li * block.lineAdvance);
        const float lineTop = top + li * block.lineAdvance;
        // Each line's box counts even if it has no ink, so empty lines still take part in the
        // covered area.
        cover(x - ring, lineTop - ring, x + line.width + ring,
              lineTop + block.metrics.ascender - block.metrics.descender + ring);
        std::string lineText;
        for (size_t k = line.begin; k < line.end; ++k) {
            const Char& ch = chars[k];
            lineText += EncodeUtf8(ch.cp);
            if (ch.cp != '\t') {
                // This reference stays valid through the outline's GetGlyph call below, which may
                // add to the cache.
                const Glyph& g = GetGlyph(s, ch.face, ch.index, px, ch.embolden);
                if (g.page >= 0) {
                    float gx = x + g.left, gy = baseline - g.top;
                    fills.push_back({gx, gy, gx + g.width, gy + g.height, g.u0, g.v0, g.u1, g.v1,
                                     s.pages[static_cast<size_t>(g.page)].get(), ch.color});
                    cover(gx, gy, gx + g.width, gy + g.height);
                }
                if (outlineSteps > 0 && outlineColor.w > 0 && !IsSpace(ch.cp)) {
                    const Glyph& o = GetGlyph(s, ch.face, ch.index, px, ch.embolden, outlineSteps);
                    if (o.page >= 0) {
                        float ox = x + o.left, oy = baseline - o.top;
                        out.quads.push_back({ox, oy, ox + o.width, oy + o.height, o.u0, o.v0, o.u1, o.v1,
                                             s.pages[static_cast<size_t>(o.page)].get(), outlineColor});
                        cover(ox, oy, ox + o.width, oy + o.height);
                    }
                }
            }
            x += ch.advance;
        }
        out.lines.push_back(std::move(lineText));
    }
    if (block.lines.empty()) out.left = out.top = out.right = out.bottom = 0;
    // Appending the fills last puts them on top, since the quads are drawn in this order.
    out.quads.insert(out.quads.end(), fills.begin(), fills.end());
    return out;
}

const Texture2D* Fonts::White(float& u, float& v) {
    Ready();   // the configuration sets the atlas size
    State& s = S();
    if (s.pages.empty()) ResetAtlas(s);
    // The middle of the 4-pixel block, 2 / 1024 in a default atlas, so filtering blends only with
    // other white texels.
    u = v = (kWhiteSize * 0.5f) / static_cast<float>(s.atlasSize);
    return s.pages[0].get();
}

size_t Fonts::AtlasPageCount() { return S().pages.size(); }

void Fonts::BeginFrame() {
    State& s = S();
    // Testing here rather than in Pack lets a frame run over the limit without losing pages its
    // quads already use.
    if (s.pages.size() > kMaxPages) {
        Log::Warning("fonts: the glyph atlas filled ", s.pages.size(), " pages; starting it over");
        ResetAtlas(s);
    }
}

uint64_t Fonts::Generation() { return S().generation; }

// ---- content texts ------------------------------------------------------

namespace {

// A text that is not a string is passed over and not counted.
void CheckTextValue(const Json& v, const std::string& where, std::vector<std::string>& out, size_t& count) {
    if (!v.is_string()) return;
    ++count;
    std::string why;
    if (!Fonts::CheckCoverage(v.get<std::string>(), &why)) out.push_back(where + ": " + why);
}

// Builds a readable path from the names met on the way down: a text inside "Score" inside "HUD" is
// reported as HUD/Score. Arrays add nothing to the path.
void Walk(const Json& j, const std::string& path, const std::string& file, std::vector<std::string>& out, size_t& count) {
    if (j.is_array()) {
        for (const Json& e : j) Walk(e, path, file, out, count);
        return;
    }
    if (!j.is_object()) return;
    std::string here = path;
    // An object that has a "type" is taken for a component, so its name is kept out of the path.
    if (auto n = j.find("name"); n != j.end() && n->is_string() && !j.contains("type"))
        here = path.empty() ? n->get<std::string>() : path + "/" + n->get<std::string>();
    if (auto t = j.find("type"); t != j.end() && t->is_string() && t->get<std::string>() == "Text")
        if (auto v = j.find("text"); v != j.end()) CheckTextValue(*v, file + ": " + here + ": Text.text", out, count);
    // Overrides keep their values under fields.Text without a "type", so the test above does not
    // see them.
    if (auto f = j.find("fields"); f != j.end() && f->is_object())
        if (auto t = f->find("Text"); t != f->end() && t->is_object())
            if (auto v = t->find("text"); v != t->end())
                CheckTextValue(*v, file + ": " + here + ": fields.Text.text", out, count);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_structured()) Walk(*it, here, file, out, count);
}

}  // namespace

std::vector<std::string> CheckContentTexts(const std::string& root, size_t* textsChecked) {
    std::vector<std::string> out;
    size_t count = 0;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error-code forms report an unreadable or absent root as a message instead of throwing.
    // The files found before an error are still checked.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) out.push_back(root + ": " + ec.message());
    // Directory order differs between systems; sorting makes the messages come out in the same
    // order each time.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::string rel = fs::relative(p, root).generic_string();
        // The position argument of 0 makes rfind a prefix test, so only these two top-level
        // folders are skipped.
        if (rel.rfind("config/", 0) == 0 || rel.rfind("icons/", 0) == 0) continue;
        std::string error;
        std::optional<Json> j = ReadJsonFile(p.string(), rel, error);
        if (!j) {
            out.push_back(error);
            continue;
        }
        Walk(*j, "", rel, out, count);
    }
    if (textsChecked) *textsChecked = count;
    return out;
}

}  // namespace eng::ui
