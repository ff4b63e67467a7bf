// Fuzzes the parser of stored dates: the claim days and the last start day are texts in the store,
// which a damaged or hand-edited file can fill with anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::DateTime::Parse(text);
    if (!parsed) return 0;

    // Whatever parses is a real date-time that the game writes back the same way.
    const engine::DateTime d = *parsed;
    if (d < engine::DateTime::MinValue()) std::abort();
    if (d.month() < 1 || d.month() > 12 || d.day() < 1 || d.day() > 31) std::abort();
    if (d.hour() > 23 || d.minute() > 59 || d.second() > 59) std::abort();
    const std::string written = d.toString();
    const auto again = engine::DateTime::Parse(written);
    if (!again || *again != d) std::abort();
    // The text differs from what was written only in the separator between date and time.
    std::string normalised(text);
    if (normalised.size() == 19 && normalised[10] == 'T') normalised[10] = ' ';
    if (normalised != written) std::abort();
    if (engine::DateTime::FromCivil(d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second()) != d) std::abort();
    return 0;
}
