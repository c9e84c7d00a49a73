/*
 * Drives the sky-item controller one physics step at a time and checks which coins and pickups it
 * shows, where it lays them and when it clears them. Build makes a pool of hidden sky objects and
 * a single track piece; Run slides that piece toward the hero before stepping, so the distance
 * travelled decides when the next coin fits. Tests steer the controller by writing its lane,
 * counter and chance fields after Build, then read those fields and the objects' positions back.
 * Build turns the jetpack flag on, so trampoline tests must swap the flags before their first
 * step.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "game/runner/ItemInformation.h"
#include "game/world/HighItemsController.h"
#include "game/world/PlayParticle.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "world/PopulationFixture.h"

namespace {

class HighItemsControllerTest : public PopulationTest {
protected:
    void SetUp() override {
        PopulationTest::SetUp();
        // A default set of 30 coins and no pickups. Tests that need another set call Build again,
        // which starts from a fresh population state.
        Build(30, {});
    }

    // The item pool with `coins` sky coins and sky pickups of the given
    // kinds, all hidden, and one laid piece at z = 100 as the newest.
    void Build(int coins, const std::vector<TypeItems>& items) {
        ResetPopulationState();
        Modules::useRocket = true;
        // The pool is switched on only after both lists are filled, so the controller never runs
        // with a half-built pool.
        pool_ = MakeHidden("PoolOthers");
        high_ = pool_->AddComponent<HighItemsController>();
        for (int i = 0; i < coins; ++i) high_->listCoins.push_back(MakeSkyObject("coin" + std::to_string(i), TypeItems::coin));
        for (size_t i = 0; i < items.size(); ++i)
            high_->listItems.push_back(MakeSkyObject("item" + std::to_string(i), items[i]));
        pool_->SetActive(true);
        Modules::poolOthers = pool_;

        // The track controller is only asked for its newest piece here.
        eng::GameObject* track = MakeHidden("Track");
        auto* terrain = track->AddComponent<TerrainController>();
        // The instance is set by hand because the track object is never switched on here.
        TerrainController::instance = terrain;
        piece_ = W().CreateGameObject("Piece");
        piece_->SetPosition(eng::Vec3{0, 0, 100});
        terrain->listShowTerrain.push_back(piece_->AddComponent<TerrainInformation>());
    }
    eng::GameObject* MakeSkyObject(const std::string& name, TypeItems kind) {
        eng::GameObject* o = W().CreateGameObject(name, pool_);
        auto* item = o->AddComponent<ItemInformation>();
        item->typeItem = kind;
        // Marks the object as a sky item. It is left inactive because the controller looks for
        // hidden objects when it needs something to lay.
        item->heightItem = true;
        W().CreateGameObject("mesh", o);
        o->SetActive(false);
        return o;
    }
    // The track moves toward the hero by dz, then one physics step.
    void Run(float dz) {
        // Laid coins are children of the piece, so this moves them too. Moving before stepping
        // lets the controller measure the gap to the last coin at its new place.
        piece_->Translate(eng::Vec3{0, 0, -dz});
        Step();
    }
    std::vector<eng::GameObject*> Shown(const std::vector<eng::Ref<eng::GameObject>>& list) const {
        std::vector<eng::GameObject*> out;
        // Tests the whole parent chain and keeps list order, so a coin under a hidden parent does
        // not count as shown.
        for (auto& o : list)
            if (o->activeInHierarchy()) out.push_back(o.get());
        return out;
    }
    // The index is the place in the controller's list, which stays the same when a coin is moved
    // from the pool to the piece.
    eng::GameObject* Coin(int i) const { return high_->listCoins[static_cast<size_t>(i)].get(); }

    // These three are replaced by each Build. A pointer taken before a second Build belongs to the
    // earlier set.
    eng::GameObject* pool_ = nullptr;
    eng::GameObject* piece_ = nullptr;
    HighItemsController* high_ = nullptr;
};

TEST_F(HighItemsControllerTest, FirstCoinOfAFlightStartsALaneRunOnTheNewestPiece) {
    // With the old and the new lane equal there is no lane change to smooth, so the coin stands at
    // the full offset, x = 5 * 1.
    high_->indexLane = 1;
    high_->oldLane = 1;
    Step();
    ASSERT_EQ(Shown(high_->listCoins).size(), 1u);
    eng::GameObject* coin = Coin(0);
    EXPECT_EQ(coin->position(), (eng::Vec3{5, 27, 50}));
    EXPECT_EQ(coin->parent(), piece_);
    EXPECT_TRUE(coin->GetComponent<ItemInformation>()->startNow);
    EXPECT_EQ(high_->runCoinLane, 1);
    // The run length is drawn at random, so only its bounds can be checked: 15 to 29 coins.
    EXPECT_GE(high_->totalCoinLane, 15);
    EXPECT_LE(high_->totalCoinLane, 29);
    EXPECT_FALSE(high_->lockAllItem);

    // It rides with the track.
    Run(10);
    EXPECT_EQ(coin->position().z, 40);
}

// Coins enter at z = 50 and need a gap of 5. After 2.5 the last coin is at 47.5 and nothing is
// laid; after another 2.5 it is at 45 and the second coin takes 50.
TEST_F(HighItemsControllerTest, CoinsAreLaidOneSpacingApart) {
    Step();
    Run(2.5f);   // the last coin at 47.5: too close still
    EXPECT_EQ(Shown(high_->listCoins).size(), 1u);
    Run(2.5f);   // at 45: room for the next
    ASSERT_EQ(Shown(high_->listCoins).size(), 2u);
    EXPECT_EQ(Coin(1)->position().z, 50);
    EXPECT_EQ(Coin(0)->position().z, 45);
    EXPECT_EQ(high_->oldIndexCoins, 1);
    EXPECT_EQ(high_->runCoinLane, 2);

    // Puts the end of the run out of reach, so no lane change can disturb the row.
    high_->totalCoinLane = 100;
    for (int i = 0; i < 5; ++i) Run(5);
    ASSERT_EQ(Shown(high_->listCoins).size(), 7u);
    // The oldest coin is the nearest: the first has moved from 45 to 20 in five runs of 5, and the
    // seventh has just been laid at 50.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Coin(i)->position().z, 20 + 5 * i) << i;
}

TEST_F(HighItemsControllerTest, TheCoinAfterALaneChangeIsHalfWay) {
    struct Row { int oldLane, newLane; float halfX; };
    const Row rows[] = {{0, 1, 2.5f}, {0, -1, -2.5f}, {1, 0, 2.5f}, {-1, 0, -2.5f}};
    for (const Row& r : rows) {
        Build(30, {});
        // The first coin is laid before the lanes are changed, so the change falls on the second
        // coin.
        Step();
        high_->totalCoinLane = 100;
        high_->oldLane = r.oldLane;
        high_->indexLane = r.newLane;
        Run(5);
        // The transition coin stands at the mean of both lanes, for example 5 * (0 + 1) / 2 = 2.5.
        // Laying it also brings oldLane up to the new lane, so the coin after it gets the full
        // offset.
        EXPECT_EQ(Coin(1)->position().x, r.halfX) << r.oldLane << " -> " << r.newLane;
        EXPECT_EQ(high_->oldLane, r.newLane);
        Run(5);
        EXPECT_EQ(Coin(2)->position().x, 5.0f * r.newLane) << r.oldLane << " -> " << r.newLane;
    }
}

// A run ends when its counter reaches totalCoinLane. From a side lane the next run goes to the
// middle; from the middle it goes to a random side. The counter then restarts at 1 with a newly
// drawn length.
TEST_F(HighItemsControllerTest, ALaneRunEndsIntoTheMiddleOrOutToASide) {
    std::set<int> sidesSeen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (int from : {0, 1, -1}) {
            Build(30, {});
            // Seeded after Build, so that nothing drawn during the set-up can shift the sequence
            // under test.
            eng::Random::InitState(seed);
            high_->indexLane = high_->oldLane = from;
            Step();
            high_->totalCoinLane = 3;
            Run(5);
            Run(5);   // counter 3: the run ends
            EXPECT_EQ(high_->oldLane, from);
            EXPECT_EQ(high_->runCoinLane, 1);
            EXPECT_GE(high_->totalCoinLane, 15);
            EXPECT_LE(high_->totalCoinLane, 29);
            if (from != 0) {
                EXPECT_EQ(high_->indexLane, 0);
            } else {
                EXPECT_TRUE(high_->indexLane == 1 || high_->indexLane == -1);
                sidesSeen.insert(high_->indexLane);
            }
            Run(5);
            // One end of the change is the middle lane in both cases, so the half-way point is 2.5
            // times whichever lane is not 0.
            const float lane = static_cast<float>(from != 0 ? from : high_->indexLane);
            EXPECT_EQ(Coin(3)->position().x, 2.5f * lane) << "half-way into the new lane";
        }
    }
    // Over the 12 seeds both sides must turn up, which a fixed choice of side would fail.
    EXPECT_EQ(sidesSeen.size(), 2u);
}

TEST_F(HighItemsControllerTest, SkyPickupsAreConsideredOnceAtTheHalfCounter) {
    // round(0.5 * x), halves to even.
    struct Row { float rangeX; int counter; };
    // The counter comes from the lower bound of rangeChange: 15 gives 7.5 and so 8, 13 gives 6.5
    // and so 6, 17 gives 8.5 and so 8. Rounding halves upward would give 7 and 9 for the last two.
    for (const Row r : {Row{15, 8}, Row{13, 6}, Row{16, 8}, Row{17, 8}}) {
        Build(40, {TypeItems::magnet, TypeItems::key, TypeItems::sneaker, TypeItems::xpoint});
        Modules::useRocket = false;
        Modules::useJumper = true;   // the trampoline lays pickups at every run
        high_->rangeChange = eng::Vec2{r.rangeX, 30};
        high_->percentItems = 0;
        Step();
        // The first step leaves the counter at 1 and twelve runs bring it to 13, so a length of 25
        // keeps the whole loop inside one lane run.
        high_->totalCoinLane = 25;
        int laidAt = -1;
        for (int i = 0; i < 12; ++i) {
            Run(5);
            const size_t shown = Shown(high_->listItems).size();
            if (shown > 0 && laidAt < 0) {
                // Records only the first appearance; the check after the loop shows that no
                // further pickups followed.
                laidAt = high_->runCoinLane;
                EXPECT_EQ(shown, 2u);
            }
        }
        EXPECT_EQ(laidAt, r.counter) << r.rangeX;
        EXPECT_EQ(Shown(high_->listItems).size(), 2u) << "once per lane run";
    }
}

TEST_F(HighItemsControllerTest, TrampolineLaysTwoPickupsBesideTheRunIncludingFlightPowerUps) {
    struct Row { int lane; float x0, x1; };
    // The two pickups take the lanes the coins are not using, so a run in lane -1 leaves x = 0 and
    // x = 5.
    for (const Row r : {Row{-1, 0, 5}, Row{1, 0, -5}, Row{0, -5, 5}}) {
        Build(30, {TypeItems::jetpack, TypeItems::hoverbike});
        Modules::useRocket = false;
        Modules::useJumper = true;
        high_->percentItems = 0;
        high_->indexLane = high_->oldLane = r.lane;
        Step();
        high_->totalCoinLane = 25;
        // One coin from the first step and seven more bring the counter to 8, the step that lays
        // the pickups. That is why they still stand at z = 50 below.
        for (int i = 0; i < 7; ++i) Run(5);
        auto shown = Shown(high_->listItems);
        ASSERT_EQ(shown.size(), 2u) << r.lane;
        // A set, because which pickup gets which lane does not matter.
        std::set<float> xs;
        for (eng::GameObject* item : shown) {
            xs.insert(item->position().x);
            EXPECT_EQ(item->position().y, 27);
            EXPECT_EQ(item->position().z, 50);
            EXPECT_EQ(item->parent(), piece_);
            EXPECT_TRUE(item->GetComponent<ItemInformation>()->startNow);
        }
        EXPECT_EQ(xs, (std::set<float>{r.x0, r.x1})) << r.lane;
    }
}

// With the jetpack the number of pickups is random and flight power-ups are left out, so only the
// magnet and the key can be chosen. Forty seeds must produce both counts.
TEST_F(HighItemsControllerTest, JetpackPickupsAreOneOrTwoAndNeverFlightPowerUps) {
    std::set<size_t> counts;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Build(30, {TypeItems::jetpack, TypeItems::magnet, TypeItems::hoverbike, TypeItems::key});
        eng::Random::InitState(seed);
        high_->percentItems = 100;
        high_->indexLane = high_->oldLane = 1;
        Step();
        high_->totalCoinLane = 25;
        for (int i = 0; i < 7; ++i) Run(5);
        auto shown = Shown(high_->listItems);
        counts.insert(shown.size());
        for (eng::GameObject* item : shown) {
            const TypeItems kind = item->GetComponent<ItemInformation>()->typeItem;
            EXPECT_TRUE(kind == TypeItems::magnet || kind == TypeItems::key) << seed;
            if (shown.size() == 1) {
                EXPECT_EQ(item->position().x, 0) << "one pickup goes to the middle lane";
            }
        }
    }
    EXPECT_EQ(counts, (std::set<size_t>{1, 2}));
}

// The jetpack rows fail by having no allowed kind or no chance. The trampoline ignores the chance
// but needs two pickups, one for each free lane, and lays none rather than a single one.
TEST_F(HighItemsControllerTest, TooFewCandidatesLayNothing) {
    struct Row { const char* name; std::vector<TypeItems> items; bool jumper; int percent; };
    const Row rows[] = {
        {"jetpack with only flight power-ups", {TypeItems::jetpack, TypeItems::hoverbike}, false, 100},
        {"trampoline needs two", {TypeItems::magnet}, true, 0},
        {"jetpack at chance 0", {TypeItems::magnet, TypeItems::key}, false, 0},
    };
    for (const Row& r : rows) {
        Build(30, r.items);
        Modules::useJumper = r.jumper;
        Modules::useRocket = !r.jumper;
        high_->percentItems = r.percent;
        Step();
        high_->totalCoinLane = 25;
        for (int i = 0; i < 10; ++i) Run(5);
        EXPECT_TRUE(Shown(high_->listItems).empty()) << r.name;
    }
}

TEST_F(HighItemsControllerTest, NoCoinWhileEveryCoinShowsAndTheLowestHiddenOneIsReused) {
    Build(3, {});
    Step();
    high_->totalCoinLane = 100;
    Run(5);
    Run(5);
    EXPECT_EQ(Shown(high_->listCoins).size(), 3u);
    // There is room for a fourth coin but none is hidden, so the counter must stay at 3.
    Run(5);
    EXPECT_EQ(high_->runCoinLane, 3);
    Coin(0)->SetActive(false);   // collected
    // The track need not move: the gap left by the previous run is still open, so the freed coin
    // is laid at once.
    Run(0);
    EXPECT_TRUE(Coin(0)->activeSelf());
    EXPECT_EQ(Coin(0)->position().z, 50);
    EXPECT_EQ(high_->oldIndexCoins, 0);
}

TEST_F(HighItemsControllerTest, EverythingInTheSkyIsClearedOnceTheFlightEnds) {
    Build(30, {TypeItems::magnet, TypeItems::key});
    Modules::useRocket = false;
    Modules::useJumper = true;
    Step();
    high_->totalCoinLane = 25;
    for (int i = 0; i < 8; ++i) Run(5);
    ASSERT_FALSE(Shown(high_->listCoins).empty());
    ASSERT_FALSE(Shown(high_->listItems).empty());

    // Neither flight flag is set now, which the controller takes as the end of the flight.
    Modules::useJumper = false;
    Step();
    EXPECT_TRUE(Shown(high_->listCoins).empty());
    EXPECT_TRUE(Shown(high_->listItems).empty());
    EXPECT_TRUE(high_->lockAllItem);

    // Not again: a coin shown by someone else afterwards stays.
    Coin(5)->SetActive(true);
    Step();
    EXPECT_TRUE(Coin(5)->activeSelf());
}

TEST_F(HighItemsControllerTest, NothingOutsidePlay) {
    for (StatusGame s : {StatusGame::menu, StatusGame::flyScene, StatusGame::over}) {
        // Build leaves the jetpack flag on, so the game status alone must hold the controller
        // back.
        Build(30, {});
        Modules::statusGame = s;
        Step(3);
        EXPECT_TRUE(Shown(high_->listCoins).empty()) << static_cast<int>(s);
        EXPECT_TRUE(high_->lockAllItem);
    }
}

TEST_F(HighItemsControllerTest, EffectsUseTheFirstFreeHolderAndDropTheRequestWhenAllPlay) {
    std::vector<PlayParticle*> bursts;
    std::vector<eng::ParticleSystem*> emitters;
    for (int i = 0; i < 2; ++i) {
        eng::GameObject* holder = W().CreateGameObject("burst" + std::to_string(i), pool_);
        bursts.push_back(holder->AddComponent<PlayParticle>());
        for (int k = 0; k < 2; ++k) {
            auto* e = W().CreateGameObject("emitter", holder)->AddComponent<eng::ParticleSystem>();
            // Long enough that no emitter finishes by itself during the test; a holder becomes
            // free only when the test stops it.
            e->duration = 10;
            emitters.push_back(e);
        }
        high_->listParEatCoins.push_back(bursts.back());
    }
    high_->PlayEffectEatCoins(eng::Vec3{1, 2, 3});
    EXPECT_TRUE(emitters[0]->IsPlaying());
    EXPECT_TRUE(emitters[1]->IsPlaying());
    EXPECT_EQ(bursts[0]->gameObject()->position(), (eng::Vec3{1, 2, 3}));
    high_->PlayEffectEatCoins(eng::Vec3{4, 5, 6});
    EXPECT_TRUE(bursts[1]->IsPlay());
    EXPECT_EQ(bursts[1]->gameObject()->position(), (eng::Vec3{4, 5, 6}));
    high_->PlayEffectEatCoins(eng::Vec3{7, 8, 9});
    // Both holders are busy, so neither may jump to the new place and cut off a burst that is
    // still playing.
    EXPECT_EQ(bursts[0]->gameObject()->position(), (eng::Vec3{1, 2, 3}));
    EXPECT_EQ(bursts[1]->gameObject()->position(), (eng::Vec3{4, 5, 6}));
    // Free again once its first emitter is done.
    emitters[0]->Stop();
    // The second emitter of this holder is still running; the first alone decides whether the
    // holder is free.
    high_->PlayEffectEatCoins(eng::Vec3{7, 8, 9});
    EXPECT_EQ(bursts[0]->gameObject()->position(), (eng::Vec3{7, 8, 9}));

    // Coin sparkles attach to the coin at its origin.
    eng::GameObject* sparkleObject = W().CreateGameObject("sparkle", pool_);
    // An offset that must be gone after attaching. If it were kept, the sparkle would stand at (9,
    // 9, 49) instead of on the coin.
    sparkleObject->localPosition = eng::Vec3{9, 9, 9};
    auto* sparkle = sparkleObject->AddComponent<eng::ParticleSystem>();
    sparkle->duration = 10;
    high_->listParCoins.push_back(sparkle);
    eng::GameObject* coinA = W().CreateGameObject("coinA");
    coinA->SetPosition(eng::Vec3{0, 0, 40});
    high_->PlayEffectCoin(coinA);
    EXPECT_EQ(sparkleObject->parent(), coinA);
    EXPECT_EQ(sparkleObject->position(), (eng::Vec3{0, 0, 40}));
    EXPECT_TRUE(sparkle->IsPlaying());
    eng::GameObject* coinB = W().CreateGameObject("coinB");
    high_->PlayEffectCoin(coinB);
    EXPECT_EQ(sparkleObject->parent(), coinA) << "every sparkle busy: dropped";
    // A coin hidden under its sparkle gives it back.
    coinA->SetActive(false);
    // The sparkle is a child of the hidden coin, so it is inactive too and counts as free. Moving
    // it to a visible coin makes it active again.
    high_->PlayEffectCoin(coinB);
    EXPECT_EQ(sparkleObject->parent(), coinB);
    EXPECT_TRUE(sparkleObject->activeInHierarchy());
}

}  // namespace
