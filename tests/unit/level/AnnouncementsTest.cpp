// The announcements' words: the road sentence table, the route sentences from a route's
// stations, the caption that shows them while they are said, and the switch that silences both.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/RouteFile.h"
#include "engine/audio/AudioSource.h"
#include "game/level/Announcements.h"
#include "tests/unit/level/LevelTestSupport.h"

namespace leveltest {
namespace {

using namespace announcements;

int codePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(RoadSentences, EachSaysWhatHappened) {
    const struct {
        int n;
        const char* says;
    } cases[] = {{0, "左转"}, {1, "右转"}, {2, "进站"},     {3, "终点站"},   {4, "通行费"}, {5, "红灯"},
                 {6, "逆行"}, {7, "维修"}, {8, "严重损坏"}, {9, "油量不足"}, {10, "起步"}};
    std::set<std::string> seen;
    for (const auto& c : cases) {
        const std::string s = RoadSentence(c.n);
        EXPECT_TRUE(contains(s, c.says)) << c.n << ": " << s;
        EXPECT_TRUE(s.size() >= 3 && s.compare(s.size() - 3, 3, "。") == 0) << c.n << " ends as a sentence: " << s;
        EXPECT_TRUE(seen.insert(s).second) << c.n << " is said by no other announcement";
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kRoadCount));
    EXPECT_EQ(RoadSentence(-1), "") << "outside the table nothing is said";
    EXPECT_EQ(RoadSentence(kRoadCount), "");
}

TEST(RouteSentences, BuiltFromTheStations) {
    const struct {
        const char* rule;
        std::string origin, terminal, departure, arrival;
    } cases[] = {
        {"both stations", "北京西", "长安街", "本车由北京西开往长安街，下一站，长安街。请坐稳扶好。",
         "长安街到了，请带好您的随身物品，从后门下车。"},
        {"padding of the table cells is not said", " 北京西 ", "长安街 ",
         "本车由北京西开往长安街，下一站，长安街。请坐稳扶好。", "长安街到了，请带好您的随身物品，从后门下车。"},
        {"no origin: the from is left out", "", "天河", "本车开往天河，下一站，天河。请坐稳扶好。",
         "天河到了，请带好您的随身物品，从后门下车。"},
        {"origin and terminal the same: said once", "外滩", "外滩", "本车开往外滩，下一站，外滩。请坐稳扶好。",
         "外滩到了，请带好您的随身物品，从后门下车。"},
        {"no terminal: no station names", "北京西", "", "车辆起步，请坐稳扶好。",
         "终点站到了，请带好您的随身物品，从后门下车。"},
        {"a name that looks like a placeholder is said as it is", "{terminal}", "{origin}站",
         "本车由{terminal}开往{origin}站，下一站，{origin}站。请坐稳扶好。",
         "{origin}站到了，请带好您的随身物品，从后门下车。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DepartureSentence(c.origin, c.terminal), c.departure) << c.rule;
        EXPECT_EQ(ArrivalSentence(c.terminal), c.arrival) << c.rule;
    }
}

// The caption box is 800 units wide with 22-unit characters: every sentence the game can say fits.
TEST(RouteSentences, EveryRouteOfEveryCitySaysItsTerminalAndFitsTheCaption) {
    const auto& g = GameTempDate;
    int rows = 0;
    for (const LevelTable* table : {&g.lvinfo, &g.guangzhouLvinfo, &g.shanghaiLvinfo})
        for (const auto& row : *table) {
            const std::string& terminal = row[kLvDestination];
            const std::string departure = DepartureSentence(row[kLvOrigin], terminal);
            const std::string arrival = ArrivalSentence(terminal);
            EXPECT_TRUE(contains(departure, "开往" + terminal + "，下一站，" + terminal)) << departure;
            EXPECT_EQ(arrival.rfind(terminal + "到了", 0), 0u) << arrival;
            for (const std::string& s : {departure, arrival}) EXPECT_LE(codePoints(s) * 22, 800) << s;
            ++rows;
        }
    EXPECT_GE(rows, 38) << "every route card has a row";
    for (std::string_view s : RoadSentences()) EXPECT_LE(codePoints(std::string(s)) * 22, 800) << s;
}

// A route file names the same stations as its row of the level table, so the bus announces the
// stops the player sees on the route card.
TEST(RouteSentences, RouteFilesAgreeWithTheLevelTables) {
    const auto& g = GameTempDate;
    int checked = 0;
    for (int buildIndex = 1; buildIndex <= 40; ++buildIndex) {
        if (content::RouteFileName(buildIndex).empty()) continue;
        const content::RouteLoad load = content::LoadRoute(buildIndex);
        ASSERT_TRUE(load.route) << load.error;
        const content::RouteFile& r = *load.route;
        const LevelTable& table = r.city == "beijing"     ? g.lvinfo
                                  : r.city == "guangzhou" ? g.guangzhouLvinfo
                                                          : g.shanghaiLvinfo;
        ASSERT_LT(r.row, static_cast<int>(table.size())) << r.fileName;
        const auto& row = table[static_cast<size_t>(r.row)];
        EXPECT_EQ(DepartureSentence(r.origin, r.destination), DepartureSentence(row[kLvOrigin], row[kLvDestination]))
            << r.fileName;
        ++checked;
    }
    EXPECT_EQ(checked, 38);
}

TEST(CaptionTime, GrowsWithTheWordsNotTheirBytes) {
    EXPECT_NEAR(CaptionSeconds("车辆起步，请坐稳扶好。"), 0.8 + 0.29 * 11, 1e-9) << "11 characters, 33 bytes";
    EXPECT_LT(CaptionSeconds(RoadSentence(0)), CaptionSeconds(DepartureSentence("北京西", "长安街")));
    EXPECT_GT(CaptionSeconds(""), 0.0);
}

// ---- in a level ---------------------------------------------------------------------------

class AnnouncementsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        load(1, 0);  // Beijing row 0: 北京西 to 长安街
        ASSERT_NE(gm, nullptr);
        read = engine::AudioLog::total();
    }
    // The announcement texts played since the last call, as the console's `sounds` lists them.
    std::vector<std::string> spoken() {
        std::vector<std::string> out;
        const auto& entries = engine::AudioLog::entries();
        const long first = engine::AudioLog::total() - static_cast<long>(entries.size());
        for (long i = std::max(read, first); i < engine::AudioLog::total(); ++i)
            if (!entries[static_cast<size_t>(i - first)].text.empty())
                out.push_back(entries[static_cast<size_t>(i - first)].text);
        read = engine::AudioLog::total();
        return out;
    }
    long read = 0;
};

