// What the UI hands the renderer: fill geometry, vector icons, and the
// draw list's order, batches and clips.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/UiFixture.h"

using eng::GameObject;
using eng::Vec2;
using namespace eng::ui;

namespace fs = std::filesystem;

namespace {

// Shoelace formula, with j trailing i by one point and starting at the last, which closes the
// outline. The absolute value makes the winding irrelevant. For (0,0), (100,0), (0,100) the sum is
// 10000 and the area 5000. An empty list gives 0, as the loop never reads the wrapped index.
float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(a) * 0.5f;
}

Vec2 Centroid(const std::vector<Vec2>& p) {
    // Of the area, by triangles fanned from the first point.
    float cx = 0, cy = 0, total = 0;
    // The weights are unsigned areas, so the result holds only where the fan from p[0] doesn't
    // fold back over itself, as in a convex polygon. The total must not be zero, or the division
    // gives no usable point.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        float a = PolygonArea({p[0], p[i], p[i + 1]});
        cx += a * (p[0].x + p[i].x + p[i + 1].x) / 3;
        cy += a * (p[0].y + p[i].y + p[i + 1].y) / 3;
        total += a;
    }
    return {cx / total, cy / total};
}

// Sum of the areas of the list's triangles.
float DrawnArea(const eng::DrawList2D& list) {
    float area = 0;
    // Goes through the index list alone and pays no heed to commands or clips. Triangles that
    // overlap are counted twice, so the sum equals the visible area only for shapes that don't
    // overlap.
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
        const auto& a = list.vertices[list.indices[i]];
        const auto& b = list.vertices[list.indices[i + 1]];
        const auto& c = list.vertices[list.indices[i + 2]];
        area += PolygonArea({{a.x, a.y}, {b.x, b.y}, {c.x, c.y}});
    }
    return area;
}

TEST(UiFill, TheFilledPartHasTheAreaAndSideTheFillSays) {
    const Rect square{0, 0, 100, 100};
    struct Row {
        const char* name;
        FillMethod method;
        // The meaning depends on the method. For horizontal 0 is left and 1 right; for vertical 0
        // is bottom and 1 top; for radial 0 is bottom, 1 right, 2 top and 3 left.
        int origin;
        float amount;
        bool clockwise;
        float area;
        // A negative cx skips the centroid check.
        float cx, cy;   // centroid of the filled part
    };
    // y grows downwards, so a fill from the bottom has its centroid at a large y. The radial
    // eighth is the triangle (50,50), (50,100), (0,100), with area 1250 and centroid (33.33,
    // 83.33). Three fifths are 216 degrees: a half, 5000, plus a triangle 50 high and 50 *
    // tan(36°) = 36.3 wide, about 908 more.
    const Row rows[] = {
        {"horizontal from the left", FillMethod::horizontal, 0, 0.3f, true, 3000, 15, 50},
        {"horizontal from the right", FillMethod::horizontal, 1, 0.3f, true, 3000, 85, 50},
        {"vertical from the bottom", FillMethod::vertical, 0, 0.25f, true, 2500, 50, 87.5f},
        {"vertical from the top", FillMethod::vertical, 1, 0.25f, true, 2500, 50, 12.5f},
        // Clockwise as seen on the screen: from the bottom towards the left.
        {"radial quarter from the bottom", FillMethod::radial360, 0, 0.25f, true, 2500, 25, 75},
        {"radial quarter, counter-clockwise", FillMethod::radial360, 0, 0.25f, false, 2500, 75, 75},
        {"radial half from the top", FillMethod::radial360, 2, 0.5f, true, 5000, 75, 50},
        {"radial half from the left", FillMethod::radial360, 3, 0.5f, true, 5000, 50, 25},
        {"radial half from the right", FillMethod::radial360, 1, 0.5f, true, 5000, 50, 75},
        {"radial eighth", FillMethod::radial360, 0, 0.125f, true, 1250, 33.33f, 83.33f},
        // By angle, not by area: half, then 36 degrees past the top.
        {"radial three fifths", FillMethod::radial360, 0, 0.6f, true, 5000 + 25 * 50 * std::tan(36 * 3.14159265f / 180), -1, -1},
        {"radial full", FillMethod::radial360, 0, 1, true, 10000, 50, 50},
        {"over full", FillMethod::horizontal, 0, 1.5f, true, 10000, 50, 50},
    };
    for (const Row& r : rows) {
        std::vector<Vec2> poly = Image::FillPolygon(square, r.method, r.origin, r.amount, r.clockwise);
        // An assertion that ends the test, because Centroid would read past a shorter list or
        // divide by zero.
        ASSERT_GE(poly.size(), 3u) << r.name;
        EXPECT_NEAR(PolygonArea(poly), r.area, 0.5f) << r.name;
        if (r.cx >= 0) {
            Vec2 c = Centroid(poly);
            EXPECT_NEAR(c.x, r.cx, 0.05f) << r.name;
            EXPECT_NEAR(c.y, r.cy, 0.05f) << r.name;
        }
    }
    // Nothing to fill gives no polygon at all, and a negative amount counts as nothing, just as an
    // amount above 1 counts as full.
    EXPECT_TRUE(Image::FillPolygon(square, FillMethod::radial360, 0, 0, true).empty());
    EXPECT_TRUE(Image::FillPolygon(square, FillMethod::horizontal, 0, -1, true).empty());
    // Not square: a quarter turn still covers a quarter of the rect.
    EXPECT_NEAR(PolygonArea(Image::FillPolygon({10, 20, 200, 100}, FillMethod::radial360, 0, 0.25f, true)), 5000, 0.5f);
}

