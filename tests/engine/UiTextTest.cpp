// Texts: colour markup, fonts and their coverage, line breaking, and the
// texts the content defines.
#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/UiFixture.h"

using eng::GameObject;
using eng::LogLevel;
using eng::Vec4;
using namespace eng::ui;

namespace fs = std::filesystem;

namespace {

// Fills the colour column for runs without a colour. The loop compares colours only where colored
// is set, so this value is never checked.
const Vec4 kNone{1, 1, 1, 1};

// Each row gives an input, the full list of runs it must split into, and how many problems it must
// raise. Runs carry the colour in force at that point, so a closing tag has to bring back the
// colour outside it and not just clear it.
TEST(UiMarkup, ColourTagsNestCloseAndFailAsLiteralText) {
    struct Run {
        const char* text;
        bool colored;
        Vec4 color;
    };
    struct Row {
        const char* input;
        std::vector<Run> runs;
        int problems;
    };
    // Colours are channel values over 255. The named green is 128 of 255 and not full intensity,
    // and the alpha digits 80 in #FF000080 are 128 as well, hence halfRed.
    const Vec4 green{0, 128 / 255.0f, 0, 1}, red{1, 0, 0, 1}, halfRed{1, 0, 0, 128 / 255.0f}, blue{0, 0, 1, 1};
    const Vec4 orange{1, 165 / 255.0f, 0, 1}, yellow{1, 1, 0, 1};
    // In the nested row, d is half red again after the blue c closes, which needs a stack of
    // colours. The notacolour row counts two problems: the unknown colour, and the closing tag
    // that is left with nothing to close. Two tags left open at the end, as in the last row, make
    // one problem, not two.
    const Row rows[] = {
        {"plain text", {{"plain text", false, kNone}}, 0},
        {"<color=green>Rate</color> and review.", {{"Rate", true, green}, {" and review.", false, kNone}}, 0},
        {"free <color=orange>KEYS</color>.", {{"free ", false, kNone}, {"KEYS", true, orange}, {".", false, kNone}}, 0},
        {"a<color=#FF000080>b<color=blue>c</color>d</color>e",
         {{"a", false, kNone}, {"b", true, halfRed}, {"c", true, blue}, {"d", true, halfRed}, {"e", false, kNone}}, 0},
        {"<COLOR=Red>x</Color>", {{"x", true, red}}, 0},
        {"<color=#ff0000>x</color>", {{"x", true, red}}, 0},
        {"<color=\"yellow\">x</color>", {{"x", true, yellow}}, 0},
        {"<color=red></color>", {}, 0},
        {"line one\n<color=red>two</color>", {{"line one\n", false, kNone}, {"two", true, red}}, 0},
        {"a < b and <b>bold</b>", {{"a < b and <b>bold</b>", false, kNone}}, 0},
        // Mistakes show as the text they are, and are reported.
        {"<color=notacolour>x</color>", {{"<color=notacolour>x</color>", false, kNone}}, 2},
        {"<color=#12345>x", {{"<color=#12345>x", false, kNone}}, 1},
        {"<color=red", {{"<color=red", false, kNone}}, 1},
        {"x</color>y", {{"x</color>y", false, kNone}}, 1},
        {"<color=red>open to the end", {{"open to the end", true, red}}, 1},
        {"<color=red>a<color=blue>b", {{"a", true, red}, {"b", true, blue}}, 1},
    };
    for (const Row& r : rows) {
        MarkupResult m = ParseMarkup(r.input);
        // This has to stop the test on a mismatch, because the loop below indexes m.runs by the
        // expected count and would read past the end of a shorter result.
        ASSERT_EQ(m.runs.size(), r.runs.size()) << r.input << " -> " << m.PlainText();
        for (size_t i = 0; i < r.runs.size(); ++i) {
            EXPECT_EQ(m.runs[i].text, r.runs[i].text) << r.input;
            EXPECT_EQ(m.runs[i].colored, r.runs[i].colored) << r.input << " run " << i;
            if (r.runs[i].colored) {
                EXPECT_EQ(m.runs[i].color, r.runs[i].color) << r.input << " run " << i;
            }
        }
        // Only the number of problems is compared here. The wording of one of them is checked by
        // the widget test further down.
        EXPECT_EQ(static_cast<int>(m.problems.size()), r.problems) << r.input;
    }
}

TEST(UiMarkup, ColourValuesAndPacking) {
    Vec4 c;
    EXPECT_TRUE(ParseColor("#11223344", c));
    // Red goes in the lowest byte and alpha in the highest, so the digits 11 22 33 44 come out
    // reversed as 44 33 22 11.
    EXPECT_EQ(PackColor(c), 0x44332211u);   // 0xAABBGGRR
    EXPECT_TRUE(ParseColor("White", c));
    EXPECT_EQ(PackColor(c), 0xffffffffu);
    // Covers an empty string, a hash with zero, two and seven digits, digits that are not hex, a
    // word that only begins like a colour name, and a name with a trailing space. Names must match
    // whole, though the White case above shows that case is ignored.
    for (const char* bad : {"", "#", "#12", "#1234567", "#GG0000", "reddish", "red "}) EXPECT_FALSE(ParseColor(bad, c)) << bad;
}

TEST(UiUtf8, DecodesAndRefusesMalformedText) {
    std::vector<uint32_t> cps;
    // The text holds one character of each encoded length, one to four bytes. The last, F4 8F BF
    // BF, is U+10FFFF, the highest code point there is.
    EXPECT_TRUE(DecodeUtf8("aé日\xF4\x8F\xBF\xBF", cps));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x65E5, 0x10FFFF}));
    struct Row {
        const char* text;
        size_t badByte;
    };
    // In order: a two-byte sequence cut off at the end, an overlong slash, an encoded surrogate, a
    // byte UTF-8 never uses, and a continuation byte with no lead. badByte is the offset where the
    // bad sequence starts, so the cut-off C3 in the first row is reported at 2.
    const Row rows[] = {{"ab\xC3", 2}, {"\xC0\xAF", 0}, {"x\xED\xA0\x80", 1}, {"\xFF", 0}, {"a\x80", 1}};
    for (const Row& r : rows) {
        cps.clear();
        // Starts at a value no row expects, so a decoder that fails without setting the offset is
        // caught too.
        size_t bad = 99;
        EXPECT_FALSE(DecodeUtf8(r.text, cps, &bad)) << r.badByte;
        EXPECT_EQ(bad, r.badByte);
        // A refused text still yields code points, with U+FFFD standing in for the bad bytes, so a
        // caller can go on and draw something.
        EXPECT_NE(std::find(cps.begin(), cps.end(), 0xFFFDu), cps.end());
    }
    EXPECT_EQ(EncodeUtf8(0x10FFFF), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(EncodeUtf8(0x65E5), "日");
}

