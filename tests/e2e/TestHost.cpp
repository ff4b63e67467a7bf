// citybus with a few extra console verbs for end-to-end tests of the platform services, which no
// screen of the start-up calls yet: a rewarded-video request, analytics events and a toast.
//   video SLOT        request a video at a placement (a Kivra_SDK field name or 16 digits);
//                     the reward counts one up: {"rewarded":true,"rewards":N}
//   track NAME        GameTempDate.TrackEvent(NAME)
//   trackonce NAME    GameTempDate.TrackEventOnce(NAME)
//   toast TEXT        GameTempDate.ShowToast(TEXT)
#include <string>

#include "app/CommandLine.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "game/data/GameTempDate.h"
#include "game/platform/ConsoleExtensions.h"
#include "game/platform/Kivra_SDK.h"

namespace {

int rewardsPaid = 0;
[[maybe_unused]] const bool resetRewards = engine::OnRestart([] { rewardsPaid = 0; });

bool placementNamed(const std::string& slot, std::string& id) {
    const struct {
        const char* name;
        const std::string* id;
    } slots[] = {{"OthrerId", &Kivra_SDK::OthrerId}, {"SCId", &Kivra_SDK::SCId}, {"DJId", &Kivra_SDK::DJId},
                 {"MRJLId", &Kivra_SDK::MRJLId},     {"QDId", &Kivra_SDK::QDId}, {"CJId", &Kivra_SDK::CJId},
                 {"JRYXId", &Kivra_SDK::JRYXId},     {"JSId", &Kivra_SDK::JSId}};
    for (const auto& s : slots)
        if (slot == s.name) {
            id = *s.id;
            return true;
        }
    if (Kivra_SDK::IsPlacementId(slot)) {
        id = slot;
        return true;
    }
    return false;
}

void registerTestVerbs() {
    ConsoleExtensions::RegisterCommand("video", [](std::string_view args, ConsoleContext&) {
        const auto words = app::SplitWords(args);
        std::string id;
        if (words.size() != 1 || !placementNamed(words[0], id))
            return ConsoleReply::Fail("usage: video OthrerId|SCId|DJId|MRJLId|QDId|CJId|JRYXId|JSId|<16 digits>");
        const int before = rewardsPaid;
        Kivra_SDK::ins().showVideoAd(id, [] { ++rewardsPaid; });
        nlohmann::ordered_json f;
        f["rewarded"] = rewardsPaid > before;
        f["rewards"] = rewardsPaid;
        return ConsoleReply::Ok(std::move(f));
    });
    auto nameVerb = [](void (GameTempDateRecord::*call)(const std::string&), const char* usage) {
        return [call, usage](std::string_view args, ConsoleContext&) {
            const auto words = app::SplitWords(args);
            if (words.size() != 1) return ConsoleReply::Fail(usage);
            (GameTempDate.*call)(words[0]);
            return ConsoleReply::Ok();
        };
    };
    ConsoleExtensions::RegisterCommand("track", nameVerb(&GameTempDateRecord::TrackEvent, "usage: track NAME"));
    ConsoleExtensions::RegisterCommand("trackonce",
                                       nameVerb(&GameTempDateRecord::TrackEventOnce, "usage: trackonce NAME"));
    ConsoleExtensions::RegisterCommand("toast", [](std::string_view args, ConsoleContext&) {
        if (args.empty()) return ConsoleReply::Fail("usage: toast TEXT");
        GameTempDate.ShowToast(std::string(args));
        return ConsoleReply::Ok();
    });
}

}  // namespace

int main(int argc, char** argv) {
    registerTestVerbs();
    return app::Main(argc, argv);
}
