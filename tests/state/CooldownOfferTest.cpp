// The free key and free hoverboard offers, opened from their shipped
// dialogs on a pinned clock: the wait after a claim, the claim and its
// grant, closing, and a clock that was set back.
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "game/screens/CooldownOffer.h"

namespace {

// Claims are stamped at this moment and waits are counted from it, so it has to equal the time the
// game clock shows when a test starts.
const DateTime kNow{2024, 3, 5, 10, 30, 0};

class CooldownOfferTest : public statetest::StateTest {
protected:
    // The world is emptied after Launch, so the ticks in a test drive only what the test itself
    // opens. The content root points at the shipped files because the dialogs are opened from
    // their real prefabs.
    void SetUp() override {
        StateTest::SetUp();
        Launch();   // the save layer's key is the device's from here on
        eng::World::Get().Clear();
        eng::Content::SetRoot(QUORVEX_CONTENT_DIR);
    }
    void TearDown() override {
        eng::World::Get().Clear();
        StateTest::TearDown();
    }
    // Whole seconds of the game's clock, one frame each: the dialog checks once a second.
    static void Seconds(int n) {
        for (int i = 0; i < n; ++i) eng::World::Get().Tick(1.0f);
    }
    // The last claim's stamp, as SaveNewDateTime writes it.
    static void ClaimedAt(const std::string& record, const DateTime& when) {
        auto& prefs = Prefs();
        // Six integers per record, such as GetKeyYear and GetKeySecond. Modules::LoadOldDateTime
        // reads them back as one time, which the tests below use to see whether a claim was
        // stamped anew.
        prefs.SetInt(record + "Year", when.year);
        prefs.SetInt(record + "Month", when.month);
        prefs.SetInt(record + "Day", when.day);
        prefs.SetInt(record + "Hour", when.hour);
        prefs.SetInt(record + "Minute", when.minute);
        prefs.SetInt(record + "Second", when.second);
    }
    static std::string Status(const CooldownOffer* d) { return d->textStatus->text; }
    static float Bar(const CooldownOffer* d) { return d->runProgress->fillAmount; }
};

TEST_F(CooldownOfferTest, TheKeyOfferWaitsFifteenSecondsAfterAClaim) {
    ClaimedAt("GetKey", kNow);
    CooldownOffer* dialog = CooldownOffer::Open("screens/CooldownKey");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->textTitle->text, "GET KEYS");
    EXPECT_EQ(dialog->textInfo->text, "Click the button below to get free <color=orange>KEYS</color>.");
    struct Row {
        int after;   // seconds since the claim
        bool claimable;
        const char* status;
        float bar;
    };
    // The bar is the share of the 15 seconds that has passed, so 14 seconds gives 14/15, and it
    // stays at 1 after that. The rows at 14 and 15 pin the exact second at which the offer opens.
    const Row rows[] = {{0, false, "Please wait!", 0.0f},   {1, false, "Please wait!", 1 / 15.0f},
                        {14, false, "Please wait!", 14 / 15.0f}, {15, true, "Click view", 1.0f},
                        {40, true, "Click view", 1.0f}};
    int at = 0;
    for (const Row& r : rows) {
        // Rows give the time since the claim, so only the difference is ticked: 0, 1, 13, 1 and 25
        // seconds. They must stay in rising order, as the clock cannot be ticked back.
        Seconds(r.after - at);
        at = r.after;
        dialog->UpdateTime();   // as its once-a-second check does
        EXPECT_EQ(dialog->allowClick, r.claimable) << r.after << " s";
        EXPECT_EQ(Status(dialog), r.status) << r.after << " s";
        EXPECT_NEAR(Bar(dialog), r.bar, 1e-4f) << r.after << " s";
    }
    EXPECT_EQ(CooldownKey::THIS.get(), dialog);
}

TEST_F(CooldownOfferTest, ClaimingTooEarlyGrantsNothing) {
    ClaimedAt("GetKey", kNow);
    Modules::totalKey = 3;
    CooldownOffer* dialog = CooldownOffer::Open("screens/CooldownKey");
    // Five of the fifteen seconds, so the press comes while the offer is still closed.
    Seconds(5);
    dialog->ButtonViewAdsClick();
    EXPECT_EQ(Modules::totalKey, 3);
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), kNow) << "the cool-down goes on from the last claim";
}

TEST_F(CooldownOfferTest, AClaimGrantsAKeySavesItRestartsTheWaitAndCloses) {
    // Claimed a minute before the start, so the offer is open from the dialog's first check.
    ClaimedAt("GetKey", GameClock::AddSeconds(kNow, -60));
    Modules::totalKey = 3;
    // Held by Ref and not by a plain pointer, because the dialog is destroyed during the test and
    // the Ref then tests false.
    eng::Ref<CooldownOffer> dialog = CooldownOffer::Open("screens/CooldownKey");
    eng::World::Get().Tick(0.02f);
    ASSERT_TRUE(dialog->allowClick);
    // Moves the clock away from its start, so the stamp checked below must be the time of the
    // press and not the time the dialog opened.
    Seconds(2);
    const DateTime claimedAt = GameClock::Now();
    dialog->ButtonViewAdsClick();
    EXPECT_EQ(Modules::totalKey, 4);
    EXPECT_EQ(Modules::itemBonusViewAds, "Key");
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), claimedAt);
    EXPECT_FALSE(dialog->allowClick);
    dialog->ButtonViewAdsClick();   // a second press while it closes
    EXPECT_EQ(Modules::totalKey, 4);
    // Closing takes some time after the press; half a second is enough for the dialog to be gone.
    eng::World::Get().Tick(0.5f);
    EXPECT_FALSE(dialog) << "the dialog closes after the grant";
    EXPECT_FALSE(CooldownKey::THIS);

    // Starts the game again on the same save, so the 4 must come from what the claim stored and
    // not from memory.
    Reopen();
    Launch();
    EXPECT_EQ(Modules::totalKey, 4);

    // Opened again right away: waiting again.
    CooldownOffer* again = CooldownOffer::Open("screens/CooldownKey");
    eng::World::Get().Tick(0.02f);
    EXPECT_FALSE(again->allowClick);
    EXPECT_EQ(Status(again), "Please wait!");
}