// ---- fonts --------------------------------------------------------------

class UiFonts : public UiTest {
protected:
    // Fonts keeps its state between tests, so it is reset here and again in TearDown. The process
    // id and the counter keep the directory apart from those of other tests, including ones
    // running at the same time in another process.
    void SetUp() override {
        UiTest::SetUp();
        Fonts::Reset();
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("quorvex_ui_fonts_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    // A test may have pointed the content root at dir. The root goes back to the shipped content
    // and the fonts are dropped before dir is deleted, so nothing later loads from a path that is
    // gone.
    void TearDown() override {
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        Fonts::Reset();
        fs::remove_all(dir);
        UiTest::TearDown();
    }
    // Writes a file below dir, creating its folders, and returns the full path. The stream is a
    // temporary, so it is flushed and closed at the end of its statement and the file can be read
    // as soon as this returns. A second call with the same name replaces the content.
    std::string Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
        return (dir / rel).string();
    }
    static TextSettings Settings(int size = 20) {
        TextSettings s;
        s.fontSize = size;
        return s;
    }
    fs::path dir;
};

TEST_F(UiFonts, EveryScriptOfTheGameIsCoveredByTheFontOrItsFallback) {
    const char* texts[] = {
        "Tap to play", "ПАКЕТ МОНЕТ", "FORFAIT CLÉ", "MÜNZENPAKET", "PAQUETE MONEDA", "PACOTE MOEDA",
        "コインパッケージ", "코인 패키지", "硬币包", "GỌI XE BAY", "Tiếng Việt",
        "Click the button below to get free <color=orange>KEYS</color>.", "0123456789 +-x%:!?",
    };
    // A failed expectation does not end the loop, so one run names every text that lacks a glyph.
    for (const char* t : texts) {
        std::string why;
        EXPECT_TRUE(Fonts::CheckCoverage(t, &why)) << why;
    }
}

TEST_F(UiFonts, AGlyphInNoFontIsReportedNamingTheFontsAndTheText) {
    // U+10FFFF is a noncharacter and U+E000 is in the private use area, so ordinary fonts have no
    // glyph for either.
    const std::string text = "Score \xF4\x8F\xBF\xBF and \xEE\x80\x80?";   // U+10FFFF, U+E000
    std::string why;
    EXPECT_FALSE(Fonts::CheckCoverage(text, &why));
    EXPECT_NE(why.find("U+10FFFF"), std::string::npos) << why;
    // The message must name each font that was searched, by family and by file, and quote the
    // whole text, so that the content at fault can be found from the log alone.
    EXPECT_NE(why.find("DejaVu Sans (DejaVuSans.ttf)"), std::string::npos) << why;
    EXPECT_NE(why.find("WenQuanYi Micro Hei (wqy-microhei.ttc)"), std::string::npos) << why;
    EXPECT_NE(why.find("\"" + text + "\""), std::string::npos) << why;

    // The lone C3 begins a two-byte character that never ends. Malformed bytes get their own
    // message with the byte offset, 2 here, and not a report of a missing glyph.
    EXPECT_FALSE(Fonts::CheckCoverage("ab\xC3", &why));
    EXPECT_NE(why.find("invalid UTF-8 at byte 2"), std::string::npos) << why;
}

TEST_F(UiFonts, AMissingFontFileIsNamed) {
    // The regular font is an absolute system path, so this part needs DejaVu installed there. Only
    // the fallback entry is meant to fail.
    std::string config = Write("config/fonts.json", R"({
        "regular": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "fallback": ["/nonexistent/NoSuchFont.ttc"] })");
    std::string error;
    EXPECT_FALSE(Fonts::Load(config, &error));
    EXPECT_NE(error.find(config), std::string::npos) << error;
    EXPECT_NE(error.find("fallback[0]: cannot open the font file /nonexistent/NoSuchFont.ttc (no such file)"),
              std::string::npos) << error;

