// The HTTP client on libcurl: one worker thread drives every transfer through
// a multi handle; finished transfers are handed to the director so their
// handlers (and the release of their targets) happen on the main thread.
// The worker starts with the first request and opens libcurl itself: a game
// that never fetches never loads curl or its TLS stack.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "curl_api.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine_backend/backend.h"
#include "http_address.h"

namespace engine {
namespace {

constexpr long kMostRedirects = 5;
// Less than one byte per second for this long counts as a stalled server,
// even when the total timeout is still far away.
constexpr long kStallSeconds = 10;

using PendingCount = std::shared_ptr<std::atomic<size_t>>;

// What the main thread receives. The request is moved out and destroyed
// inside the posted task, so the target's last release is on the main
// thread whichever thread drops the last pointer to this record.
struct Completion {
    HttpRequest request;
    HttpResponse response;
    PendingCount pending;
    std::atomic<bool> counted{true};
    ~Completion() {
        if (counted) --*pending;
    }
};

void deliver(HttpRequest request, HttpResponse response, const PendingCount& pending) {
    auto done = std::make_shared<Completion>();
    done->request = std::move(request);
    done->response = std::move(response);
    done->pending = pending;
    Director::instance().postToMainThread([done = std::move(done)] {
        HttpRequest request = std::move(done->request);
        if (request.handler) request.handler(done->response);
        done->counted = false;
        --*done->pending;
    });
}

HttpResponse failure(HttpFailure kind, std::string why) {
    HttpResponse r;
    r.failure = kind;
    r.error = std::move(why);
    return r;
}

HttpFailure failureOf(CURLcode result) {
    switch (result) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return HttpFailure::CannotConnect;
        // The first address's scheme is checked before curl sees it, so a
        // refused scheme here came from a redirect.
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::BadRedirect;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::BodyTooLarge;
        default: return HttpFailure::TransferFailed;
    }
}

struct Transfer {
    explicit Transfer(const backend::CurlApi& curl) : curl(curl) {}
    const backend::CurlApi& curl;
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    ~Transfer() {
        if (easy) curl.easy_cleanup(easy);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    auto& body = t->response.body;
    if (bytes > t->request.limits.maxBodyBytes - body.size()) {
        t->tooLarge = true;
        return 0;  // any count but `bytes` aborts the transfer
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::string soname) : soname_(std::move(soname)) {}

    ~CurlHttpClient() override {
        shutdown();
        if (multi_) curl_->multi_cleanup(multi_);
    }

    void send(HttpRequest request) override {
        ++*pending_;
        std::string bad = backend::refusedAddress(request.url);
        if (!bad.empty()) {
            deliver(std::move(request), failure(HttpFailure::RefusedAddress, bad), pending_);
            return;
        }
        HttpResponse refused = failure(HttpFailure::ShutDown, "the HTTP client has shut down");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!stopping_ && unavailable_.empty()) {
                queue_.push_back(std::move(request));
                if (!worker_.joinable())
                    worker_ = std::thread([this] {
                        pthread_setname_np(pthread_self(), "http");  // told apart in /proc and debuggers
                        if (open()) run();
                    });
                else if (multi_)
                    curl_->multi_wakeup(multi_);
                return;
            }
            // Without curl there is no network for this game: as a machine offline.
            if (!stopping_) refused = failure(HttpFailure::CannotConnect, unavailable_);
        }
        deliver(std::move(request), std::move(refused), pending_);
    }

    size_t pending() const override { return pending_->load(); }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            if (multi_) curl_->multi_wakeup(multi_);
        }
        if (worker_.joinable()) worker_.join();
    }