TEST_F(CooldownOfferTest, TheHoverboardOfferGrantsFiveUpToTheCap) {
    struct Row {
        int before, cap, after;
    };
    // A claim adds 5 but stops at the cap: 2 becomes 7, 9 would be 14 and stops at 12, and a full
    // stock of 12 stays as it is.
    const Row rows[] = {{2, 9999, 7}, {9, 12, 12}, {12, 12, 12}};
    for (const Row& r : rows) {
        // Counted from the clock now and not from kNow, because the rows before have moved the
        // clock on. Exactly 15 seconds is the first moment a claim is allowed.
        ClaimedAt("GetSkis", GameClock::AddSeconds(GameClock::Now(), -15));
        Modules::totalSkis = r.before;
        Modules::maxHoverboard = r.cap;
        CooldownOffer* dialog = CooldownOffer::Open("screens/CooldownSkis");
        ASSERT_TRUE(dialog);
        eng::World::Get().Tick(0.02f);
        EXPECT_EQ(dialog->textTitle->text, "GET HOVERBOARD");
        ASSERT_TRUE(dialog->allowClick) << "15 s after the claim";
        dialog->ButtonViewAdsClick();
        EXPECT_EQ(Modules::totalSkis, r.after) << r.before << " with the cap " << r.cap;
        EXPECT_EQ(Modules::itemBonusViewAds, "Skis");
        EXPECT_EQ(dialog->textNumMenu->text, std::to_string(r.after));
        // Lets this dialog close before the next row opens its own.
        eng::World::Get().Tick(0.5f);
    }
}

TEST_F(CooldownOfferTest, AClockSetBackKeepsTheStockAndStartsTheWaitOver) {
    struct Row {
        const char* prefab;
        const char* record;
        // Points at the counter the offer fills, so one loop can set and check both stocks.
        int* stock;
    };
    const Row rows[] = {{"screens/CooldownKey", "GetKey", &Modules::totalKey},
                        {"screens/CooldownSkis", "GetSkis", &Modules::totalSkis}};
    for (const Row& r : rows) {
        // The last claim was stamped an hour ahead of the clock now.
        ClaimedAt(r.record, GameClock::AddSeconds(GameClock::Now(), 3600));
        *r.stock = 7;
        CooldownOffer* dialog = CooldownOffer::Open(r.prefab);
        ASSERT_TRUE(dialog);
        eng::World::Get().Tick(0.02f);
        EXPECT_EQ(*r.stock, 7) << r.record;
        EXPECT_EQ(dialog->textNumMenu->text, "7") << r.record;
        // The stamp from the future is replaced by the present time. Left alone, it would hold the
        // offer back for an hour and 15 seconds.
        EXPECT_EQ(Modules::LoadOldDateTime(r.record), GameClock::Now()) << r.record << ": the wait starts now";
        EXPECT_FALSE(dialog->allowClick) << r.record;
        EXPECT_EQ(Status(dialog), "Please wait!") << r.record;
        Seconds(15);
        EXPECT_TRUE(dialog->allowClick) << r.record << ": claimable 15 s later, not an hour";
        // Closed without claiming, so the stock is untouched and the next row starts with no
        // dialog open.
        dialog->ButtonCloseClick();
        eng::World::Get().Tick(0.5f);
    }
}

TEST_F(CooldownOfferTest, TheDialogSpeaksThePlayersLanguage) {
    Modules::indexLanguage = 3;
    ClaimedAt("GetSkis", kNow);
    CooldownOffer* dialog = CooldownOffer::Open("screens/CooldownSkis");
    eng::World::Get().Tick(0.02f);
    EXPECT_EQ(dialog->textTitle->text, "Bekommen HOVERBOARD");
    EXPECT_EQ(dialog->textInfo->text,
              "Klicke auf die Schaltfläche unten, um ein kostenloses <color=green>HOVERBOARD</color> zu erhalten.");
    EXPECT_EQ(Status(dialog), "Bitte warten!");
    // The language is shared by all tests, and the others expect the English texts, so it goes
    // back to 0.
    Modules::indexLanguage = 0;
}

TEST_F(CooldownOfferTest, ClosingStopsTheChecksAndRemovesTheDialog) {
    ClaimedAt("GetKey", kNow);
    eng::Ref<CooldownOffer> dialog = CooldownOffer::Open("screens/CooldownKey");
    eng::World::Get().Tick(0.02f);
    dialog->ButtonCloseClick();
    // Runs well past the 15-second wait, so a check still scheduled for the closed dialog would
    // have come due in this time.
    Seconds(20);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(CooldownKey::THIS);
}

}  // namespace
