// The shipped pickups: every kind a run should meet is placed on the
// water-park pieces, each can be collected (a trigger) and none sits inside
// an obstacle; the bonus road ends in its reward box; the item prefabs are
// what the pieces think they are; a prefab with an unknown kind is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/WorldShape.h"
#include "engine/render/MeshRenderer.h"
#include "game/runner/BarrierController.h"
#include "game/runner/CameraController.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/state/ResourceHolder.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/HighItemsController.h"
#include "game/world/PieceFormat.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "world/HeroFixture.h"
#include "world/TempContent.h"

namespace fs = std::filesystem;

namespace {

class ShippedPickupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = eng::Content::Root();
        eng::World::Get().Clear();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        RegisterPieceFormat();
    }
    void TearDown() override {
        eng::World::Get().Clear();
        eng::Content::Clear();
        eng::Content::SetRoot(previousRoot_);
    }

    const CreatePoolTerrains& Pool() {
        const auto* pool = eng::Content::LoadPrefab("environments/waterpark")->GetComponent<CreatePoolTerrains>();
        EXPECT_NE(pool, nullptr);
        return *pool;
    }
    const TerrainController& Track() {
        const auto* track = eng::Content::LoadPrefab("world/TerrainManager")->GetComponent<TerrainController>();
        EXPECT_NE(track, nullptr);
        return *track;
    }
    // The distinct codes of the given scenes, in order of first use.
    std::vector<std::string> Codes(const std::vector<int>& scenes) {
        std::vector<std::string> out;
        std::set<std::string> seen;
        const CreatePoolTerrains& pool = Pool();
        for (int s : scenes) {
            EXPECT_LT(static_cast<size_t>(s), pool.listSceneTerrain.size()) << "scene " << s;
            if (static_cast<size_t>(s) >= pool.listSceneTerrain.size()) continue;
            for (const std::string& code : pool.listSceneTerrain[static_cast<size_t>(s)].listTerrain)
                if (seen.insert(code).second) out.push_back(code);
        }
        return out;
    }
    // A piece as the pool makes it, every part shown so every collider counts.
    eng::GameObject* Piece(const std::string& code) {
        eng::GameObject* piece = eng::World::Get().Instantiate(*eng::Content::LoadPrefab("pieces/" + code));
        ShowAll(piece);
        return piece;
    }
    static void ShowAll(eng::GameObject* o) {
        o->SetActive(true);
        for (int i = 0; i < o->childCount(); ++i) ShowAll(o->GetChild(i));
    }
    static std::vector<ItemInformation*> Items(eng::GameObject* piece) {
        std::vector<ItemInformation*> items;
        piece->GetComponentsInChildren(items, true);
        return items;
    }

    std::string previousRoot_;
};

std::string Path(const eng::GameObject* o) {
    std::string p = o->name;
    for (const eng::GameObject* up = o->parent(); up; up = up->parent()) p = up->name + "/" + p;
    return p;
}

// Every kind a few minutes of running should meet is on the normal track,
// and the coins come in lines, in arcs over jumps and high up for flights.
TEST_F(ShippedPickupsTest, TheNormalTrackCarriesEveryKindOfPickup) {
    std::map<TypeItems, int> count;
    int arcs = 0, highLines = 0;
    for (const std::string& code : Codes(Track().listIndexScenesNormal)) {
        eng::GameObject* piece = Piece(code);
        for (ItemInformation* item : Items(piece)) ++count[item->typeItem];
        eng::GameObject* lines = piece->Find("CoinDisplays");
        ASSERT_NE(lines, nullptr) << code;
        for (int i = 0; i < lines->childCount(); ++i) {
            eng::GameObject* line = lines->GetChild(i);
            std::set<float> heights;
            bool high = true;
            for (int k = 0; k < line->childCount(); ++k) {
                heights.insert(line->GetChild(k)->localPosition.y);
                high = high && line->GetChild(k)->GetComponent<ItemInformation>()->heightItem;
            }
            if (heights.size() >= 3 && *heights.begin() < 0.5f) ++arcs;   // from the ground up and over
            if (high && line->childCount() >= 3) ++highLines;
        }
    }
    const TypeItems wanted[] = {
        TypeItems::coin,      TypeItems::key,        TypeItems::sneaker,    TypeItems::magnet,
        TypeItems::jetpack,   TypeItems::trampoline, TypeItems::hoverbike,  TypeItems::xpoint,
        TypeItems::hoverboard, TypeItems::headStart, TypeItems::scoreBooster, TypeItems::mysteryBox,
        TypeItems::balloon,   TypeItems::roadBonus,  TypeItems::nextGate,   TypeItems::startTunner,
        TypeItems::endTunner,
    };
    for (TypeItems kind : wanted) EXPECT_GT(count[kind], 0) << eng::EnumName(kind) << " is on no piece";
    // They would only hide until missions and challenges exist.
    EXPECT_EQ(count[TypeItems::missions], 0);
    EXPECT_EQ(count[TypeItems::challenge], 0);
    EXPECT_GT(arcs, 0) << "no coin arc over a jump";
    EXPECT_GT(highLines, 0) << "no high coin line for a flight";
}