    // The fonts that opened still draw; coverage fails for what they lack.
    std::string why;
    EXPECT_FALSE(Fonts::CheckCoverage("Hello", &why));
    EXPECT_NE(why.find("NoSuchFont.ttc"), std::string::npos) << why;
    // Load returned false, yet the regular font it had opened stays in use, so Latin text still
    // gets its quads.
    EXPECT_FALSE(Fonts::Layout("Hello", Settings(), 0, 0).quads.empty());

    // Through the content root: logged once, not on every text.
    eng::Content::SetRoot(dir.string());
    Write("config/fonts.json", R"({"regular": "fonts/Missing.ttf"})");
    // Drops the fonts and the failure left by the Load above, so the first Ready below reads the
    // new configuration through the content root. The second call must not log again.
    Fonts::Reset();
    EXPECT_FALSE(Fonts::Ready());
    EXPECT_FALSE(Fonts::Ready());
    int errors = 0;
    // Matching on the full path under dir also shows that a relative font name is resolved against
    // the content root.
    for (const auto& l : logged)
        if (l.level == LogLevel::Error && l.text.find((dir / "fonts/Missing.ttf").string()) != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(UiFonts, BrokenConfigurationsAreNamedByKey) {
    struct Row {
        const char* json;
        const char* fragment;
    };
    // Each fragment starts with the key at fault, or with the position for broken JSON. The last
    // input is 12 characters long, so the error is found at column 13, just past its end.
    const Row rows[] = {
        {R"({"bold": "x.ttf"})", "regular: the regular font is required"},
        {R"({"regular": "a.ttf", "italic": "b.ttf"})", "italic: unknown key"},
        {R"({"regular": 3})", "regular: expected a font file name"},
        {R"({"regular": "a.ttf", "atlasSize": 10})", "atlasSize: expected a whole number"},
        {R"({"regular": )", "fonts.json:1:13: syntax error"},
    };
    for (const Row& r : rows) {
        std::string path = Write("config/fonts.json", r.json);
        std::string error;
        EXPECT_FALSE(Fonts::Load(path, &error)) << r.json;
        EXPECT_NE(error.find(r.fragment), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // message begins with the path of the file.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    }
}

TEST_F(UiFonts, LinesBreakAtNewlinesAndWrapAtTheBoxWidth) {
    const TextSettings s = Settings(20);
    TextLayout lines = Fonts::Layout("one\ntwo\n\nfour", s, 0, 0);
    // Two newlines in a row keep an empty line between them.
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"one", "two", "", "four"}));

    // Box sizes of 0 mean no limit. The widths come from the layout itself and not from fixed
    // numbers, so the wrapping checks hold whatever the metrics of the font. The extra pixel on
    // each box keeps rounding from deciding a break.
    const float twoWords = Fonts::Layout("aaa bbb", s, 0, 0).width;
    TextLayout wrapped = Fonts::Layout("aaa bbb aaa bbb aaa", s, twoWords + 1, 0);
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"aaa bbb", "aaa bbb", "aaa"}));
    // Equal to the width of two words alone, so the space at which a line was broken is not
    // counted in the line's width.
    EXPECT_EQ(wrapped.width, twoWords);
    // One pixel too narrow for two words, so each word gets its own line.
    EXPECT_EQ(Fonts::Layout("aaa bbb aaa", s, twoWords - 1, 0).lines, (std::vector<std::string>{"aaa", "bbb", "aaa"}));

    TextSettings noWrap = s;
    noWrap.wrap = false;
    EXPECT_EQ(Fonts::Layout("aaa bbb aaa bbb aaa", noWrap, twoWords + 1, 0).lines.size(), 1u);

    // A word longer than the line is cut; scripts without spaces break anywhere.
    const float threeChars = Fonts::Layout("日本語", s, 0, 0).width;
    // Eight characters at three to a line give 3, 3 and 2.
    EXPECT_EQ(Fonts::Layout("日本語日本語中文", s, threeChars + 1, 0).lines,
              (std::vector<std::string>{"日本語", "日本語", "中文"}));
    const float fourLetters = Fonts::Layout("MMMM", s, 0, 0).width;
    // Ten letters at four to a line give 4, 4 and 2, although there is no space to break at.
    EXPECT_EQ(Fonts::Layout("MMMMMMMMMM", s, fourLetters + 1, 0).lines,
              (std::vector<std::string>{"MMMM", "MMMM", "MM"}));

    // Markup is not drawn and does not take room.
    EXPECT_EQ(Fonts::Layout("<color=red>aaa</color> bbb", s, 0, 0).width, twoWords);
    // Six letters make six quads; the space makes none.
    EXPECT_EQ(Fonts::Layout("<color=red>aaa</color> bbb", s, 0, 0).quads.size(), 6u);
}

