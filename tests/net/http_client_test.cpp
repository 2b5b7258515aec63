// The libcurl HTTP client against the loopback server: statuses and bodies,
// the body cap, timeouts, refused schemes and redirects, and the main-thread
// rules for handlers and request targets.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/http.h"
#include "engine_backend/backend.h"
#include "loopback_server.h"

using engine::Director;
using engine::HttpFailure;
using engine::HttpLimits;
using engine::HttpRequest;
using engine::HttpResponse;
using testnet::Reply;
using namespace std::string_literals;

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the enum's own
// namespace; a failed comparison then prints the failure's name.
void PrintTo(HttpFailure failure, std::ostream* os) { *os << httpFailureName(failure); }
}  // namespace engine

namespace {

// What a Probe leaves behind; shared so a late deletion never writes to a
// finished test's stack.
struct ProbeState {
    // The atomic flag publishes deletedOn: the destructor fills in the thread id first, so whoever
    // sees true here can read the plain field below without a race.
    std::atomic<bool> deleted{false};
    std::thread::id deletedOn;
};

// Notes when and on which thread it is deleted.
class Probe : public engine::Ref {
public:
    explicit Probe(std::shared_ptr<ProbeState> state) : state_(std::move(state)) {}
    ~Probe() override {
        // Must stay ahead of the flag; the other way round, a reader could see the deletion before
        // the thread id was written.
        state_->deletedOn = std::this_thread::get_id();
        state_->deleted = true;
    }

private:
    std::shared_ptr<ProbeState> state_;
};

// The sizes in the body cap cases are built around these 4096 bytes: 4096 passes, 4097 and 5000 do
// not. Change the cap and those cases must change with it.
HttpLimits fastLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 1000;
    l.totalTimeoutMs = 3000;
    l.maxBodyBytes = 4096;
    return l;
}

// Built from iterators, so zero bytes in the body survive and binary answers compare in full.
std::string text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

// Gives each test its own loopback server and client. Answers reach the handlers only while the
// director steps, so tests wait through stepUntil or fetch rather than by sleeping alone.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        client_ = engine::makeCurlHttpClient();
    }
    void TearDown() override {
        // Shutdown makes unfinished requests fail, but their handlers still need a step to run.
        // Stepping until pending() is 0 delivers them before the client is destroyed.
        client_->shutdown();
        stepUntil([&] { return client_->pending() == 0; });
        client_.reset();
    }

    // Steps the director until done() or a generous wall-clock limit; the
    // limit only keeps a broken client from hanging the suite.
    template <class Done>
    bool stepUntil(Done done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Leaves the transfer thread real time to work between steps; the 1/60 passed to step
            // is game time and does not wait for anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // True only while step runs, which lets a handler record whether it was called from
            // inside one.
            stepping_ = true;
            Director::instance().step(1.0 / 60);
            stepping_ = false;
        }
        return true;
    }

    // Makes the asynchronous client look synchronous by stepping until the handler has stored its
    // answer. With no answer it records a test failure and returns a default response, so the
    // caller's own checks still run.
    HttpResponse fetch(const std::string& url, HttpLimits limits = fastLimits()) {
        std::optional<HttpResponse> got;
        client_->send({url, limits, nullptr, [&](const HttpResponse& r) { got = r; }});
        EXPECT_TRUE(stepUntil([&] { return got.has_value(); })) << "no answer for " << url;
        return got.value_or(HttpResponse{});
    }

    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the server is still there while the client winds down.
    testnet::LoopbackServer server_;
    std::unique_ptr<engine::HttpClient> client_;
    bool stepping_ = false;
};