class UiDraw : public UiTest {};

TEST_F(UiDraw, AFilledImageDrawsItsPolygonInScreenPixels) {
    GameObject* canvas = MakeCanvas();
    Image* ring = ImageBox(canvas, "Cooldown", {240, 400}, {100, 100});
    ring->imageType = ImageType::filled;
    ring->fillMethod = FillMethod::radial360;
    ring->fillAmount = 0.25f;
    eng::DrawList2D list;
    screenW = 1080;
    screenH = 1920;
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    // The box is 100 canvas units wide and the screen 1080 pixels, at 2.25 pixels a unit. That
    // makes a side of 225, and a quarter of its square is about 12656 pixels.
    const float side = 100 * 2.25f;
    EXPECT_NEAR(DrawnArea(list), side * side / 4, 1.0f);

    ring->fillAmount = 0;
    // The same list is passed again. BuildDrawList has to start it afresh, or the triangles of the
    // first call would still be there.
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_TRUE(list.indices.empty());

    // fillAmount is still 0 here, so the full square of 50625 pixels shows that a simple image
    // ignores it.
    ring->imageType = ImageType::simple;   // fill settings apply to filled images only
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_NEAR(DrawnArea(list), side * side, 1.0f);
}

TEST_F(UiDraw, DrawingOrderBatchesAndClips) {
    GameObject* canvas = MakeCanvas();
    Image* back = ImageBox(canvas, "Back", {240, 400}, {480, 800});
    back->color = {0, 0, 0, 1};
    Text* label = Box(canvas, "Label", {240, 100}, {300, 60})->AddComponent<Text>();
    label->text = "Hi";
    Image* panel = ImageBox(canvas, "Panel", {240, 400}, {200, 200});
    panel->color = {1, 0, 0, 0.5f};
    eng::DrawList2D list;
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    // Plain colours share the glyph atlas, so all of it is one batch.
    ASSERT_EQ(list.commands.size(), 1u);
    // A clip width of 0 stands for no clipping.
    EXPECT_EQ(list.commands[0].clipW, 0);
    EXPECT_EQ(list.commands[0].indexCount, list.indices.size());
    // Packed colours hold alpha in the top byte, so opaque black is 0xff000000.
    EXPECT_EQ(list.vertices.front().rgba, 0xff000000u) << "the back is drawn first";
    EXPECT_EQ(list.vertices.back().rgba, PackColor({1, 0, 0, 0.5f})) << "the panel last";
    // One quad for the back, one for each of the two letters of "Hi" and one for the panel: 16
    // vertices.
    EXPECT_EQ(list.vertices.size(), 4u + 2 * 4u + 4u);

    // An icon is its own texture; a mask clips what is under it.
    Image* coin = ImageBox(canvas, "Coin", {40, 40}, {50, 50});
    coin->sprite = eng::Content::LoadAsset<Icon>("icons/coin");
    GameObject* mask = Box(canvas, "Mask", {240, 600}, {100, 50});
    mask->AddComponent<RectMask>();
    // Much larger than the mask, so the clip below can only come from the mask's rect and not from
    // the image's own.
    ImageBox(mask, "Masked", {50, 25}, {400, 400});
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    // The first batch, the coin, then the masked image. The last uses the first batch's texture
    // again, but can't join it: the coin is drawn between them and the clip differs.
    ASSERT_EQ(list.commands.size(), 3u);
    // Compares pointers, so it relies on Texture handing out the same object for the same size
    // each time.
    EXPECT_EQ(list.commands[1].texture, coin->sprite->Texture(50));
    const eng::DrawCmd2D& clipped = list.commands[2];
    EXPECT_EQ(clipped.texture, list.commands[0].texture);
    // The mask is centred on (240, 600) and measures 100 by 50, so its corner is at 240 - 50 = 190
    // and 600 - 25 = 575. One canvas unit is one pixel at this screen size.
    EXPECT_EQ(clipped.clipX, 190);
    EXPECT_EQ(clipped.clipY, 575);
    EXPECT_EQ(clipped.clipW, 100);
    EXPECT_EQ(clipped.clipH, 50);

    // Not drawn: inactive objects, disabled images, see-through colours.
    coin->gameObject()->SetActive(false);
    // Takes the image under the mask with it, which has no switch of its own set here.
    mask->SetActive(false);
    panel->SetEnabled(false);
    back->color.w = 0;
    // Text without characters yields no quads, so the label needs no disabling.
    label->text.clear();
    UiSystem::Get().BuildDrawList(list, screenW, screenH);
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(UiDraw, HeadlessFramesNeverRasteriseIcons) {
    GameObject* canvas = MakeCanvas();
    Image* img = ImageBox(canvas, "Magnet", {240, 400}, {100, 100});
    img->sprite = eng::Content::LoadAsset<Icon>("icons/magnet");
    // Read rather than taken to be 0, since a shared icon may already hold textures from earlier
    // use.
    const size_t before = img->sprite->textureCount();
    // Taps run the UI without building a draw list, and a texture is made only when something asks
    // to draw it.
    for (int i = 0; i < 3; ++i) Tap(240, 400);
    EXPECT_EQ(img->sprite->textureCount(), before);

    // Drawn, at the size it has on the screen (rounded up to a power of two).
    eng::DrawList2D list;
    UiSystem::Get().BuildDrawList(list, 1080, 1920);
    ASSERT_EQ(list.commands.size(), 1u);
    // 100 units at 2.25 pixels each are 225 pixels, and the next power of two is 256.
    EXPECT_EQ(list.commands[0].texture->width, 256);
}

// ---- icons --------------------------------------------------------------

class UiIcons : public UiTest {
protected:
    // The content root is shared by the whole process, so it goes back to the real content before
    // the temporary directory is deleted. Tests that never called MakeRoot have an empty dir and
    // nothing to remove.
    void TearDown() override {
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        if (!dir.empty()) fs::remove_all(dir);
        UiTest::TearDown();
    }
    void MakeRoot() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for tests within one process.
        dir = fs::temp_directory_path() / ("quorvex_ui_icons_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir / "icons");
        eng::Content::SetRoot(dir.string());
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded straight after.
        std::ofstream(dir / rel) << text;
    }
    // Parses from memory without touching the content root; the file name in the context doesn't
    // have to exist.
    static Icon Parse(const std::string& json) {
        eng::LoadContext ctx;
        ctx.file = "icons/test.json";
        Icon icon;
        ParseIcon(eng::Json::parse(json), ctx, icon);
        return icon;
    }
    // Four bytes a pixel, row by row, with alpha at offset 3.
    static int Alpha(const eng::Texture2D& t, int x, int y) { return t.rgba[(static_cast<size_t>(y) * t.width + x) * 4 + 3]; }
    fs::path dir;
};

TEST_F(UiIcons, EveryIconOfTheScreensLoadsAndDrawsSomething) {
    const char* names[] = {"pause", "play", "coin", "key", "gem", "magnet", "sneaker", "jetpack", "hoverboard",
                           "arrow", "close", "settings", "star"};
    for (const char* n : names) {
        Icon* icon = eng::Content::LoadAsset<Icon>(std::string("icons/") + n);
        const eng::Texture2D* t = icon->Texture(64);
        ASSERT_EQ(t->width, 64) << n;
        // Counts fully opaque pixels only, so blended edges don't add to it. Of 4096 pixels, more
        // than 409 and fewer than 3686 must be opaque.
        int opaque = 0;
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x) opaque += Alpha(*t, x, y) == 255;
        EXPECT_GT(opaque, 64 * 64 / 10) << n << " covers too little";
        EXPECT_LT(opaque, 64 * 64 * 9 / 10) << n << " covers nearly everything";
        EXPECT_EQ(Alpha(*t, 0, 0), 0) << n << " corners are see-through";
        EXPECT_EQ(Alpha(*t, 63, 63), 0) << n;
    }
    // Checks the whole content directory, but only problems with icons and fonts fail this test.
    std::vector<std::string> problems = eng::Content::CheckAll(QUORVEX_CONTENT_DIR);
    for (const std::string& p : problems)
        if (p.rfind("icons/", 0) == 0 || p.rfind("config/fonts", 0) == 0) ADD_FAILURE() << p;
}