// A high pickup is there for a flight: the shipped hero flying on a jetpack,
// a hoverbike or a trampoline passes through it, running or jumping never.
TEST_F(ShippedPickupsTest, HighPickupsAreAtTheHeightOfEveryFlight) {
    eng::GameObject* heroObject = eng::Content::LoadPrefab("characters/Hero001");
    const auto* hero = heroObject->GetComponent<HeroController>();
    ASSERT_NE(hero, nullptr);
    const eng::GameObject* volume = heroObject->Find("myCollider");
    ASSERT_NE(volume, nullptr);
    // The hero's body from its feet at height 0.
    const float bodyLow = volume->localPosition.y - volume->localScale.y * 0.5f;
    const float bodyHigh = volume->localPosition.y + volume->localScale.y * 0.5f;
    int high = 0;
    for (const std::string& code : Codes(Track().listIndexScenesNormal)) {
        for (ItemInformation* item : Items(Piece(code))) {
            if (!item->heightItem) continue;
            ++high;
            const eng::shapes::Shape s = eng::detail::WorldShape(*item->GetComponent<eng::Collider>());
            for (float flight : {hero->jumpRocketHeight, hero->jumpCableHeight, hero->jumpJumperHeight})
                EXPECT_TRUE(s.max.y > flight + bodyLow && s.min.y < flight + bodyHigh)
                    << code << ": " << Path(item->gameObject()) << " spans " << s.min.y << ".." << s.max.y
                    << ", the hero flies at " << flight;
            EXPECT_GT(s.min.y, hero->jumpPowerHeight + bodyHigh) << code << ": a jump reaches " << Path(item->gameObject());
        }
    }
    EXPECT_GT(high, 0);
}

// The coins and power-ups the track lays in the sky during a flight hang
// where the flying hero's body passes, as the pieces' high pickups do.
TEST_F(ShippedPickupsTest, SkyCoinsAndPowerUpsAreAtTheHeightOfEveryFlight) {
    eng::GameObject* heroObject = eng::Content::LoadPrefab("characters/Hero001");
    const auto* hero = heroObject->GetComponent<HeroController>();
    ASSERT_NE(hero, nullptr);
    const eng::GameObject* volume = heroObject->Find("myCollider");
    ASSERT_NE(volume, nullptr);
    const float bodyLow = volume->localPosition.y - volume->localScale.y * 0.5f;
    const float bodyHigh = volume->localPosition.y + volume->localScale.y * 0.5f;
    eng::GameObject* pool = eng::World::Get().Instantiate(*eng::Content::LoadPrefab("world/PoolOthers"));
    auto* sky = pool->GetComponent<HighItemsController>();
    ASSERT_NE(sky, nullptr);
    std::vector<eng::Ref<eng::GameObject>> laid = sky->listCoins;
    laid.insert(laid.end(), sky->listItems.begin(), sky->listItems.end());
    ASSERT_FALSE(laid.empty());
    for (const auto& ref : laid) {
        eng::GameObject* o = ref.get();
        ASSERT_NE(o, nullptr);
        o->SetActive(true);
        o->SetPosition(eng::Vec3{0, sky->heighItems, sky->farMaxItems});   // where the controller lays it
        const auto* collider = o->GetComponent<eng::Collider>();
        ASSERT_NE(collider, nullptr) << Path(o);
        const eng::shapes::Shape s = eng::detail::WorldShape(*collider);
        for (float flight : {hero->jumpRocketHeight, hero->jumpCableHeight, hero->jumpJumperHeight})
            EXPECT_TRUE(s.max.y > flight + bodyLow && s.min.y < flight + bodyHigh)
                << Path(o) << " spans " << s.min.y << ".." << s.max.y << ", the hero flies at " << flight;
    }
}