TEST_F(UiFonts, AlignmentPlacesTheBlockInTheBox) {
    TextSettings s = Settings(20);
    // Finds the smallest box around all quads as left, top, right, bottom. It starts inside out,
    // so the first quad sets all four sides.
    auto extent = [](const TextLayout& l) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const GlyphQuad& q : l.quads) {
            x0 = std::min(x0, q.x0); x1 = std::max(x1, q.x1);
            y0 = std::min(y0, q.y0); y1 = std::max(y1, q.y1);
        }
        return std::array<float, 4>{x0, y0, x1, y1};
    };
    s.alignment = Alignment::upperLeft;
    auto ul = extent(Fonts::Layout("Hi", s, 300, 100));
    s.alignment = Alignment::lowerRight;
    auto lr = extent(Fonts::Layout("Hi", s, 300, 100));
    s.alignment = Alignment::middleCenter;
    auto mc = extent(Fonts::Layout("Hi", s, 300, 100));
    // The limits are loose because they test where the ink lies. The glyphs of Hi do not fill
    // their line from edge to edge, so even text set flush in a corner sits a few pixels off it.
    EXPECT_LT(ul[0], 5);
    EXPECT_LT(ul[1], 10);
    EXPECT_GT(lr[2], 295);
    EXPECT_LE(lr[2], 300);
    EXPECT_GT(lr[3], 85);
    // The centre of a 300 by 100 box is 150, 50. The vertical tolerance is wider because the
    // middle of the capitals is not the middle of the line.
    EXPECT_NEAR((mc[0] + mc[2]) / 2, 150, 3);
    EXPECT_NEAR((mc[1] + mc[3]) / 2, 50, 6);
}

