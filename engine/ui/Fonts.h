#pragma once
// Fonts and text layout: FreeType faces named by content/config/fonts.json,
// glyphs rasterised into RGBA atlas pages (white, coverage in alpha) the
// renderer uploads like any other texture, and the layout of a text inside
// a box (line breaks, word wrap, alignment, colour markup, best fit).
//
// fonts.json:
//   { "regular":  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
//     "bold":     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
//     "fallback": ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"],
//     "atlasSize": 1024 }
// A face may also be {"file": ..., "index": n} (the n-th face of a font
// collection); a relative path is read from the content folder. A glyph
// the bold face lacks comes from the regular one, one the regular face
// lacks from the first fallback that has it; a glyph that no face has is
// drawn as the regular face's missing-glyph box. Bold text whose glyph
// comes from a face without a bold cut (the CJK fallback, or no bold face
// at all) is emboldened by FreeType, so it stays as heavy as its neighbours.
//
// An outline (FreeType's stroker, round joins) is drawn under the glyphs in
// its own colour; it widens the laid-out block by its width on every side,
// and best fit counts it.
//
// Does not: shape complex scripts (no ligatures or reordering), kern, or
// draw other markup than colour.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/DrawList2D.h"

namespace eng::ui {

enum class FontStyle { normal, bold };

// Where content sits inside its box (texts, layout groups).
enum class Alignment {
    upperLeft, upperCenter, upperRight,
    middleLeft, middleCenter, middleRight,
    lowerLeft, lowerCenter, lowerRight
};
// 0 left / top, 0.5 centre, 1 right / bottom.
inline float AlignX(Alignment a) { return static_cast<int>(a) % 3 * 0.5f; }
inline float AlignY(Alignment a) { return static_cast<int>(a) / 3 * 0.5f; }

struct TextSettings {
    int fontSize = 24;            // pixels
    FontStyle style = FontStyle::normal;
    Alignment alignment = Alignment::upperLeft;
    bool wrap = true;             // break lines at the box width (needs a width > 0)
    float lineSpacing = 1.0f;     // times the face's line height
    bool richText = true;         // <color=...> markup
    bool bestFit = false;         // shrink (down to minFontSize) until the text fits the box
    int minFontSize = 10;
    Vec4 color{1, 1, 1, 1};
    float outline = 0;            // pixels around every glyph; 0 for none
    Vec4 outlineColor{0, 0, 0, 1};
};

struct GlyphQuad {
    float x0, y0, x1, y1;         // pixels from the box's top left
    float u0, v0, u1, v1;
    const Texture2D* texture;
    Vec4 color;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<std::string> lines;    // the text of each line, markup removed
    float width = 0, height = 0;       // of the laid-out block, pixels
    // What the text covers, from the box's top left: every line's box
    // (advances by the face's line height) and every glyph's ink, the
    // outline included. Outside the box's 0..width, 0..height it overflows.
    float left = 0, top = 0, right = 0, bottom = 0;
    int fontSize = 0;                  // the size used (best fit may shrink it)
    std::vector<uint32_t> missing;     // code points that no face has, in order of first use
    std::vector<std::string> markupProblems;
};

class Fonts {
public:
    // Reads a fonts.json and opens its faces, replacing what was loaded.
    // False with a message naming the file (and the font file) when the
    // configuration is broken or a font cannot be opened; the faces that
    // did open stay usable.
    // `displayName` names the file in messages: its path relative to the
    // content folder; without it, so does the path when it lies there.
    static bool Load(const std::string& configPath, const std::string& displayName, std::string* error);
    static bool Load(const std::string& configPath, std::string* error);
    // The rules Load applies to the configuration itself, without opening
    // a face: what stops the game at start and what the content check
    // refuses. A font file that does not open is left to Load.
    static bool CheckConfig(const Json& config, const std::string& displayName, std::string* error);
    static bool CheckConfigFile(const std::string& configPath, const std::string& displayName, std::string* error);
    // The faces of <content root>/config/fonts.json, loaded on first use
    // (and again when the content root changes). A failure is logged once.
    static bool Ready();
    static const std::string& LastError();
    // Forgets faces and atlas pages (tests; a new content root).
    static void Reset();

    // True when every character of `text` (markup removed) is in the
    // regular face or a fallback. Otherwise false, and `missing` says which
    // characters, naming the fonts searched and the text.
    static bool CheckCoverage(const std::string& text, std::string* missing);
    // "no glyph for U+10FFFF in DejaVu Sans (DejaVuSans.ttf) or ...: text \"...\""
    static std::string DescribeMissing(const std::vector<uint32_t>& codepoints, const std::string& text);

    // Lays `text` out in a box of width x height pixels (0 = unbounded).
    static TextLayout Layout(const std::string& text, const TextSettings& settings, float width, float height);

    // A white texel, so plain-colour quads batch with text.
    static const Texture2D* White(float& u, float& v);
    static size_t AtlasPageCount();
    // Before a frame is drawn: atlas pages past their limit start over.
    static void BeginFrame();
    // Changes whenever cached glyph positions become invalid.
    static uint64_t Generation();
};

// Every "text" of a Text component in the JSON files under `root` (plain
// components and prefab-instance overrides), checked with CheckCoverage.
// One message per problem ("prefabs/ui/hud.json: HUD/Score: no glyph ...").
std::vector<std::string> CheckContentTexts(const std::string& root, size_t* textsChecked = nullptr);

}  // namespace eng::ui

ENG_ENUM(eng::ui::FontStyle, "normal", "bold")
ENG_ENUM(eng::ui::Alignment, "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter", "middleRight",
         "lowerLeft", "lowerCenter", "lowerRight")
