// Named access to game values for the automation console: "money", "porpsNum[2]",
// "lvinfo[0][3]", "Game_Manager.GameState".
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTime.h"

// Conversions between field types and JSON. fromJson leaves the value alone and explains why when
// the JSON does not fit.
namespace fieldjson {

using nlohmann::json;

inline json toJson(int v) { return v; }
inline json toJson(float v) { return v; }
inline json toJson(bool v) { return v; }
inline json toJson(const std::string& v) { return v; }
inline json toJson(const glm::vec2& v) { return json::array({v.x, v.y}); }
inline json toJson(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
inline json toJson(const engine::DateTime& v) { return v.toString(); }
inline json toJson(const std::chrono::seconds& v) { return static_cast<int64_t>(v.count()); }
template <class T>
json toJson(const std::vector<T>& v) {
    json out = json::array();
    for (const auto& e : v) out.push_back(toJson(e));
    return out;
}

inline bool fromJson(const json& j, int64_t& out, std::string& error) {
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            error = "integer out of range";
            return false;
        }
        out = static_cast<int64_t>(j.get<uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (d == std::floor(d) && std::fabs(d) < 9.0e18) {
            out = static_cast<int64_t>(d);
            return true;
        }
    }
    error = "expected an integer";
    return false;
}
inline bool fromJson(const json& j, int& out, std::string& error) {
    int64_t v = 0;
    if (!fromJson(j, v, error)) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        error = "integer out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}
inline bool fromJson(const json& j, float& out, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number";
        return false;
    }
    out = j.get<float>();
    return true;
}
inline bool fromJson(const json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false";
        return false;
    }
    out = j.get<bool>();
    return true;
}
inline bool fromJson(const json& j, std::string& out, std::string& error) {
    if (!j.is_string()) {
        error = "expected a text";
        return false;
    }
    out = j.get<std::string>();
    return true;
}
inline bool fromJson(const json& j, engine::DateTime& out, std::string& error) {
    std::optional<engine::DateTime> t;
    if (j.is_string()) t = engine::DateTime::Parse(j.get<std::string>());
    if (!t) {
        error = "expected a date-time \"yyyy-MM-dd HH:mm:ss\"";
        return false;
    }
    out = *t;
    return true;
}
inline bool fromJson(const json& j, std::chrono::seconds& out, std::string& error) {
    int64_t v = 0;
    if (!fromJson(j, v, error)) return false;
    out = std::chrono::seconds(v);
    return true;
}
template <int N>
bool fromJsonVec(const json& j, glm::vec<N, float>& out, std::string& error) {
    if (!j.is_array() || j.size() != N) {
        error = "expected a list of " + std::to_string(N) + " numbers";
        return false;
    }
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i)
        if (!fromJson(j[i], v[i], error)) {
            error = "element " + std::to_string(i) + ": " + error;
            return false;
        }
    out = v;
    return true;
}
inline bool fromJson(const json& j, glm::vec2& out, std::string& error) { return fromJsonVec<2>(j, out, error); }
inline bool fromJson(const json& j, glm::vec3& out, std::string& error) { return fromJsonVec<3>(j, out, error); }
template <class T>
bool fromJson(const json& j, std::vector<T>& out, std::string& error) {
    if (!j.is_array()) {
        error = "expected a list";
        return false;
    }
    std::vector<T> v(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T e{};
        if (!fromJson(j[i], e, error)) {
            error = "element " + std::to_string(i) + ": " + error;
            return false;
        }
        v[i] = std::move(e);
    }
    out = std::move(v);
    return true;
}

// True when b has the same nesting of lists and list lengths as a.
bool sameShape(const json& a, const json& b);

}  // namespace fieldjson

struct FieldRegistry {
    using Getter = std::function<nlohmann::json()>;
    using Setter = std::function<bool(const nlohmann::json&, std::string& error)>;

    // Registers (or replaces) a field under its name; prefixed names like "Game_Manager.GameState"
    // belong to the code that owns them.
    static void Add(std::string name, Getter get, Setter set);
    // path: a name, then any number of "[i]" element indices.
    static bool Get(std::string_view path, nlohmann::json& out, std::string& error);
    static bool Set(std::string_view path, const nlohmann::json& v, std::string& error);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    // Every field of the game-wide record (the unprefixed names) as one JSON object.
    static nlohmann::json DumpRecord();

    // How a bound field may change from the console: `fixedShape` keeps every list at its length
    // (the game indexes those lists by position), `check` vets a decoded value.
    template <class T>
    struct Rules {
        bool fixedShape = false;
        std::function<bool(const T&, std::string& error)> check;
    };

    // Binds a field that `locate` finds (null while its owner does not exist).
    template <class T>
    static void Bind(std::string name, std::function<T*()> locate, Rules<T> rules = {}) {
        std::string owner = name;
        Add(
            std::move(name),
            [locate] {
                T* f = locate();
                return f ? fieldjson::toJson(*f) : nlohmann::json();
            },
            [locate, rules, owner](const nlohmann::json& v, std::string& error) {
                T* f = locate();
                if (!f) {
                    error = owner + " is not available now";
                    return false;
                }
                if (rules.fixedShape && !fieldjson::sameShape(fieldjson::toJson(*f), v)) {
                    error = "the list lengths of " + owner + " are fixed";
                    return false;
                }
                T decoded{};
                if (!fieldjson::fromJson(v, decoded, error)) return false;
                if (rules.check && !rules.check(decoded, error)) return false;
                *f = std::move(decoded);
                return true;
            });
    }
    template <class T>
    static void Bind(std::string name, T& field, Rules<T> rules = {}) {
        T* p = &field;
        Bind<T>(std::move(name), std::function<T*()>([p] { return p; }), std::move(rules));
    }
};
