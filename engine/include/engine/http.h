// Asynchronous HTTP GET: transfers run on a worker thread, completion
// handlers run on the main thread inside Director::step. A pending request
// holds a reference to its target so the target outlives the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

// Why a request failed. Callers and tests branch on this; the text beside
// it in HttpResponse says the same for people.
enum class HttpFailure {
    None,            // a complete answer with a 2xx status
    RefusedAddress,  // not http:// or https://, or a control character: nothing was sent
    CannotConnect,   // no such host, connection refused or reset, TLS refused
    TimedOut,        // no answer in time, or the server stalled
    BadStatus,       // a complete answer whose status is not 2xx
    BadRedirect,     // too many redirects, or one to another scheme
    BodyTooLarge,    // the body passed the limit
    ShutDown,        // the client was stopped first
    TransferFailed,  // any other failure of the transfer
};
// A short name for logs and test output ("TimedOut").
const char* httpFailureName(HttpFailure failure);

struct HttpResponse {
    bool succeeded = false;     // transfer completed with a 2xx status
    HttpFailure failure = HttpFailure::None;
    long status = 0;            // last HTTP status received, 0 when none
    // Bytes as received when the transfer completed, whatever the status (an
    // error page stays readable); empty when the transfer itself failed
    // (no connection, timeout, refused redirect, body over the cap).
    std::vector<uint8_t> body;
    std::string error;  // why it failed, in words, for logs
};

struct HttpLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    // A larger body ends the transfer as a failure.
    size_t maxBodyBytes = 1 << 20;
    // Clamped to 0..5.
    long maxRedirects = 5;
};

struct HttpRequest {
    // Only http:// and https:// are fetched, and redirects may lead only
    // to those schemes.
    std::string url;
    HttpLimits limits;
    RefPtr<Ref> target;  // kept alive until the handler has run
    std::function<void(const HttpResponse&)> handler;
};

class HttpClient {
public:
    // The installed client; a libcurl client is made on first use.
    static HttpClient& instance();
    virtual ~HttpClient() = default;
    // Never calls the handler before returning: every outcome, a refused
    // address included, arrives through Director::step.
    virtual void send(HttpRequest request) = 0;
    // Requests sent whose handler has not run yet (for tests and shutdown).
    virtual size_t pending() const = 0;
    // Stops the worker; requests not yet finished complete as failures
    // (their handlers still run in a later step). Later sends fail the same
    // way. Idempotent.
    virtual void shutdown() = 0;
};
// Replaces the installed client (the old one is shut down); null goes back
// to a fresh libcurl client on the next instance().
void setHttpClient(std::unique_ptr<HttpClient> client);
std::unique_ptr<HttpClient> makeCurlHttpClient();

}  // namespace engine
