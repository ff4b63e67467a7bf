// The console in-process: replies, the extension registry, and a program that starts with an
// unusable data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/Console.h"
#include "app/Program.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/platform/ConsoleExtensions.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Runs the whole program headless and offline in the test process and talks to it in console
// lines. A test calls boot() to start the program on its own temporary data folder, then run() to
// execute a line and get the JSON reply. The registry of commands and dump sections is shared by
// the whole process, so tests that add to it remove their entries again.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::RunRestartResets();
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. The folder is cleared here in case an earlier run left one behind.
        dir_ = fs::temp_directory_path() / ("citybus-console-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        options_.headless = true;
        options_.offline = true;
        options_.dataDir = (dir_ / "data").string();
    }
    void TearDown() override {
        // The program quits and is destroyed before its folder is removed, so it can't write there
        // afterwards. It is null if the test never got as far as boot().
        if (program_) program_->Quit();
        program_.reset();
        engine::RunRestartResets();
        fs::remove_all(dir_);
        engine::Log::SetEcho(true);
    }
    // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value; a
    // failed boot is reported and the test goes on.
    app::Console& boot() {
        program_ = std::make_unique<app::Program>(options_);
        std::string error;
        EXPECT_TRUE(program_->Boot(error)) << error;
        console_ = std::make_unique<app::Console>(*program_);
        return *console_;
    }
    // For lines that hold a command only. Execute returning true means that there is a reply, not
    // that the command worked; that is in the reply's ok.
    ordered_json run(const std::string& line) {
        ordered_json reply;
        EXPECT_TRUE(console_->Execute(line, reply)) << line;
        return reply;
    }

    fs::path dir_;
    // Read when boot() creates the program, so a test that wants other options changes them before
    // that call.
    app::Options options_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<app::Console> console_;
};

TEST_F(ConsoleTest, RepliesStartWithVerbAndOk) {
    boot();
    // An ordered_json keeps its fields in the order they were added, which is what allows
    // comparing the exact text.
    EXPECT_EQ(app::Console::Format(run("scene")),
              R"({"cmd":"scene","ok":true,"name":"Scenes/StartScene","buildIndex":0})");
    EXPECT_EQ(app::Console::Format(run("frobnicate now")),
              R"({"cmd":"frobnicate","ok":false,"error":"unknown command frobnicate"})");
    ordered_json none;
    EXPECT_FALSE(console_->Execute("# just a note", none));
    EXPECT_FALSE(console_->Execute("   ", none));
}

TEST_F(ConsoleTest, VerbsOfLaterPartsFailUntilGameCodeRegistersThem) {
    boot();
    // Game code may have registered some of them already; set those aside for this test.
    std::vector<std::pair<std::string, ConsoleExtensions::Handler>> saved;
    for (const char* verb : {"drive", "autopilot", "teleport", "collide", "level"}) {
        // The handler is copied before it is unregistered, so it can be put back at the end of the
        // test.
        if (const auto* h = ConsoleExtensions::FindCommand(verb)) saved.emplace_back(verb, *h);
        ConsoleExtensions::UnregisterCommand(verb);
    }
    // Without a handler these verbs are still known: the error names what is missing instead of
    // saying unknown command.
    EXPECT_EQ(run("drive 1 0 0")["error"], "no level is loaded");
    EXPECT_EQ(run("autopilot on")["error"], "no level is loaded");
    EXPECT_EQ(run("teleport StopBay")["error"], "no level is loaded");
    EXPECT_EQ(run("collide 90")["error"], "no level is loaded");
    EXPECT_EQ(run("level 3 star")["error"], "no main menu is loaded to choose a level from");

    std::string seen;
    // The handler refers to the local variable seen, so it must be unregistered before the test
    // returns.
    ConsoleExtensions::RegisterCommand("drive", [&](std::string_view args, ConsoleContext& context) {
        seen = std::string(args);
        ordered_json f;
        f["frames"] = context.runFrames(3);
        return ConsoleReply::Ok(f);
    });
    // The blanks before the arguments are dropped, while the trailing one reaches the handler.
    EXPECT_EQ(app::Console::Format(run("drive  0.5 0 -1 ")), R"({"cmd":"drive","ok":true,"frames":3})");
    EXPECT_EQ(seen, "0.5 0 -1 ");
    ConsoleExtensions::UnregisterCommand("drive");
    for (auto& [verb, handler] : saved) ConsoleExtensions::RegisterCommand(verb, handler);
}

