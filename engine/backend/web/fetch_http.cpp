// The HTTP client on the browser's fetch: an AbortController ends a
// transfer at the desktop client's connect and total timeouts, when no byte
// has come for the stall time, or when the body passes its cap (a declared
// Content-Length over it ends the transfer before the body is read). The
// results are handed to the director, so handlers run inside a step as on
// desktop.
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/http.h"
#include "http_address.h"
#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

// As on desktop: a server sending less than a byte for this long has stalled.
constexpr double kStallMs = 10000;

// fetchStart and fetchAbortAll pass these values as bare numbers, so the order here must match the
// numbers in the scripts.
enum FetchError { kNone = 0, kConnectTimeout, kTimeout, kStalled, kTooLarge, kShutDown, kNetwork, kScheme };

// Starts one transfer and reports it through brindle_fetch_done. Timers and size checks call
// abort, which records a reason; finish then sends the result. Connect time ends at the headers,
// stall time restarts with each chunk, and total time covers everything.
EM_JS(void, fetchStart, (int id, const char* url, double connectMs, double totalMs, double stallMs, double maxBytes), {
    var address = UTF8ToString(url);
    var controller = new AbortController();
    var reason = 0;
    var finished = false;
    var timers = {};
    var abort = function(why) {
        // The first reason wins. Aborting rejects the pending fetch or read, and the catch at the
        // end reports that reason.
        if (!reason) reason = why;
        controller.abort();
    };
    var finish = function(status, chunks, length, error) {
        // An abort followed by a direct finish can also reach the catch; only the first call may
        // report.
        if (finished) return;
        finished = true;
        clearTimeout(timers.total);
        clearTimeout(timers.connect);
        clearTimeout(timers.stall);
        delete Module.brindleFetches[id];
        var p = 0;
        if (!error && length > 0) {
            // The chunks are joined in one block on the C++ heap. Ownership passes to
            // brindle_fetch_done, and the receiving side frees it.
            p = _malloc(length);
            var at = p;
            chunks.forEach(function(c) {
                HEAPU8.set(c, at);
                at += c.length;
            });
        }
        Module._brindle_fetch_done(id, status, p, error ? 0 : length, error);
    };
    var armStall = function() {
        clearTimeout(timers.stall);
        timers.stall = setTimeout(function() { abort(3); }, stallMs);
    };
    Module.brindleFetches = Module.brindleFetches || {};
    Module.brindleFetches[id] = abort;
    timers.total = setTimeout(function() { abort(2); }, totalMs);
    timers.connect = setTimeout(function() { abort(1); }, connectMs);
    var request;
    try {
        request = fetch(address, {redirect: 'follow', cache: 'no-store', credentials: 'omit', signal: controller.signal});
    } catch (e) {
        // A fetch that throws at once finishes inside fetchStart itself, before send has returned.
        finish(0, null, 0, 6);
        return;
    }
    request.then(function(response) {
        clearTimeout(timers.connect);
        var status = response.status;
        // After redirects response.url is the final address; when it is empty the requested one is
        // checked.
        if (!/^https?:/i.test(response.url || address)) {
            abort(7);
            return finish(status, null, 0, 7);
        }
        var declared = response.headers.get('Content-Length');
        // A body of exactly maxBytes is allowed. A missing header passes here, and the count while
        // reading applies the cap.
        if (declared !== null && Number(declared) > maxBytes) {
            abort(4);
            return finish(status, null, 0, 4);
        }
        armStall();
        var chunks = [];
        var length = 0;
        // Without a readable stream the body comes whole, so its size is checked once it has
        // arrived.
        if (!response.body) {
            return response.arrayBuffer().then(function(buffer) {
                if (buffer.byteLength > maxBytes) return finish(status, null, 0, 4);
                finish(status, [new Uint8Array(buffer)], buffer.byteLength, 0);
            });
        }
        var reader = response.body.getReader();
        var pump = function() {
            return reader.read().then(function(part) {
                if (part.done) return finish(status, chunks, length, 0);
                armStall();
                // Counted before the chunk is stored, so the kept chunks never exceed the cap.
                length += part.value.length;
                if (length > maxBytes) {
                    abort(4);
                    return finish(status, null, 0, 4);
                }
                chunks.push(part.value);
                return pump();
            });
        };
        return pump();
    }).catch(function() {
        // A rejection with no recorded reason is a plain network error.
        finish(0, null, 0, reason || 6);
    });
});

// Each abort only marks its transfer as shut down and cancels it; the results follow later through
// the catch. Object.keys takes a copy of the ids, so entries may be deleted meanwhile.
EM_JS(void, fetchAbortAll, (), {
    var all = Module.brindleFetches || {};
    Object.keys(all).forEach(function(id) { all[id](5); });
});

std::string describe(int error, const HttpLimits& limits) {
    switch (error) {
    case kConnectTimeout: return "no answer within " + std::to_string(limits.connectTimeoutMs) + " ms";
    case kTimeout: return "not finished within " + std::to_string(limits.totalTimeoutMs) + " ms";
    case kStalled: return "the transfer stalled";
    case kTooLarge: return "body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    case kShutDown: return "the HTTP client has shut down";
    case kScheme: return "redirected to an address that is not http or https";
    default: return "network error";
    }
}

