/*
 * Builds small track pieces by hand and checks how a piece collects its content and puts it back
 * when it is laid again. GetStart comes first: it fills the display and substitute lists and, at
 * matching indexes, their design positions. Restart then uses those lists, either at once (false)
 * or spread over the following frames (true), so the spread tests advance the world with Tick
 * before looking at results. The tests read the outcome from active flags, local positions and the
 * startNow flag of the components.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/runner/BarrierController.h"
#include "game/runner/ItemInformation.h"
#include "game/world/TerrainInformation.h"
#include "world/PopulationFixture.h"

namespace {

class TerrainInformationTest : public PopulationTest {
protected:
    // A laid piece (active) whose content holders start empty.
    TerrainInformation* MakePiece() {
        // Replaces piece_ with a new object, so containers a test creates afterwards with piece_
        // as parent belong to the latest piece. Call this before using piece_.
        piece_ = W().CreateGameObject("Piece");
        auto* info = piece_->AddComponent<TerrainInformation>();
        // Both coin holders are set because GetStart logs an error for a missing one, as the data
        // error test shows for coinInsteads. The other containers are left for each test to fill
        // in.
        info->coinDisplays = W().CreateGameObject("CoinDisplays", piece_);
        info->coinInsteads = W().CreateGameObject("CoinInsteads", piece_);
        return info;
    }
    // The ItemInformation component is what makes the object count as a pickup. The z given here
    // doubles as a marker, since tests recognise an entry's stored design position by it.
    static eng::GameObject* Pickup(const std::string& name, eng::GameObject* parent, float z,
                                   TypeItems kind = TypeItems::key) {
        eng::GameObject* o = W().CreateGameObject(name, parent);
        o->AddComponent<ItemInformation>()->typeItem = kind;
        o->localPosition = eng::Vec3{0, 0, z};
        return o;
    }
    // The obstacle counterpart of Pickup: a BarrierController makes the object one entry of its
    // own when the piece is collected.
    static eng::GameObject* Group(const std::string& name, eng::GameObject* parent, float z) {
        eng::GameObject* o = W().CreateGameObject(name, parent);
        o->AddComponent<BarrierController>();
        o->localPosition = eng::Vec3{0, 0, z};
        return o;
    }
    // An empty reference becomes "<gone>", so a lost entry appears as a readable mismatch in the
    // list comparison and is not dereferenced.
    static std::vector<std::string> Names(const std::vector<eng::Ref<eng::GameObject>>& list) {
        std::vector<std::string> out;
        for (auto& o : list) out.push_back(o ? o->name : "<gone>");
        return out;
    }
    // Counts each object's own active flag, whatever its parents' state. Every entry must still
    // exist, as there is no check for empty references here.
    static int CountShown(const std::vector<eng::Ref<eng::GameObject>>& list) {
        int n = 0;
        for (auto& o : list) n += o->activeSelf() ? 1 : 0;
        return n;
    }

    eng::GameObject* piece_ = nullptr;
};

TEST_F(TerrainInformationTest, GetStartCollectsInTheFixedOrderWithDesignPositions) {
    TerrainInformation* info = MakePiece();
    info->containDisplays = W().CreateGameObject("Displays", piece_);
    Group("trainA", info->containDisplays.get(), 10);
    Pickup("magnetB", info->containDisplays.get(), 20, TypeItems::magnet);
    info->containInsteads = W().CreateGameObject("Insteads", piece_);
    Pickup("insteadC", info->containInsteads.get(), 30);

    // Coins sit one level deeper than the contents of containDisplays: the holder's children are
    // lines, and the objects under each line are the entries. The lines themselves do not appear
    // in the expected names.
    eng::GameObject* line1 = W().CreateGameObject("line1", info->coinDisplays.get());
    Pickup("coin1a", line1, 1, TypeItems::coin);
    Pickup("coin1b", line1, 2, TypeItems::coin);
    eng::GameObject* line2 = W().CreateGameObject("line2", info->coinDisplays.get());
    Pickup("coin2a", line2, 3, TypeItems::coin);
    eng::GameObject* spare = W().CreateGameObject("spare", info->coinInsteads.get());
    Pickup("spareA", spare, 4, TypeItems::coin);
    Pickup("spareB", spare, 5, TypeItems::coin);

    // An entry with a component is one display; a plain one lends its children.
    info->listObjectChilds.push_back(Group("barrierD", piece_, 40));
    eng::GameObject* row = W().CreateGameObject("row", piece_);
    Pickup("keyE", row, 50);
    Group("barrierF", row, 60);
    info->listObjectChilds.push_back(row);

    info->GetStart();

    EXPECT_EQ(Names(info->listDisplays),
              (std::vector<std::string>{"trainA", "magnetB", "coin1a", "coin1b", "coin2a", "barrierD", "keyE",
                                        "barrierF"}));
    EXPECT_EQ(Names(info->listInsteads), (std::vector<std::string>{"insteadC", "spareA", "spareB"}));
    // Follows the order of the names above, with a distinct z per entry, so a position stored at
    // the wrong index is caught.
    const std::vector<float> displayZ{10, 20, 1, 2, 3, 40, 50, 60};
    ASSERT_EQ(info->listOriginPointDisplays.size(), displayZ.size());
    for (size_t i = 0; i < displayZ.size(); ++i) EXPECT_EQ(info->listOriginPointDisplays[i].z, displayZ[i]) << i;
    ASSERT_EQ(info->listOriginPointInsteads.size(), 3u);
    EXPECT_EQ(info->listOriginPointInsteads[0].z, 30);
    EXPECT_EQ(info->listOriginPointInsteads[2].z, 5);

    // Collected once, not twice, when the pool builds the piece again.
    info->GetStart();
    // Still 2 from the container, 3 coins, 1 barrier and 2 from the row; collecting again would
    // give 16.
    EXPECT_EQ(info->listDisplays.size(), 8u);
}

TEST_F(TerrainInformationTest, DataErrorsAreLoggedWithThePiece) {
    std::vector<std::string> errors;
    // The sink writes into the local errors vector by reference, so it must not outlive this test.
    // The old sink is put back before the first ASSERT, which could otherwise leave early with
    // this one installed.
    auto old = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    TerrainInformation* info = MakePiece();
    info->codeTerrain = "B07";
    info->coinInsteads.reset();
    eng::GameObject* line = W().CreateGameObject("line", info->coinDisplays.get());
    W().CreateGameObject("bareCoin", line);   // neither obstacle nor pickup
    info->GetStart();
    eng::Log::SetSink(old);

    // Exactly two errors also means that containDisplays, which this test leaves unset, is not
    // reported.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("B07"), std::string::npos);
    EXPECT_NE(errors[0].find("coinInsteads"), std::string::npos);
    EXPECT_NE(errors[1].find("Piece/CoinDisplays/line/bareCoin"), std::string::npos);
    // The piece still works with what it has.
    info->Restart(false);
    EXPECT_TRUE(info->listDisplays[0]->activeSelf());
}

TEST_F(TerrainInformationTest, RestartAtOncePutsEverythingBackAndStartsIt) {
    TerrainInformation* info = MakePiece();
    eng::GameObject* line = W().CreateGameObject("line", info->coinDisplays.get());
    eng::GameObject* coin = Pickup("coin", line, 40, TypeItems::coin);
    // A coin's own child must not become an entry; if it were listed after the coin, the train
    // would no longer be at index 1 below.
    W().CreateGameObject("mesh", coin);
    eng::GameObject* spare = W().CreateGameObject("spare", info->coinInsteads.get());
    eng::GameObject* substitute = Pickup("substitute", spare, 45);
    // Entries from listObjectChilds follow the coins, so the coin is listDisplays[0] and the train
    // is listDisplays[1].
    info->listObjectChilds.push_back(Group("train", piece_, 60));
    info->GetStart();

    // As the previous laying left them: moved, the display hidden, the substitute showing.
    coin->localPosition = eng::Vec3{1, 2, -30};
    coin->SetActive(false);
    substitute->localPosition = eng::Vec3{0, 0, -3};
    info->listDisplays[1]->localPosition = eng::Vec3{0, 0, -50};

    info->Restart(false);

    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(coin->localPosition, (eng::Vec3{0, 0, 40}));
    EXPECT_TRUE(coin->GetComponent<ItemInformation>()->startNow);
    EXPECT_TRUE(coin->GetComponent<ItemInformation>()->checkShowItems);   // its coins wait for the hero
    EXPECT_FALSE(substitute->activeSelf());
    EXPECT_EQ(substitute->localPosition, (eng::Vec3{0, 0, 45}));
    EXPECT_EQ(info->listDisplays[1]->localPosition, (eng::Vec3{0, 0, 60}));
    EXPECT_TRUE(info->listDisplays[1]->GetComponent<BarrierController>()->startNow);
    EXPECT_FALSE(info->startReset);
}

TEST_F(TerrainInformationTest, SpreadResetFinishesAfterCeilOfStepsOverTenFrames) {
    // One step is one substitute hidden, the switch between the two lists, or one display
    // restarted. With 12 substitutes and 3 displays that is 16 steps, so 2 frames at 10 per frame.
    struct Row { int substitutes, displays, frames; };
    const Row rows[] = {
        {5, 40, 5},   // 5 + switch + 4, then 10, 10, 10, the last 6 in frame 5
        {0, 9, 1},    // switch + 9
        {0, 10, 2},   // the tenth display spills into frame 2
        {4, 5, 1},
        {12, 3, 2},
    };
    for (const Row& r : rows) {
        ResetPopulationState();
        TerrainInformation* info = MakePiece();
        eng::GameObject* spare = W().CreateGameObject("spare", info->coinInsteads.get());
        // append, not "s" + std::to_string(i): GCC 12 misreads the latter (-Wrestrict).
        for (int i = 0; i < r.substitutes; ++i) Pickup(std::string("s").append(std::to_string(i)), spare, 50);
        info->containDisplays = W().CreateGameObject("Displays", piece_);
        for (int i = 0; i < r.displays; ++i) Pickup(std::string("d").append(std::to_string(i)), info->containDisplays.get(), 50);
        info->GetStart();
        // Everything starts in the opposite of its final state, so the counts of shown objects
        // measure how far the reset has come.
        for (auto& d : info->listDisplays) d->SetActive(false);
        for (auto& s : info->listInsteads) s->SetActive(true);

        info->Restart(true);
        EXPECT_EQ(CountShown(info->listDisplays), 0) << "nothing happens before the next frame";
        int frames = 0;
        // Displays come back in list order, so the last one being active marks the end. The limit
        // of 100 keeps a stalled reset from looping forever.
        while (!info->listDisplays.back()->activeSelf() && frames < 100) {
            W().Tick(1.0f / 60);
            ++frames;
            if (frames == 1) {
                // The first frame hides at most 10 substitutes: of 12, 2 still show; of 5, none.
                EXPECT_EQ(CountShown(info->listInsteads), std::max(r.substitutes - 10, 0)) << r.substitutes;
            }
            // Steps left for displays after the substitutes and the one switch step. For 5 and 40,
            // frame 1 gives 10 - 5 - 1 = 4 and frame 5 gives 44, clamped to 40; for 12 and 3,
            // frame 1 gives -3, clamped to 0.
            const int budget = frames * info->handelPerTime - r.substitutes - 1;
            EXPECT_EQ(CountShown(info->listDisplays), std::clamp(budget, 0, r.displays)) << "frame " << frames;
        }
        EXPECT_EQ(frames, r.frames) << r.substitutes << " + " << r.displays;
        EXPECT_EQ(frames, static_cast<int>(std::ceil((r.substitutes + 1 + r.displays) / 10.0)));
        // Every display restarted exactly once.
        for (auto& d : info->listDisplays) EXPECT_TRUE(d->GetComponent<ItemInformation>()->startNow);
        // One more frame is allowed before the state is checked, so the reset may clear its flag
        // and counters a frame after the last display.
        W().Tick(1.0f / 60);
        EXPECT_FALSE(info->startReset);
        EXPECT_EQ(info->runReset, 0);
        EXPECT_EQ(info->typeReset, 0);
    }
}

TEST_F(TerrainInformationTest, SpreadResetSendsSubstitutesBackBeforeAnyDisplay) {
    TerrainInformation* info = MakePiece();
    // With two steps per frame the two substitutes use up the whole first frame, leaving the
    // switch and d0 for the second.
    info->handelPerTime = 2;
    eng::GameObject* spare = W().CreateGameObject("spare", info->coinInsteads.get());
    eng::GameObject* s0 = Pickup("s0", spare, 50);
    eng::GameObject* s1 = Pickup("s1", spare, 51);
    info->containDisplays = W().CreateGameObject("Displays", piece_);
    eng::GameObject* d0 = Pickup("d0", info->containDisplays.get(), 60);
    info->GetStart();
    s0->localPosition = eng::Vec3{0, 0, -5};
    d0->SetActive(false);

    info->Restart(true);
    W().Tick(1.0f / 60);
    EXPECT_FALSE(s0->activeSelf());
    EXPECT_FALSE(s1->activeSelf());
    EXPECT_EQ(s0->localPosition.z, 50);
    EXPECT_FALSE(d0->activeSelf()) << "the displays keep their old state meanwhile";
    W().Tick(1.0f / 60);   // the switch, then d0
    EXPECT_TRUE(d0->activeSelf());
}

TEST_F(TerrainInformationTest, AnAtOnceResetCancelsAPendingSpreadReset) {
    TerrainInformation* info = MakePiece();
    info->containDisplays = W().CreateGameObject("Displays", piece_);
    eng::GameObject* d0 = Pickup("d0", info->containDisplays.get(), 60);
    info->GetStart();
    info->Restart(true);
    info->Restart(false);
    EXPECT_FALSE(info->startReset);
    auto* item = d0->GetComponent<ItemInformation>();
    // Cleared by hand after the immediate restart has run, so a true value after the tick can only
    // come from another restart.
    item->startNow = false;
    W().Tick(1.0f / 60);
    EXPECT_FALSE(item->startNow) << "restarted a second time by a stale spread reset";
}

TEST_F(TerrainInformationTest, TwoSidedDecorationFollowsTheReducedEffectsSetting) {
    struct Row { int reducedEffect; bool shown; };
    for (const Row r : {Row{0, true}, Row{1, true}, Row{2, false}}) {
        // Both ways of restarting are checked without a Tick, so even a spread reset must set the
        // decoration inside the Restart call.
        for (bool handleSafe : {false, true}) {
            ResetPopulationState();
            TerrainInformation* info = MakePiece();
            info->objectTwoSide = W().CreateGameObject("TwoSide", piece_);
            // Starts opposite to the expected state, so the check passes only if Restart really
            // changes it.
            info->objectTwoSide->SetActive(!r.shown);
            info->GetStart();
            // Set after GetStart, so the setting has to be read on each Restart and not remembered
            // from collecting.
            Modules::reducedEffect = r.reducedEffect;
            info->Restart(handleSafe);
            EXPECT_EQ(info->objectTwoSide->activeSelf(), r.shown) << r.reducedEffect << " " << handleSafe;
        }
    }
}

}  // namespace
