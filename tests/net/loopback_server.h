// A scripted HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: each
// path answers with a fixed reply (status, headers, body, delay, a stall,
// a redirect) or a handler's reply, so HTTP code runs over real sockets.
// Link brindle_loopback and include "loopback_server.h".
//
//   testnet::LoopbackServer server;
//   server.route("/feed.json", testnet::Reply::json(R"({"enable":1})"));
//   client.send({server.url("/feed.json"), ...});
//
// Paths not routed answer 404. Every connection is closed after its reply.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testnet {

struct Request {
    std::string method;
    std::string path;  // as sent, query included
    std::vector<std::pair<std::string, std::string>> headers;
};

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // false: no Content-Length; the body ends when the connection closes.
    bool sendLength = true;
    // Wait this long after the request before answering.
    int delayMs = 0;
    // Send the status line, the headers and the first bytesBeforeStall bytes
    // of the body, then nothing more until the client hangs up or the server
    // stops.
    bool stall = false;
    size_t bytesBeforeStall = 0;

    static Reply text(int status, std::string body, std::string type = "text/plain");
    static Reply json(std::string body) { return text(200, std::move(body), "application/json"); }
    static Reply html(int status, std::string body) { return text(status, std::move(body), "text/html"); }
    static Reply redirect(std::string location, int status = 302);
    static Reply stalling(std::string body, size_t bytesBeforeStall = 0);
};

class LoopbackServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    // Listens on an ephemeral port at once; aborts the test program when no
    // socket can be had (nothing useful can run without it).
    LoopbackServer();
    // Stops listening and ends every connection, stalled ones included.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;

    // Exact match on the path (query included). A later route replaces one.
    void route(const std::string& path, Reply reply);
    void route(const std::string& path, Handler handler);

    // Requests answered so far for path, and every request seen in order.
    int hits(const std::string& path) const;
    std::vector<Request> requests() const;
    // Connections accepted so far, including ones that never sent a request.
    int connectionCount() const { return accepted_; }

    // An address on which nothing listens (connection refused).
    static std::string refusedUrl(const std::string& path = "/");

private:
    void acceptLoop();
    void serve(int fd);
    Reply answer(const Request& request);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<Request> seen_;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> connections_;  // accept thread only
};

}  // namespace testnet