TEST_F(HttpClientTest, StatusBodyAndLimits) {
    struct Case {
        const char* what;
        Reply reply;
        HttpLimits limits;
        bool succeeded;
        long status;
        std::string body;
        HttpFailure failure;
    };
    HttpLimits limits = fastLimits();
    HttpLimits shortTotal = limits;
    // Far below the late reply's 2000 ms delay, so the timeout decides that case and not the
    // answer.
    shortTotal.totalTimeoutMs = 300;
    Reply unsized = Reply::text(200, std::string(5000, 'x'));
    // With no length announced, the client cannot refuse the body from its headers and has to
    // notice the excess while the bytes arrive.
    unsized.sendLength = false;
    // curl hands the body over 16 KiB at a time at most: under this cap every
    // piece fits and only the running total can go over it.
    HttpLimits wideCap = limits;
    // A full piece of 16384 bytes is under 20000, while two make 32768, so a check of single
    // pieces would let all 40000 bytes through.
    wideCap.maxBodyBytes = 20000;
    Reply unsizedLong = Reply::text(200, std::string(40000, 'x'));
    unsizedLong.sendLength = false;
    Reply late = Reply::text(200, "too late");
    late.delayMs = 2000;
    // The explicit length of 10 is needed because the first byte is zero; without it the string
    // would be built empty.
    const std::string binary("\0\x01\xff\r\n\x7f end", 10);
    const std::string page404 = "<html><body><h1>404 Not Found</h1></body></html>";
    const std::string page500 = "<html><body>Internal Server Error</body></html>";
    const std::string page300 = "<html><body>Multiple Choices</body></html>";

    // Two rules show in the expected values. A bad status keeps its page, while a body cut short
    // by the cap or a timeout is dropped whole. The status is kept once headers have arrived, so a
    // stall after them reports 200 and an answer that comes too late reports 0.
    const Case cases[] = {
        {"200 with a body", Reply::json(R"({"enable":1})"), limits, true, 200, R"({"enable":1})", HttpFailure::None},
        {"binary bytes kept", Reply::text(200, binary, "image/png"), limits, true, 200, binary, HttpFailure::None},
        {"empty body", Reply::text(200, ""), limits, true, 200, "", HttpFailure::None},
        {"404 keeps status and page", Reply::html(404, page404), limits, false, 404, page404, HttpFailure::BadStatus},
        {"500 keeps status and page", Reply::html(500, page500), limits, false, 500, page500, HttpFailure::BadStatus},
        {"300 is no success", Reply::html(300, page300), limits, false, 300, page300, HttpFailure::BadStatus},
        {"body exactly at the cap", Reply::text(200, std::string(4096, 'c')), limits, true, 200,
         std::string(4096, 'c'), HttpFailure::None},
        {"announced body over the cap", Reply::text(200, std::string(4097, 'c')), limits, false, 200, "",
         HttpFailure::BodyTooLarge},
        {"unannounced body over the cap", unsized, limits, false, 200, "", HttpFailure::BodyTooLarge},
        {"unannounced body over the cap in several pieces", unsizedLong, wideCap, false, 200, "", HttpFailure::BodyTooLarge},
        {"stall after the headers", Reply::stalling("never sent"), shortTotal, false, 200, "", HttpFailure::TimedOut},
        {"stall inside the body", Reply::stalling(R"({"enable":1,"app_info":[])", 12), shortTotal, false, 200, "",
         HttpFailure::TimedOut},
        {"answer after the total timeout", late, shortTotal, false, 0, "", HttpFailure::TimedOut},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A path per case, /case0, /case1 and so on, keeps one case's route from answering
        // another.
        std::string path = "/case" + std::to_string(n++);
        server_.route(path, c.reply);
        HttpResponse r = fetch(server_.url(path), c.limits);
        EXPECT_EQ(r.succeeded, c.succeeded) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(text(r), c.body) << c.what;
        EXPECT_EQ(r.failure, c.failure) << c.what << ": " << r.error;
        // Every failure says why in words too; success says nothing.
        EXPECT_EQ(r.error.empty(), c.failure == HttpFailure::None) << c.what << ": " << r.error;
    }
}

