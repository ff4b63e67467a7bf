// Civil date arithmetic (proleptic Gregorian calendar) and the settable local clock.
#include "engine/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
// Days from 0001-01-01 to y-m-d (Howard Hinnant's days_from_civil, shifted to year 1).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last in its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11; the unsigned wrap of -3 cancels out in the sum.
    // January 1 gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 0001-01-01, era and yoe are 0 and doe is 306, so the result is day 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;  // 719162: 0001-01-01 .. 1970-01-01
}
void civilFromDays(int64_t days, int& y, int& m, int& d) {
    const int64_t z = days - 719162 + 719468;
    // Division truncates toward zero, so negative values are shifted first to land in the era
    // below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. On the last day of an era, 146096
    // - 100 + 4 - 1 = 145999 gives year 399; without the final term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}
// The digit check comes first because from_chars alone would accept a minus sign and stop quietly
// at trailing text.
bool number(std::string_view s, int& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}
}  // namespace

// Fields are not range checked: hour 24 simply carries into the next day. Parse does its own
// checks before calling this.
DateTime DateTime::FromCivil(int y, int mo, int d, int h, int mi, int s) {
    return FromSeconds(daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                       mi * 60 + s);
}

int DateTime::year() const {
    int y, m, d;
    civilFromDays(seconds_ / 86400, y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    civilFromDays(seconds_ / 86400, y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    civilFromDays(seconds_ / 86400, y, m, d);
    return d;
}

std::optional<DateTime> DateTime::Parse(std::string_view t) {
    // yyyy-MM-dd HH:mm:ss (or a T between date and time)
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || (t[10] != ' ' && t[10] != 'T') || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!number(t.substr(0, 4), y) || !number(t.substr(5, 2), mo) || !number(t.substr(8, 2), d) ||
        !number(t.substr(11, 2), h) || !number(t.substr(14, 2), mi) || !number(t.substr(17, 2), s))
        return std::nullopt;
    // The month is tested before daysInMonth uses it as an array index.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s);
}

DateTime DateTime::addSeconds(int64_t s) const {
    int64_t sum = 0;
    // A sum can only overflow in the direction of s, so its sign picks the end.
    if (__builtin_add_overflow(seconds_, s, &sum)) sum = s > 0 ? INT64_MAX : INT64_MIN;
    return FromSeconds(sum);
}

DateTime DateTime::addDays(int64_t d) const {
    int64_t s = 0;
    if (__builtin_mul_overflow(d, int64_t{86400}, &s)) s = d > 0 ? INT64_MAX : INT64_MIN;
    return addSeconds(s);
}

std::string DateTime::toString() const {
    // Clamping first keeps negative seconds out of the divisions and remainders below.
    const DateTime t = FromSeconds(std::clamp<int64_t>(seconds_, 0, kMaxSeconds));
    int y, m, d;
    civilFromDays(t.seconds_ / 86400, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, t.hour(), t.minute(), t.second());
    return buf;
}

// ---- clock ------------------------------------------------------------------------------------

namespace {
// The time shown is base plus the whole seconds of advanced. Fractions stay in advanced, so four
// frames of 0.25 move the clock by one second.
struct ClockState {
    bool set = false;
    DateTime base;
    double advanced = 0.0;
};
ClockState& clock() {
    static ClockState c;
    return c;
}
DateTime systemLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return DateTime::FromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateTime clampToClock(DateTime t) { return std::clamp(t, Clock::Earliest(), Clock::Latest()); }
}  // namespace

DateTime Clock::Now() {
    auto& c = clock();
    if (!c.set) {
        c.base = clampToClock(systemLocalNow());
        c.advanced = 0.0;
        c.set = true;
    }
    // The whole span of the clock fits a double exactly to the second; beyond it the clamp decides.
    const double span = static_cast<double>(Latest().seconds());
    // The clamp must precede the cast, since converting a double outside the int64 range is
    // undefined.
    return clampToClock(c.base.addSeconds(static_cast<int64_t>(std::clamp(c.advanced, -span, span))));
}
void Clock::Set(DateTime t) {
    auto& c = clock();
    c.base = clampToClock(t);
    c.advanced = 0.0;
    c.set = true;
}
void Clock::Advance(double seconds) {
    // Makes sure base is set; otherwise the first later Now() would zero advanced and lose this
    // step.
    Now();
    if (!std::isnan(seconds)) clock().advanced += seconds;  // a NaN frame time moves nothing
}
// The machine's time is read again only at the next Now() or Advance().
void Clock::ResetToSystem() { clock().set = false; }

}  // namespace engine
