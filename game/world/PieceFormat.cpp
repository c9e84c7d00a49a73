/*
 * Turns a compact track piece description into the full JSON object tree of that piece.
 * ExpandPiece checks the top-level keys through a PieceReader, sends obstacles, items and coin
 * lines through AddDisplay and CoinLine into a Layout, and then assembles the road, side walls,
 * groups and decor around it. Bad input stops the expansion with a ContentError that names the
 * file and entry. The length must be read before any depth, and the group names must agree with
 * the paths written into the components.
 */
#include "game/world/PieceFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "game/state/TrackLayout.h"

using eng::Json;

namespace {

constexpr double kLaneWidthD = kLaneWidth;   // the expander writes JSON numbers, doubles
constexpr double kRoadWidth = 3 * kLaneWidthD;   // three lanes
constexpr double kDefaultCoinStep = 5.0;
// The walls along both edges of the road. Tall enough that no jump taken
// while the hero may still steer outwards clears them.
constexpr double kSideWidth = 2.0;
// Together with the top this makes a wall 26 high, centred at y = 12.
constexpr double kSideBottom = -1.0;
constexpr double kSideTop = 25.0;

// Stream output keeps messages short: 2.5 prints as 2.5, where std::to_string would give 2.500000.
std::string Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

Json Vec(double x, double y, double z) { return Json::array({x, y, z}); }

// Reads one compact file; every message is "<file>: <entry>: <what>".
class PieceReader {
public:
    explicit PieceReader(std::string file) : file_(std::move(file)) {}

    // An empty `at` means the fault belongs to the whole file, and the entry part of the message
    // is dropped.
    [[noreturn]] void Fail(const std::string& at, const std::string& what) const {
        throw eng::ContentError(file_ + ": " + (at.empty() ? std::string() : at + ": ") + what);
    }

    // Rejecting unknown keys turns a misspelt optional key into an error, where it would otherwise
    // silently leave the default in force.
    void Keys(const Json& j, const std::string& at, std::initializer_list<std::string_view> allowed) const {
        if (const std::string* key = eng::FirstUnknownKey(j, allowed)) Fail(Join(at, *key), "unknown key");
    }

    static std::string Join(const std::string& at, const std::string& key) { return at.empty() ? key : at + "." + key; }