// Power-ups are a rare find: each takes a chance to show, and the track
// holds many times more coins than power-ups.
TEST_F(ShippedPickupsTest, PowerUpsAreRarerThanCoins) {
    const std::set<TypeItems> powerUps = {TypeItems::sneaker, TypeItems::magnet,     TypeItems::jetpack,
                                          TypeItems::trampoline, TypeItems::hoverbike, TypeItems::xpoint,
                                          TypeItems::balloon, TypeItems::roadBonus};
    int coins = 0;
    double expectedPowerUps = 0;
    for (const std::string& code : Codes(Track().listIndexScenesNormal)) {
        for (ItemInformation* item : Items(Piece(code))) {
            if (item->typeItem == TypeItems::coin) ++coins;
            if (!powerUps.count(item->typeItem)) continue;
            EXPECT_LE(item->percentShow, 50) << code << ": " << Path(item->gameObject()) << " ("
                                             << eng::EnumName(item->typeItem) << ") shows too often";
            expectedPowerUps += item->percentShow / 100.0;
        }
    }
    EXPECT_GT(coins, 20 * expectedPowerUps) << coins << " coins against " << expectedPowerUps << " power-ups a lap";
}

// A pickup is collected through its trigger, and one inside a barrier, a
// train or a ramp could never be reached.
TEST_F(ShippedPickupsTest, EveryPickupHasATriggerAndNoneSitsInAnObstacle) {
    const int barrierLayer = eng::Layers::NameToLayer("ZKT-Barrier");
    std::vector<std::string> codes = Codes(Track().listIndexScenesNormal);
    for (const std::string& code : Codes(Track().listIndexScenesBonus)) codes.push_back(code);
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        eng::GameObject* piece = Piece(code);
        std::vector<const eng::Collider*> obstacles;
        for (const char* holder : {"Displays", "Insteads"}) {
            std::vector<eng::Collider*> all;
            piece->Find(holder)->GetComponentsInChildren(all, true);
            for (const eng::Collider* c : all)
                if (!c->isTrigger && c->gameObject()->layer == barrierLayer) obstacles.push_back(c);
        }
        for (ItemInformation* item : Items(piece)) {
            const eng::Collider* trigger = item->GetComponent<eng::Collider>();
            ASSERT_NE(trigger, nullptr) << Path(item->gameObject()) << " has no collider";
            EXPECT_TRUE(trigger->isTrigger) << Path(item->gameObject()) << ": its collider is no trigger";
            EXPECT_EQ(item->gameObject()->layer, eng::Layers::NameToLayer("ZKT-Item")) << Path(item->gameObject());
            const eng::shapes::Shape a = eng::detail::WorldShape(*trigger);
            for (const eng::Collider* o : obstacles) {
                eng::shapes::Contact contact;
                const bool touch = eng::shapes::Collide(a, eng::detail::WorldShape(*o), 0, contact, false);
                EXPECT_FALSE(touch && contact.depth > 0.01f)
                    << Path(item->gameObject()) << " (" << eng::EnumName(item->typeItem) << ") overlaps "
                    << Path(o->gameObject()) << " by " << contact.depth;
            }
        }
    }
}

// A tunnel is entered past a start marker and left past an end marker, so
// the head start stays locked only inside it; a jump at a marker still
// meets it, a flight over the tunnel does not.
TEST_F(ShippedPickupsTest, TunnelsHaveAStartMarkerBeforeAndAnEndMarkerAfter) {
    const auto* hero = eng::Content::LoadPrefab("characters/Hero001")->GetComponent<HeroController>();
    ASSERT_NE(hero, nullptr);
    int tunnels = 0;
    for (const std::string& code : Codes(Track().listIndexScenesNormal)) {
        eng::GameObject* piece = Piece(code);
        eng::GameObject* displays = piece->Find("Displays");
        for (int i = 0; i < displays->childCount(); ++i) {
            eng::GameObject* ceiling = displays->GetChild(i)->Find("Tunnel/Ceiling");
            if (!ceiling) continue;
            ++tunnels;
            const eng::shapes::Shape roof = eng::detail::WorldShape(*ceiling->GetComponent<eng::Collider>());
            const eng::shapes::Shape mouth =
                eng::detail::WorldShape(*displays->GetChild(i)->Find("Tunnel/Portal")->GetComponent<eng::Collider>());
            const float enter = std::min(roof.min.z, mouth.min.z), leave = roof.max.z;
            bool started = false, ended = false;
            for (ItemInformation* item : Items(piece)) {
                const float z = item->gameObject()->position().z;
                const bool marker = item->typeItem == TypeItems::startTunner || item->typeItem == TypeItems::endTunner;
                if (item->typeItem == TypeItems::startTunner) started = z < enter && z > enter - 5;
                if (item->typeItem == TypeItems::endTunner) ended = z > leave && z < leave + 5;
                if (!marker) continue;
                // A hero running or jumping in any lane passes through it, one flying over the roof does not.
                const eng::shapes::Shape trigger = eng::detail::WorldShape(*item->GetComponent<eng::Collider>());
                EXPECT_LE(trigger.min.x, -5 - 0.5f) << Path(item->gameObject());
                EXPECT_GE(trigger.max.x, 5 + 0.5f) << Path(item->gameObject());
                EXPECT_LE(trigger.min.y, 0.5f) << Path(item->gameObject());
                EXPECT_GT(trigger.max.y, hero->jumpPowerHeight + 2) << Path(item->gameObject()) << ": a jump clears it";
                EXPECT_LT(trigger.max.y, std::min(hero->jumpRocketHeight, hero->jumpCableHeight))
                    << Path(item->gameObject()) << ": a flight runs into it";
            }
            EXPECT_TRUE(started) << code << ": no start marker just before the tunnel at " << enter;
            EXPECT_TRUE(ended) << code << ": no end marker just after the tunnel at " << leave;
        }
    }
    EXPECT_GT(tunnels, 0);
}

