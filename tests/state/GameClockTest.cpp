/*
 * Pins down the calendar arithmetic behind the game's clock and its text forms. The clock is a
 * start time plus the whole seconds of eng::Time::realtimeSinceStartup, carried through
 * AddSeconds, so the first test guards what the second relies on. Start and engine time are shared
 * state, which is why the clock test resets both when it is done.
 */
#include "game/state/GameClock.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"

TEST(GameClock, AddingSecondsCarriesIntoEveryUnit) {
    struct Row { DateTime from; long long seconds; DateTime to; const char* why; };
    // The last row moves 366 days of 86400 seconds, 31622400 in all, which needs the leap day of
    // 2024 to land exactly on New Year.
    const Row rows[] = {
        {{2024, 3, 5, 10, 30, 0}, 59, {2024, 3, 5, 10, 30, 59}, "within the minute"},
        {{2024, 3, 5, 10, 59, 59}, 1, {2024, 3, 5, 11, 0, 0}, "minute and hour"},
        {{2024, 3, 5, 23, 59, 59}, 1, {2024, 3, 6, 0, 0, 0}, "day"},
        {{2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29, 0, 0, 0}, "leap day"},
        {{2023, 2, 28, 23, 59, 59}, 1, {2023, 3, 1, 0, 0, 0}, "no leap day"},
        {{1900, 2, 28, 12, 0, 0}, 86400, {1900, 3, 1, 12, 0, 0}, "century not a leap year"},
        {{2000, 2, 28, 12, 0, 0}, 86400, {2000, 2, 29, 12, 0, 0}, "400th year is"},
        {{2024, 4, 30, 23, 0, 0}, 3600, {2024, 5, 1, 0, 0, 0}, "30-day month"},
        {{2024, 12, 31, 23, 59, 59}, 1, {2025, 1, 1, 0, 0, 0}, "year"},
        {{2024, 1, 1, 0, 0, 0}, -1, {2023, 12, 31, 23, 59, 59}, "backwards"},
        {{2024, 1, 1, 0, 0, 0}, 366LL * 86400, {2025, 1, 1, 0, 0, 0}, "a leap year of seconds"},
    };
    for (const Row& r : rows) {
        DateTime got = GameClock::AddSeconds(r.from, r.seconds);
        // Compared as text so that a failure prints two readable dates.
        EXPECT_EQ(GameClock::Format(got), GameClock::Format(r.to)) << r.why;
    }
}

TEST(GameClock, PinnedStartRunsWithRealTime) {
    eng::Time::Reset();
    GameClock::SetStart({2024, 12, 31, 23, 59, 0});
    EXPECT_EQ(GameClock::Now(), (DateTime{2024, 12, 31, 23, 59, 0}));
    // The fraction is dropped: 60 seconds after 23:59:00 is midnight, which also turns the year.
    eng::Time::realtimeSinceStartup = 60.9;  // whole seconds only
    EXPECT_EQ(GameClock::Now(), (DateTime{2025, 1, 1, 0, 0, 0}));
    GameClock::ClearStart();
    EXPECT_FALSE(GameClock::HasStart());
    DateTime machine = GameClock::Now();
    // Without a start the machine's own time is used, so only a lower bound can be checked.
    EXPECT_GE(machine.year, 2024);
    eng::Time::Reset();
}

TEST(GameClock, ParsesTheCommandLineForm) {
    struct Row { const char* text; bool ok; DateTime value; };
    // A fraction or zone suffix is accepted but does not shift the time: 10:30:15 with +02:00
    // stays 10:30:15.
    const Row rows[] = {
        {"2024-03-05", true, {2024, 3, 5, 0, 0, 0}},
        {"2024-03-05T10:30", true, {2024, 3, 5, 10, 30, 0}},
        {"2024-03-05T10:30:15", true, {2024, 3, 5, 10, 30, 15}},
        {"2024-03-05 23:59:59", true, {2024, 3, 5, 23, 59, 59}},
        {"2024-03-05T10:30:15Z", true, {2024, 3, 5, 10, 30, 15}},
        {"2024-03-05T10:30:15.250+02:00", true, {2024, 3, 5, 10, 30, 15}},
        {"2024-02-29", true, {2024, 2, 29, 0, 0, 0}},
        {"2023-02-29", false, {}},
        {"2024-13-01", false, {}},
        {"2024-3-05", false, {}},
        {"2024-03-05T24:00", false, {}},
        {"2024-03-05T10", false, {}},
        {"2024-03-05x", false, {}},
        {"", false, {}},
    };
    for (const Row& r : rows) {
        // A value no row produces, so a failed parse that writes even part of its result shows up.
        DateTime t{1999, 9, 9, 9, 9, 9};
        std::string error;
        EXPECT_EQ(GameClock::ParseIso(r.text, t, &error), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(t, r.value) << r.text;
        } else {
            EXPECT_EQ(t, (DateTime{1999, 9, 9, 9, 9, 9})) << "left alone on error: " << r.text;
            EXPECT_NE(error.find(r.text), std::string::npos) << error;
        }
    }
}

TEST(GameClock, FormatsAsTheSpinTimeText) {
    EXPECT_EQ(GameClock::Format({2024, 3, 5, 7, 8, 9}), "2024/03/05 07:08:09");
}