TEST_F(UiIcons, ShapesAreAntiAliasedAndPaintedInOrder) {
    // The view box is 64 by 64 and the first picture has 64 by 64 pixels, so shape coordinates can
    // be read as pixel positions. Apart from the two rects, which overlap on purpose, the shapes
    // lie apart and each can be probed alone.
    Icon icon = Parse(R"({"viewBox": [64, 64], "shapes": [
        {"type": "circle", "center": [32, 32], "radius": 16, "color": "white"},
        {"type": "rect", "min": [0, 0], "max": [8, 8], "color": "#FF000080"},
        {"type": "rect", "min": [4, 4], "max": [8, 8], "color": "#0000FF"},
        {"type": "circle", "center": [7, 57], "radius": 6, "stroke": 2, "color": "lime"},
        {"type": "polygon", "points": [[51, 51], [63, 51], [57, 57], [63, 63], [51, 63]], "color": "yellow"},
        {"type": "line", "points": [[40, 4], [60, 4]], "width": 4, "color": "white"} ]})");
    eng::Texture2D t;
    icon.Rasterize(64, 64, t);
    auto px = [&](int x, int y, int k) { return t.rgba[(static_cast<size_t>(y) * 64 + x) * 4 + k]; };

    // Adding up alpha as a fraction of a pixel measures the area, edges included: pi * 16 * 16 is
    // about 804. The window from 14 to 49 holds the whole circle, which spans 16 to 48.
    float coverage = 0;   // of the big circle, which nothing overlaps
    for (int y = 14; y < 50; ++y)
        for (int x = 14; x < 50; ++x) coverage += px(x, y, 3) / 255.0f;
    EXPECT_NEAR(coverage, 3.14159f * 16 * 16, 8.0f);
    EXPECT_EQ(px(32, 32, 3), 255);
    int partial = 0;
    // Walks along the middle row from outside the circle to its centre and so crosses the edge
    // once, near x = 16.
    for (int x = 14; x < 32; ++x) partial += px(x, 32, 3) > 0 && px(x, 32, 3) < 255;
    EXPECT_GE(partial, 1) << "the edge is blended, not stepped";
    EXPECT_EQ(px(32, 12, 3), 0);
    EXPECT_EQ(px(32, 12, 0), 0) << "far from any shape nothing bleeds in";
    // Filtering mixes neighbouring pixels when the icon is scaled, so black in the see-through
    // ones would show as a dark rim.
    EXPECT_EQ(px(32, 15, 0), 255) << "a see-through pixel next to the circle carries its colour";

    EXPECT_EQ(px(1, 1, 0), 255);   // half-transparent red
    // The colour's last byte, 80 in hex, is 128.
    EXPECT_NEAR(px(1, 1, 3), 128, 1);
    EXPECT_EQ(px(6, 6, 2), 255) << "painted later, on top";
    // The blue rect is opaque, so none of the red below it may remain.
    EXPECT_EQ(px(6, 6, 0), 0);

    EXPECT_EQ(px(7, 57, 3), 0) << "an outline leaves the middle empty";
    // This pixel's centre is about 4.5 from the circle's centre. It is fully covered because the
    // stroke of 2 runs inwards from radius 6, down to 4.
    EXPECT_EQ(px(7, 52, 3), 255);
    EXPECT_EQ(px(53, 57, 3), 255) << "inside the notched polygon";
    // The point (57, 57) pulls the right side inwards, so a fill that took the polygon for convex
    // would paint this pixel.
    EXPECT_EQ(px(61, 57, 3), 0) << "in its notch";
    // A width of 4 around y = 4 covers 2 to 6, which takes in this pixel and leaves out the one at
    // y = 8.
    EXPECT_EQ(px(50, 4, 3), 255);
    EXPECT_EQ(px(50, 8, 3), 0);

    // Twice the pixels, the same picture.
    eng::Texture2D big;
    icon.Rasterize(128, 128, big);
    // Coordinates double with the size: (64, 64) is the circle's centre again, and (64, 24) is the
    // empty spot probed above at (32, 12).
    EXPECT_EQ(big.rgba[(static_cast<size_t>(64) * 128 + 64) * 4 + 3], 255);
    EXPECT_EQ(big.rgba[(static_cast<size_t>(24) * 128 + 64) * 4 + 3], 0);
}

