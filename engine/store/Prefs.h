// The game's static view of the saved-settings store, in the style of a PlayerPrefs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/store/KeyValueStore.h"

namespace engine {

// Every call forwards to the store given to SetStore, which the caller keeps alive. With no store set,
// writes do nothing and reads return their defaults, so game code never has to check.
struct Prefs {
    static void SetStore(KeyValueStore* s);
    static KeyValueStore* Store();
    static void SetInt(const std::string& k, int32_t v);
    static int32_t GetInt(const std::string& k, int32_t def = 0);
    static void SetFloat(const std::string& k, float v);
    static float GetFloat(const std::string& k, float def = 0);
    static void SetString(const std::string& k, const std::string& v);
    static std::string GetString(const std::string& k, const std::string& def = "");
    static bool HasKey(const std::string& k);
    static void DeleteKey(const std::string& k);
    static void DeleteAll();
};

}  // namespace engine
