// Typed saved settings over the engine's key-value store.
#include "game/data/GameDataManager.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/Log.h"
#include "engine/store/Prefs.h"

using engine::Prefs;

namespace {

// Saves and loads typed values by turning each one into plain keys of the engine's store. An array
// goes through writeArray and readArray, which build the element keys from the caller's key, a
// type suffix and an index, and take a small function that does the typed store call. Vectors and
// quaternions are split into one float key per component, while booleans become text. No state is
// kept here, so each call goes straight to the store.
constexpr const char* kIntArray = "IntArray";
constexpr const char* kFloatArray = "FloatArray";
constexpr const char* kStringArray = "StringArray";

// Returns a view into the caller's characters, not a copy, so the text passed in must outlive the
// result. Text that is all blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 text can
    // be.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\0'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths are checked first because the loop indexes both texts with the size of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The stored element count of an array, 0 when missing; a count that cannot be right is cut back.
int32_t storedCount(const std::string& countKey) {
    int32_t n = Prefs::GetInt(countKey);
    if (n < 0) {
        engine::Log::Info("GameDataManager: {} holds the count {}, read as no elements", countKey, n);
        return 0;
    }
    // A stored count of 70000 is read as 65536, while -3 was already turned into 0 above, so
    // callers get a value from 0 to kMaxArrayLength.
    if (n > GameDataManager::kMaxArrayLength) {
        engine::Log::Info("GameDataManager: {} holds the count {}, reading the first {} only", countKey, n,
                          GameDataManager::kMaxArrayLength);
        return GameDataManager::kMaxArrayLength;
    }
    return n;
}

template <class T, class Write>
void writeArray(const std::string& key, const char* suffix, const std::vector<T>& values, Write write) {
    // The base is also the count's key: "porpsNum" gives "porpsNumIntArray" for the count and
    // "porpsNumIntArray0" for the first element.
    const std::string base = key + suffix;
    for (size_t i = 0; i < values.size(); ++i) write(base + std::to_string(i), values[i]);
    // The count goes in after the elements it covers. When a shorter list replaces a longer one,
    // the old tail keys are not removed; the smaller count just keeps readArray from reaching
    // them.
    Prefs::SetInt(base, static_cast<int32_t>(values.size()));
}

template <class T, class Read>
std::vector<T> readArray(const std::string& key, const char* suffix, Read read) {
    const std::string base = key + suffix;
    const int32_t n = storedCount(base);
    // One value-initialised element: 0, 0.0f or an empty text. A list saved empty therefore comes
    // back with size 1, and callers can't tell it from a missing one.
    if (n == 0) return std::vector<T>(1);
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(read(base + std::to_string(i)));
    return out;
}

}  // namespace

void GameDataManager::SetBool(const std::string& key, bool value) {
    Prefs::SetString(BoolKey(key), value ? "True" : "False");
}

bool GameDataManager::GetBool(const std::string& key) {
    // Owns the characters that the trimmed view points into, so it has to live until the
    // comparison is done.
    const std::string text = Prefs::GetString(BoolKey(key));
    return equalsIgnoringCase(trimmed(text), "True");
}

// Plain values use the key unchanged, without a type suffix. A plain key must therefore not equal
// a derived one: an int saved as "carIdStringArray" would overwrite the element count of the text
// array "carId".
void GameDataManager::SetInt(const std::string& key, int32_t value) { Prefs::SetInt(key, value); }
int32_t GameDataManager::GetInt(const std::string& key) { return Prefs::GetInt(key); }
void GameDataManager::SetFloat(const std::string& key, float value) { Prefs::SetFloat(key, value); }
float GameDataManager::GetFloat(const std::string& key) { return Prefs::GetFloat(key); }
void GameDataManager::SetString(const std::string& key, const std::string& value) { Prefs::SetString(key, value); }
std::string GameDataManager::GetString(const std::string& key, const std::string& def) {
    return Prefs::GetString(key, def);
}

void GameDataManager::SetIntArray(const std::string& key, const std::vector<int>& values) {
    writeArray(key, kIntArray, values, [](const std::string& k, int v) { Prefs::SetInt(k, v); });
}
std::vector<int> GameDataManager::GetIntArray(const std::string& key) {
    return readArray<int>(key, kIntArray, [](const std::string& k) { return Prefs::GetInt(k); });
}

void GameDataManager::SetFloatArray(const std::string& key, const std::vector<float>& values) {
    writeArray(key, kFloatArray, values, [](const std::string& k, float v) { Prefs::SetFloat(k, v); });
}
std::vector<float> GameDataManager::GetFloatArray(const std::string& key) {
    return readArray<float>(key, kFloatArray, [](const std::string& k) { return Prefs::GetFloat(k); });
}

void GameDataManager::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
    writeArray(key, kStringArray, values, [](const std::string& k, const std::string& v) { Prefs::SetString(k, v); });
}
std::vector<std::string> GameDataManager::GetStringArray(const std::string& key) {
    return readArray<std::string>(key, kStringArray, [](const std::string& k) { return Prefs::GetString(k); });
}

// The component suffix carries the vector's size, so a Vector2 and a Vector3 under one key don't
// overwrite each other.
void GameDataManager::SetVector2(const std::string& key, const glm::vec2& v) {
    Prefs::SetFloat(key + "Vector2X", v.x);
    Prefs::SetFloat(key + "Vector2Y", v.y);
}
glm::vec2 GameDataManager::GetVector2(const std::string& key) {
    return {Prefs::GetFloat(key + "Vector2X"), Prefs::GetFloat(key + "Vector2Y")};
}

void GameDataManager::SetVector3(const std::string& key, const glm::vec3& v) {
    Prefs::SetFloat(key + "Vector3X", v.x);
    Prefs::SetFloat(key + "Vector3Y", v.y);
    Prefs::SetFloat(key + "Vector3Z", v.z);
}
glm::vec3 GameDataManager::GetVector3(const std::string& key) {
    return {Prefs::GetFloat(key + "Vector3X"), Prefs::GetFloat(key + "Vector3Y"), Prefs::GetFloat(key + "Vector3Z")};
}

void GameDataManager::SetQuaternion(const std::string& key, const glm::quat& q) {
    Prefs::SetFloat(key + "QuaternionX", q.x);
    Prefs::SetFloat(key + "QuaternionY", q.y);
    Prefs::SetFloat(key + "QuaternionZ", q.z);
    Prefs::SetFloat(key + "QuaternionW", q.w);
}
glm::quat GameDataManager::GetQuaternion(const std::string& key) {
    // Read into named values because the stored order differs from the constructor's. The identity
    // is stored as 0, 0, 0, 1; passed on in that order it would become w 0 and z 1, a half turn
    // about z.
    const float x = Prefs::GetFloat(key + "QuaternionX");
    const float y = Prefs::GetFloat(key + "QuaternionY");
    const float z = Prefs::GetFloat(key + "QuaternionZ");
    const float w = Prefs::GetFloat(key + "QuaternionW");
    return glm::quat(w, x, y, z);  // glm takes w first
}
