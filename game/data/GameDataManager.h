// Typed access to the saved settings: booleans, arrays, vectors and rotations stored as plain keys.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

// The key names are the saved-data format, shared with code that writes plain keys directly:
//   bool k          -> "kBool" = "True" / "False"
//   int array k     -> "kIntArray0".."kIntArrayN-1" and the count under "kIntArray"
//   float array k   -> "kFloatArray<i>", count under "kFloatArray"
//   text array k    -> "kStringArray<i>", count under "kStringArray"
//   vectors         -> "kVector2X", "kVector3Z", "kQuaternionW", ...
// A missing array reads as one zero element, never as an empty array, so callers can index [0].
struct GameDataManager {
    // The key a bool k is stored under.
    static std::string BoolKey(const std::string& key) { return key + "Bool"; }
    static void SetBool(const std::string& key, bool value);
    // "True" or "False" in any letter case, blanks around ignored; anything else is false.
    static bool GetBool(const std::string& key);

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& def = "");

    static void SetIntArray(const std::string& key, const std::vector<int>& values);
    static std::vector<int> GetIntArray(const std::string& key);
    static void SetFloatArray(const std::string& key, const std::vector<float>& values);
    static std::vector<float> GetFloatArray(const std::string& key);
    static void SetStringArray(const std::string& key, const std::vector<std::string>& values);
    static std::vector<std::string> GetStringArray(const std::string& key);

    static void SetVector2(const std::string& key, const glm::vec2& v);
    static glm::vec2 GetVector2(const std::string& key);
    static void SetVector3(const std::string& key, const glm::vec3& v);
    static glm::vec3 GetVector3(const std::string& key);
    static void SetQuaternion(const std::string& key, const glm::quat& q);
    static glm::quat GetQuaternion(const std::string& key);

    // A damaged store could claim any element count; reads stop here instead of allocating it.
    static constexpr int32_t kMaxArrayLength = 65536;
};