TEST_F(ConsoleTest, AThrowingHandlerIsAnErrorNotACrash) {
    boot();
    ConsoleExtensions::RegisterCommand(
        "explode", [](std::string_view, ConsoleContext&) -> ConsoleReply { throw std::runtime_error("boom"); });
    // The exception becomes the reply's error, and the next command shows that the console still
    // works.
    EXPECT_EQ(run("explode")["error"], "internal error: boom");
    EXPECT_EQ(run("scene")["ok"], true);
    ConsoleExtensions::UnregisterCommand("explode");
}

TEST_F(ConsoleTest, BadBytesInALineStillGiveOneJsonLine) {
    boot();
    // These two bytes are not valid UTF-8, which the JSON library by default refuses to write with
    // an exception. Format must still give one line that parses.
    const std::string line = "set cdk_checknum abc\xff\xfe";
    const std::string out = app::Console::Format(run(line));
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(out, nullptr, false)["ok"], true);
    EXPECT_EQ(nlohmann::json::parse(app::Console::Format(run("frob\xc3")), nullptr, false)["ok"], false);
}

TEST_F(ConsoleTest, DumpCarriesTheRecordSceneAndSectionsOfGameCode) {
    boot();
    ConsoleExtensions::SetDumpSection("level", [] { return nlohmann::json{{"GameState", 2}}; });
    ConsoleExtensions::SetDumpSection("garage", [] { return nlohmann::json(); });  // nothing to say: left out
    const ordered_json d = run("dump");
    EXPECT_EQ(d["record"]["money"], 5000);
    EXPECT_EQ(d["scene"]["buildIndex"], 0);
    EXPECT_EQ(d["level"]["GameState"], 2);
    EXPECT_FALSE(d.contains("garage"));
    EXPECT_EQ(d["panels"], ordered_json::array({"Background", "YSZC"}));
    // A null function removes the section, which would otherwise show up in the dumps of later
    // tests.
    ConsoleExtensions::SetDumpSection("level", nullptr);
    ConsoleExtensions::SetDumpSection("garage", nullptr);
}

TEST_F(ConsoleTest, ScriptExitStatusAndStopAtTheNativeExit) {
    boot();
    // The empty line and the comment produce no output, so four lines give two replies. 0.1
    // seconds are 6 frames at 60 a second.
    std::istringstream ok("scene\n\n# fine\nwait 0.1\n");
    std::ostringstream out;
    EXPECT_EQ(console_->RunScript(ok, out), 0);
    EXPECT_EQ(out.str(),
              "{\"cmd\":\"scene\",\"ok\":true,\"name\":\"Scenes/StartScene\",\"buildIndex\":0}\n"
              "{\"cmd\":\"wait\",\"ok\":true,\"frames\":6}\n");

    // The failed wait makes the exit status 1 but does not stop the script. The click asks the
    // program to exit, which does stop it, so the last line gets no reply.
    std::istringstream bad("wait x\nclick DisArgeexy\nscene\n");
    std::ostringstream out2;
    EXPECT_EQ(console_->RunScript(bad, out2), 1);
    EXPECT_EQ(out2.str(),
              "{\"cmd\":\"wait\",\"ok\":false,\"error\":\"usage: wait S (seconds, 0 to 604800)\"}\n"
              "{\"cmd\":\"click\",\"ok\":true}\n");
    EXPECT_TRUE(program_->exitRequested());
}

TEST_F(ConsoleTest, AnUnusableDataFolderRunsFromMemory) {
    fs::create_directories(dir_);
    // No folder can be created beneath a plain file, whatever rights the user running the test
    // has.
    std::ofstream(dir_ / "plainfile") << "x";
    options_.dataDir = (dir_ / "plainfile" / "data").string();
    boot();
    EXPECT_EQ(run("store money")["value"], 5000);
    const ordered_json log = run("log")["items"];
    bool said = false;
    for (auto& l : log) said = said || l.get<std::string>().find("cannot be written") != std::string::npos;
    EXPECT_TRUE(said) << log.dump();
    EXPECT_EQ(run("click Argeexy")["ok"], true);
    EXPECT_EQ(run("until scene Scenes/MainUIScene")["frames"], 36);
    EXPECT_EQ(run("restart")["buildIndex"], 0);
    EXPECT_EQ(run("active YSZC")["value"], true);  // nothing survived: the consent is asked again
}

}  // namespace

