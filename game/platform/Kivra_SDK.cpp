// The native bridge: every call logs its operation before (or, with its answer, after) the call.
#include "game/platform/Kivra_SDK.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/platform/AdCallback.h"
#include "game/platform/MyHelper.h"
#include "game/platform/OutsideJson.h"

namespace {

// Forwards the game's native requests to MyHelper through one lazily made object and holds the
// video placement ids they use. The ids start from the built-in defaults, settings may replace
// them one by one, and a restart puts the defaults back and drops the object. A video request
// wraps its reward in an AdCallback, through which the result comes back.
struct DefaultIds {
    static constexpr const char* Othrer = "4051738269120001";
    static constexpr const char* SC = "4051738269120002";
    static constexpr const char* DJ = "4051738269120003";
    static constexpr const char* MRJL = "4051738269120004";
    static constexpr const char* QD = "4051738269120005";
    static constexpr const char* CJ = "4051738269120006";
    static constexpr const char* JRYX = "4051738269120007";
    static constexpr const char* JS = "4051738269120008";
};

std::unique_ptr<Kivra_SDK>& instance() {
    static std::unique_ptr<Kivra_SDK> sdk;
    return sdk;
}

// A new placement must be added here, in the static definitions below and in the slots table of
// ConfigurePlacements; if it is left out here, an id taken from settings survives a restart.
void resetPlacements() {
    Kivra_SDK::OthrerId = DefaultIds::Othrer;
    Kivra_SDK::SCId = DefaultIds::SC;
    Kivra_SDK::DJId = DefaultIds::DJ;
    Kivra_SDK::MRJLId = DefaultIds::MRJL;
    Kivra_SDK::QDId = DefaultIds::QD;
    Kivra_SDK::CJId = DefaultIds::CJ;
    Kivra_SDK::JRYXId = DefaultIds::JRYX;
    Kivra_SDK::JSId = DefaultIds::JS;
}

// Destroys the object, so a reference kept from ins() dangles after a restart; call ins() again
// instead.
[[maybe_unused]] const bool resetOnRestart = engine::OnRestart([] {
    instance().reset();
    resetPlacements();
});

const char* boolText(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string Kivra_SDK::OthrerId = DefaultIds::Othrer;
std::string Kivra_SDK::SCId = DefaultIds::SC;
std::string Kivra_SDK::DJId = DefaultIds::DJ;
std::string Kivra_SDK::MRJLId = DefaultIds::MRJL;
std::string Kivra_SDK::QDId = DefaultIds::QD;
std::string Kivra_SDK::CJId = DefaultIds::CJ;
std::string Kivra_SDK::JRYXId = DefaultIds::JRYX;
std::string Kivra_SDK::JSId = DefaultIds::JS;

Kivra_SDK& Kivra_SDK::ins() {
    auto& sdk = instance();
    if (!sdk) sdk.reset(new Kivra_SDK());
    return *sdk;
}

void Kivra_SDK::init() {
    nativeClass_ = MyHelper::kClassName;
    engine::Log::Info("Kivra_SDK init {}", nativeClass_);
}

bool Kivra_SDK::IsPlacementId(const std::string& text) {
    if (text.size() != 16) return false;
    // Comparing with '0' and '9' accepts ASCII digits only, whatever the locale. Leading zeros are
    // allowed, since the id stays text.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Each entry is judged alone, so false does not mean nothing changed: a valid SCId beside an
// unknown name is stored and the result is still false. An empty object returns true, and
// placements not mentioned keep their current ids.
bool Kivra_SDK::ConfigurePlacements(const nlohmann::json& placements) {
    if (!placements.is_object()) {
        engine::Log::Line("settings: \"placements\" is not an object; the built-in video placements stay");
        return false;
    }
    struct Slot {
        const char* name;
        std::string* id;
    };
    const Slot slots[] = {{"OthrerId", &OthrerId}, {"SCId", &SCId}, {"DJId", &DJId},     {"MRJLId", &MRJLId},
                          {"QDId", &QDId},         {"CJId", &CJId}, {"JRYXId", &JRYXId}, {"JSId", &JSId}};
    bool allTaken = true;
    for (auto it = placements.begin(); it != placements.end(); ++it) {
        const Slot* slot = nullptr;
        for (const Slot& s : slots)
            if (it.key() == s.name) slot = &s;
        if (!slot) {
            engine::Log::Info("settings: unknown video placement \"{}\" ignored", outside_json::ForLog(it.key()));
            allTaken = false;
            continue;
        }
        // A value that is not a string becomes empty text and fails the length check, so the
        // number 4051738269120002 without quotes is refused instead of get throwing a type error.
        const std::string text = it.value().is_string() ? it.value().get<std::string>() : std::string();
        if (!IsPlacementId(text)) {
            engine::Log::Info("settings: video placement {} must be a text of 16 digits; keeping {}", slot->name,
                              *slot->id);
            allTaken = false;
            continue;
        }
        *slot->id = text;
    }
    return allTaken;
}

bool Kivra_SDK::checkPermission() {
    const bool granted = MyHelper::checkPermission();
    engine::Log::Info("checkPermission {}", boolText(granted));
    return granted;
}

void Kivra_SDK::openPermission() {
    engine::Log::Line("openPermission");
    MyHelper::openPermission();
}

void Kivra_SDK::showVideoAd(const std::string& posId, std::function<void()> action) {
    engine::Log::Info("showVideoAd {}", posId);
    // Shared ownership lets the callback outlive this call while the result is awaited. The action
    // runs only for result 0, and an empty action is never called.
    MyHelper::showVideo(posId, std::make_shared<AdCallback>(std::move(action)));
}

bool Kivra_SDK::enableJumpLeiSureSubject() {
    const bool enabled = MyHelper::enableJumpLeiSureSubject();
    engine::Log::Info("enableJumpLeiSureSubject {}", boolText(enabled));
    return enabled;
}

void Kivra_SDK::jumpLeisureSubject() {
    engine::Log::Line("jumpLeisureSubject");
    MyHelper::jumpLeisureSubject();
}

void Kivra_SDK::exitGame() {
    engine::Log::Line("exitGame");
    MyHelper::exitGame();
}
