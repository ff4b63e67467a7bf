// The whole program in-process on a folder of our choosing, driven through its console, plus a
// loopback web server for the configuration: what the hardening tests start the game with.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Console.h"
#include "app/Program.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/net/Http.h"
#include "engine/store/KeyValueStore.h"

namespace hardening {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names in the folder that start with prefix.
inline std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

// A web server on a free loopback port, on its own thread for the life of the object.
class Loopback {
public:
    explicit Loopback(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~Loopback() { Stop(); }
    httplib::Server& server() { return *server_; }
    bool Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_->is_running();
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Each test gets a fresh folder; the game boots in <folder>/data headless, on a fixed clock.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::TakeRecent();
        engine::RunRestartResets();
        std::string templ = (fs::temp_directory_path() / "citybus-hardening-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = templ;
        data_ = root_ / "data";
        options_.headless = true;
        options_.offline = true;
        options_.dataDir = data_.string();
        options_.seed = 7;
        options_.now = engine::DateTime::FromCivil(2024, 6, 1, 9, 0, 0);
    }
    void TearDown() override {
        quit();
        engine::RunRestartResets();
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
        engine::Log::SetEcho(true);
    }

    // Boots the program; every log line from here on is kept in log_.
    app::Console& boot() {
        quit();
        engine::RunRestartResets();
        program_ = std::make_unique<app::Program>(options_);
        std::string error;
        EXPECT_TRUE(program_->Boot(error)) << error;
        console_ = std::make_unique<app::Console>(*program_);
        return *console_;
    }
    void quit() {
        console_.reset();
        if (program_) program_->Quit();
        program_.reset();
        keepLog();
    }
    ordered_json run(const std::string& line) {
        ordered_json reply;
        keepLog();  // before the console's own `log`/`toasts` take the lines for themselves
        EXPECT_TRUE(console_->Execute(line, reply)) << line;
        keepLog();
        return reply;
    }
    // The reply's ok, with the reply itself in the message when it is not.
    ::testing::AssertionResult ok(const std::string& line) {
        const ordered_json reply = run(line);
        if (reply.value("ok", false)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << line << " -> " << app::Console::Format(reply);
    }
    // What the running game's store holds under a key (the console's `store` takes one word only).
    engine::KeyValueStore::Value stored(const std::string& key) {
        return program_ && program_->store() ? program_->store()->Get(key) : engine::KeyValueStore::Value{};
    }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        const ordered_json reply = run("toasts");
        for (const auto& t : reply["items"]) out.push_back(t.get<std::string>());
        return out;
    }
    // Consent, then the main menu, as a first-time player gets there.
    ::testing::AssertionResult reachMainMenu() {
        for (const char* line : {"until active Argeexy 10", "click Argeexy", "until scene Scenes/MainUIScene 10"}) {
            auto r = ok(line);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Founds the company, so the menu's own buttons are free to use.
    ::testing::AssertionResult createCompany() {
        for (const char* line : {"until active CreateCmpPlane 10", "type Cmpnames_0 快乐公交", "type Cmpnames_1 小王",
                                 "click CreateCMP", "click closeBtn", "wait 1"}) {
            auto r = ok(line);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    std::string joinedLog() {
        keepLog();
        std::string all;
        for (const auto& l : log_) all += l + "\n";
        return all;
    }
    bool logged(const std::string& text) { return joinedLog().find(text) != std::string::npos; }

    void keepLog() {
        for (auto& l : engine::Log::TakeRecent()) log_.push_back(std::move(l));
    }

    fs::path root_;
    fs::path data_;
    app::Options options_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<app::Console> console_;
    std::vector<std::string> log_;
};

}  // namespace hardening
