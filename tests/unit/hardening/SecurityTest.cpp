// What a hostile configuration server, a crafted gift code or a curious player reading the log
// can get out of the game: the configuration only over verified http(s), gift codes only ever as
// text and as their own store key, and no password, URL query or gift code in the log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/unit/hardening/HardeningSupport.h"

namespace {

using namespace hardening;

std::string configWith(const std::string& code, int beijingRoutes = 10) {
    nlohmann::json c = {{"p1", "10"},
                        {"p2", beijingRoutes},
                        {"p3", 1},
                        {"p4", 1},
                        {"p5", 1},
                        {"car2", 70000},
                        {"car3", 120},
                        {"car4", 100000},
                        {"car5", 180},
                        {"jiayou", 3000},
                        {"weixiu", 2000},
                        {"xiuxi", 4000},
                        {"cdk_money", "188"},
                        {"cdk_diamond", 2},
                        {"cdk_checknum", code},
                        {"GM_version", "3.2.0"}};
    return c.dump();
}

// Serves one body for any path not routed before Start, and counts the requests.
struct ConfigServer {
    Loopback web;
    std::atomic<int> hits{0};
    std::string body;

    bool Start(std::string served) {
        body = std::move(served);
        web.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(body, "application/json");
        });
        return web.Start();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(web.port()); }
};

class SecurityTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        options_.offline = false;
    }
    int64_t scalar(sqlite3* db, const char* sql, const std::string& bind = {}) {
        sqlite3_stmt* st = nullptr;
        int64_t out = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            if (!bind.empty()) sqlite3_bind_text(st, 1, bind.data(), static_cast<int>(bind.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return out;
    }
};

TEST_F(SecurityTest, AGiftCodeThatLooksLikeSqlIsOnlyComparedAsTextAndStoredAsItsOwnKey) {
    const std::string code = "x'); DROP TABLE kv;--";
    ConfigServer server;
    ASSERT_TRUE(server.Start(configWith(code)));
    options_.configUrl = server.url();

    boot();
    ASSERT_TRUE(reachMainMenu());
    ASSERT_TRUE(createCompany());
    ASSERT_EQ(run("get NetworkOk")["value"], true);
    toasts();

    // Near misses are wrong codes and leave nothing behind in the store.
    const std::vector<std::string> nearMisses = {
        code + " ", "X'); DROP TABLE kv;--", "x'); DROP TABLE kv;", "' OR '1'='1", "x'); DROP TABLE kv;--Bool",
    };
    for (const std::string& attempt : nearMisses) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(ok("type cdk_Text " + attempt));
        ASSERT_TRUE(ok("click CDkbtn"));
        EXPECT_EQ(toasts(), std::vector<std::string>{"兑换码错误"});
        EXPECT_EQ(stored(attempt + "Bool").type, engine::KeyValueStore::Type::None);
    }
    EXPECT_EQ(run("get money")["value"], 5000);

    ASSERT_TRUE(ok("type cdk_Text " + code));
    ASSERT_TRUE(ok("click CDkbtn"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"兑换成功! 金币: 18800  钻石: 200"});
    EXPECT_EQ(stored(code + "Bool").type, engine::KeyValueStore::Type::String);
    EXPECT_EQ(stored(code + "Bool").s, "True");
    quit();

    // In the file: the table is there, the code is one key of its own, nothing else was touched.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data_ / "citybus.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'"), 1);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kv WHERE key = ?1 AND sval = 'True'", code + "Bool"), 1);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kv WHERE instr(key, 'DROP') > 0"), 1);
    EXPECT_EQ(scalar(db, "SELECT ival FROM kv WHERE key = 'money'"), 5000 + 18800);
    EXPECT_GT(scalar(db, "SELECT count(*) FROM kv"), 50);  // the rest of the profile is still there
    sqlite3_close(db);

    // The next start reads it back as redeemed.
    boot();
    ASSERT_TRUE(ok("until scene Scenes/MainUIScene 10"));
    ASSERT_TRUE(ok("wait 1"));
    toasts();
    ASSERT_TRUE(ok("type cdk_Text " + code));
    ASSERT_TRUE(ok("click CDkbtn"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"已领取"});
    EXPECT_EQ(run("get money")["value"], 5000 + 18800);
}

