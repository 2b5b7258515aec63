// Asynchronous HTTP GET: transfers run on a worker thread, completion
// handlers run on the main thread inside Director::step. A pending request
// holds a reference to its target so the target outlives the request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

struct HttpResponse {
    bool succeeded = false;     // transfer completed with a 2xx status
    long status = 0;            // HTTP status, 0 when none was received
    std::vector<uint8_t> body;  // bytes as received (capped, see limits)
    std::string error;          // why it failed, for logs and tests
};

struct HttpLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    size_t maxBodyBytes = 1 << 20;
    long maxRedirects = 5;
};

struct HttpRequest {
    std::string url;  // only http:// and https:// are fetched
    HttpLimits limits;
    RefPtr<Ref> target;  // kept alive until the handler has run
    std::function<void(const HttpResponse&)> handler;
};

class HttpClient {
public:
    static HttpClient& instance();
    virtual ~HttpClient() = default;
    virtual void send(HttpRequest request) = 0;
    // Requests queued or in flight (for tests and shutdown).
    virtual size_t pending() const = 0;
    // Stops the worker; pending requests complete as failures. Idempotent.
    virtual void shutdown() = 0;
};
void setHttpClient(std::unique_ptr<HttpClient> client);
std::unique_ptr<HttpClient> makeCurlHttpClient();

}  // namespace engine
