// Spoken announcements: the sentence table, the route sentences, the caption on the driving
// screen and the synthesis ahead of time (the level controller's announcement module).
#include "game/level/Announcements.h"

#include "engine/Time.h"
#include "engine/audio/Speech.h"
#include "game/data/GameTempDate.h"
#include "game/data/Tool.h"
#include "game/level/DrivingInterface.h"
#include "game/level/Game_Manager.h"

namespace announcements {

namespace {

// The road announcements, by the index the road and the gauges play them with.
constexpr std::array<std::string_view, kRoadCount> kRoad = {
    "前方左转，请拉好扶手。",                  // 0 left-turn zone
    "前方右转，请拉好扶手。",                  // 1 right-turn zone
    "车辆进站，请注意安全。",                  // 2 stopped in the pickup bay
    "终点站到了，车辆进站，请注意安全。",      // 3 stopped in the terminal bay
    "车辆驶入收费路段，已缴纳通行费。",        // 4 toll charged
    "车辆闯红灯，已被罚款，请遵守交通信号。",  // 5 red-light fine
    "车辆逆行，已被罚款，请按规定方向行驶。",  // 6 wrong-way fine
    "车况不佳，请尽快到维修站检修。",          // 7 condition below half
    "车辆严重损坏，请立即维修。",              // 8 badly damaged
    "油量不足，请尽快到加油站加油。",          // 9 fuel low
    "车辆起步，请坐稳扶好。",                  // 10 start of driving
};

// The route sentences; {origin} and {terminal} are the station names.
constexpr std::string_view kDeparture = "本车由{origin}开往{terminal}，下一站，{terminal}。请坐稳扶好。";
constexpr std::string_view kDepartureNoOrigin = "本车开往{terminal}，下一站，{terminal}。请坐稳扶好。";
constexpr std::string_view kDepartureNoStations = "车辆起步，请坐稳扶好。";
constexpr std::string_view kArrival = "{terminal}到了，请带好您的随身物品，从后门下车。";
constexpr std::string_view kArrivalNoStation = "终点站到了，请带好您的随身物品，从后门下车。";

// Station names are table data: they are pasted in as they are, never read as a pattern.
std::string fill(std::string_view pattern, const std::string& origin, const std::string& terminal) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 8, "{origin}") == 0) {
            out += origin;
            i += 8;
        } else if (pattern.compare(i, 10, "{terminal}") == 0) {
            out += terminal;
            i += 10;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

}  // namespace

const std::array<std::string_view, kRoadCount>& RoadSentences() { return kRoad; }

std::string RoadSentence(int n) {
    if (n < 0 || n >= kRoadCount) return {};
    return std::string(kRoad[static_cast<size_t>(n)]);
}

std::string DepartureSentence(const std::string& origin, const std::string& terminal) {
    const std::string o = trimmed(origin), t = trimmed(terminal);
    if (t.empty()) return std::string(kDepartureNoStations);
    return fill(o.empty() || o == t ? kDepartureNoOrigin : kDeparture, o, t);
}

std::string ArrivalSentence(const std::string& terminal) {
    const std::string t = trimmed(terminal);
    return t.empty() ? std::string(kArrivalNoStation) : fill(kArrival, {}, t);
}

double CaptionSeconds(std::string_view words) {
    int characters = 0;
    for (unsigned char c : words)
        if ((c & 0xc0) != 0x80) ++characters;  // count code points, not UTF-8 bytes
    return 0.8 + 0.29 * characters;
}

}  // namespace announcements

// ---- the level controller's part --------------------------------------------------------------

namespace {

std::string rowText(int column) {
    const LevelTable* table = GameTempDate.curUseLvinfo;
    const int row = GameTempDate.curUseLvIndex;
    if (!table || row < 0 || row >= static_cast<int>(table->size())) return {};
    const auto& cells = (*table)[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) return {};
    return cells[static_cast<size_t>(column)];
}

}  // namespace

std::string Game_Manager::announcementWords(int bobaType, int SoundIndex) const {
    switch (bobaType) {
        case 1:
            return announcements::DepartureSentence(rowText(kLvOrigin), rowText(kLvDestination));
        case 2:
            return announcements::ArrivalSentence(rowText(kLvDestination));
        case 3:
            return announcements::RoadSentence(SoundIndex);
        default:
            return {};
    }
}

void Game_Manager::prepareAnnouncements() {
    // The caption of the level's own copy of the driving interface, not of the template.
    if (!announceCaption)
        if (engine::GameObject* root = gameObject()->parent())
            if (auto* ui = root->GetComponentInChildren<DrivingInterface>())
                if (engine::GameObject* caption = ui->gameObject()->FindDeep("announceCaption"))
                    announceCaption = caption->GetComponent<engine::Text>();
    auto speech = engine::SpeechService::Shared();
    if (!speech) return;
    // In the order a run says them, so the first ones are ready first.
    speech->prepare(announcementWords(3, 10));
    speech->prepare(announcementWords(3, 2));
    speech->prepare(announcementWords(1, 0));
    speech->prepare(announcementWords(2, 0));
    for (int n = 0; n < announcements::kRoadCount; ++n) speech->prepare(announcementWords(3, n));
}

void Game_Manager::showCaption(const std::string& words) {
    if (!announceCaption || words.empty()) return;
    announceCaption->text = words;
    if (engine::GameObject* box = announceCaption->gameObject()->parent()) box->SetActive(true);
    StopCoroutine("AnnounceCaption");  // a new announcement takes over the caption and its time
    StartCoroutine(captionTimer(words), "AnnounceCaption");
}

engine::Routine Game_Manager::captionTimer(std::string words) {
    double seconds = announcements::CaptionSeconds(words);
    if (auto speech = engine::SpeechService::Shared()) {
        // Spoken: the clip starts when the synthesiser has it; the caption stays until it ends.
        speech->prepare(words);
        double waited = 0.0;
        while (!speech->clip(words) && !speech->failed(words) && waited < 10.0) {
            co_await engine::NextFrame();
            waited += engine::Time::deltaTime;
        }
        if (auto clip = speech->clip(words)) seconds = clip->seconds() + 0.3;
    }
    co_await engine::Wait(seconds);
    if (announceCaption)
        if (engine::GameObject* box = announceCaption->gameObject()->parent()) box->SetActive(false);
}