TEST_F(UiFonts, BestFitShrinksUntilTheTextFits) {
    TextSettings s = Settings(40);
    s.bestFit = true;
    s.minFontSize = 8;
    TextLayout fit = Fonts::Layout("You can use it to shop for items and upgrades.", s, 200, 60);
    EXPECT_LT(fit.fontSize, 40);
    EXPECT_GE(fit.fontSize, 8);
    EXPECT_LE(fit.height, 60);
    EXPECT_LE(fit.width, 200);
    s.bestFit = false;
    // The control case: at the full size of 40 the same text is too tall for the box, so the
    // shrinking above was really needed.
    EXPECT_GT(Fonts::Layout("You can use it to shop for items and upgrades.", s, 200, 60).height, 60);
}

// The outline: drawn first, in its own colour, around every glyph; it
// counts as part of the text for the box and for best fit.
TEST_F(UiFonts, AnOutlineRingsEveryGlyphAndStaysInsideTheBox) {
    TextSettings s = Settings(40);
    s.style = FontStyle::bold;
    s.color = {1, 1, 1, 1};
    s.outlineColor = {0, 0, 0.2f, 1};
    struct Row {
        Alignment alignment;
        float outline;
    };
    // The row with no outline is the plain case. The corner alignments push the text against the
    // box edges, where a ring left out of the placement would stick out, and 4.5 checks a radius
    // that is not whole.
    const Row rows[] = {{Alignment::upperLeft, 0},   {Alignment::upperLeft, 3},   {Alignment::lowerRight, 3},
                        {Alignment::middleCenter, 4.5f}, {Alignment::lowerRight, 1}};
    for (const Row& r : rows) {
        s.alignment = r.alignment;
        s.outline = r.outline;
        const TextLayout l = Fonts::Layout("SWIPE 0", s, 300, 60);
        const std::string what = std::to_string(static_cast<int>(r.alignment)) + " ring " + std::to_string(r.outline);
        const size_t glyphs = 6;   // the space draws nothing
        // With an outline there are 12 quads, rings at 0 to 5 and letters at 6 to 11. The test
        // must stop on any other count, since the loops below index by this layout.
        ASSERT_EQ(l.quads.size(), r.outline > 0 ? 2 * glyphs : glyphs) << what;
        // Every ring before every glyph, so no ring covers its neighbour.
        for (size_t i = 0; i < l.quads.size(); ++i)
            EXPECT_EQ(l.quads[i].color, i < l.quads.size() - glyphs ? s.outlineColor : s.color) << what << " quad " << i;
        // Does not run without an outline, when there are only six quads and glyphs + i would be
        // past the end.
        for (size_t i = 0; r.outline > 0 && i < glyphs; ++i) {
            // Rings and letters come in the same order, so ring i belongs to the letter six places
            // on.
            const GlyphQuad& ring = l.quads[i];
            const GlyphQuad& fill = l.quads[glyphs + i];
            // The stroke grows each side by its radius (give or take a pixel of rasterising).
            EXPECT_NEAR(fill.x0 - ring.x0, r.outline, 1.01f) << what << " glyph " << i;
            EXPECT_NEAR(ring.x1 - fill.x1, r.outline, 1.01f) << what << " glyph " << i;
            EXPECT_NEAR(fill.y0 - ring.y0, r.outline, 1.01f) << what << " glyph " << i;
        }
        EXPECT_GE(l.left, 0) << what;
        EXPECT_GE(l.top, 0) << what;
        EXPECT_LE(l.right, 300) << what;
        EXPECT_LE(l.bottom, 60) << what;
        for (const GlyphQuad& q : l.quads) {
            EXPECT_GE(q.x0, l.left) << what;
            EXPECT_LE(q.x1, l.right) << what;
        }
    }
    // The covered box is the text's own width and height with the ring on each side.
    s.alignment = Alignment::upperLeft;
    // A ring of 3 on both sides adds 6 to each dimension. The layout's width and height leave the
    // ring out, while left, top, right and bottom include it.
    s.outline = 3;
    const TextLayout l = Fonts::Layout("SWIPE 0", s, 300, 60);
    EXPECT_FLOAT_EQ(l.right - l.left, l.width + 6);
    EXPECT_NEAR(l.bottom - l.top, l.height + 6, 1.0f);
    // An invisible outline costs no quads.
    s.outlineColor.w = 0;
    EXPECT_EQ(Fonts::Layout("SWIPE 0", s, 300, 60).quads.size(), 6u);
}

