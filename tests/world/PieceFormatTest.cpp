/*
 * Checks how a compact JSON description of a road piece turns into a full prefab tree, and what is
 * reported when the description is wrong. The work is tested at three depths: ExpandPiece on
 * parsed text, the content loader reading piece files from the fixture's folder, and the checker
 * program run as a child process. Tests write the files they need first and load afterwards,
 * because nested prefabs, materials and alternates are looked up by name among them. The error
 * tests compare message text, so the wording and the file and entry paths are part of what is
 * fixed here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/runner/BarrierController.h"
#include "game/runner/ItemInformation.h"
#include "game/world/PieceFormat.h"
#include "game/world/TerrainInformation.h"
#include "world/TempContent.h"

namespace fs = std::filesystem;
using eng::Json;

namespace {

// The piece of the content format's example, with one of everything.
const char* kPieceA03 = R"({
  "code": "A03", "length": 60, "supportMenu": false, "alternates": ["A07"], "percentRan": 20,
  "theme": "water", "decor": true,
  "obstacles": [
    {"prefab": "obstacles/train_standing", "lane": -1, "z": 0, "percentShow": 50, "instead": {"type": "magnet"}},
    {"prefab": "obstacles/barrier_low", "lane": 0, "z": 12, "instead": {"from": 10, "to": 20}}
  ],
  "coins": [
    {"lane": 1, "from": -25, "to": 25, "step": 5},
    {"lane": 0, "from": -30, "to": -20, "height": 2}
  ],
  "items": [ {"type": "magnet", "lane": 0, "z": 20, "percentShow": 30, "height": 1} ]
})";

// Every test starts with a piece A07 in the content folder. ExpandPiece rejects an alternate whose
// file is missing, so kPieceA03, which lists A07, could not be expanded without it, even in the
// tests that otherwise work on JSON alone.
class PieceFormatTest : public TempContentTest {
protected:
    void SetUp() override {
        TempContentTest::SetUp();
        Write("pieces/A07.json", R"({"code": "A07", "length": 30})");
    }
    // What the piece's obstacles and pickups are made of.
    void WriteParts() {
        // The prefab gives lengthBarrier but no percentShow. A piece that sets percentShow can
        // then be checked for both halves of the merge: its own value arrives and the length from
        // here survives. The checker test counts the files written here, so adding one changes its
        // expected total.
        Write("prefabs/obstacles/train_standing.json", R"({"name": "TrainStanding", "layer": "ZKT-Barrier",
            "components": [{"type": "BarrierController", "lengthBarrier": 20}, {"type": "BoxCollider", "size": [3, 4, 20]}]})");
        Write("prefabs/obstacles/barrier_low.json", R"({"name": "BarrierLow",
            "components": [{"type": "BarrierController"}]})");
        Write("prefabs/items/coin.json", R"({"name": "Coin", "components": [{"type": "ItemInformation"}]})");
        Write("prefabs/items/magnet.json", R"({"name": "Magnet", "components": [{"type": "ItemInformation", "typeItem": "magnet"}]})");
        Write("materials/road_water.json", R"({"color": [0.1, 0.4, 0.9, 1]})");
        Write("materials/decor_water.json", R"({"color": [0.9, 0.9, 0.9, 1]})");
    }
    // Finds a direct child by name; the first match wins and deeper levels are not searched. The
    // result refers into the node passed in, so that document must outlive it. A node without
    // "children" makes at() throw, which ends the test.
    static const Json& Child(const Json& node, const std::string& name) {
        for (const Json& c : node.at("children"))
            if (c.value("name", "") == name) return c;
        // A missing child is recorded as a failure without stopping the test, so something must
        // still be returned. The static null value keeps the reference valid after the call;
        // calling Child again on it throws.
        static const Json none;
        ADD_FAILURE() << "no child " << name << " in " << node.value("name", "?");
        return none;
    }
};

TEST_F(PieceFormatTest, APieceExpandsToTheDocumentedLayout) {
    // The second argument is the piece's path without ".json"; its last part must match "code",
    // and error messages start with it. No prefab or material has been written at this point, so
    // expansion does not need them to exist; that is checked when the result is loaded.
    Json out = ExpandPiece(Json::parse(kPieceA03), "pieces/A03");

    EXPECT_EQ(out["name"], "TerrainA03");
    // The whole list is compared, so an extra or missing field fails as well as a wrong one. The
    // last five values are names of children of this same piece, which loading turns into
    // references; renaming a group means changing both places.
    EXPECT_EQ(out["components"], Json::parse(R"([{"type": "TerrainInformation", "codeTerrain": "A03",
        "lengthTerrain": 60, "listTerrainRan": ["A07"], "percentRan": 20, "supportMenu": false,
        "containDisplays": "Displays", "containInsteads": "Insteads", "coinDisplays": "CoinDisplays",
        "coinInsteads": "CoinInsteads", "objectTwoSide": "Decor"}])"));
    std::vector<std::string> names;
    for (const Json& c : out["children"]) names.push_back(c["name"]);
    // The order of the children is compared too, not just which ones are there.
    EXPECT_EQ(names, (std::vector<std::string>{"Road", "Sides", "Displays", "Insteads", "CoinDisplays", "CoinInsteads",
                                               "Decor"}));

    const Json& road = Child(out, "Road");
    EXPECT_EQ(road["layer"], "ZKT-Terrain");
    EXPECT_EQ(road["components"][0]["type"], "MeshRenderer");
    EXPECT_EQ(road["components"][0]["material"], "materials/road_water");
    EXPECT_EQ(road["components"][1]["type"], "BoxCollider");
    // Index 2 is the z extent, the direction the road runs in, so it equals the piece's length.
    EXPECT_EQ(road["components"][1]["size"][2], 60);

    // Lanes lie 5 apart, so lane -1 becomes x = -5 and lane 0 becomes x = 0; "height" becomes y
    // and z passes through. Obstacles and items are numbered separately, which is why the third
    // child is Item0. The kind of substitute picks its group: the magnet goes to Insteads, the
    // coin line to CoinInsteads. Settings the piece leaves out, such as percentShow on Obstacle1,
    // are not written, so the prefab's own value stands.
    EXPECT_EQ(Child(out, "Displays")["children"], Json::parse(R"([
        {"prefab": "obstacles/train_standing", "name": "Obstacle0", "position": [-5, 0, 0],
         "fields": {"BarrierController": {"percentShow": 50, "objectOther": "Insteads/Obstacle0Instead"}}},
        {"prefab": "obstacles/barrier_low", "name": "Obstacle1", "position": [0, 0, 12],
         "fields": {"BarrierController": {"objectOther": "CoinInsteads/Obstacle1Instead"}}},
        {"prefab": "items/magnet", "name": "Item0", "position": [0, 1, 20],
         "fields": {"ItemInformation": {"percentShow": 30}}}])"));
    // A substitute stands where its display does.
    EXPECT_EQ(Child(out, "Insteads")["children"], Json::parse(R"([
        {"prefab": "items/magnet", "name": "Obstacle0Instead", "position": [-5, 0, 0]}])"));
    const Json& coinInstead = Child(Child(out, "CoinInsteads"), "Obstacle1Instead");
    ASSERT_EQ(coinInstead["children"].size(), 3u);
    // The coin's z is the 20 written in the line, not a distance from the obstacle at z = 12.
    EXPECT_EQ(coinInstead["children"][2], Json::parse(R"({"prefab": "items/coin", "name": "Coin2", "position": [0, 0, 20]})"));

    const Json& line0 = Child(Child(out, "CoinDisplays"), "CoinLine0");
    ASSERT_EQ(line0["children"].size(), 11u);   // -25 .. 25 by 5, both ends included
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(line0["children"][k]["name"], "Coin" + std::to_string(k));
        EXPECT_EQ(line0["children"][k]["prefab"], "items/coin");
        // The cast keeps the sum signed. With k left as size_t, -25 would be converted to a huge
        // unsigned number. As written, k = 0 gives -25 and k = 10 gives 25.
        EXPECT_EQ(line0["children"][k]["position"], Json::array({5, 0, -25 + 5 * static_cast<int>(k)}));
    }
    const Json& line1 = Child(Child(out, "CoinDisplays"), "CoinLine1");
    ASSERT_EQ(line1["children"].size(), 3u);   // the default step is 5
    // The coins stand at -30, -25 and -20, so the middle one is at -25, and the line's height of 2
    // is its y.
    EXPECT_EQ(line1["children"][1]["position"], Json::array({0, 2, -25}));

    // Walls along both road edges, the whole piece long, that the contact
    // rules take as a side hit from whatever face the hero touches.
    const Json& sides = Child(out, "Sides");
    // The two walls mirror each other: only the name, the sign of x and the isWallLeft or
    // isWallRight flag differ. The last number of the size follows the piece's length, 60 here.
    EXPECT_EQ(Child(sides, "SideLeft"), Json::parse(R"({"name": "SideLeft", "layer": "ZKT-Barrier", "position": [-8.5, 12, 0],
        "components": [{"type": "BoxCollider", "size": [2, 26, 60]},
                       {"type": "BarrierInformation", "typeBarrier": "normal", "isWallLeft": true, "neverDestroy": true}]})"));
    EXPECT_EQ(Child(sides, "SideRight"), Json::parse(R"({"name": "SideRight", "layer": "ZKT-Barrier", "position": [8.5, 12, 0],
        "components": [{"type": "BoxCollider", "size": [2, 26, 60]},
                       {"type": "BarrierInformation", "typeBarrier": "normal", "isWallRight": true, "neverDestroy": true}]})"));

    // The low walls people see stand where the sides are.
    const Json& decor = Child(out, "Decor");
    ASSERT_EQ(decor["children"].size(), 2u);
    EXPECT_EQ(decor["children"][0]["components"][0]["material"], "materials/decor_water");
    // Left comes first, then right, at the same x as SideLeft and SideRight.
    EXPECT_EQ(decor["children"][0]["position"], Json::array({-8.5, 1, 0}));
    EXPECT_EQ(decor["children"][1]["position"], Json::array({8.5, 1, 0}));
}

// The bonus road runs on its tiles: a piece without a road of its own has a
// hole wherever a tile has dropped, but keeps its sides.
TEST_F(PieceFormatTest, APieceWithoutARoadKeepsItsSides) {
    Json out = ExpandPiece(Json::parse(R"({"code": "B01", "length": 20, "road": false})"), "pieces/B01");
    std::vector<std::string> names;
    for (const Json& c : out["children"]) names.push_back(c["name"]);
    // Only Road is missing because of "road": false. Decor is absent because this piece does not
    // ask for it.
    EXPECT_EQ(names, (std::vector<std::string>{"Sides", "Displays", "Insteads", "CoinDisplays", "CoinInsteads"}));
}

TEST_F(PieceFormatTest, DefaultsLeaveOutWhatThePieceDoesNotHave) {
    // Just the two required keys are given, so what follows shows the default of each optional
    // one. A03 sets supportMenu to false, which makes the default of true visible here.
    Json out = ExpandPiece(Json::parse(R"({"code": "B01", "length": 20})"), "pieces/B01");
    const Json& info = out["components"][0];
    EXPECT_EQ(info["supportMenu"], true);
    EXPECT_EQ(info["percentRan"], 0);
    EXPECT_EQ(info["listTerrainRan"], Json::array());
    EXPECT_FALSE(info.contains("objectTwoSide"));
    // The six are Road, Sides and the four groups for displays and their substitutes.
    EXPECT_EQ(out["children"].size(), 6u);   // no Decor
    EXPECT_FALSE(Child(out, "Road")["components"][0].contains("material"));   // no theme: the renderer's own look
    // The groups stay in the tree when empty. Child reports a group that is absent, so this tests
    // both that each one exists and that it holds nothing.
    for (const char* group : {"Displays", "Insteads", "CoinDisplays", "CoinInsteads"})
        EXPECT_EQ(Child(out, group)["children"], Json::array()) << group;
}

TEST_F(PieceFormatTest, TheExpandedPieceLoadsWithItsReferencesInPlace) {
    // Everything the piece refers to must be on disk before LoadPrefab, which resolves nested
    // prefabs and materials by name.
    WriteParts();
    Write("pieces/A03.json", kPieceA03);

    // Names that begin with "pieces/" are read from the pieces folder and expanded on the way in;
    // other prefab names, such as "obstacles/train_standing", are read from under prefabs/.
    eng::GameObject* piece = eng::Content::LoadPrefab("pieces/A03");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->name, "TerrainA03");
    auto* info = piece->GetComponent<TerrainInformation>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->codeTerrain, "A03");
    EXPECT_FLOAT_EQ(info->lengthTerrain, 60);
    EXPECT_EQ(info->listTerrainRan, (std::vector<std::string>{"A07"}));
    // The names written by the expansion have become pointers to this piece's own children, so
    // pointers are compared rather than names.
    EXPECT_EQ(info->containDisplays.get(), piece->Find("Displays"));
    EXPECT_EQ(info->containInsteads.get(), piece->Find("Insteads"));
    EXPECT_EQ(info->coinDisplays.get(), piece->Find("CoinDisplays"));
    EXPECT_EQ(info->coinInsteads.get(), piece->Find("CoinInsteads"));
    EXPECT_EQ(info->objectTwoSide.get(), piece->Find("Decor"));

    eng::GameObject* train = piece->Find("Displays/Obstacle0");
    ASSERT_NE(train, nullptr);
    EXPECT_FLOAT_EQ(train->localPosition.x, -5);
    EXPECT_EQ(train->layer, eng::Layers::NameToLayer("ZKT-Barrier"));
    auto* barrier = train->GetComponent<BarrierController>();
    EXPECT_EQ(barrier->percentShow, 50);
    EXPECT_FLOAT_EQ(barrier->lengthBarrier, 20);   // kept from the obstacle prefab
    // The path in objectOther is resolved from the root of the piece, not from the obstacle that
    // carries it. Obstacle and substitute sit in different groups, so a path relative to the
    // obstacle would not find it.
    EXPECT_EQ(barrier->objectOther.get(), piece->Find("Insteads/Obstacle0Instead"));
    EXPECT_EQ(piece->Find("Displays/Obstacle1")->GetComponent<BarrierController>()->objectOther.get(),
              piece->Find("CoinInsteads/Obstacle1Instead"));
    EXPECT_EQ(piece->Find("Displays/Item0")->GetComponent<ItemInformation>()->percentShow, 30);
    // The chance of 30 comes from the piece and the type from the magnet prefab, so both sources
    // meet in one component.
    EXPECT_EQ(piece->Find("Displays/Item0")->GetComponent<ItemInformation>()->typeItem, TypeItems::magnet);
    EXPECT_EQ(piece->Find("CoinDisplays/CoinLine0")->childCount(), 11);
    // Overrides belong to the piece's copy. The shared prefab is looked at after the piece has
    // been loaded, so a 50 written into it by mistake would show up here instead of 100.
    EXPECT_EQ(eng::Content::LoadPrefab("obstacles/train_standing")->GetComponent<BarrierController>()->percentShow, 100);

    auto* road = piece->Find("Road")->GetComponent<eng::MeshRenderer>();
    ASSERT_TRUE(road->material);
    EXPECT_EQ(road->material->assetName, "materials/road_water");
    EXPECT_EQ(piece->Find("Road")->layer, eng::Layers::NameToLayer("ZKT-Terrain"));

    // This goes over the whole content folder, including A07, which no assertion above loads.
    EXPECT_TRUE(eng::Content::CheckAll(dir_.string()).empty());
}

TEST_F(PieceFormatTest, ProblemsInTheExpandedTreeNameThePieceFile) {
    WriteParts();
    // The first obstacle is good and the second is not, so the message has to pick out Obstacle1
    // and not merely the piece.
    Write("pieces/A04.json", R"({"code": "A04", "length": 40,
        "obstacles": [{"prefab": "obstacles/barrier_low", "lane": 1, "z": 0}, {"prefab": "obstacles/ghost", "lane": 0, "z": 5}]})");
    Write("pieces/A05.json", R"({"code": "A05", "length": 40, "items": [{"type": "rocket", "lane": 0, "z": 0}]})");
    // The theme is not checked against a list. It becomes part of a material name, "lava" giving
    // materials/road_lava, and fails when that asset is looked up.
    Write("pieces/A06.json", R"({"code": "A06", "length": 40, "theme": "lava"})");
    // An obstacle without a BarrierController cannot take a chance to show.
    Write("prefabs/obstacles/rock.json", R"({"name": "Rock"})");
    Write("pieces/A08.json", R"({"code": "A08", "length": 40, "obstacles": [{"prefab": "obstacles/rock", "lane": 0, "z": 0, "percentShow": 50}]})");

    struct Row { const char* piece; std::string expected; };
    // Each text gives the piece's file, then the path in the expanded tree, then the problem. The
    // tree itself is in no file, so the file name is what leads back to the source.
    const Row rows[] = {
        {"pieces/A04", "pieces/A04.json: TerrainA04/Displays/Obstacle1: prefab: no prefab named \"obstacles/ghost\""},
        {"pieces/A05", "pieces/A05.json: TerrainA05/Displays/Item0: prefab: no prefab named \"items/rocket\""},
        {"pieces/A06", "pieces/A06.json: TerrainA06/Road: MeshRenderer.material: no asset named \"materials/road_lava\""},
        {"pieces/A08", "pieces/A08.json: TerrainA08/Displays/Obstacle0: fields.BarrierController: prefab \"obstacles/rock\" has no BarrierController"},
    };
    for (const Row& r : rows) {
        // If nothing is thrown this text stays in place, matches no row and shows up in the
        // failure output.
        std::string msg = "(no error)";
        try {
            eng::Content::LoadPrefab(r.piece);
        } catch (const eng::ContentError& e) {
            msg = e.what();
        }
        EXPECT_NE(msg.find(r.expected), std::string::npos) << r.piece << "\n  got: " << msg;
    }
}

// A prop rides with the piece but is none of its displays: the piece
// neither counts it nor hides or moves it back when laid again.
TEST_F(PieceFormatTest, PropsArePlainChildrenThatThePieceNeverResets) {
    WriteParts();
    Write("prefabs/obstacles/sign.json", R"({"name": "Sign"})");
    Write("pieces/P01.json", R"({"code": "P01", "length": 40,
        "obstacles": [{"prefab": "obstacles/barrier_low", "lane": 0, "z": 0}],
        "props": [{"prefab": "obstacles/sign", "lane": 1, "z": -10}]})");
    // The expansion is checked on its own first, without the obstacle; the loaded piece below has
    // one, so that there is a display to tell the prop from.
    const Json out = ExpandPiece(Json::parse(R"({"code": "P01", "length": 40,
        "props": [{"prefab": "obstacles/sign", "lane": 1, "z": -10}]})"), "pieces/P01");
    const Json& prop = Child(Child(out, "Props"), "Prop0");
    EXPECT_EQ(prop["prefab"], "obstacles/sign");
    EXPECT_EQ(prop["position"], Json::array({5.0, 0.0, -10.0}));

    eng::GameObject* piece = eng::World::Get().Instantiate(*eng::Content::LoadPrefab("pieces/P01"));
    auto* info = piece->GetComponent<TerrainInformation>();
    ASSERT_NE(info, nullptr);
    // The list of displays is read only after GetStart. The piece places two prefabs, a barrier
    // and a sign, and just the barrier may be counted.
    info->GetStart();
    EXPECT_EQ(info->listDisplays.size(), 1u) << "only the obstacle is a display";
    eng::GameObject* sign = piece->Find("Props/Prop0");
    ASSERT_NE(sign, nullptr);
    // The prop was placed at z = -10, so a Restart that put it back would be seen as -10 instead
    // of 15.
    sign->localPosition.z = 15;   // moved by itself, as the hurdle does
    info->Restart(false);
    EXPECT_EQ(sign->localPosition.z, 15) << "laying the piece again leaves a prop where it is";
    EXPECT_TRUE(sign->activeSelf());
}

// An arc rises from its base at both ends to base + arc half way, evenly
// on both sides; "high" marks the coins (or the pickup, or a substitute
// line) as a flight's, and nothing else is marked.
TEST_F(PieceFormatTest, ArcsRiseHalfWayAndHighLinesAreMarkedForFlights) {
    const Json out = ExpandPiece(Json::parse(R"({"code": "A01", "length": 60,
        "coins": [{"lane": 1, "from": -10, "to": 10, "step": 5, "height": 0.5, "arc": 3},
                  {"lane": 0, "from": 0, "to": 10, "height": 19, "high": true},
                  {"lane": -1, "from": 0, "to": 10}],
        "items": [{"type": "magnet", "lane": 0, "z": 20, "height": 19, "high": true,
                   "instead": {"from": 15, "to": 25, "height": 19, "high": true}},
                  {"type": "key", "lane": 0, "z": -20, "high": false}]})"), "pieces/A01");
    const Json& arc = Child(Child(out, "CoinDisplays"), "CoinLine0");
    std::vector<double> heights;
    for (const Json& c : arc["children"]) heights.push_back(c["position"][1].get<double>());
    ASSERT_EQ(heights.size(), 5u);
    // The coins stand at z = -10, -5, 0, 5 and 10. The rise is a parabola: a quarter of the way
    // along it has reached 4 * 0.25 * 0.75 = 0.75 of the arc, which gives 0.5 + 2.25 = 2.75. The
    // middle coin is at 0.5 + 3 = 3.5.
    const double expected[] = {0.5, 0.5 + 3 * 0.75, 3.5, 0.5 + 3 * 0.75, 0.5};
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(heights[k], expected[k], 1e-9) << "coin " << k;
    EXPECT_FALSE(arc["children"][0].contains("fields")) << "an arc is for a jump, not only for flights";

    // An object without "fields" counts as not high. That test must come first, because operator[]
    // on a const object may not be used with a key that is absent.
    auto high = [](const Json& o) { return o.contains("fields") && o["fields"]["ItemInformation"].value("heightItem", false); };
    for (const Json& c : Child(Child(out, "CoinDisplays"), "CoinLine1")["children"]) EXPECT_TRUE(high(c));
    for (const Json& c : Child(Child(out, "CoinDisplays"), "CoinLine2")["children"]) EXPECT_FALSE(high(c));
    // The substitute line carries its own "high"; being a line of coins, it is found under
    // CoinInsteads although it replaces a magnet.
    for (const Json& c : Child(Child(out, "CoinInsteads"), "Item0Instead")["children"]) EXPECT_TRUE(high(c));
    EXPECT_TRUE(high(Child(Child(out, "Displays"), "Item0")));
    // Item1 says "high": false outright, which must give the same result as leaving the key out.
    EXPECT_FALSE(high(Child(Child(out, "Displays"), "Item1")));
}

TEST_F(PieceFormatTest, BadCompactFormsNameFileAndEntry) {
    struct Row { const char* what; std::string body; std::string expected; };
    // Puts extra keys into an otherwise valid piece, so the row's own entry is what is wrong. The
    // text is pasted in before the closing brace and therefore has to begin with a comma.
    auto piece = [](const std::string& extra) { return R"({"code": "A01", "length": 60)" + extra + "}"; };
    // Positions are measured from the middle of the piece, so a length of 60 allows -30 .. 30 and
    // z = 31 is just outside. Entry numbers in the messages count from 0: the third obstacle, with
    // lane 2, is obstacles[2]. The "o/a" prefabs exist nowhere, which does not matter because
    // expansion does not look them up; alternates are looked up, and A07 passes so that A09 is the
    // one named.
    const Row rows[] = {
        {"lane out of range", piece(R"(, "obstacles": [{"prefab": "o/a", "lane": 0, "z": 0}, {"prefab": "o/a", "lane": 1, "z": 0},
            {"prefab": "o/a", "lane": 2, "z": 0}])"), "pieces/A01.json: obstacles[2].lane: expected -1, 0 or 1"},
        {"fractional lane", piece(R"(, "items": [{"type": "magnet", "lane": 0.5, "z": 0}])"), "pieces/A01.json: items[0].lane: expected -1, 0 or 1"},
        {"missing code", R"({"length": 60})", "pieces/A01.json: code: missing"},
        {"missing length", R"({"code": "A01"})", "pieces/A01.json: length: missing"},
        {"length as text", R"({"code": "A01", "length": "60"})", "pieces/A01.json: length: expected a number, got \"60\""},
        {"zero length", R"({"code": "A01", "length": 0})", "pieces/A01.json: length: expected a length above 0"},
        {"code of another file", R"({"code": "A02", "length": 60})", "pieces/A01.json: code: \"A02\" does not match the file name"},
        {"unknown key", piece(R"(, "colour": "red")"), "pieces/A01.json: colour: unknown key"},
        {"unknown key in an entry", piece(R"(, "items": [{"type": "magnet", "lane": 0, "z": 0, "size": 2}])"),
         "pieces/A01.json: items[0].size: unknown key"},
        {"z beyond the end", piece(R"(, "obstacles": [{"prefab": "o/a", "lane": 0, "z": 31}])"),
         "pieces/A01.json: obstacles[0].z: 31 is outside the piece (-30 .. 30)"},
        {"coin line beyond the start", piece(R"(, "coins": [{"lane": 0, "from": -35, "to": 0}])"),
         "pieces/A01.json: coins[0].from: -35 is outside the piece (-30 .. 30)"},
        {"coin line backwards", piece(R"(, "coins": [{"lane": 0, "from": 10, "to": -10}])"),
         "pieces/A01.json: coins[0]: from (10) is beyond to (-10)"},
        {"zero coin step", piece(R"(, "coins": [{"lane": 0, "from": 0, "to": 10, "step": 0}])"),
         "pieces/A01.json: coins[0].step: expected a distance above 0"},
        {"missing z", piece(R"(, "obstacles": [{"prefab": "o/a", "lane": 0}])"), "pieces/A01.json: obstacles[0].z: missing"},
        {"missing prefab name", piece(R"(, "obstacles": [{"lane": 0, "z": 0}])"), "pieces/A01.json: obstacles[0].prefab: missing"},
        {"percent above 100", piece(R"(, "items": [{"type": "magnet", "lane": 0, "z": 0, "percentShow": 150}])"),
         "pieces/A01.json: items[0].percentShow: expected a percentage 0..100, got 150"},
        {"item type with a path", piece(R"(, "items": [{"type": "../magnet", "lane": 0, "z": 0}])"),
         "pieces/A01.json: items[0].type: an item type is a plain name"},
        {"list that is not a list", piece(R"(, "obstacles": {"prefab": "o/a"})"), "pieces/A01.json: obstacles: expected a list"},
        {"entry that is not an object", piece(R"(, "coins": [3])"), "pieces/A01.json: coins[0]: expected an object, got 3"},
        {"ambiguous substitute", piece(R"(, "obstacles": [{"prefab": "o/a", "lane": 0, "z": 0, "instead": {"prefab": "o/b", "type": "magnet"}}])"),
         "pieces/A01.json: obstacles[0].instead: expected one obstacle (\"prefab\"), pickup (\"type\") or coin line"},
        {"substitute out of the piece", piece(R"(, "items": [{"type": "magnet", "lane": 0, "z": 0, "instead": {"type": "coin", "z": 40}}])"),
         "pieces/A01.json: items[0].instead.z: 40 is outside the piece"},
        {"substitute of a substitute", piece(R"(, "items": [{"type": "magnet", "lane": 0, "z": 0, "instead": {"type": "coin", "instead": {"type": "key"}}}])"),
         "pieces/A01.json: items[0].instead.instead: a substitute has no substitute of its own"},
        {"alternate without a file", piece(R"(, "alternates": ["A07", "A09"])"),
         "pieces/A01.json: alternates[1]: no piece \"A09\" (pieces/A09.json)"},
        {"supportMenu as a number", piece(R"(, "supportMenu": 1)"), "pieces/A01.json: supportMenu: expected true or false, got 1"},
        {"road as a name", piece(R"(, "road": "tiles")"), "pieces/A01.json: road: expected true or false, got \"tiles\""},
        {"not an object", "[1, 2]", "pieces/A01.json: expected an object"},
        {"prop without a prefab", piece(R"(, "props": [{"lane": 0, "z": 0}])"), "pieces/A01.json: props[0].prefab: missing"},
        {"prop with a show chance", piece(R"(, "props": [{"prefab": "o/a", "lane": 0, "z": 0, "percentShow": 50}])"),
         "pieces/A01.json: props[0].percentShow: unknown key"},
        {"prop beyond the end", piece(R"(, "props": [{"prefab": "o/a", "lane": 1, "z": -40}])"),
         "pieces/A01.json: props[0].z: -40 is outside the piece"},
        {"flat arc", piece(R"(, "coins": [{"lane": 0, "from": -5, "to": 5, "arc": 0}])"),
         "pieces/A01.json: coins[0].arc: expected a rise above 0, got 0"},
        {"arc of one coin", piece(R"(, "coins": [{"lane": 0, "from": 5, "to": 5, "arc": 2}])"),
         "pieces/A01.json: coins[0].arc: an arc needs from below to"},
        {"high as a number", piece(R"(, "coins": [{"lane": 0, "from": 0, "to": 5, "high": 1}])"),
         "pieces/A01.json: coins[0].high: expected true or false, got 1"},
        {"high pickup as a name", piece(R"(, "items": [{"type": "magnet", "lane": 0, "z": 0, "high": "yes"}])"),
         "pieces/A01.json: items[0].high: expected true or false"},
    };
    for (const Row& r : rows) {
        std::string msg = "(no error)";
        try {
            ExpandPiece(Json::parse(r.body), "pieces/A01");
        } catch (const eng::ContentError& e) {
            msg = e.what();
        }
        // rfind with position 0 can match only at the very start, so this means "begins with".
        // Rows may therefore leave off the end of a message, such as the ", got 2" after a bad
        // lane.
        EXPECT_EQ(msg.rfind(r.expected, 0), 0u) << r.what << "\n  got: " << msg;
    }
}

#ifdef QUORVEX_CHECKER
// The checker as CI runs it: one line per problem on stderr, exit status 1.
TEST_F(PieceFormatTest, TheCheckerToolListsProblemsAndFailsOnThem) {
    // The macro is set at build time, but the program may still not have been built, so its
    // absence skips the test instead of failing it.
    if (!fs::exists(QUORVEX_CHECKER)) GTEST_SKIP() << "content_check is not built";
    WriteParts();
    Write("pieces/A03.json", kPieceA03);
    const std::string err = dir_.string() + "_stderr.txt";   // outside the checked folder
    // Runs the checker on the content folder, hands back its stdout through the argument and
    // returns its exit status. The shell sends stderr to a file, since popen can read just one
    // stream; each run starts that file afresh.
    auto run = [&](std::string* output) {
        std::string cmd = std::string(QUORVEX_CHECKER) + " " + dir_.string() + " 2>" + err;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        // pclose waits for the child and yields its status, so it has to come after the output has
        // been read to the end.
        int status = p ? pclose(p) : -1;
        *output = out;
        // A checker ended by a signal, or a popen that failed, gives -1, which cannot be mistaken
        // for the 0 or 1 expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Reads the whole file from the latest run; if it cannot be opened the result is an empty
    // string.
    auto readErr = [&] {
        std::ifstream in(err);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return s;
    };
    std::string out;
    // The text after << is evaluated only if the check fails, by which time the run has finished
    // and its stderr can be read.
    EXPECT_EQ(run(&out), 0) << readErr();
    EXPECT_EQ(out, "content ok: 8 files\n");   // A03, A07, 4 prefabs, 2 materials

    fs::remove(err);
    Write("pieces/A10.json", R"({"code": "A10", "length": 10, "coins": [{"lane": 3, "from": 0, "to": 0}]})");
    // No piece uses this prefab, so its problem is found only because the checker goes through the
    // folder and does not merely follow references.
    Write("prefabs/items/key.json", R"({"name": "Key", "components": [{"type": "Nope"}]})");
    EXPECT_EQ(run(&out), 1);
    // With problems present, the "content ok" line is not printed and stdout stays empty.
    EXPECT_EQ(out, "");
    std::string lines = readErr();
    fs::remove(err);
    // The comparison is exact: the good files add no lines, the bad piece does not stop the check
    // before the bad prefab, and pieces are listed ahead of prefabs.
    EXPECT_EQ(lines,
              "pieces/A10.json: coins[0].lane: expected -1, 0 or 1, got 3\n"
              "prefabs/items/key.json: Key: components[0]: unknown component type \"Nope\"\n");
}
#endif

}  // namespace
