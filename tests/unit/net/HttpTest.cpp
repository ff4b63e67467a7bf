// The HTTP client against loopback servers: bodies and statuses, refused URLs, the body cap,
// redirects, real TLS verification, and shutdown with requests still running.
#include "engine/Log.h"
#include "engine/net/Http.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Http;
using engine::HttpRequest;
using namespace std::chrono_literals;

// A server on a free loopback port, running on its own thread for the life of the object.
class Loopback {
public:
    explicit Loopback(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~Loopback() { Stop(); }

    httplib::Server& server() { return *server_; }

    // Returns false when the server could not be brought up.
    bool Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(1ms);
        return server_->is_running();
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string Url(const std::string& scheme, const std::string& host, const std::string& path) const {
        return scheme + "://" + host + ":" + std::to_string(port_) + path;
    }
    std::string Url(const std::string& path) const { return Url("http", "127.0.0.1", path); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Polls like the game's frame loop does; gives up long after the client's own timeout.
bool WaitDone(const HttpRequest& request) {
    for (int i = 0; i < 3000; ++i) {
        if (request.isDone()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

constexpr size_t kCap = static_cast<size_t>(Http::kMaxBodyBytes);

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = web.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("你好", "text/plain; charset=utf-8");
        });
        s.Get("/created", [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_content("{\"p1\":\"3\"}", "application/json");
        });
        s.Get("/hit", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hit", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            std::this_thread::sleep_for(2s);
            res.set_content("slow", "text/plain");
        });
        s.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.matches[1].str(), "text/plain");
        });
        s.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1].str()), 'x'), "text/plain");
        });
        s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoul(req.matches[1].str());
            res.set_chunked_content_provider("text/plain", [total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                const std::string piece(std::min<size_t>(64 * 1024, total - offset), 'y');
                return sink.write(piece.data(), piece.size());
            });
        });
        // Headers at once, then one byte every half second: a body that would take minutes.
        s.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 0) std::this_thread::sleep_for(500ms);
                if (offset >= 200) {
                    sink.done();
                    return true;
                }
                return sink.write("{", 1);
            });
        });
        s.Get("/to-file",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        s.Get("/to-ftp",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
        s.Get("/to-hello",
              [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(web.Url("/hello")); });
        ASSERT_TRUE(web.Start());
    }
    void TearDown() override {
        Http::Shutdown();
        Http::SetCaFile("");
        web.Stop();
    }

    Loopback web;
    std::atomic<int> hits{0};
};

TEST_F(HttpTest, CompletedTransfersReportBodyAndAnyStatus) {
    struct Case {
        std::string url;
        long status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {web.Url("/hello"), 200, "你好"},
        {web.Url("/created"), 201, "{\"p1\":\"3\"}"},
        {web.Url("/missing"), 404, ""},  // a server's "not found" is still a completed transfer
        {web.Url("HTTP", "127.0.0.1", "/hello"), 200, "你好"},
        {web.Url("hTtP", "localhost", "/hello"), 200, "你好"},
        {web.Url("/to-hello"), 200, "你好"},  // redirects between web URLs are followed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Http::Get(c.url);
        ASSERT_TRUE(WaitDone(*request));
        const auto& r = request->response();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.status == 404) continue;  // the library's own error page is not ours to pin down
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(request->url(), c.url);
    }
}

TEST_F(HttpTest, NonWebUrlsAreRefusedAtOnceWithoutTouchingTheNetwork) {
    const std::vector<std::string> urls = {
        "file:///etc/passwd",
        "ftp://x",
        "gopher://",
        "localhost:80/x",
        "",
        "127.0.0.1:" + std::to_string(web.port()) + "/hit",  // libcurl would guess http for this one
        " " + web.Url("/hit"),
        web.Url("/hit") + "\n",
        "httpx://127.0.0.1:" + std::to_string(web.port()) + "/hit",
        "dict://127.0.0.1:" + std::to_string(web.port()) + "/hit",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE("url: [" + url + "]");
        auto request = Http::Get(url);
        ASSERT_TRUE(request->isDone());  // no worker ran: it is finished before Get returns
        EXPECT_FALSE(request->response().ok);
        EXPECT_EQ(request->response().status, 0);
        EXPECT_TRUE(request->response().body.empty());
        EXPECT_FALSE(request->response().error.empty());
        EXPECT_EQ(Http::InFlight(), 0);
    }
    EXPECT_EQ(hits.load(), 0);
}