TEST_F(UiFonts, BestFitMakesRoomForTheOutline) {
    TextSettings s = Settings(44);
    s.style = FontStyle::bold;
    s.bestFit = true;
    s.minFontSize = 10;
    s.alignment = Alignment::middleCenter;
    const TextLayout bare = Fonts::Layout("Deslizar izquierda", s, 400, 60);
    // The same text and box as before, so any change in size is due to the outline alone.
    s.outline = 4;
    const TextLayout ringed = Fonts::Layout("Deslizar izquierda", s, 400, 60);
    EXPECT_LT(bare.fontSize, 44);
    // Equal is allowed: the size picked without an outline may already leave enough room.
    EXPECT_LE(ringed.fontSize, bare.fontSize);
    // width leaves the ring out, so 4 on each side is added by hand. The extra 0.01 allows for
    // float rounding.
    EXPECT_LE(ringed.width + 8, 400.01f);
    EXPECT_GE(ringed.left, 0);
    EXPECT_LE(ringed.right, 400);
}

// The CJK fallback has no bold cut: bold text from it is thickened so it
// matches the bold Latin beside it, and takes the room it needs.
TEST_F(UiFonts, BoldFromAFaceWithoutABoldCutIsEmboldened) {
    // Measures how much ink a layout puts down. It turns each quad's texture coordinates into
    // texels and adds up their alpha, the fourth byte of each pixel, as a fraction of 255. Thicker
    // strokes give a larger sum at the same font size.
    auto ink = [](const TextLayout& l) {
        double sum = 0;
        for (const GlyphQuad& q : l.quads) {
            const auto* t = q.texture;
            for (int y = static_cast<int>(q.v0 * t->height); y < static_cast<int>(q.v1 * t->height); ++y)
                for (int x = static_cast<int>(q.u0 * t->width); x < static_cast<int>(q.u1 * t->width); ++x)
                    sum += t->rgba[(static_cast<size_t>(y) * t->width + x) * 4 + 3] / 255.0;
        }
        return sum;
    };
    TextSettings s = Settings(40);
    struct Row {
        const char* text;
        double atLeast;   // bold ink over regular ink
    };
    // DejaVu has a real bold cut; the CJK texts come from the fallback.
    const Row rows[] = {{"SWIPE", 1.2}, {"向左滑动", 1.2}, {"左 スワイプ", 1.2}, {"슬쩍 왼쪽", 1.2}};
    for (const Row& r : rows) {
        s.style = FontStyle::normal;
        const TextLayout regular = Fonts::Layout(r.text, s, 0, 0);
        s.style = FontStyle::bold;
        const TextLayout bold = Fonts::Layout(r.text, s, 0, 0);
        EXPECT_GE(ink(bold), ink(regular) * r.atLeast) << r.text;
        // The advance has to grow with the strokes, or thickened letters would run into each
        // other.
        EXPECT_GT(bold.width, regular.width) << r.text;
    }
}