    // Returns a pointer into `j`, valid only as long as `j` lives. A key that is present with the
    // value null is still found, so it fails the caller's type check and does not count as absent.
    const Json* Find(const Json& j, const char* key) const {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    const Json& Need(const Json& j, const char* key, const std::string& at) const {
        const Json* v = Find(j, key);
        if (!v) Fail(Join(at, key), "missing");
        return *v;
    }

    double Number(const Json& v, const std::string& at) const {
        if (!v.is_number()) Fail(at, "expected a number, got " + v.dump());
        return v.get<double>();
    }
    // Judges the value and not its spelling: 3.0 passes as 3, while 3.5 is refused.
    int Integer(const Json& v, const std::string& at) const {
        if (!v.is_number() || v.get<double>() != std::floor(v.get<double>()))
            Fail(at, "expected a whole number, got " + v.dump());
        return static_cast<int>(v.get<double>());
    }
    bool Bool(const Json& v, const std::string& at) const {
        if (!v.is_boolean()) Fail(at, "expected true or false, got " + v.dump());
        return v.get<bool>();
    }
    std::string Text(const Json& v, const std::string& at) const {
        // The type test must come first, because reading a non-string as a string throws the JSON
        // library's own exception, without file and entry.
        if (!v.is_string() || v.get<std::string>().empty()) Fail(at, "expected a non-empty text, got " + v.dump());
        return v.get<std::string>();
    }
    int Lane(const Json& v, const std::string& at) const {
        if (!v.is_number() || (v.get<double>() != -1 && v.get<double>() != 0 && v.get<double>() != 1))
            Fail(at, "expected -1, 0 or 1, got " + v.dump());
        return static_cast<int>(v.get<double>());
    }
    int Percent(const Json& v, const std::string& at) const {
        int p = Integer(v, at);
        if (p < 0 || p > 100) Fail(at, "expected a percentage 0..100, got " + v.dump());
        return p;
    }
    // A depth along the piece, relative to its centre.
    double Z(const Json& v, const std::string& at) const {
        // Both ends are allowed: a piece of length 60 accepts -30 to 30. Until SetLength has run
        // half_ is 0 and only depth 0 would pass.
        double z = Number(v, at);
        if (z < -half_ || z > half_)
            Fail(at, Num(z) + " is outside the piece (" + Num(-half_) + " .. " + Num(half_) + ")");
        return z;
    }
    // An item kind names a prefab, "items/<type>".
    std::string ItemType(const Json& v, const std::string& at) const {
        // The type becomes part of a prefab path, so slashes and dots are refused. The cast to
        // unsigned char matters because std::isalnum is undefined for negative values other than
        // EOF.
        std::string type = Text(v, at);
        for (char c : type)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                Fail(at, "an item type is a plain name (letters, digits, '_'), got " + v.dump());
        return type;
    }

    void SetLength(double length) { half_ = length * 0.5; }

private:
    std::string file_;
    double half_ = 0;
};

// Collects the four groups while the lists are read, since one entry may add both a display and a
// substitute. ExpandPiece later hangs each array under the child of the matching name.
struct Layout {
    Json displays = Json::array();
    Json insteads = Json::array();
    Json coinDisplays = Json::array();
    Json coinInsteads = Json::array();
};

Json Instance(const std::string& prefab, const std::string& name, const Json& position) {
    return Json{{"prefab", prefab}, {"name", name}, {"position", position}};
}

// A group of coins from `from` to `to` (inclusive) in one lane.
Json CoinLine(const PieceReader& r, const Json& j, const std::string& at, const std::string& name, const int* laneDefault) {
    // Without a default lane the entry must name one. A substitute line may leave it out and takes
    // the lane of its display, but "from" and "to" are required in both cases.
    r.Keys(j, at, {"lane", "from", "to", "step", "height", "arc", "high"});
    int lane = laneDefault && !r.Find(j, "lane") ? *laneDefault : r.Lane(r.Need(j, "lane", at), at + ".lane");
    double from = r.Z(r.Need(j, "from", at), at + ".from");
    double to = r.Z(r.Need(j, "to", at), at + ".to");
    double step = kDefaultCoinStep;
    if (const Json* s = r.Find(j, "step")) {
        step = r.Number(*s, at + ".step");
        // A step of 0 would divide by zero in the count below, and a negative one would give a
        // wrong count.
        if (step <= 0) r.Fail(at + ".step", "expected a distance above 0, got " + s->dump());
    }
    double height = 0;
    if (const Json* h = r.Find(j, "height")) height = r.Number(*h, at + ".height");
    // An arc rises from `height` at both ends to `height` + `arc` half way,
    // the path of a jump over what stands in the middle.
    double arc = 0;
    if (const Json* a = r.Find(j, "arc")) {
        arc = r.Number(*a, at + ".arc");
        if (arc <= 0) r.Fail(at + ".arc", "expected a rise above 0, got " + a->dump());
    }
    bool high = false;
    if (const Json* h = r.Find(j, "high")) high = r.Bool(*h, at + ".high");
    if (from > to) r.Fail(at, "from (" + Num(from) + ") is beyond to (" + Num(to) + ")");
    // With a single point halfSpan would be 0, and the arc formula below divides by it.
    if (arc > 0 && !(to > from)) r.Fail(at + ".arc", "an arc needs from below to");

    // The count is the number of whole steps plus one: -25 to 25 by 5 gives 10 + 1 = 11 coins. A
    // step that does not fit stops short of `to`: 0 to 12 by 5 gives 3 coins, at 0, 5 and 10.
    Json coins = Json::array();
    // Tolerance so that -25..25 by 5 includes 25 despite rounding.
    const int count = static_cast<int>(std::floor((to - from) / step + 1e-6)) + 1;
    const double mid = (from + to) * 0.5, halfSpan = (to - from) * 0.5;
    for (int k = 0; k < count; ++k) {
        // Worked out from the start each time, so rounding errors do not add up along the line.
        const double z = from + step * k;
        double y = height;
        if (arc > 0) {
            // u runs from -1 at `from` to 1 at `to`, which makes the height a parabola. For -10 to
            // 10 with height 0 and arc 4, the coin at -10 has u = -1 and y = 0, the one at -5 has
            // u = -0.5 and y = 3, and the one at 0 reaches 4.
            const double u = (z - mid) / halfSpan;
            y += arc * (1 - u * u);
        }
        Json coin = Instance("items/coin", "Coin" + std::to_string(k), Vec(kLaneWidthD * lane, y, z));
        // Only a flying hero sees these: they stay hidden until a flight.
        if (high) coin["fields"]["ItemInformation"]["heightItem"] = true;
        coins.push_back(std::move(coin));
    }
    return Json{{"name", name}, {"children", coins}};
}

// An obstacle or pickup instance; `lane`/`z` come from the display it
// replaces when given. Returns the field overrides' component type.
Json Placed(const PieceReader& r, const Json& j, const std::string& at, const std::string& name, bool isItem,
            const int* laneDefault, const double* zDefault, std::string* componentType) {
    // Only pickups may carry "height" and "high"; an obstacle that has them is refused, and
    // obstacles stand at y = 0. "instead" is accepted here but handled by AddDisplay.
    if (isItem) r.Keys(j, at, {"type", "lane", "z", "percentShow", "height", "high", "instead"});
    else r.Keys(j, at, {"prefab", "lane", "z", "percentShow", "instead"});
    std::string prefab = isItem ? "items/" + r.ItemType(r.Need(j, "type", at), at + ".type")
                                : r.Text(r.Need(j, "prefab", at), at + ".prefab");
    // The entry's own lane wins over the default. With no default, a missing lane is an error; the
    // depth below follows the same rule.
    int lane = laneDefault && !r.Find(j, "lane") ? *laneDefault : r.Lane(r.Need(j, "lane", at), at + ".lane");
    double z = zDefault && !r.Find(j, "z") ? *zDefault : r.Z(r.Need(j, "z", at), at + ".z");
    double height = 0;
    if (isItem)
        if (const Json* h = r.Find(j, "height")) height = r.Number(*h, at + ".height");

    Json out = Instance(prefab, name, Vec(kLaneWidthD * lane, height, z));
    *componentType = isItem ? "ItemInformation" : "BarrierController";
    // Written only when the entry gives it, so an absent key adds no override to the instance.
    if (const Json* p = r.Find(j, "percentShow"))
        out["fields"][*componentType]["percentShow"] = r.Percent(*p, at + ".percentShow");
    if (isItem)
        if (const Json* h = r.Find(j, "high"))
            if (r.Bool(*h, at + ".high")) out["fields"]["ItemInformation"]["heightItem"] = true;
    return out;
}

// An obstacle ("prefab") or pickup ("type") with its optional substitute.
void AddDisplay(const PieceReader& r, const Json& j, const std::string& at, const std::string& name, bool isItem,
                Layout& layout) {
    if (!j.is_object()) r.Fail(at, "expected an object, got " + j.dump());
    std::string componentType;
    // Built first, because a substitute reads its default place back from this position: x = -5
    // divided by the lane width 5 gives lane -1. The null defaults make lane and depth compulsory
    // for the display itself.
    Json display = Placed(r, j, at, name, isItem, nullptr, nullptr, &componentType);

    if (const Json* in = r.Find(j, "instead")) {
        const std::string iat = at + ".instead";
        if (!in->is_object()) r.Fail(iat, "expected an object, got " + in->dump());
        const bool hasPrefab = in->contains("prefab"), hasType = in->contains("type");
        // Either end is enough to recognise a coin line, so one with a forgotten "to" is reported
        // by CoinLine as missing that key.
        const bool isCoins = in->contains("from") || in->contains("to");
        // The three flags add up as 0 or 1 each. A "prefab" together with a "from" makes 2, and an
        // entry with none of them makes 0; both are refused.
        if (hasPrefab + hasType + isCoins != 1)
            r.Fail(iat, "expected one obstacle (\"prefab\"), pickup (\"type\") or coin line (\"from\", \"to\")");
        // The substitute stands where its display stands unless told otherwise.
        const int lane = static_cast<int>(display["position"][0].get<double>() / kLaneWidthD);
        const double z = display["position"][2].get<double>();
        const std::string insteadName = name + "Instead";
        std::string path;
        if (isCoins) {
            // Only the lane is handed on. A line has two ends, so the single depth of the display
            // cannot stand in for them.
            layout.coinInsteads.push_back(CoinLine(r, *in, iat, insteadName, &lane));
            path = "CoinInsteads/" + insteadName;
        } else {
            // Placed accepts the key "instead" but does not expand it, so without this check a
            // nested substitute would vanish unnoticed.
            if (in->contains("instead")) r.Fail(iat + ".instead", "a substitute has no substitute of its own");
            // The link is written on the display alone, so the substitute's component type is not
            // needed.
            std::string ignored;
            layout.insteads.push_back(Placed(r, *in, iat, insteadName, hasType, &lane, &z, &ignored));
            path = "Insteads/" + insteadName;
        }
        // The path is built from the group name and the child name, for example
        // "Insteads/Obstacle0Instead". Renaming a group in ExpandPiece or the suffix above on its
        // own would break the link.
        display["fields"][componentType]["objectOther"] = path;
    }
    layout.displays.push_back(std::move(display));
}

const Json& List(const PieceReader& r, const Json& j, const char* key) {
    // Static because the function returns a reference; a local empty list would be gone before the
    // caller could read it.
    static const Json empty = Json::array();
    const Json* v = r.Find(j, key);
    if (!v) return empty;
    if (!v->is_array()) r.Fail(key, "expected a list, got " + v->dump());
    return *v;
}

Json Box(const std::string& name, const Json& position, const Json& size, const std::string& material) {
    Json renderer = {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", size}};
    // With no material the key is left out entirely, so the renderer entry never holds an empty
    // name.
    if (!material.empty()) renderer["material"] = material;
    return Json{{"name", name}, {"position", position}, {"components", Json::array({renderer})}};
}

}  // namespace

Json ExpandPiece(const Json& compact, const std::string& name) {
    const std::string file = name + ".json";
    // The part after the last slash, or the whole name if there is none: "pieces/a1" gives "a1".
    // Adding 1 to npos directly would also wrap to 0, but the test makes the case plain.
    const std::string stem = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    PieceReader r(file);
    if (!compact.is_object()) r.Fail("", "expected an object, got " + compact.dump());
    r.Keys(compact, "", {"code", "length", "supportMenu", "alternates", "percentRan", "theme", "decor", "obstacles",
                         "coins", "items", "props", "road"});

    const std::string code = r.Text(r.Need(compact, "code", ""), "code");
    // The track finds a piece by its code, so the file must be named after it.
    if (code != stem) r.Fail("code", "\"" + code + "\" does not match the file name (" + file + ")");
    const double length = r.Number(r.Need(compact, "length", ""), "length");
    if (length <= 0) r.Fail("length", "expected a length above 0, got " + Num(length));
    // Must come before the lists are read, because the depth check in Z uses half of this length.
    r.SetLength(length);

    // Optional settings start from their defaults: usable in the menu, no chance of an alternate,
    // no theme, no decor, and a solid road.
    bool supportMenu = true;
    if (const Json* v = r.Find(compact, "supportMenu")) supportMenu = r.Bool(*v, "supportMenu");
    int percentRan = 0;
    if (const Json* v = r.Find(compact, "percentRan")) percentRan = r.Percent(*v, "percentRan");
    Json alternates = Json::array();
    const Json& alt = List(r, compact, "alternates");
    // Cut after the first slash, so "pieces/a1" gives "pieces/" and an alternate "a2" is looked up
    // as "pieces/a2.json". A name without a slash gives an empty folder.
    const std::string folder = name.substr(0, name.find('/') == std::string::npos ? 0 : name.find('/') + 1);
    for (size_t i = 0; i < alt.size(); ++i) {
        const std::string at = "alternates[" + std::to_string(i) + "]";
        std::string other = r.Text(alt[i], at);
        // An alternate the track cannot find is only noticed mid-run otherwise.
        std::error_code ec;
        // The error_code form reports a file system error as "not a regular file" instead of
        // throwing, so that case too ends in the message with file and entry.
        if (!std::filesystem::is_regular_file(std::filesystem::path(eng::Content::Root()) / (folder + other + ".json"), ec))
            r.Fail(at, "no piece \"" + other + "\" (" + folder + other + ".json)");
        // Stored without the folder, in the form the entry gave.
        alternates.push_back(other);
    }
    std::string theme;
    if (const Json* v = r.Find(compact, "theme")) theme = r.Text(*v, "theme");
    bool decor = false;
    if (const Json* v = r.Find(compact, "decor")) decor = r.Bool(*v, "decor");
    bool solidRoad = true;
    if (const Json* v = r.Find(compact, "road")) solidRoad = r.Bool(*v, "road");

    Layout layout;
    // Obstacles and items end up in the same "Displays" group. The different name prefixes and the
    // index keep every name there unique, which the substitute names are built on as well.
    const Json& obstacles = List(r, compact, "obstacles");
    for (size_t i = 0; i < obstacles.size(); ++i)
        AddDisplay(r, obstacles[i], "obstacles[" + std::to_string(i) + "]", "Obstacle" + std::to_string(i), false, layout);
    const Json& items = List(r, compact, "items");
    for (size_t i = 0; i < items.size(); ++i)
        AddDisplay(r, items[i], "items[" + std::to_string(i) + "]", "Item" + std::to_string(i), true, layout);
    const Json& coins = List(r, compact, "coins");
    for (size_t i = 0; i < coins.size(); ++i) {
        const std::string at = "coins[" + std::to_string(i) + "]";
        if (!coins[i].is_object()) r.Fail(at, "expected an object, got " + coins[i].dump());
        // No default lane is passed, so a line in the main list has to name its own.
        layout.coinDisplays.push_back(CoinLine(r, coins[i], at, "CoinLine" + std::to_string(i), nullptr));
    }

    // Props ride with the piece but are nobody's display: shown every time,
    // never reset by the piece (the tutorial's hurdle moves itself).
    Json props = Json::array();
    const Json& propList = List(r, compact, "props");
    for (size_t i = 0; i < propList.size(); ++i) {
        const std::string at = "props[" + std::to_string(i) + "]";
        const Json& j = propList[i];
        if (!j.is_object()) r.Fail(at, "expected an object, got " + j.dump());
        // Fewer keys than an obstacle has: a prop takes no "percentShow" and no "instead", because
        // nothing chooses between props.
        r.Keys(j, at, {"prefab", "lane", "z"});
        const std::string prefab = r.Text(r.Need(j, "prefab", at), at + ".prefab");
        const int lane = r.Lane(r.Need(j, "lane", at), at + ".lane");
        const double z = r.Z(r.Need(j, "z", at), at + ".z");
        props.push_back(Json{{"prefab", prefab}, {"name", "Prop" + std::to_string(i)}, {"position", Vec(kLaneWidthD * lane, 0, z)}});
    }

    // The last four entries name child groups of this piece and must match the names given to the
    // children below.
    Json info = {{"type", "TerrainInformation"},
                 {"codeTerrain", code},
                 {"lengthTerrain", length},
                 {"listTerrainRan", alternates},
                 {"percentRan", percentRan},
                 {"supportMenu", supportMenu},
                 {"containDisplays", "Displays"},
                 {"containInsteads", "Insteads"},
                 {"coinDisplays", "CoinDisplays"},
                 {"coinInsteads", "CoinInsteads"}};
    // Set under the same condition that creates the "Decor" child, so the field never names a
    // group that was not made.
    if (decor) info["objectTwoSide"] = "Decor";

    // The road's top is at y = 0, where the hero runs.
    Json road = Box("Road", Vec(0, -0.5, 0), Vec(kRoadWidth, 1, length), theme.empty() ? "" : "materials/road_" + theme);
    road["layer"] = "ZKT-Terrain";
    // The collider has the same size as the visible box, so what the hero stands on is what is
    // drawn.
    road["components"].push_back(Json{{"type", "BoxCollider"}, {"size", Vec(kRoadWidth, 1, length)}});

    // A swipe outwards from an outer lane runs into these: a wall on the
    // hero's left or right whatever face it touches, so a bounce back and a
    // stumble, never a landing or a crash; never cleared away.
    const double sideX = kRoadWidth * 0.5 + kSideWidth * 0.5;
    // Each wall is centred 7.5 + 1 = 8.5 from the middle, which puts its inner face exactly on the
    // road edge at 7.5. The caller passes the name of the flag to set, so one lambda serves both
    // sides.
    auto side = [&](const char* sideName, double x, const char* wallField) {
        Json barrier = {{"type", "BarrierInformation"}, {"typeBarrier", "normal"}, {wallField, true}, {"neverDestroy", true}};
        return Json{{"name", sideName},
                    {"layer", "ZKT-Barrier"},
                    {"position", Vec(x, (kSideBottom + kSideTop) * 0.5, 0)},
                    {"components", Json::array({Json{{"type", "BoxCollider"},
                                                     {"size", Vec(kSideWidth, kSideTop - kSideBottom, length)}},
                                                barrier})}};
    };
    // These carry colliders but no renderer, so they cannot be seen. Negative x is the left side,
    // and its flag has to match.
    Json sides = {{"name", "Sides"},
                  {"children", Json::array({side("SideLeft", -sideX, "isWallLeft"), side("SideRight", sideX, "isWallRight")})}};

    Json children = Json::array();
    // Leaving out the road removes both its surface and its collider, while the side walls stay.
    if (solidRoad) children.push_back(road);
    children.push_back(sides);
    // The four groups are added even when empty, since the component above names them in every
    // piece.
    children.push_back(Json{{"name", "Displays"}, {"children", layout.displays}});
    children.push_back(Json{{"name", "Insteads"}, {"children", layout.insteads}});
    children.push_back(Json{{"name", "CoinDisplays"}, {"children", layout.coinDisplays}});
    children.push_back(Json{{"name", "CoinInsteads"}, {"children", layout.coinInsteads}});
    if (!props.empty()) children.push_back(Json{{"name", "Props"}, {"children", props}});
    if (decor) {
        // The low walls people see stand where the sides are.
        const std::string material = theme.empty() ? "" : "materials/decor_" + theme;
        // Centred at y = 1 with height 2, the boxes stand from the road surface up to 2. They have
        // no collider of their own; the taller side walls in the same place do the blocking.
        children.push_back(Json{{"name", "Decor"},
                                {"children", Json::array({Box("DecorLeft", Vec(-sideX, 1, 0), Vec(kSideWidth, 2, length), material),
                                                          Box("DecorRight", Vec(sideX, 1, 0), Vec(kSideWidth, 2, length), material)})}});
    }

    return Json{{"name", "Terrain" + code}, {"components", Json::array({info})}, {"children", children}};
}

// Ties ExpandPiece to the "pieces" content, so it has to run before the first compact piece is
// loaded.
void RegisterPieceFormat() { eng::Content::RegisterExpander("pieces", &ExpandPiece); }