TEST_F(HttpTest, FailedTransfersReportNotOk) {
    Loopback closed;
    ASSERT_TRUE(closed.Start());
    const std::string refusedUrl = closed.Url("/x");
    closed.Stop();  // the port is free again, so connecting to it is refused

    struct Case {
        std::string name;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"refused port", refusedUrl},
        {"no host", "http://"},
        {"redirect to file", web.Url("/to-file")},
        {"redirect to ftp", web.Url("/to-ftp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Http::Get(c.url);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_FALSE(request->response().ok);
        EXPECT_EQ(request->response().status, 0);
        EXPECT_TRUE(request->response().body.empty());
        EXPECT_FALSE(request->response().error.empty());
    }
}

TEST_F(HttpTest, BodiesAreCappedAtOneMebibyte) {
    struct Case {
        std::string path;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"/sized/" + std::to_string(kCap), true},
        {"/sized/" + std::to_string(kCap + 1), false},  // announced length over the cap
        {"/chunked/" + std::to_string(kCap), true},
        {"/chunked/" + std::to_string(kCap + 1), false},  // no length announced: caught while reading
        {"/chunked/" + std::to_string(8 * kCap), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Http::Get(web.Url(c.path));
        ASSERT_TRUE(WaitDone(*request));
        const auto& r = request->response();
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.body.size(), c.ok ? kCap : 0u);
    }
}

// A server that takes the connection and never answers, and one whose body trickles: each transfer
// gives up after the client's few seconds in all, not the server's minutes.
TEST_F(HttpTest, AHangingOrTricklingServerIsGivenUpOnWithinTheTotalTimeout) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 8), 0);  // connections complete in the backlog; nothing is ever read
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string hanging = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/Tavox/config.json";
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {{"server that never answers", hanging}, {"body of one byte every half second", web.Url("/drip")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        auto request = Http::Get(c.url);
        ASSERT_TRUE(WaitDone(*request));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_FALSE(request->response().ok);
        EXPECT_LT(took, 5s) << request->response().error;
    }
    ::close(silent);
}

// A quit never waits for a server: the request in flight is abandoned within moments.
TEST_F(HttpTest, ShutdownAbandonsRunningRequestsAtOnce) {
    auto request = Http::Get(web.Url("/slow"));
    EXPECT_EQ(Http::InFlight(), 1);
    EXPECT_FALSE(request->isDone());
    for (int i = 0; i < 2000 && hits.load() < 1; ++i) std::this_thread::sleep_for(1ms);  // the server is answering
    const auto started = std::chrono::steady_clock::now();
    Http::Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    EXPECT_EQ(Http::InFlight(), 0);
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->response().ok);
    EXPECT_NE(request->response().error.find("abandoned"), std::string::npos) << request->response().error;
    // Requests made after a shutdown (a restart) are fetched as always.
    auto after = Http::Get(web.Url("/hello"));
    ASSERT_TRUE(WaitDone(*after));
    EXPECT_TRUE(after->response().ok) << after->response().error;
}

TEST_F(HttpTest, DroppedRequestsFinishSafely) {
    for (int i = 0; i < 3; ++i) Http::Get(web.Url("/slow"));  // results thrown away at once
    EXPECT_EQ(Http::InFlight(), 3);
    for (int i = 0; i < 2000 && hits.load() < 3; ++i) std::this_thread::sleep_for(1ms);
    Http::Shutdown();
    EXPECT_EQ(Http::InFlight(), 0);
    EXPECT_EQ(hits.load(), 3);
}

