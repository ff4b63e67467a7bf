// Local civil date-times to the second, from the year 1 on, and the game's one local clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DateTime {
public:
    DateTime() = default;  // the earliest date-time: 0001-01-01 00:00:00
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime MinValue() { return DateTime(); }
    // 9999-12-31 23:59:59: the last date-time whose text has a four-digit year, so it parses back.
    static DateTime MaxValue() { return FromSeconds(kMaxSeconds); }
    static DateTime FromSeconds(int64_t s) {
        DateTime d;
        d.seconds_ = s;
        return d;
    }
    // "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss"; nothing for any other text or an impossible date.
    static std::optional<DateTime> Parse(std::string_view text);

    int64_t seconds() const { return seconds_; }  // since 0001-01-01 00:00:00
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>((seconds_ % 86400) / 3600); }
    int minute() const { return static_cast<int>((seconds_ % 3600) / 60); }
    int second() const { return static_cast<int>(seconds_ % 60); }
    DateTime date() const { return FromSeconds(seconds_ - seconds_ % 86400); }
    bool sameDay(const DateTime& o) const { return seconds_ / 86400 == o.seconds_ / 86400; }
    // Saturating at the ends of int64 (and so far outside the years 1 to 9999).
    DateTime addSeconds(int64_t s) const;
    DateTime addDays(int64_t d) const;
    // "yyyy-MM-dd HH:mm:ss"; a date-time outside MinValue..MaxValue is written as the nearer end, so
    // every text this writes parses back.
    std::string toString() const;

    auto operator<=>(const DateTime&) const =
        default;  // NOLINT(modernize-use-nullptr): clang-tidy misreads the defaulted <=>

private:
    static constexpr int64_t kMaxSeconds = 315537897599;  // 9999-12-31 23:59:59
    int64_t seconds_ = 0;
};

// The local clock: starts at the machine's local time (or a set time) and advances with unscaled
// frame time, so a headless run sees the same clock every time. It never leaves Earliest()..Latest():
// the dates it gives are stored as text and must read back as themselves. At the end of the year
// 9999 it stops.
struct Clock {
    // 0001-01-02 00:00:00: the first day is left out because a stored date on it reads as "never".
    static DateTime Earliest() { return DateTime::FromSeconds(86400); }
    static DateTime Latest() { return DateTime::MaxValue(); }
    static bool InRange(const DateTime& t) { return t >= Earliest() && t <= Latest(); }
    static DateTime Now();
    static void Set(DateTime t);
    static void Advance(double seconds);
    static void ResetToSystem();
};

}  // namespace engine
