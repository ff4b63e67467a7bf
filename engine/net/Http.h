// The HTTP GET client (libcurl on worker threads) and the device's network reachability.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace engine {

struct HttpResponse {
    bool ok = false;    // the transfer completed (any HTTP status); false on refused URL, DNS, TLS, timeout
    long status = 0;    // the HTTP status when ok; 0 otherwise
    std::string body;   // empty when not ok
    std::string error;  // why it failed, for the log
};

// One GET in flight. The game polls isDone() once a frame and reads response() afterwards; the
// worker thread writes the response before it flips the done flag, so no lock is needed to read it.
class HttpRequest {
public:
    explicit HttpRequest(std::string url);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool isDone() const;                   // safe to poll from the main thread every frame
    const HttpResponse& response() const;  // valid once isDone()
    const std::string& url() const;

private:
    friend struct Http;
    void Finish(HttpResponse response);  // the worker's last word on this request
    void LogOutcomeOnce() const;         // main thread only: one log line for a failed request

    std::string url_;
    HttpResponse response_;
    std::atomic<bool> done_{false};
    std::atomic<bool> abort_{false};  // set by Shutdown: the worker abandons the transfer
    mutable std::atomic<bool> logged_{false};
};

struct Http {
    // Starts an asynchronous GET (no headers, no parameters) on a worker thread with libcurl.
    // Only http:// and https:// URLs are accepted (case-insensitive scheme); anything else (file://, ftp://,
    // gopher, no scheme...) completes at once with ok=false and an error. TLS peer and host verification
    // stay ON always. Redirects are followed only to http and https.
    // Timeout 3 s in all (connection 2 s; a body slower than 64 bytes/s for 2 s fails sooner).
    // Response body capped at 1 MiB (bigger = failure).
    static std::shared_ptr<HttpRequest> Get(const std::string& url);
    // Optional extra CA bundle file for tests (empty = system default). Applies to requests started later.
    static void SetCaFile(const std::string& path);
    // Abandons every running request and waits for its worker to stop, a few milliseconds (called at
    // shutdown / restart). Never leaves a thread running.
    static void Shutdown();
    static int InFlight();

    static constexpr long kMaxBodyBytes = 1024L * 1024L;
};

// The device's network reachability. Desktop: reachable unless SetOffline(true) (the --offline option).
struct Reachability {
    static bool IsReachable();
    static void SetOffline(bool offline);
};

// The URL as it may appear in the log: without user name, password, query or fragment, which can
// carry keys.
std::string UrlForLog(const std::string& url);

}  // namespace engine