TEST_F(HttpClientTest, Redirects) {
    server_.route("/ok", Reply::text(200, "landed"));
    server_.route("/hop", Reply::redirect("/ok", 301));
    server_.route("/to-file", Reply::redirect("file:///etc/passwd"));
    server_.route("/to-ftp", Reply::redirect("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/ok"));
    server_.route("/loop", Reply::redirect("/loop"));
    server_.route("/loop-many", Reply::redirect("/loop-many"));
    server_.route("/loop-negative", Reply::redirect("/loop-negative"));

    HttpResponse hop = fetch(server_.url("/hop"));
    EXPECT_TRUE(hop.succeeded);
    EXPECT_EQ(text(hop), "landed");

    // A followed file redirect would put the file's contents in the body, which the empty-body
    // check catches. The ftp target points back at this server's own port, so following it would
    // show in the connection count.
    for (const char* path : {"/to-file", "/to-ftp"}) {
        int before = server_.connectionCount();
        HttpResponse r = fetch(server_.url(path));
        EXPECT_FALSE(r.succeeded) << path;
        EXPECT_TRUE(r.body.empty()) << path << " gave " << text(r);
        EXPECT_EQ(r.failure, HttpFailure::BadRedirect) << path << ": " << r.error;
        // A followed ftp redirect would open a second connection to this server.
        EXPECT_EQ(server_.connectionCount(), before + 1) << path;
    }

    struct Loop {
        const char* path;
        long maxRedirects;
        int hits;  // the first request plus the redirects followed
    };
    // A limit of 5 gives 1 + 5 = 6 hits. Asking for 50 gives 6 as well, so the client holds its
    // own ceiling of five. In libcurl -1 means no limit, but here it must mean no redirects at
    // all, hence 1 hit. Each loop has its own path because hits are counted per path.
    for (const Loop& c : {Loop{"/loop", 5, 6}, Loop{"/loop-many", 50, 6}, Loop{"/loop-negative", -1, 1}}) {
        HttpLimits l = fastLimits();
        l.maxRedirects = c.maxRedirects;
        HttpResponse r = fetch(server_.url(c.path), l);
        EXPECT_FALSE(r.succeeded) << c.path;
        EXPECT_EQ(r.failure, HttpFailure::BadRedirect) << c.path << ": " << r.error;
        EXPECT_EQ(server_.hits(c.path), c.hits) << c.path;
    }
}

TEST_F(HttpClientTest, RefusedAddressesSendNothing) {
    std::string hostPort = "127.0.0.1:" + std::to_string(server_.port());
    server_.route("/ok", Reply::text(200, "fine"));
    // The s suffix on the entry with \0 keeps the zero byte and what follows it; as a plain
    // literal it would end at /ok and be a valid address. Several entries name the live /ok route,
    // so one that slipped through would be counted there.
    const std::string refused[] = {
        "file:///etc/passwd",
        "ftp://" + hostPort + "/ok",
        "gopher://" + hostPort + "/ok",
        hostPort + "/ok",  // no scheme: curl would guess one
        "http:/" + hostPort + "/ok",
        "",
        "http://" + hostPort + "/ok\0https://elsewhere/"s,
        "http://" + hostPort + "/ok\r\nX-Injected: 1",
    };
    for (const auto& url : refused) {
        HttpResponse r = fetch(url);
        EXPECT_FALSE(r.succeeded) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_EQ(r.failure, HttpFailure::RefusedAddress) << url << ": " << r.error;
    }
    // Has to be checked before the next fetch, which does reach /ok.
    EXPECT_EQ(server_.hits("/ok"), 0);
    EXPECT_TRUE(fetch("HTTP://" + hostPort + "/ok").succeeded) << "schemes are case-insensitive";
}

// Unlike a refused address, this URL is well formed and gets as far as a connection attempt, so
// the failure kind differs although the status is 0 in both.
TEST_F(HttpClientTest, ConnectionRefusedFails) {
    HttpResponse r = fetch(testnet::LoopbackServer::refusedUrl("/feed.json"));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.failure, HttpFailure::CannotConnect) << r.error;
}

