// Fuzzes the reading of the remote configuration file: any body the server (or whoever sits in
// between) sends must be read up to where it stops making sense, and never crash the game.
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "game/data/GameTempDate.h"
#include "game/platform/RemoteConfig.h"

namespace {

// What a decimal integer of the file must mean: optional sign, digits only, fits an int.
bool referenceDecimal(std::string_view t, int& out) {
    std::string_view digits = t;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    std::string s = negative ? "-" : "";
    s += digits;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    engine::Log::TakeRecent();
    if (size == 0) return 0;

    const bool setWaitPeople = data[0] & 1;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    GameTempDate.resetToInitialValues();
    std::string stoppedAt;
    const bool whole = ApplyRemoteConfig(body, setWaitPeople, stoppedAt);
    if (whole != stoppedAt.empty()) std::abort();  // a stop always says where
    if (whole && GameTempDate.cdk_endTime != "2099_13_32") std::abort();
    if (!whole && GameTempDate.cdk_endTime == "2099_13_32") std::abort();  // the end date comes last
    std::string version;
    RemoteConfigVersion(body, version);

    // The integer reader agrees with the plain meaning of a decimal integer, on the raw bytes too.
    int mine = 0, reference = 0;
    const bool a = ParseDecimalInt(body, mine);
    const bool b = referenceDecimal(body, reference);
    if (a != b || (a && mine != reference)) std::abort();
    return 0;
}