namespace {

// Every verb that takes a NAME finds one with spaces, and takes the first match that is active
// (and has what the verb needs) over an earlier switched-off one; `active` alone takes the first
// match in any state.
TEST_F(ConsoleTest, EveryVerbTakesANameWithSpacesAndTheFirstActiveMatch) {
    boot();
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    ASSERT_NE(scene, nullptr);
    auto make = [&](const std::string& name, bool active) {
        engine::GameObject* g = scene->CreateObject(name);
        g->rect = {0, 0, 100, 40};
        g->SetActive(active);
        return g;
    };
    // Switched-off twins first: a verb that took them would answer differently.
    make("Red A 2", false)->AddComponent<engine::Text>()->text = "off";
    engine::GameObject* red = make("Red A 2", true);
    auto* redText = red->AddComponent<engine::Text>();
    redText->text = "on";
    redText->color = {1.0f, 0.0f, 0.0f, 1.0f};
    // Three different numbers, so mixed-up axes would show in the pose reply.
    red->transform.localPosition = {3.0f, 4.0f, 5.0f};
    make("Door Button 7", false)->AddComponent<engine::Button>();
    engine::GameObject* button = make("Door Button 7", true);
    button->AddComponent<engine::Image>()->sprite = "ui/door";
    button->AddComponent<engine::Button>();
    make("Lamp Toggle 1", true)->AddComponent<engine::Toggle>();
    make("Volume Slider 1", true)->AddComponent<engine::Slider>();
    make("Paint List 1", true)->AddComponent<engine::Dropdown>()->options = {"red", "blue"};
    make("Plate Field 1", true)->AddComponent<engine::InputField>();

    // The cases run in order on one scene. A number at the end may belong to the name: in "until
    // active Door Button 7" the 7 does, and only a 2 after it is a separate argument. Runs of
    // blanks within a name count as one, and "Red A" finds nothing because part of a name is no
    // match.
    struct Case {
        const char* line;
        const char* reply;  // the whole reply
    } cases[] = {
        {"text Red A 2", R"({"cmd":"text","ok":true,"value":"on"})"},
        {"text  Red   A 2 ", R"({"cmd":"text","ok":true,"value":"on"})"},
        {"active Red A 2", R"({"cmd":"active","ok":true,"value":false,"self":false})"},
        {"color Red A 2", R"({"cmd":"color","ok":true,"value":[1.0,0.0,0.0,1.0]})"},
        {"scale Red A 2", R"({"cmd":"scale","ok":true,"value":[1.0,1.0,1.0]})"},
        {"pose Red A 2", R"({"cmd":"pose","ok":true,"value":{"position":[3.0,4.0,5.0],"rotation":[-0.0,0.0,0.0]}})"},
        {"sprite Door Button 7", R"({"cmd":"sprite","ok":true,"value":"ui/door"})"},
        {"interactable Door Button 7", R"({"cmd":"interactable","ok":true,"value":true,"self":true})"},
        {"click Door Button 7", R"({"cmd":"click","ok":true})"},
        {"press Door Button 7", R"({"cmd":"press","ok":true})"},
        {"release Door Button 7", R"({"cmd":"release","ok":true})"},
        {"drag Door Button 7 5 -5", R"({"cmd":"drag","ok":true})"},
        {"toggle Lamp Toggle 1 on", R"({"cmd":"toggle","ok":true,"value":true})"},
        {"slider Volume Slider 1 0.5", R"({"cmd":"slider","ok":true,"value":0.5})"},
        {"dropdown Paint List 1 1", R"({"cmd":"dropdown","ok":true,"value":1})"},
        {"type Plate Field 1 京A 12345", R"({"cmd":"type","ok":true,"value":"京A 12345"})"},
        {"until active Door Button 7", R"({"cmd":"until","ok":true,"frames":0})"},
        {"until active Door Button 7 2", R"({"cmd":"until","ok":true,"frames":0})"},
        {"text Red A", R"({"cmd":"text","ok":false,"error":"no object Red A"})"},
        {"text Door Button 7", R"({"cmd":"text","ok":false,"error":"Door Button 7 has no text"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::Console::Format(run(c.line)), c.reply) << c.line;
}

}  // namespace