// Groups the codes for callers: all three time limits become TimedOut, while describe keeps them
// apart in the text.
HttpFailure failureOf(int error) {
    switch (error) {
    case kConnectTimeout:
    case kTimeout:
    case kStalled: return HttpFailure::TimedOut;
    case kTooLarge: return HttpFailure::BodyTooLarge;
    case kShutDown: return HttpFailure::ShutDown;
    case kScheme: return HttpFailure::BadRedirect;
    case kNetwork: return HttpFailure::CannotConnect;
    default: return HttpFailure::TransferFailed;
    }
}

class FetchHttpClient;
// The exported C callback has no client argument, so it finds the client here. The pointer does
// not own it.
FetchHttpClient* g_client = nullptr;

class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient() { g_client = this; }
    ~FetchHttpClient() override {
        shutdown();
        // A client made later may have taken the pointer over, and must keep it.
        if (g_client == this) g_client = nullptr;
    }

    // Each request is counted first, because deliver's task takes one off again, for refusals too.
    // Refusals also go through the director, so the handler never runs inside send.
    void send(HttpRequest request) override {
        ++*pending_;
        HttpResponse refused;
        refused.error = backend::refusedAddress(request.url);
        refused.failure = HttpFailure::RefusedAddress;
        // Shutdown takes precedence over an address error.
        if (stopping_) {
            refused.error = describe(kShutDown, request.limits);
            refused.failure = HttpFailure::ShutDown;
        }
        if (!refused.error.empty()) return deliver(std::move(request), std::move(refused));
        const HttpLimits& lim = request.limits;
        // Zero or negative timeouts fall back to the HttpLimits defaults.
        const double connectMs = double(lim.connectTimeoutMs > 0 ? lim.connectTimeoutMs : HttpLimits{}.connectTimeoutMs);
        const double totalMs = double(lim.totalTimeoutMs > 0 ? lim.totalTimeoutMs : HttpLimits{}.totalTimeoutMs);
        const int id = nextId_++;
        std::string url = request.url;
        const double maxBytes = double(lim.maxBodyBytes);
        // Stored before the fetch starts, since a fetch that fails at once calls finished with
        // this id during fetchStart. The url was copied because the request is moved away here.
        inFlight_.emplace(id, std::move(request));
        fetchStart(id, url.c_str(), connectMs, totalMs, kStallMs, maxBytes);
    }

    // A request counts until its handler has returned, so a handler that asks still sees its own.
    size_t pending() const override { return *pending_; }

    void shutdown() override {
        if (stopping_) return;
        stopping_ = true;
        fetchAbortAll();
    }

    void finished(int id, int status, uint8_t* body, int length, int error) {
        auto it = inFlight_.find(id);
        // An unknown id has no request to answer, but the body still has to be freed.
        if (it == inFlight_.end()) return std::free(body);
        HttpRequest request = std::move(it->second);
        inFlight_.erase(it);
        HttpResponse r;
        r.status = status;
        if (error == kNone) {
            if (body && length > 0) r.body.assign(body, body + length);
            // Only 2xx succeeds. A 404 keeps its body and status but is marked BadStatus.
            r.succeeded = status >= 200 && status < 300;
            if (!r.succeeded) {
                r.failure = HttpFailure::BadStatus;
                r.error = "HTTP status " + std::to_string(status);
            }
        } else {
            // A cut-off body is not a response.
            r.error = describe(error, request.limits);
            r.failure = failureOf(error);
        }
        // The bytes were copied into the response, so the block from fetchStart ends here on
        // success and error alike.
        std::free(body);
        deliver(std::move(request), std::move(r));
    }

private:
    // The handler, and the target's last release, happen inside a step.
    void deliver(HttpRequest request, HttpResponse response) {
        // The task moves the request out into a local, so its handler and whatever that holds are
        // released when the task ends.
        auto shared = std::make_shared<std::pair<HttpRequest, HttpResponse>>(std::move(request), std::move(response));
        Director::instance().postToMainThread([shared, pending = pending_] {
            HttpRequest done = std::move(shared->first);
            if (done.handler) done.handler(shared->second);
            --*pending;
        });
    }

    std::map<int, HttpRequest> inFlight_;
    int nextId_ = 1;
    // Shared with the posted tasks, which may run after the client is gone.
    std::shared_ptr<size_t> pending_ = std::make_shared<size_t>(0);
    bool stopping_ = false;
};

// Holds the one client for HttpClient::instance and setHttpClient; empty until either fills it.
std::unique_ptr<HttpClient>& installed() {
    // The director is made first so it outlives the client at exit.
    Director::instance();
    static std::unique_ptr<HttpClient> client;
    return client;
}

}  // namespace

std::unique_ptr<HttpClient> makeFetchHttpClient() { return std::make_unique<FetchHttpClient>(); }

}  // namespace engine::backend::web

// Called by finish in fetchStart, and takes over body. A result arriving when no client is left is
// freed here.
extern "C" EMSCRIPTEN_KEEPALIVE void brindle_fetch_done(int id, int status, uint8_t* body, int length, int error) {
    using engine::backend::web::g_client;
    if (g_client) g_client->finished(id, status, body, length, error);
    else std::free(body);
}

namespace engine {

// Makes the fetch client on first use, and again after setHttpClient was given null.
HttpClient& HttpClient::instance() {
    auto& client = backend::web::installed();
    if (!client) client = backend::web::makeFetchHttpClient();
    return *client;
}

// The old client lives until this function returns, so its destructor shuts it down after the new
// one is in place.
void setHttpClient(std::unique_ptr<HttpClient> client) {
    auto old = std::move(backend::web::installed());
    backend::web::installed() = std::move(client);
}

}  // namespace engine
