#pragma once
// The wall clock the game reads for day changes, cool-down stamps and spin
// times. Normally the machine's local time; tests and the command line
// (--clock) pin a start instant, after which the clock runs with real time
// since start-up so that day changes can be scripted.
#include <string>

struct DateTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class GameClock {
public:
    // Local time now: the machine clock, or the pinned start plus
    // eng::Time::realtimeSinceStartup whole seconds.
    static DateTime Now();

    static void SetStart(const DateTime& start);
    static void ClearStart();
    static bool HasStart();

    // Parses "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS"
    // (a space instead of T is accepted; a trailing "Z" or offset is
    // ignored: the value is taken as local time). Returns false with a
    // reason in `error` for anything else, including impossible dates.
    static bool ParseIso(const std::string& text, DateTime& out, std::string* error = nullptr);

    // Adds whole seconds, carrying into minutes, hours, days, months, years.
    static DateTime AddSeconds(const DateTime& t, long long seconds);
    // Whole seconds from `from` to `to`; negative when `to` is earlier.
    static long long SecondsBetween(const DateTime& from, const DateTime& to);
    static int DaysInMonth(int year, int month);

    // "yyyy/MM/dd HH:mm:ss"
    static std::string Format(const DateTime& t);
};
