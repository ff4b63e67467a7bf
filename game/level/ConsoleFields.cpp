// The level's fields and commands for the automation console: Game_Manager.X, Player_CarData.X,
// TpopUp.X and fuel; `teleport` and `collide`; the "level" and "panels" parts of `dump`.
#include <cctype>
#include <cmath>
#include <string>

#include "engine/Scene.h"
#include "game/data/FieldRegistry.h"
#include "game/data/FuelSource.h"
#include "game/data/GameTempDate.h"
#include "game/level/Game_Manager.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/bus/PlayerCtr.h"
#include "vehicle/VehicleController.h"

namespace {

using nlohmann::json;

// Connects the running level to the automation console. RegisterConsoleFields does all the setup
// once: the fuel hooks, the named fields, the commands and the dump sections. Nothing registered
// keeps a pointer to a level; each callback asks for Game_Manager::Instance or PlayerCtr::Instance
// when it is used, so registration does not depend on a level being loaded and the same entries
// serve the next one. Without a level a field yields a null pointer, a dump section yields null,
// and a command that needs the level or the bus replies with a failure.
template <class T>
void level(const std::string& name, T Game_Manager::*field, FieldRegistry::Rules<T> rules = {}) {
    FieldRegistry::Bind<T>("Game_Manager." + name, std::function<T*()>([field]() -> T* {
                               Game_Manager* gm = Game_Manager::Instance.get();
                               return gm ? &(gm->*field) : nullptr;
                           }),
                           std::move(rules));
}

// Reaches one step further than level(), into the manager's Player_CarData. The field's address is
// worked out on each access, because it changes with the manager instance.
template <class T>
void carData(const std::string& name, T PlayerCarData::*field, FieldRegistry::Rules<T> rules = {}) {
    FieldRegistry::Bind<T>("Player_CarData." + name, std::function<T*()>([field]() -> T* {
                               Game_Manager* gm = Game_Manager::Instance.get();
                               return gm ? &(gm->Player_CarData.*field) : nullptr;
                           }),
                           std::move(rules));
}

// Takes no rules argument, so fields bound through it keep the defaults of Bind.
template <class T>
void popUp(const std::string& name, T RePop_Up::*field) {
    FieldRegistry::Bind<T>("TpopUp." + name, std::function<T*()>([field]() -> T* {
                               Game_Manager* gm = Game_Manager::Instance.get();
                               return gm ? &(gm->TpopUp.*field) : nullptr;
                           }));
}

// Rules with only fixedShape set, passed for vectors such as the gauges, whose entries are found
// by position.
template <class T>
FieldRegistry::Rules<T> fixed() {
    FieldRegistry::Rules<T> r;
    r.fixedShape = true;
    return r;
}

// Fuel is not bound to a member like the other fields: reading goes through FuelPercent and
// writing through SetFuelPercent, so the manager stays in charge of how the percentage is held.
void addFuel() {
    FieldRegistry::Add(
        "fuel",
        []() -> json {
            Game_Manager* gm = Game_Manager::Instance.get();
            // A default-constructed json is null, which keeps "no level" apart from an empty tank
            // at 0.
            return gm ? json(gm->FuelPercent()) : json();
        },
        [](const json& v, std::string& error) {
            Game_Manager* gm = Game_Manager::Instance.get();
            if (!gm) {
                error = "fuel is not available now (no level)";
                return false;
            }
            // The checks below all come before SetFuelPercent, so a refused value changes nothing.
            // Both ends are allowed: 0 and 100 pass, 101 does not.
            int value = 0;
            if (!fieldjson::fromJson(v, value, error)) return false;
            if (value < 0 || value > 100) {
                error = "expected 0 to 100";
                return false;
            }
            if (gm->TpopUp.gauges().empty()) {
                error = "the level has no gauges";
                return false;
            }
            gm->SetFuelPercent(value);
            return true;
        });
}

// A speed in km/h as the console gives it: a plain decimal number.
bool parseSpeed(std::string_view text, float& out) {
    // Copied because strtod needs a terminated string, which a string_view does not promise.
    std::string s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    s = s.substr(i);
    // Needed before strtod: for an empty string it returns 0 and leaves end at the terminator,
    // which would pass the test below as a speed of 0.
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be a number: " 60 " was trimmed and gives 60, while "60km" stops at the
    // k and fails. strtod also reads "inf" and "nan", which isfinite refuses.
    if (!end || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1000.0) return false;
    out = static_cast<float>(v);
    return true;
}

// "THROTTLE BRAKE STEER" as the console gives them.
bool parseDrive(std::string_view text, float& throttle, float& brake, float& steer) {
    std::string s(text);
    char* at = s.data();
    float v[3];
    for (float& x : v) {
        char* end = nullptr;
        const double d = std::strtod(at, &end);
        // When strtod finds no number it leaves end at the start, so "0.5 0" fails on the third
        // pass.
        if (end == at || !std::isfinite(d)) return false;
        x = static_cast<float>(d);
        // The next number is read from where this one stopped; strtod skips the blanks between
        // them.
        at = end;
    }
    while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
    // Anything but blanks after the third number, such as a fourth one, is refused.
    if (*at) return false;
    // The outputs are written before the range test, so after a false result they may hold values
    // out of range and must not be used.
    throttle = v[0];
    brake = v[1];
    steer = v[2];
    return throttle >= 0 && throttle <= 1 && brake >= 0 && brake <= 1 && steer >= -1 && steer <= 1;
}

void addCommands() {
    // The vehicle package may bring its own; the level's is only the fallback.
    if (!ConsoleExtensions::FindCommand("drive"))
        ConsoleExtensions::RegisterCommand("drive", [](std::string_view args, ConsoleContext&) {
            float throttle = 0, brake = 0, steer = 0;
            if (!parseDrive(args, throttle, brake, steer))
                return ConsoleReply::Fail("usage: drive THROTTLE BRAKE STEER (0..1, 0..1, -1..1)");
            PlayerCtr* bus = PlayerCtr::Instance.get();
            // Null when the bus, its car or the vehicle component is absent, so one test covers
            // all three.
            auto* v = bus && bus->car ? bus->car->GetComponent<vehicle::VehicleController>() : nullptr;
            if (!v) return ConsoleReply::Fail("there is no player vehicle");
            // As the player's own controls: cruise control and the automatic box act on them.
            v->HoldControls(throttle, brake, steer);
            return ConsoleReply::Ok();
        });
    ConsoleExtensions::RegisterCommand("collide", [](std::string_view args, ConsoleContext&) {
        Game_Manager* gm = Game_Manager::Instance.get();
        if (!gm) return ConsoleReply::Fail("no level is loaded");
        float kmh = 0.0f;
        if (!parseSpeed(args, kmh)) return ConsoleReply::Fail("expected a speed in km/h from 0 to 1000");
        // The vehicle reports a damaging impact at the speed its dashboard shows.
        const bool coolingDown = gm->checkCd;
        // The cooldown flag is read before this call in case reporting the hit changes it.
        const bool reported = gm->reportCollision(kmh);
        // A hit during the cooldown still gets an Ok reply, but with counted false; condition is
        // the gauge as it stands after the call.
        const bool counted = reported && !coolingDown;
        return ConsoleReply::Ok({{"counted", counted}, {"condition", gm->TpopUp.gauge(2)}});
    });
    ConsoleExtensions::RegisterCommand("teleport", [](std::string_view args, ConsoleContext&) {
        PlayerCtr* bus = PlayerCtr::Instance.get();
        if (!bus || !bus->car) return ConsoleReply::Fail("there is no player bus");
        // Collapsed blanks, as every verb reads its NAME.
        std::string name;
        // Rebuilds the name word by word with single blanks: "  red   bus " becomes "red bus".
        for (size_t i = 0; i < args.size();) {
            while (i < args.size() && std::isspace(static_cast<unsigned char>(args[i]))) ++i;
            size_t end = i;
            while (end < args.size() && !std::isspace(static_cast<unsigned char>(args[end]))) ++end;
            // Trailing blanks leave end equal to i; without the test they would add a lone space
            // to the name and the lookup would search for the wrong text.
            if (end > i) name += (name.empty() ? "" : " ") + std::string(args.substr(i, end - i));
            i = end;
        }
        if (name.empty()) return ConsoleReply::Fail("expected an object name");
        std::string error;
        engine::GameObject* target = FindConsoleObject(name, ConsoleNeed{}, error);
        if (!target) return ConsoleReply::Fail(error);
        engine::GameObject* car = bus->car.get();
        Game_Manager* gm = Game_Manager::Instance.get();
        // Remembered so that a bus which was already kinematic before the command stays so
        // afterwards.
        const bool wasKinematic = gm ? gm->busKinematic() : false;
        // The bus is made kinematic before its transform is set, so that physics forces do not act
        // on it during the jump.
        if (gm) gm->setBusKinematic(true);
        car->transform.setPosition(target->transform.position());
        car->transform.setRotation(target->transform.rotation());
        if (gm) {
            // Called while the bus is still kinematic; its former state comes back only after the
            // stop.
            gm->vehicleStop();
            gm->setBusKinematic(wasKinematic);
        }
        // Read back from the transform, so the reply gives where the bus is now and not merely the
        // target's position.
        const glm::vec3 p = car->transform.position();
        return ConsoleReply::Ok({{"position", {p.x, p.y, p.z}}});
    });
}

// Both sections are callbacks that run when a dump is taken, so they show the level as it is at
// that moment.
void addDumpSections() {
    ConsoleExtensions::SetDumpSection("level", []() -> json {
        Game_Manager* gm = Game_Manager::Instance.get();
        if (!gm) return nullptr;
        json gauges = json::array();
        // Always three entries, in gauge order, whatever the length of the underlying vector.
        for (int i = 0; i < 3; ++i) gauges.push_back(gm->Gauge(i));
        return {{"GameState", gm->GameState},
                {"timer", gm->timer},
                {"clock", Game_Manager::ClockText(gm->timer)},
                {"tInfopercentage", gauges},
                {"engineState", gm->Player_CarData.engineState},
                {"pType", gm->TpopUp.pType},
                {"popCurtime", gm->popCurtime},
                {"kcCoin", GameTempDate.kcCoin},
                {"endMoney", GameTempDate.endMoney}};
    });
    ConsoleExtensions::SetDumpSection("panels", []() -> json {
        Game_Manager* gm = Game_Manager::Instance.get();
        // Null means there is no level or no panel root; an empty array means the panels exist but
        // none is open.
        if (!gm || !gm->TpopUp.Pop_Up) return nullptr;
        json open = json::array();
        // Only direct children count, and activeSelf looks at a panel's own flag, so a panel is
        // listed even if a parent is inactive.
        for (auto& c : gm->TpopUp.Pop_Up->children())
            if (c->activeSelf()) open.push_back(c->name);
        return open;
    });
}

}  // namespace