TEST_F(SecurityTest, NoPasswordQueryOrGiftCodeReachesTheLog) {
    const std::string code = "GIFT-SECRET-7Q2";
    const std::vector<std::string> secrets = {"hunter2", "s3cr3t", code};
    enum class Serve { TheFile, AServerError, Nothing };
    struct Case {
        const char* name;
        Serve serve;
    } cases[] = {
        {"the file is served", Serve::TheFile},
        {"the server answers 500 with the code in its body", Serve::AServerError},
        {"nothing listens", Serve::Nothing},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data_ = root_ / ("case" + std::to_string(n++));
        options_.dataDir = data_.string();
        log_.clear();

        Loopback web;
        web.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(configWith(code), "application/json");
            if (c.serve == Serve::AServerError) res.status = 500;
        });
        ASSERT_TRUE(web.Start());
        const int port = web.port();
        if (c.serve == Serve::Nothing) web.Stop();
        options_.configUrl = "http://player:hunter2@127.0.0.1:" + std::to_string(port) + "/base?token=s3cr3t";

        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(createCompany());
        for (const std::string& attempt : {std::string("guess"), code}) {
            ASSERT_TRUE(ok("type cdk_Text " + attempt));
            ASSERT_TRUE(ok("click CDkbtn"));
            ASSERT_TRUE(ok("wait 0.5"));
        }
        ASSERT_TRUE(ok("dump"));
        quit();
        web.Stop();

        if (c.serve == Serve::Nothing) {
            // The failure is logged, with the address but without what follows it.
            EXPECT_TRUE(logged("http://127.0.0.1:" + std::to_string(port) + "/base")) << joinedLog();
        }
        const std::string everything =
            joinedLog() + readFile(data_ / "citybus.log") + readFile(data_ / "analytics.jsonl");
        ASSERT_FALSE(readFile(data_ / "citybus.log").empty());
        for (const std::string& secret : secrets)
            EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " is in the log:\n" << everything;
    }
}

TEST_F(SecurityTest, OnlyWebAddressesAreFetchedForTheConfiguration) {
    // The same file on disk, where a file URL would find it.
    fs::create_directories(root_ / "disk" / "Tavox");
    writeFile(root_ / "disk" / "Tavox" / "config.json", configWith("CODE", 3));
    ConfigServer server;
    server.web.server().Get("/to-file.*", [&](const httplib::Request&, httplib::Response& res) {
        ++server.hits;
        res.set_redirect("file://" + (root_ / "disk" / "Tavox" / "config.json").string());
    });
    ASSERT_TRUE(server.Start(configWith("CODE", 3)));
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.web.port());

    struct Case {
        std::string name;
        std::string endpoint;
        bool applied;
        bool reachesServer;
    };
    const std::vector<Case> cases = {
        {"a file URL", "file://" + (root_ / "disk").string(), false, false},
        {"no scheme at all", hostPort, false, false},
        {"scheme-relative", "//" + hostPort, false, false},
        {"ftp", "ftp://" + hostPort, false, false},
        {"a redirect to a file URL", "http://" + hostPort + "/to-file", false, true},
        {"http in capitals", "HTTP://" + hostPort, true, true},
        {"http", "http://" + hostPort, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data_ = root_ / ("case" + std::to_string(n++));
        options_.dataDir = data_.string();
        options_.configUrl.reset();
        fs::create_directories(data_);
        writeFile(data_ / "settings.json", nlohmann::json({{"configUrl", c.endpoint}}).dump());
        const int hitsBefore = server.hits;

        boot();
        ASSERT_TRUE(reachMainMenu());
        ASSERT_TRUE(ok("wait 0.5"));
        EXPECT_EQ(run("get NetworkOk")["value"], c.applied);
        EXPECT_EQ(run("get mlevelNum")["value"], c.applied ? 3 : 14);
        EXPECT_EQ(server.hits > hitsBefore, c.reachesServer);
        quit();
    }
}

// A TLS server whose certificate, made for "localhost", is signed by nobody the system trusts.
TEST_F(SecurityTest, AnUntrustedCertificateKeepsTheBuiltInTuning) {
    const std::string cert = (root_ / "cert.pem").string(), key = (root_ / "key.pem").string();
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
    Loopback tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    ASSERT_TRUE(tls.server().is_valid());
    std::atomic<int> served{0};
    tls.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(configWith("CODE", 3), "application/json");
    });
    ASSERT_TRUE(tls.Start());
    options_.configUrl = "https://localhost:" + std::to_string(tls.port());

    boot();
    ASSERT_TRUE(reachMainMenu());
    ASSERT_TRUE(ok("wait 0.5"));
    EXPECT_EQ(run("get NetworkOk")["value"], false);
    EXPECT_EQ(run("get mlevelNum")["value"], 14);
    EXPECT_EQ(served, 0) << "a request got past the handshake";
    EXPECT_TRUE(logged("no configuration from https://localhost:" + std::to_string(tls.port()))) << joinedLog();
}

}  // namespace