TEST_F(UiIcons, MistakesNameTheFileAndTheField) {
    MakeRoot();
    struct Row {
        const char* json;
        const char* fragment;
    };
    // Each row breaks one rule, and the fragment names the path to the offending field, down to
    // the index within a list. In the roundrect row the shorter side is 4, so a radius of 3
    // exceeds the limit of 2.
    const Row rows[] = {
        {R"({"shapes": [{"type": "circle", "center": [1, 1]}]})", "Icon.shapes[0].radius: a circle needs \"radius\""},
        {R"({"shapes": [{"type": "blob"}]})", "Icon.shapes[0].type: unknown shape \"blob\""},
        {R"({"shapes": [{"type": "rect", "min": [0, 0], "max": [1, 1], "radius": 2}]})", "Icon.shapes[0].radius: unknown field for a rect"},
        {R"({"shapes": [{"type": "circle", "center": [1, 1], "radius": 1, "color": "pinkish"}]})", "Icon.shapes[0].color: unknown colour \"pinkish\""},
        {R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1, 1]]}]})", "Icon.shapes[0].points: expected a list of at least 3"},
        {R"({"shapes": [{"type": "line", "points": [[0, 0], [1]], "width": 2}]})", "Icon.shapes[0].points[1]: expected [x, y]"},
        {R"({"shapes": [{"type": "roundrect", "min": [0, 0], "max": [10, 4], "radius": 3}]})", "more than half the shorter side"},
        {R"({"viewBox": [0, 64], "shapes": [{"type": "circle", "center": [1, 1], "radius": 1}]})", "Icon.viewBox: the view box needs"},
        {R"({"shapes": []})", "Icon.shapes: expected a non-empty list"},
        {R"({"size": 3, "shapes": [{"type": "circle", "center": [1, 1], "radius": 1}]})", "Icon.size: unknown field"},
    };
    for (const Row& r : rows) {
        Write("icons/bad.json", r.json);
        // Every row reuses the same asset name, so whatever is cached under it has to go before
        // the next load.
        eng::Content::Clear();
        try {
            eng::Content::LoadAsset<Icon>("icons/bad");
            // Records a failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << "loaded: " << r.json;
        } catch (const eng::ContentError& e) {
            // rfind with position 0 tests for a prefix: the message must begin with the file,
            // while the fragment may stand anywhere after it.
            EXPECT_EQ(std::string(e.what()).rfind("icons/bad.json: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.fragment), std::string::npos) << e.what();
        }
    }
}

TEST_F(UiIcons, AnImageNamesItsSpriteInContent) {
    MakeRoot();
    Write("icons/dot.json", R"({"shapes": [{"type": "circle", "center": [32, 32], "radius": 30}]})");
    // A prefab is loaded by its bare name, but a sprite is named with its folder, relative to the
    // content root and without the extension.
    Write("prefabs/good.json", R"({"name": "Good", "components": [{"type": "Image", "sprite": "icons/dot"}]})");
    Write("prefabs/bad.json", R"({"name": "Bad", "components": [{"type": "Image", "sprite": "icons/nope"}]})");
    Image* img = eng::Content::LoadPrefab("good")->GetComponent<Image>();
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->assetName, "icons/dot");
    try {
        eng::Content::LoadPrefab("bad");
        ADD_FAILURE() << "a missing icon loaded";
    } catch (const eng::ContentError& e) {
        // The missing icon is reported while the prefab loads, under the field that refers to it,
        // and not later when the image is drawn.
        EXPECT_NE(std::string(e.what()).find("Image.sprite: no asset named \"icons/nope\""), std::string::npos) << e.what();
    }
}

}  // namespace