void Game_Manager::RegisterConsoleFields() {
    // The lambda initialises a function-local static, so its body runs on the first call only;
    // later calls, for instance from another level, register nothing twice.
    static const bool done = [] {
        // An empty result means there is no level or its tank is not in use, which a reader can
        // tell from a real 0. The console's own fuel field does not depend on tankInUse.
        FuelSource::read = []() -> std::optional<int> {
            Game_Manager* gm = Game_Manager::Instance.get();
            if (!gm || !gm->tankInUse) return std::nullopt;
            return gm->FuelPercent();
        };
        // Returns false without writing under the same conditions in which read gives nothing, so
        // a caller can tell that the level did not take the value.
        FuelSource::write = [](int percent) {
            Game_Manager* gm = Game_Manager::Instance.get();
            if (!gm || !gm->tankInUse) return false;
            gm->SetFuelPercent(percent);
            return true;
        };
        // The text is the name the console knows, separate from the member pointer: renaming a
        // member does not rename its field, and scripts rely on the text.
        level("GameState", &Game_Manager::GameState);
        level("timer", &Game_Manager::timer);
        level("gaoshu", &Game_Manager::gaoshu);
        level("hintcheck", &Game_Manager::hintcheck, fixed<std::vector<bool>>());
        level("lastyh", &Game_Manager::lastyh);
        level("checkCd", &Game_Manager::checkCd);
        level("showHintCD", &Game_Manager::showHintCD);
        level("hasShowetc", &Game_Manager::hasShowetc);
        level("popCurtime", &Game_Manager::popCurtime);
        level("tpanelType", &Game_Manager::tpanelType);
        level("peopleNum", &Game_Manager::peopleNum);
        level("isInit", &Game_Manager::isInit);
        level("sIndex", &Game_Manager::sIndex);
        level("start_Path_Index", &Game_Manager::start_Path_Index);
        level("lastPathIndex", &Game_Manager::lastPathIndex);
        level("mdis", &Game_Manager::mdis);
        level("s_distance", &Game_Manager::s_distance);
        level("peopletext", &Game_Manager::peopletext, fixed<std::vector<std::string>>());
        level("carRos", &Game_Manager::carRos);
        level("ros1", &Game_Manager::ros1);

        carData("CControlspeed", &PlayerCarData::CControlspeed);
        carData("curspeed", &PlayerCarData::curspeed);
        carData("gasR", &PlayerCarData::gasR);
        carData("breakR", &PlayerCarData::breakR);
        carData("engineState", &PlayerCarData::engineState);
        carData("activeCControl", &PlayerCarData::activeCControl);
        carData("car_check", &PlayerCarData::car_check, fixed<std::vector<bool>>());
        carData("AniisPlaying", &PlayerCarData::AniisPlaying, fixed<std::vector<bool>>());

        popUp("pType", &RePop_Up::pType);
        popUp("Dtime", &RePop_Up::Dtime);
        // Bound directly because gauges() is a static function, not a member that popUp could
        // point to. It can be called without a manager, so the instance test is what makes the
        // field unavailable when no level is loaded.
        FieldRegistry::Bind<std::vector<int>>("TpopUp.tInfopercentage",
                                              std::function<std::vector<int>*()>([]() -> std::vector<int>* {
                                                  Game_Manager* gm = Game_Manager::Instance.get();
                                                  return gm ? &RePop_Up::gauges() : nullptr;
                                              }),
                                              fixed<std::vector<int>>());

        addFuel();
        addCommands();
        addDumpSections();
        return true;
    }();
    (void)done;
}