TEST_F(HttpClientTest, HandlersRunOnlyInsideStepOnTheMainThread) {
    server_.route("/feed", Reply::json("{}"));
    bool ran = false, ranInStep = false;
    std::thread::id ranOn;
    // The handler copies stepping_ and its thread id at the moment it runs; both are compared only
    // after the wait is over.
    client_->send({server_.url("/feed"), fastLimits(), nullptr, [&](const HttpResponse& r) {
                       ran = r.succeeded;
                       ranInStep = stepping_;
                       ranOn = std::this_thread::get_id();
                   }});
    // Give the transfer every chance to finish; without a step nothing may run.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A hit shows that the transfer proceeds without any step; the time limit keeps a request that
    // never arrives from hanging the loop.
    while (server_.hits("/feed") == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The hit only proves the request arrived. This pause lets the answer travel back, so a
    // handler that did not wait for a step would have run by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(ran);
    // A request counts as pending until its handler has run, even if its transfer is already
    // finished.
    EXPECT_EQ(client_->pending(), 1u);

    ASSERT_TRUE(stepUntil([&] { return ran; }));
    EXPECT_TRUE(ranInStep);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(client_->pending(), 0u);
}

// Two lifetimes are followed: the target the request holds, and an object the handler captured.
// Both must survive until the handler has run, and both must then be released on the main thread.
TEST_F(HttpClientTest, TargetAndHandlerLiveUntilTheHandlerRan) {
    Reply slow = Reply::json("{}");
    slow.delayMs = 150;
    server_.route("/slow", slow);

    struct Case {
        const char* what;
        std::string url;
    };
    // Each case ends a request in another way: a completed transfer, a refusal of the address
    // itself, and a connection that fails. The lifetime rules must hold on all of these paths.
    const Case cases[] = {
        {"answered request", server_.url("/slow")},
        {"refused address", "file:///etc/passwd"},
        {"connection refused", testnet::LoopbackServer::refusedUrl()},
    };
    for (const auto& c : cases) {
        auto targetState = std::make_shared<ProbeState>(), captureState = std::make_shared<ProbeState>();
        auto* target = new Probe(targetState);
        auto* captured = new Probe(captureState);
        const auto& targetGone = targetState->deleted;
        const auto& captureGone = captureState->deleted;
        bool ran = false, aliveInHandler = false;
        HttpRequest request{c.url, fastLimits(), target, nullptr};
        // The request and the captured RefPtr take their references before the test gives up its
        // own below. Releasing first would delete the probes on the spot.
        request.handler = [&, keep = engine::RefPtr<Probe>(captured)](const HttpResponse&) {
            ran = true;
            aliveInHandler = !targetGone && !captureGone;
        };
        target->release();  // the request now holds the only references
        captured->release();
        // Moved, not copied: a copy left in this scope would keep the target and the capture
        // alive, and the checks after the handler would fail.
        client_->send(std::move(request));
        // Matters most for the refused address, where the failure could be known at once; even
        // then the handler waits for a step.
        EXPECT_FALSE(ran) << c.what << ": the handler ran inside send";
        EXPECT_FALSE(targetGone) << c.what;

        ASSERT_TRUE(stepUntil([&] { return ran; })) << c.what;
        EXPECT_TRUE(aliveInHandler) << c.what;
        // Nothing steps between the handler and this check, so the release has to happen within
        // the same step that ran it.
        EXPECT_TRUE(targetGone) << c.what << ": the target outlived its handler";
        EXPECT_TRUE(captureGone) << c.what;
        EXPECT_EQ(targetState->deletedOn, std::this_thread::get_id()) << c.what;
        EXPECT_EQ(captureState->deletedOn, std::this_thread::get_id()) << c.what;
    }
}

// The stalled request is sent first, so a client that worked strictly one at a time would leave
// the quick one waiting behind it.
TEST_F(HttpClientTest, StalledTransferDoesNotHoldUpOthers) {
    server_.route("/stall", Reply::stalling("x"));
    server_.route("/quick", Reply::text(200, "quick"));
    std::vector<std::string> order;
    HttpLimits l = fastLimits();
    // Long enough that the stalled request's own timeout does not end it while the quick answer is
    // awaited.
    l.totalTimeoutMs = 10000;
    client_->send({server_.url("/stall"), l, nullptr, [&](const HttpResponse&) { order.push_back("stall"); }});
    client_->send({server_.url("/quick"), l, nullptr, [&](const HttpResponse&) { order.push_back("quick"); }});
    EXPECT_TRUE(stepUntil([&] { return !order.empty(); }));
    // End the stalled one here: its handler writes to this test's locals.
    client_->shutdown();
    // Shutdown only marks the stalled request as failed; its handler needs this further stepping
    // to run.
    ASSERT_TRUE(stepUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"quick", "stall"}));
}

