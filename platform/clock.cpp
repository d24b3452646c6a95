/*
 * Reads the program's clock, which is the platform's system time plus clockOffsetMs, splits it
 * into UTC fields and formats those as text. Setting the time changes only that offset, so the
 * system clock stays untouched and later readings here follow at once.
 */
#include "platform/platform.h"

#include <cstdio>
#include <ctime>

namespace plat {
namespace {

constexpr int64_t msPerDay = 86'400'000;

int64_t programMillis(Platform& p) { return p.systemMillis() + p.clockOffsetMs; }

bool twoDigits(std::string_view s, size_t at, int& out) {
    if (at + 2 > s.size()) return false;
    char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    out = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

std::optional<kb::Key> inkey(Platform& p) { return p.pollKey(pollMs); }

ClockReading now(Platform& p) {
    int64_t ms = programMillis(p);
    // Rounds down before 1970 too, where plain division would round toward zero: -1 ms gives (-1 -
    // 999) / 1000 = -1, the second before the epoch.
    std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return ClockReading{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string timeOfDay(Platform& p) {
    ClockReading c = now(p);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return buf;
}

std::string hoursMinutes(Platform& p) { return timeOfDay(p).substr(0, 5); }

int secondsSinceMidnight(Platform& p) {
    ClockReading c = now(p);
    return c.hour * 3600 + c.minute * 60 + c.second;
}

std::string dateText(Platform& p) {
    ClockReading c = now(p);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", c.month, c.day, c.year);
    return buf;
}

bool setTimeOfDay(Platform& p, std::string_view t) {
    int h, m, s;
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    if (!twoDigits(t, 0, h) || !twoDigits(t, 3, m) || !twoDigits(t, 6, s)) return false;
    if (h > 23 || m > 59 || s > 59) return false;
    int64_t sys = p.systemMillis();
    int64_t dayStart = (sys >= 0 ? sys / msPerDay : (sys - msPerDay + 1) / msPerDay) * msPerDay;
    // Keeps the system's UTC day and its milliseconds: at 10:00:00.250, "09:30:00" gives
    // 09:30:00.250 and an offset of -1,800,000. The offset is replaced, not added to, so repeated
    // settings do not accumulate.
    int64_t target = dayStart + (h * 3600 + m * 60 + s) * 1000LL + (sys - dayStart) % 1000;
    p.clockOffsetMs = target - sys;
    return true;
}

}  // namespace plat