// The bonus road: its scenes are listed where the track looks, long enough
// for the run-in, made of tiles only, with coins, and a reward box in every
// lane at the far end of the last piece; its music and box sound are set.
TEST_F(ShippedPickupsTest, TheBonusRoadEndsInARewardBoxInEveryLane) {
    const TerrainController& track = Track();
    ASSERT_FALSE(track.listIndexScenesBonus.empty());
    const CreatePoolTerrains& pool = Pool();
    for (int scene : track.listIndexScenesBonus) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        ASSERT_LT(static_cast<size_t>(scene), pool.listSceneTerrain.size());
        for (int normal : track.listIndexScenesNormal) EXPECT_NE(normal, scene);
        const std::vector<std::string>& codes = pool.listSceneTerrain[static_cast<size_t>(scene)].listTerrain;
        // The run-in lays one more than the usual look-ahead backwards.
        EXPECT_GE(codes.size(), static_cast<size_t>(track.maxShowTerrainBack + 1));
        for (const std::string& code : codes) {
            eng::GameObject* piece = Piece(code);
            EXPECT_EQ(piece->Find("Road"), nullptr) << code << ": the tiles are the bonus road";
            int coins = 0;
            for (ItemInformation* item : Items(piece)) coins += item->typeItem == TypeItems::coin;
            EXPECT_GT(coins, 10) << code;
        }
        eng::GameObject* last = Piece(codes.back());
        const float farEnd = last->GetComponent<TerrainInformation>()->lengthTerrain * 0.5f;
        std::set<int> lanes;
        for (ItemInformation* item : Items(last)) {
            if (item->typeItem != TypeItems::boxBonus) continue;
            const eng::Vec3 p = item->gameObject()->position();
            EXPECT_GT(p.z, farEnd - 5) << Path(item->gameObject()) << " is not at the end of the road";
            lanes.insert(static_cast<int>(std::lround(p.x / 5)));
        }
        EXPECT_EQ(lanes, (std::set<int>{-1, 0, 1})) << codes.back() << ": a reward box in every lane";
    }
    const auto* resources = eng::Content::LoadPrefab("world/Resources")->GetComponent<ResourceHolder>();
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(resources->audioRoadBonus) << "no bonus road music";
    EXPECT_TRUE(resources->audioEatBonusBox) << "no reward box sound";
}