TEST_F(AnnouncementsTest, EachTypeSaysItsSentenceAndShowsItAsTheCaption) {
    const struct {
        int type, index;
        std::string words;
    } cases[] = {
        {3, 2, "车辆进站，请注意安全。"},
        {1, 99, "本车由北京西开往长安街，下一站，长安街。请坐稳扶好。"},  // the row decides, not the number
        {2, 0, "长安街到了，请带好您的随身物品，从后门下车。"},
        {3, 10, "车辆起步，请坐稳扶好。"},
    };
    for (const auto& c : cases) {
        gm->BobaoSound(c.type, c.index);
        EXPECT_EQ(spoken(), std::vector<std::string>{c.words}) << c.type << "/" << c.index;
        EXPECT_TRUE(shown("announceCaption")) << c.words;
        EXPECT_EQ(text("announceCaption"), c.words);
    }
}

TEST_F(AnnouncementsTest, TheCaptionStaysAsLongAsTheWordsTakeThenHides) {
    const std::string words = RoadSentence(9);
    gm->BobaoSound(3, 9);
    runSeconds(CaptionSeconds(words) - 0.2);
    EXPECT_TRUE(shown("announceCaption")) << "still being said";
    runSeconds(0.4);
    EXPECT_FALSE(shown("announceCaption")) << "said and gone";
}

TEST_F(AnnouncementsTest, ANewAnnouncementTakesOverTheCaptionAndItsTime) {
    gm->BobaoSound(3, 0);
    runSeconds(3.0);
    gm->BobaoSound(2, 0);  // the long arrival sentence
    runSeconds(2.0);
    EXPECT_TRUE(shown("announceCaption")) << "the first one's time does not hide the second";
    EXPECT_EQ(text("announceCaption"), ArrivalSentence("长安街"));
    runSeconds(CaptionSeconds(ArrivalSentence("长安街")));
    EXPECT_FALSE(shown("announceCaption"));
}

TEST_F(AnnouncementsTest, TheSwitchSilencesWordsAndCaption) {
    GameTempDate.peopleSound = false;
    for (int n = 0; n < kRoadCount; ++n) gm->BobaoSound(3, n);
    gm->BobaoSound(1, 0);
    gm->BobaoSound(2, 0);
    EXPECT_TRUE(spoken().empty());
    EXPECT_FALSE(shown("announceCaption"));
    EXPECT_EQ(text("announceCaption"), "") << "nothing was ever put up";
}

TEST_F(AnnouncementsTest, OtherTypesKeepTheirChimeWithoutWords) {
    gm->BobaoSound(0, 4);
    EXPECT_TRUE(spoken().empty());
    EXPECT_FALSE(shown("announceCaption"));
}

}  // namespace
}  // namespace leveltest
