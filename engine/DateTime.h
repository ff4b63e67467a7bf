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
    static DateTime FromSeconds(int64_t s) { DateTime d; d.seconds_ = s; return d; }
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
    DateTime addSeconds(int64_t s) const { return FromSeconds(seconds_ + s); }
    DateTime addDays(int64_t d) const { return FromSeconds(seconds_ + d * 86400); }
    std::string toString() const;  // "yyyy-MM-dd HH:mm:ss"

    auto operator<=>(const DateTime&) const = default;

private:
    int64_t seconds_ = 0;
};

// The local clock: starts at the machine's local time (or a set time) and advances with unscaled
// frame time, so a headless run sees the same clock every time.
struct Clock {
    static DateTime Now();
    static void Set(DateTime t);
    static void Advance(double seconds);
    static void ResetToSystem();
};

}  // namespace engine
