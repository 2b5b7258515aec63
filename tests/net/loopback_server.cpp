// The scripted loopback HTTP server: plain POSIX sockets, one thread per
// connection so a stalled reply never holds up the others.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testnet {
namespace {

// Nothing wakes a waiting thread at shutdown; it notices the flag when its current slice runs out.
// A larger value makes teardown slower.
constexpr int kSliceMs = 20;  // how often waits look at the stop flag

// Codes outside the table still get a word, so the status line keeps its three parts: 418 goes out
// as "HTTP/1.1 418 Status".
const char* reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// send may take only part of the data, so the loop continues from the count sent so far until all
// is handed over or the connection fails.
bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and by default end the whole test program.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the client went away
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Expects the head without its closing blank line. It fails only if the request line lacks two
// spaces; header lines without a colon are skipped, and repeated headers are kept in order.
bool parseRequest(const std::string& head, Request& out) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t a = line.find(' ');
    size_t b = line.find(' ', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    out.method = line.substr(0, a);
    // For "GET /feed.json HTTP/1.1" the spaces are at 3 and 14, so ten characters from index 4 are
    // taken.
    out.path = line.substr(a + 1, b - a - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string h = head.substr(pos, end - pos);
        size_t colon = h.find(':');
        if (colon != std::string::npos) out.headers.emplace_back(trim(h.substr(0, colon)), trim(h.substr(colon + 1)));
        pos = end + 2;
    }
    return true;
}

}  // namespace

Reply Reply::text(int status, std::string body, std::string type) {
    Reply r;
    r.status = status;
    r.headers.emplace_back("Content-Type", std::move(type));
    r.body = std::move(body);
    return r;
}

Reply Reply::redirect(std::string location, int status) {
    Reply r = text(status, "moved\n");
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// sendLength stays true, so the full length is announced: with a 10-byte body and a stall after 4,
// the client is told 10 and keeps waiting for the other 6.
Reply Reply::stalling(std::string body, size_t bytesBeforeStall) {
    Reply r = text(200, std::move(body));
    r.stall = true;
    r.bytesBeforeStall = bytesBeforeStall;
    return r;
}

LoopbackServer::LoopbackServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so test programs running side by side do not
    // collide. getsockname then writes the chosen port back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::fprintf(stderr, "LoopbackServer: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        std::abort();
    }
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket is listening and all members exist, including those declared
    // after the thread.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // The join must come before the close, since the accept loop still polls this descriptor. It
    // also makes connections_ free for this thread to use.
    acceptThread_.join();
    ::close(listenFd_);
    // No new connection threads can appear once the accept loop has ended.
    for (auto& c : connections_) c.thread.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::route(const std::string& path, Reply reply) {
    // The handler keeps the reply and returns a copy each time, so repeated requests get the same
    // answer.
    route(path, [reply = std::move(reply)](const Request&) { return reply; });
}

void LoopbackServer::route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(handler);
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // Requests are recorded before the handler and any delay run, so a hit does not mean that the
    // client has its reply yet.
    for (const auto& r : seen_) n += r.path == path;
    return n;
}

std::vector<Request> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::string LoopbackServer::refusedUrl(const std::string& path) {
    // Bind a port and let it go: nothing listens there right afterwards.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The braces leave the port at zero, so bind picks a free one here too. listen is never called
    // on this socket.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        // Join finished connections so long benchmark runs do not pile up threads.
        std::erase_if(connections_, [](Connection& c) {
            // The flag is the last thing a connection thread sets, so the join returns almost at
            // once. Joining an unfinished thread would let one stalled reply block new
            // connections.
            if (!*c.done) return false;
            c.thread.join();
            return true;
        });
        // Shared by the thread and its entry in connections_, because entries move when the vector
        // grows or is erased from.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread t([this, fd, done] {
            serve(fd);
            ::close(fd);
            *done = true;
        });
        connections_.push_back({std::move(t), std::move(done)});
    }
}

// The handler is copied under the lock but called outside it. A slow one does not hold up other
// connections, and one that calls route or hits does not deadlock on the mutex.
Reply LoopbackServer::answer(const Request& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(request);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) handler = it->second;
    }
    return handler ? handler(request) : Reply::html(404, "<html><body>Not Found</body></html>");
}

// Each return here just ends the exchange; the thread that called it closes the descriptor.
void LoopbackServer::serve(int fd) {
    // Read up to the end of the headers; GET requests carry no body.
    std::string head;
    // The whole head is searched again after each read, so a blank line split across two reads is
    // still found.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (stopping_ || head.size() > 64 * 1024) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
    Request request;
    // A malformed request line closes the connection without a reply and is not recorded.
    if (!parseRequest(head.substr(0, head.find("\r\n\r\n")), request)) return;
    Reply reply = answer(request);

    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_) return;
        // Sleeping in slices keeps a long delay stoppable. A delay of 5 ms sleeps 5, while 50 ms
        // takes three slices, about 60 in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, reply.delayMs)));
    }

    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (reply.sendLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // substr stops at the end of the body, so a stall point beyond it sends everything and then
    // holds the connection.
    out += reply.stall ? reply.body.substr(0, reply.bytesBeforeStall) : reply.body;
    if (!sendAll(fd, out) || !reply.stall) return;

    // Stalled: hold the connection open until the client gives up.
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        char buf[256];
        // A hang-up makes the socket readable and recv return 0. Stray bytes are read and dropped,
        // or poll would keep returning at once.
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

}  // namespace testnet