TEST_F(HttpClientTest, ShutdownFailsUnfinishedRequestsOnTheMainThread) {
    server_.route("/stall", Reply::stalling("x"));
    HttpLimits patient = fastLimits();
    // Also longer than stepUntil's 20 seconds, so a shutdown that left the transfer running would
    // fail the test instead of being hidden by a timeout.
    patient.totalTimeoutMs = 60000;  // only shutdown can end it

    auto targetState = std::make_shared<ProbeState>();
    auto* target = new Probe(targetState);
    std::optional<HttpResponse> inFlight, late;
    client_->send({server_.url("/stall"), patient, target, [&](const HttpResponse& r) { inFlight = r; }});
    target->release();
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the server has seen the request, so that shutdown meets a transfer in progress
    // and not one still queued.
    while (server_.hits("/stall") == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    client_->shutdown();
    client_->shutdown();  // idempotent
    EXPECT_FALSE(inFlight.has_value()) << "handlers wait for a step";
    // A request sent after shutdown is still answered, with the same ShutDown failure, so a caller
    // is never left waiting for its handler.
    client_->send({server_.url("/stall"), patient, nullptr, [&](const HttpResponse& r) { late = r; }});

    ASSERT_TRUE(stepUntil([&] { return inFlight && late; }));
    EXPECT_FALSE(inFlight->succeeded);
    EXPECT_EQ(inFlight->failure, HttpFailure::ShutDown) << inFlight->error;
    EXPECT_FALSE(late->succeeded);
    EXPECT_EQ(late->failure, HttpFailure::ShutDown) << late->error;
    EXPECT_TRUE(targetState->deleted);
    EXPECT_EQ(targetState->deletedOn, std::this_thread::get_id());
    EXPECT_EQ(client_->pending(), 0u);
}

// Context switches of this process's thread named `name` so far; -1 when none is.
long threadWakeUps(const std::string& name) {
    // Linux lists one directory per thread here; comm inside it holds the thread's name and status
    // its counters.
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    long total = -1;
    while (dirent* d = readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + d->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm != name) continue;
        std::ifstream status(dir + "/status");
        // Moves from -1 to 0 on a match, so a thread that exists never reads as missing, whatever
        // its counters say.
        total = 0;
        // The text matches both the voluntary and the nonvoluntary line, and the two are added: 12
        // and 3 give 15.
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
    closedir(tasks);
    return total;
}

// A still game sleeps; so must the transfer thread once nothing is in flight.
TEST_F(HttpClientTest, TheWorkerSleepsWhileNothingIsInFlight) {
    server_.route("/feed", Reply::json(R"({"enable":1})"));
    // This first fetch is what starts the worker; without it there would be no thread to measure.
    EXPECT_TRUE(fetch(server_.url("/feed")).succeeded);
    const long before = threadWakeUps("http");
    ASSERT_GE(before, 0) << "no thread named http";
    // A worker polling once a second would wake at least twice in this time. The single switch
    // allowed below leaves room for it to settle after the fetch.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_LE(threadWakeUps("http") - before, 1) << "it woke on a timer with nothing to do";
    // And it still answers at once when asked again.
    EXPECT_TRUE(fetch(server_.url("/feed")).succeeded);
}

// Nothing is loaded or started for a game that never fetches.
TEST_F(HttpClientTest, NoWorkerUntilTheFirstRequest) {
    // SetUp has already made a client, so this also shows that making one starts no thread. A
    // worker left running by an earlier test would be caught here too.
    EXPECT_LT(threadWakeUps("http"), 0) << "a worker runs with nothing asked";
    server_.route("/feed", Reply::json(R"({"enable":1})"));
    EXPECT_TRUE(fetch(server_.url("/feed")).succeeded);
    EXPECT_GE(threadWakeUps("http"), 0);
}

// Without libcurl the game is offline: every request, queued before the
// worker found out or sent after, fails as no connection; shutting down
// still works.
TEST_F(HttpClientTest, WithoutTheLibraryEveryRequestFailsAsNoConnection) {
    // Replaces the fixture's client before it was asked for anything. TearDown then shuts this one
    // down, which covers shutdown without the library.
    client_ = engine::backend::makeCurlHttpClient("libbrindle-no-such-curl.so.4");
    server_.route("/feed", Reply::json(R"({"enable":1})"));
    std::vector<HttpResponse> got;
    // All three are sent before any step, so none of them has been reported as failed when the
    // next is queued.
    for (int i = 0; i < 3; ++i)
        client_->send({server_.url("/feed"), fastLimits(), nullptr, [&](const HttpResponse& r) { got.push_back(r); }});
    ASSERT_TRUE(stepUntil([&] { return got.size() == 3; }));
    // Sent once the earlier failures have been delivered, so it takes the path of a client that
    // already knows the library is absent.
    const HttpResponse after = fetch(server_.url("/feed"));
    got.push_back(after);
    for (const auto& r : got) {
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.failure, HttpFailure::CannotConnect);
        // The failure kind is the same as for a refused connection; only the library's name in the
        // error text tells the two apart.
        EXPECT_NE(r.error.find("libbrindle-no-such-curl.so.4"), std::string::npos) << r.error;
        EXPECT_TRUE(r.body.empty());
    }
    EXPECT_EQ(client_->pending(), 0u);
}

}  // namespace