// A piece names a pickup by its kind ("type": "magnet" is items/magnet), so
// each item prefab must be of the kind it is named after; each is on the
// item layer with a trigger, and has a model, except the invisible tunnel
// markers; a gate's camera point is its own child; no kind lacks a prefab.
TEST_F(ShippedPickupsTest, EachItemPrefabIsTheKindItIsNamedAfter) {
    int prefabs = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVEX_CONTENT_DIR) / "prefabs/items")) {
        if (entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        ++prefabs;
        eng::GameObject* o = eng::World::Get().Instantiate(*eng::Content::LoadPrefab("items/" + stem));
        const auto* item = o->GetComponent<ItemInformation>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(eng::EnumName(item->typeItem), stem);
        EXPECT_EQ(o->layer, eng::Layers::NameToLayer("ZKT-Item"));
        const auto* trigger = o->GetComponent<eng::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        const bool marker = item->typeItem == TypeItems::startTunner || item->typeItem == TypeItems::endTunner;
        EXPECT_EQ(o->GetComponentInChildren<eng::MeshRenderer>(true) != nullptr, !marker)
            << (marker ? "a tunnel marker is invisible" : "a pickup people cannot see");
        if (item->typeItem == TypeItems::nextGate) {
            ASSERT_TRUE(item->pointFllow);
            EXPECT_EQ(item->pointFllow->parent(), o);
            // The gate is passed with the hero at it; the camera, keeping its
            // usual offset from the point, must still look down at the hero.
            const auto* camera = eng::Content::LoadPrefab("world/CameraRig")->GetComponentInChildren<CameraController>(true);
            ASSERT_NE(camera, nullptr);
            const eng::Vec3 at = item->pointFllow->localPosition + camera->originPoint;
            EXPECT_LT(at.z, -2.0f) << "the camera would pass the hero";
            EXPECT_GT(at.y, 5.0f) << "the camera would drop to the hero's height";
        }
    }
    // Every kind has its prefab, so any kind can be placed on a piece.
    for (int k = 0; k <= static_cast<int>(TypeItems::WishingStone); ++k) {
        const std::string kind = eng::EnumName(static_cast<TypeItems>(k));
        EXPECT_TRUE(fs::exists(fs::path(QUORVEX_CONTENT_DIR) / "prefabs/items" / (kind + ".json"))) << "no prefab for " << kind;
    }
    EXPECT_GE(prefabs, static_cast<int>(TypeItems::WishingStone) + 1);
}

// The shipped hero's jump, recorded on a flat piece: its collision box at
// each frame from the swipe up to the landing.
class ShippedJumpTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        previousRoot_ = eng::Content::Root();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
        RegisterPieceFormat();
    }
    void TearDown() override {
        HeroTest::TearDown();
        eng::Content::Clear();
        eng::Content::SetRoot(previousRoot_);
    }
    std::vector<eng::shapes::Shape> RecordJump() {
        eng::GameObject* ground = W().Instantiate(*eng::Content::LoadPrefab("pieces/W15"));   // no obstacles
        ground->GetComponent<TerrainInformation>()->GetStart();
        eng::GameObject* o = W().Instantiate(*eng::Content::LoadPrefab("characters/Hero001"));
        Modules::mainCharacter = o;
        auto* h = o->GetComponent<HeroController>();
        h->ReStart();
        Frames(16);
        h->CancelInvoke();
        h->MoveUp(true);
        std::vector<eng::shapes::Shape> path;
        const eng::Collider* body = h->myCollider->GetComponent<eng::Collider>();
        for (int f = 0; f < 200; ++f) {
            Frames(1);
            path.push_back(eng::detail::WorldShape(*body));
            if (f > 4 && h->doneJumpHero && o->position().y < 0.01f) break;
        }
        return path;
    }
    std::string previousRoot_;
};

