/*
 * Gives the current local date and time, from the system clock or from a set start that advances
 * with the engine's real time. Arithmetic turns a date into a day count from 1970-01-01, works in
 * seconds, then splits the sum back into fields. Parsing checks the text's shape first and its
 * ranges afterwards.
 */
#include "game/state/GameClock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/core/Time.h"

namespace {

// While this is empty, Now reads the system clock.
std::optional<DateTime> g_start;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
long long DaysFromCivil(long long y, int m, int d) {
    // The year is counted from March so that a leap day comes last: 2024-02-29 becomes year 2023,
    // day-of-year 365.
    y -= m <= 2;
    // Integer division truncates towards zero, so negative years are shifted to round down: year
    // -1 gives era -1 and yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days; 719468 moves the zero point from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Taking out the leap days already passed makes division by 365 exact: the era's last day,
    // 146096, gives year 399, not 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // civil year; the line below adds that year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool ReadNumber(const std::string& s, size_t& pos, size_t digits, int& out) {
    // Needs exactly this many digits; on failure, pos and out stay as they were.
    if (pos + digits > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += digits;
    out = v;
    return true;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

int GameClock::DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // With 0 days for an invalid month, no day number can pass a range check against it.
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

long long GameClock::SecondsBetween(const DateTime& from, const DateTime& to) {
    auto seconds = [](const DateTime& t) {
        return (DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 3600LL + t.minute * 60LL + t.second;
    };
    return seconds(to) - seconds(from);
}

DateTime GameClock::AddSeconds(const DateTime& t, long long seconds) {
    long long total = (DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 3600LL + t.minute * 60LL + t.second + seconds;
    // Rounds down so that rest stays within 0 to 86399: a total of -1 gives day -1 and 23:59:59.
    long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    long long rest = total - days * 86400;
    long long y = 0;
    DateTime out;
    CivilFromDays(days, y, out.month, out.day);
    out.year = static_cast<int>(y);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

DateTime GameClock::Now() {
    if (g_start) {
        double elapsed = eng::Time::realtimeSinceStartup;
        // Whole seconds only, and a negative elapsed time counts as zero, so the clock never shows
        // a time before the start.
        long long whole = elapsed > 0 ? static_cast<long long>(std::floor(elapsed)) : 0;
        return AddSeconds(*g_start, whole);
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void GameClock::SetStart(const DateTime& start) { g_start = start; }
void GameClock::ClearStart() { g_start.reset(); }
bool GameClock::HasStart() { return g_start.has_value(); }

bool GameClock::ParseIso(const std::string& text, DateTime& out, std::string* error) {
    DateTime t;
    // A date without a time means midnight.
    t.hour = t.minute = t.second = 0;
    size_t pos = 0;
    const std::string expect = "expected YYYY-MM-DD[THH:MM[:SS]], got \"" + text + "\"";
    // Each separator is read only after the size test before it, and pos moves on as it is
    // matched.
    if (!ReadNumber(text, pos, 4, t.year) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 2, t.month) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 2, t.day))
        return Fail(error, expect);
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        if (!ReadNumber(text, pos, 2, t.hour) || pos >= text.size() || text[pos++] != ':' ||
            !ReadNumber(text, pos, 2, t.minute))
            return Fail(error, expect);
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadNumber(text, pos, 2, t.second)) return Fail(error, expect);
        }
        // Fractions of a second are dropped.
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        }
        // A zone suffix is accepted and ignored: the game only knows local time.
        if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
            ++pos;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
            int zh = 0, zm = 0;
            if (!ReadNumber(text, pos, 2, zh)) return Fail(error, expect);
            // The colon and the minutes are both optional: +07, +0700 and +07:00 all pass.
            if (pos < text.size() && text[pos] == ':') ++pos;
            if (pos < text.size() && !ReadNumber(text, pos, 2, zm)) return Fail(error, expect);
        }
    }
    // Leftover text after a valid prefix is refused.
    if (pos != text.size()) return Fail(error, expect);
    // Leap years count here: 2023-02-29 is refused, 2024-02-29 passes.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month))
        return Fail(error, "no such date in \"" + text + "\"");
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return Fail(error, "no such time of day in \"" + text + "\"");
    // Written only after all checks, so a failed parse leaves the caller's value untouched.
    out = t;
    return true;
}

std::string GameClock::Format(const DateTime& t) {
    char buf[40];
    // ParseIso does not read this form back, since it expects dashes in the date.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}