private:
    // On the worker: loads curl and makes the multi handle, or fails what
    // is queued (and, from then on, every request) as no connection.
    bool open() {
        std::string problem;
        const backend::CurlApi* curl = backend::curlApi(soname_, problem);
        CURLM* multi = curl ? curl->multi_init() : nullptr;
        if (curl && !multi) problem = "cannot create curl's transfer list";
        std::deque<HttpRequest> refused;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            curl_ = curl;
            multi_ = multi;
            if (multi) return true;
            unavailable_ = "no network: " + problem;
            refused.swap(queue_);
        }
        for (auto& request : refused)
            deliver(std::move(request), failure(HttpFailure::CannotConnect, unavailable_), pending_);
        return false;
    }

    void run() {
        for (;;) {
            std::deque<HttpRequest> incoming;
            bool stop;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                incoming.swap(queue_);
                stop = stopping_;
            }
            if (stop) {
                failAll(std::move(incoming));
                return;
            }
            for (auto& request : incoming) start(std::move(request));

            int running = 0;
            curl_->multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_->multi_info_read(multi_, &left))
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            // Woken early by send() and shutdown(); the timeout only paces
            // curl's own timers, and with nothing in flight it sleeps until
            // woken: a still game has no periodic wake-up.
            long waitMs = -1;
            curl_->multi_timeout(multi_, &waitMs);
            if (waitMs < 0) waitMs = active_.empty() ? INT_MAX : 1000;
            curl_->multi_poll(multi_, nullptr, 0, int(std::min<long>(waitMs, INT_MAX)), nullptr);
        }
    }

    void start(HttpRequest request) {
        const backend::CurlApi& curl = *curl_;
        auto t = std::make_unique<Transfer>(curl);
        t->request = std::move(request);
        t->easy = curl.easy_init();
        if (!t->easy) {
            deliver(std::move(t->request), failure(HttpFailure::TransferFailed, "cannot create a transfer"), pending_);
            return;
        }
        const HttpLimits& lim = t->request.limits;
        CURL* e = t->easy;
        long connectMs = lim.connectTimeoutMs > 0 ? lim.connectTimeoutMs : HttpLimits{}.connectTimeoutMs;
        long totalMs = lim.totalTimeoutMs > 0 ? lim.totalTimeoutMs : HttpLimits{}.totalTimeoutMs;
        curl.easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
        curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(e, CURLOPT_MAXREDIRS, std::clamp(lim.maxRedirects, 0L, kMostRedirects));
        curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, totalMs);
        curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Refuses an announced oversize body before any of it arrives; the
        // write callback catches bodies without a length.
        curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(
            std::min<size_t>(lim.maxBodyBytes, static_cast<size_t>(INT64_MAX))));
        curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        if (curl.multi_add_handle(multi_, e) != CURLM_OK) {
            deliver(std::move(t->request), failure(HttpFailure::TransferFailed, "cannot start the transfer"), pending_);
            return;
        }
        active_[e] = std::move(t);
    }

    void finish(CURL* easy, CURLcode result) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        curl_->multi_remove_handle(multi_, easy);

        HttpResponse& r = t->response;
        curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (result == CURLE_OK) {
            r.succeeded = r.status >= 200 && r.status < 300;
            if (!r.succeeded) {
                r.failure = HttpFailure::BadStatus;
                r.error = "HTTP status " + std::to_string(r.status);
            }
        } else {
            // A cut-off body is not a response; callers that keep bodies
            // (the feed cache) must not store half a document.
            r.body.clear();
            r.succeeded = false;
            r.failure = t->tooLarge ? HttpFailure::BodyTooLarge : failureOf(result);
            if (r.failure == HttpFailure::BodyTooLarge)
                r.error = "body larger than " + std::to_string(t->request.limits.maxBodyBytes) + " bytes";
            else
                r.error = t->errorText[0] ? t->errorText : curl_->easy_strerror(result);
        }
        deliver(std::move(t->request), std::move(r), pending_);
    }

    void failAll(std::deque<HttpRequest> queued) {
        for (auto& [easy, t] : active_) {
            curl_->multi_remove_handle(multi_, easy);
            deliver(std::move(t->request), failure(HttpFailure::ShutDown, "the HTTP client has shut down"), pending_);
        }
        active_.clear();
        for (auto& request : queued)
            deliver(std::move(request), failure(HttpFailure::ShutDown, "the HTTP client has shut down"), pending_);
    }

    const std::string soname_;
    // Set once by the worker (under the mutex, read there by send()).
    const backend::CurlApi* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::deque<HttpRequest> queue_;
    bool stopping_ = false;
    // Why curl cannot be had; set, every request fails at once.
    std::string unavailable_;
    std::thread worker_;
    // Worker-only: transfers in flight, by their easy handle.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
    PendingCount pending_ = std::make_shared<std::atomic<size_t>>(0);
};

std::unique_ptr<HttpClient>& installed() {
    // The director is made first so it outlives the client at exit: the
    // client's last completions are posted to it.
    Director::instance();
    static std::unique_ptr<HttpClient> client;
    return client;
}

}  // namespace

HttpClient& HttpClient::instance() {
    auto& client = installed();
    if (!client) client = makeCurlHttpClient();
    return *client;
}

void setHttpClient(std::unique_ptr<HttpClient> client) {
    auto old = std::move(installed());
    installed() = std::move(client);
}

std::unique_ptr<HttpClient> makeCurlHttpClient() { return backend::makeCurlHttpClient(backend::curlSoname()); }

std::unique_ptr<HttpClient> backend::makeCurlHttpClient(const std::string& soname) {
    return std::make_unique<CurlHttpClient>(soname);
}

}  // namespace engine
