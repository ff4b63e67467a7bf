// The keys the game keeps in the store, as the store holds them: the one list to check a key made
// from outside input (a gift code) against, so such a key can never reset or block game state.
#pragma once

#include <string_view>

namespace profile_keys {

// True when `storedKey` is one of the game's own store keys: a profile key in its stored form (an
// int or text k as "k", a bool k as "kBool", an array k as "kIntArray", "kIntArray0", ... and the
// same for "FloatArray" and "StringArray"), the per-bus paint arrays "SColorNum0".."SkinsNum14", the
// day counters, claim dates, sign-in, company and continuation keys, or the once-only mark of an
// analytics event (every event name begins "sj_").
bool IsGameKey(std::string_view storedKey);

}  // namespace profile_keys
