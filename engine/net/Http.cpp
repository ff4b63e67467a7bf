// The HTTP GET client: one worker thread per request, libcurl with TLS verification always on.
#include "engine/net/Http.h"

#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The whole fetch, connection and body, gives up after a few seconds: a server that hangs, answers
// slowly or drops packets never holds the game (headless frames wait for an answer in flight).
constexpr long kTotalTimeoutMs = 3000;
constexpr long kConnectTimeoutMs = 2000;
// Slower than this for this long is a stalled transfer, over before the total runs out.
constexpr long kLowSpeedBytesPerSecond = 64;
constexpr long kLowSpeedSeconds = 2;
// How often a waiting worker looks at its abort flag.
constexpr int kAbortCheckMs = 20;
constexpr long kMaxRedirects = 5;

struct Worker {
    std::shared_ptr<HttpRequest> request;
    std::thread thread;
};

// Every worker thread ever started and not yet joined. Joined when its request is done (on the next
// Get or Shutdown) and, as a last resort, when the program's statics go away, so that no thread is
// ever left running or destroyed while joinable.
struct Registry {
    std::mutex mutex;
    std::vector<Worker> workers;
    std::string caFile;

    ~Registry() {
        for (Worker& w : workers) {
            if (w.thread.joinable()) w.thread.join();
        }
    }
};

Registry& Workers() {
    static Registry registry;
    return registry;
}

std::atomic<bool> g_offline{false};

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Why the URL may not be fetched, or empty when it may. Only the web schemes are allowed: the
// game fetches a JSON file and nothing else, and a URL without a scheme would let libcurl guess one.
std::string RefusalReason(const std::string& url) {
    if (url.empty()) return "empty URL";
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "URL contains a space or control character";
    }
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        return "only http:// and https:// URLs are allowed";
    }
    return {};
}

struct Sink {
    std::string body;
    bool tooBig = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + n > static_cast<size_t>(Http::kMaxBodyBytes)) {
        sink->tooBig = true;
        return 0;  // makes libcurl abort the transfer
    }
    sink->body.append(data, n);
    return n;
}

bool CurlInitialised() {
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialised;
}

// libcurl's progress call: a nonzero answer ends the transfer at once.
int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Runs the transfer in small waits, so that an abort (the game quitting) ends it within a few
// milliseconds instead of when the server gives up.
CURLcode Perform(CURL* curl, const std::atomic<bool>& abort) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        if (multi) curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            result = CURLE_RECV_ERROR;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            }
            break;
        }
        if (abort.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

HttpResponse Fetch(const std::string& url, const std::string& caFile, const std::atomic<bool>& abort) {
    HttpResponse out;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        out.error = "could not create a transfer";
        return out;
    }
    Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Refuses early when the server announces a too-big body; WriteBody catches the rest.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::kMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = Perform(curl, abort);
    if (code == CURLE_ABORTED_BY_CALLBACK && abort.load()) {
        out.error = "abandoned: the game is quitting";
    } else if (code == CURLE_OK) {
        out.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
        out.body = std::move(sink.body);
    } else if (sink.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        out.error = "response body larger than 1 MiB";
    } else {
        out.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    }
    curl_easy_cleanup(curl);
    return out;
}

// Joins the workers whose requests are done (main thread; isDone logs their failures).
void ReapFinished() {
    std::vector<Worker> finished;
    {
        Registry& r = Workers();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto done = std::stable_partition(r.workers.begin(), r.workers.end(),
                                          [](const Worker& w) { return !w.request->isDone(); });
        std::move(done, r.workers.end(), std::back_inserter(finished));
        r.workers.erase(done, r.workers.end());
    }
    for (Worker& w : finished) {
        if (w.thread.joinable()) w.thread.join();
    }
}

}  // namespace

std::string UrlForLog(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string out = url.substr(0, authorityStart);
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    out += authority;
    const size_t pathEnd = url.find_first_of("?#", authorityEnd);
    out += url.substr(authorityEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
    // A refused URL may hold line breaks or other control bytes; keep the log one line per entry.
    std::string printable;
    for (char c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            printable += fmt::format("%{:02X}", u);
        } else {
            printable += c;
        }
    }
    return printable;
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

bool HttpRequest::isDone() const {
    if (!done_.load(std::memory_order_acquire)) return false;
    // The game polls from the main thread, so the failure is logged there rather than on the worker.
    LogOutcomeOnce();
    return true;
}

const HttpResponse& HttpRequest::response() const { return response_; }

const std::string& HttpRequest::url() const { return url_; }

void HttpRequest::Finish(HttpResponse response) {
    response_ = std::move(response);
    done_.store(true, std::memory_order_release);
}

void HttpRequest::LogOutcomeOnce() const {
    if (!done_.load(std::memory_order_acquire)) return;
    if (logged_.exchange(true)) return;
    if (!response_.ok) {
        Log::Info("HTTP GET {} failed: {}", UrlForLog(url_), response_.error);
    } else if (response_.status >= 400) {
        Log::Info("HTTP GET {} answered status {}", UrlForLog(url_), response_.status);
    }
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url) {
    ReapFinished();
    auto request = std::make_shared<HttpRequest>(url);

    std::string refusal = RefusalReason(url);
    if (refusal.empty() && !CurlInitialised()) refusal = "libcurl could not be initialised";
    if (!refusal.empty()) {
        HttpResponse failed;
        failed.error = std::move(refusal);
        request->Finish(std::move(failed));
        request->LogOutcomeOnce();
        return request;
    }

    Registry& r = Workers();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::string caFile = r.caFile;
    try {
        // The worker keeps its own reference, so the caller may drop the request at any time.
        std::thread thread([request, caFile] { request->Finish(Fetch(request->url(), caFile, request->abort_)); });
        r.workers.push_back(Worker{request, std::move(thread)});
    } catch (const std::system_error& e) {
        HttpResponse failed;
        failed.error = std::string("could not start a worker thread: ") + e.what();
        request->Finish(std::move(failed));
    }
    return request;
}

void Http::SetCaFile(const std::string& path) {
    Registry& r = Workers();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.caFile = path;
}

void Http::Shutdown() {
    for (;;) {
        std::vector<Worker> running;
        {
            Registry& r = Workers();
            std::lock_guard<std::mutex> lock(r.mutex);
            running.swap(r.workers);
        }
        if (running.empty()) return;
        // A quit does not wait for a server: every transfer still running is abandoned.
        for (Worker& w : running) w.request->abort_.store(true);
        for (Worker& w : running) {
            if (w.thread.joinable()) w.thread.join();
            w.request->LogOutcomeOnce();
        }
    }
}

int Http::InFlight() {
    Registry& r = Workers();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(
        std::count_if(r.workers.begin(), r.workers.end(), [](const Worker& w) { return !w.request->done_.load(); }));
}

bool Reachability::IsReachable() { return !g_offline.load(); }

void Reachability::SetOffline(bool offline) { g_offline.store(offline); }

}  // namespace engine