TEST_F(HttpTest, ParallelRequestsEachGetTheirOwnAnswer) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 16; ++i) requests.push_back(Http::Get(web.Url("/echo/" + std::to_string(i))));
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(WaitDone(*requests[i]));
        EXPECT_EQ(requests[i]->response().body, std::to_string(i));
    }
    // Requests finished and polled are joined on the next Get; none stays counted.
    auto last = Http::Get(web.Url("/hello"));
    ASSERT_TRUE(WaitDone(*last));
    EXPECT_EQ(Http::InFlight(), 0);
}

TEST_F(HttpTest, FailuresAreLoggedWithoutQueryOrCredentials) {
    Loopback closed;
    ASSERT_TRUE(closed.Start());
    const std::string url =
        "http://player:hunter2@127.0.0.1:" + std::to_string(closed.port()) + "/Tavox/config.json?key=SECRET#frag";
    closed.Stop();

    engine::Log::TakeRecent();
    auto transferFailure = Http::Get(url);
    ASSERT_TRUE(WaitDone(*transferFailure));
    auto refused = Http::Get("ftp://player:hunter2@example.com/x?key=SECRET");
    Http::Shutdown();

    int mentions = 0;
    for (const std::string& line : engine::Log::TakeRecent()) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        if (line.find("/Tavox/config.json") != std::string::npos) ++mentions;
        if (line.find("example.com/x") != std::string::npos) ++mentions;
    }
    EXPECT_EQ(mentions, 2);  // each failure logged once, with the address the player could check
}

TEST(UrlForLog, KeepsSchemeHostAndPathOnly) {
    struct Case {
        std::string url;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"https://cdn.example.com/Tavox/config.json", "https://cdn.example.com/Tavox/config.json"},
        {"https://cdn.example.com/Tavox/config.json?token=abc", "https://cdn.example.com/Tavox/config.json"},
        {"https://u:pw@cdn.example.com:8443/a#frag", "https://cdn.example.com:8443/a"},
        {"http://h.example?key=1", "http://h.example"},
        {"http://h.example#x?key=1", "http://h.example"},
        {"http://a@b@h.example/p", "http://h.example/p"},
        {"localhost:80/x?key=1", "localhost:80/x"},
        {"", ""},
        {"http://h.example/a\nforged line", "http://h.example/a%0Aforged line"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::UrlForLog(c.url), c.logged) << c.url;
}

TEST(Reachability, OfflineOptionHidesTheNetwork) {
    EXPECT_TRUE(engine::Reachability::IsReachable());
    engine::Reachability::SetOffline(true);
    EXPECT_FALSE(engine::Reachability::IsReachable());
    engine::Reachability::SetOffline(false);
    EXPECT_TRUE(engine::Reachability::IsReachable());
}

// A TLS server whose certificate, made for "localhost", is signed by nobody the system trusts.
class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/citybus-tls-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
        cert = (dir / "cert.pem").string();
        key = (dir / "key.pem").string();
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
            " -subj /CN=localhost -addext subjectAltName=DNS:localhost"
            " -keyout '" +
            key + "' -out '" + cert + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
        tls = std::make_unique<Loopback>(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
        ASSERT_TRUE(tls->server().is_valid());
        tls->server().Get("/Tavox/config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"p1\":\"2\"}", "application/json");
        });
        ASSERT_TRUE(tls->Start());
    }
    void TearDown() override {
        Http::Shutdown();
        Http::SetCaFile("");
        if (tls) tls->Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::filesystem::path dir;
    std::string cert;
    std::string key;
    std::unique_ptr<Loopback> tls;
};

TEST_F(HttpsTest, CertificatesAreVerifiedAgainstTrustAndHostName) {
    struct Case {
        std::string name;
        bool trustTestCert;
        std::string host;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"untrusted certificate", false, "localhost", false},
        {"trusted certificate, matching name", true, "localhost", true},
        {"trusted certificate, other name", true, "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Http::SetCaFile(c.trustTestCert ? cert : "");
        auto request = Http::Get(tls->Url("https", c.host, "/Tavox/config.json"));
        ASSERT_TRUE(WaitDone(*request));
        const auto& r = request->response();
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.body, c.ok ? "{\"p1\":\"2\"}" : "");
        EXPECT_EQ(r.status, c.ok ? 200 : 0);
    }
}

}  // namespace