// The coins of an arc follow the hero's jump: at the speed a run starts and
// at its top speed there is a moment to swipe up at which the hero clears
// what stands under the arc and passes through every coin of it.
TEST_F(ShippedJumpTest, EveryCoinArcIsTheJumpOverWhatStandsUnderIt) {
    const std::vector<eng::shapes::Shape> jump = RecordJump();
    ASSERT_GT(jump.size(), 20u);
    float apex = 0;
    for (const auto& b : jump) apex = std::max(apex, b.min.y);
    ASSERT_GT(apex, 3.0f) << "the hero did not jump";

    const auto* track = eng::Content::LoadPrefab("world/TerrainManager")->GetComponent<TerrainController>();
    const auto* pool = eng::Content::LoadPrefab("environments/waterpark")->GetComponent<CreatePoolTerrains>();
    std::set<std::string> codes;
    for (int scene : track->listIndexScenesNormal)
        for (const std::string& c : pool->listSceneTerrain[static_cast<size_t>(scene)].listTerrain) codes.insert(c);
    const int barrierLayer = eng::Layers::NameToLayer("ZKT-Barrier");
    int arcs = 0;
    for (const float speedGame : {0.78f, Modules::maxSpeedGame}) {
        // World units the track runs in one frame.
        const float step = track->numEditSpeed * speedGame * kFrame;
        for (const std::string& code : codes) {
            eng::GameObject* piece = W().Instantiate(*eng::Content::LoadPrefab("pieces/" + code));
            piece->SetPosition(eng::Vec3{0, 0, 500});   // away from the recorded hero
            std::vector<eng::Collider*> obstacles, all;
            piece->Find("Displays")->GetComponentsInChildren(all, true);
            for (eng::Collider* c : all)
                if (!c->isTrigger && c->gameObject()->layer == barrierLayer) obstacles.push_back(c);
            eng::GameObject* lines = piece->Find("CoinDisplays");
            for (int i = 0; i < lines->childCount(); ++i) {
                eng::GameObject* line = lines->GetChild(i);
                std::set<float> heights;
                for (int k = 0; k < line->childCount(); ++k) heights.insert(line->GetChild(k)->localPosition.y);
                if (heights.size() < 3 || *heights.begin() > 0.5f) continue;   // not an arc
                ++arcs;
                SCOPED_TRACE(code + "/" + line->name + " at speed " + std::to_string(speedGame));
                std::vector<eng::shapes::Shape> coins;
                for (int k = 0; k < line->childCount(); ++k)
                    if (line->GetChild(k)->localPosition.y > 0.5f)   // the low ones are run through
                        coins.push_back(eng::detail::WorldShape(*line->GetChild(k)->GetComponent<eng::Collider>()));
                const float x = coins.front().center.x, from = coins.front().center.z, to = coins.back().center.z;
                std::vector<eng::shapes::Shape> under;
                for (const eng::Collider* c : obstacles) {
                    const eng::shapes::Shape b = eng::detail::WorldShape(*c);
                    if (b.max.x > x - 1 && b.min.x < x + 1 && b.max.z > from && b.min.z < to) under.push_back(b);
                }
                EXPECT_FALSE(under.empty()) << "an arc over nothing";
                // Swipe up when the hero is at `start`; frame f has it at start + f * step.
                bool found = false;
                for (float start = from - 40; start < from + 1 && !found; start += 0.25f) {
                    std::vector<bool> touched(coins.size(), false);
                    bool hits = false;
                    for (size_t f = 0; f < jump.size() && !hits; ++f) {
                        eng::shapes::Shape hero = jump[f];
                        hero.Translate(eng::Vec3{x - hero.center.x, 0, start + static_cast<float>(f + 1) * step - hero.center.z});
                        eng::shapes::Contact contact;
                        for (const auto& b : under)
                            hits = hits || (eng::shapes::Collide(hero, b, 0, contact, false) && contact.depth > 0);
                        for (size_t k = 0; k < coins.size(); ++k)
                            touched[k] = touched[k] || eng::shapes::Collide(hero, coins[k], 0, contact, false);
                    }
                    found = !hits && std::find(touched.begin(), touched.end(), false) == touched.end();
                }
                EXPECT_TRUE(found) << "no jump clears the obstacle and takes every coin of the arc";
            }
        }
    }
    EXPECT_GT(arcs, 0);
}

class ItemKindContentTest : public TempContentTest {};

// A misspelt kind would be a coin (the default) or nothing at all in a run;
// it is refused when the content is loaded, naming the file and the field,
// by the game and by the content checker.
TEST_F(ItemKindContentTest, AnUnknownKindIsRefusedWithFileAndField) {
    Write("prefabs/items/rocket.json", R"({"name": "Rocket", "layer": "ZKT-Item",
        "components": [{"type": "ItemInformation", "typeItem": "rocket"},
                       {"type": "SphereCollider", "isTrigger": true, "radius": 1}]})");
    std::string msg = "(no error)";
    try {
        eng::Content::LoadPrefab("items/rocket");
    } catch (const eng::ContentError& e) {
        msg = e.what();
    }
    EXPECT_NE(msg.find("prefabs/items/rocket.json"), std::string::npos) << msg;
    EXPECT_NE(msg.find("ItemInformation.typeItem"), std::string::npos) << msg;
    EXPECT_NE(msg.find("\"rocket\""), std::string::npos) << msg;

#ifdef QUORVEX_CHECKER
    if (!fs::exists(QUORVEX_CHECKER)) GTEST_SKIP() << "content_check is not built";
    const std::string err = dir_.string() + "_stderr.txt";
    const std::string cmd = std::string(QUORVEX_CHECKER) + " " + dir_.string() + " >/dev/null 2>" + err;
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    std::ifstream in(err);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(out.find("prefabs/items/rocket.json"), std::string::npos) << out;
    EXPECT_NE(out.find("ItemInformation.typeItem: unknown value \"rocket\""), std::string::npos) << out;
    fs::remove(err);
#endif
}

}  // namespace