// Adds nothing to UiFonts; it only gives the widget test a suite name of its own.
class UiTextWidget : public UiFonts {};

TEST_F(UiTextWidget, DrawsAtTheCanvasScaleAndReportsAMissingGlyphOncePerText) {
    GameObject* canvas = MakeCanvas();
    Text* text = Box(canvas, "Score", {240, 400}, {300, 60})->AddComponent<Text>();
    // The literal is split before the B because a hex escape takes every hex digit that follows,
    // and B is one.
    text->text = "A\xF4\x8F\xBF\xBF" "B";
    eng::DrawList2D list;
    screenW = 1080;
    screenH = 1920;
    // Drawn twice with the same text, so a report made on every frame would be counted twice
    // below.
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_EQ(text->layout().fontSize, 54) << "24 units at 2.25 pixels a unit";
    EXPECT_EQ(text->layout().quads.size(), 3u) << "A, a box, B";
    int reports = 0;
    for (const auto& l : logged)
        if (l.level == LogLevel::Error && l.text.find("Text Canvas/Score: no glyph for U+10FFFF in DejaVu Sans") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1);

    // A changed text is checked afresh, so the same missing glyph is reported again, now quoting
    // the new text.
    text->text = "\xF4\x8F\xBF\xBF";
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_TRUE(Logged(LogLevel::Error, "text \"\xF4\x8F\xBF\xBF\""));

    // Empties the log so that the warning looked for below can only come from the text set next.
    logged.clear();
    text->text = "<color=pink>x";
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_TRUE(Logged(LogLevel::Warning, "Text Canvas/Score: markup: unknown colour in <color=pink>"));
}

// ---- the texts content defines ------------------------------------------

TEST_F(UiFonts, EveryTextInTheContentHasItsGlyphs) {
    size_t count = 0;
    std::vector<std::string> problems = CheckContentTexts(QUORVEX_CONTENT_DIR, &count);
    // Each problem becomes a failure of its own, so a single run lists every text that needs
    // mending.
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(UiFonts, TheContentCheckFindsTextsInComponentsAndOverrides) {
    // The JSON escape pair DBFF DFFF is the surrogate pair for U+10FFFF. Panel/Label has a bad
    // text of its own, Title a good one with markup, and Ok a bad one set as an override on
    // another prefab. Other has the same bad character in a component that is not a Text.
    Write("prefabs/ui/hud.json", R"({
      "name": "HUD",
      "children": [
        {"name": "Panel", "children": [
          {"name": "Label", "components": [ {"type": "Text", "text": "Bad \uDBFF\uDFFF"} ]} ]},
        {"name": "Title", "components": [ {"type": "Text", "text": "<color=green>日本語</color>"} ]},
        {"prefab": "ui/button", "name": "Ok", "fields": {"Text": {"text": "한국어 \uE000"}}},
        {"name": "Other", "components": [ {"type": "UiProbe", "text": "\uDBFF\uDFFF is not a Text"} ]} ] })");
    size_t count = 0;
    std::vector<std::string> problems = CheckContentTexts(dir.string(), &count);
    // Label, Title and the override on Ok. The UiProbe field is neither counted nor reported,
    // although it is also called text.
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(problems.size(), 2u);
    // A problem is located by file, by the path of names from the root object, and by the field.
    // For an override the field path starts at fields, which tells it from a component's own
    // value.
    EXPECT_NE(problems[0].find("prefabs/ui/hud.json: HUD/Panel/Label: Text.text: no glyph for U+10FFFF"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("HUD/Ok: fields.Text.text: no glyph for U+E000"), std::string::npos) << problems[1];
}

}  // namespace
