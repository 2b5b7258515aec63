// Crash soak: the real game writing settings is killed with SIGKILL at
// random instants and restarted; after every kill the store must open and
// hold every write that had returned (or the one under way at the kill).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "child_process.h"
#include "engine/services.h"
#include "engine_backend/backend.h"
#include "soak_writes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int killsWanted() {
    const char* v = std::getenv("SOAK_KILLS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 30;
}

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "brindle-soak-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

// What the child said about its writes so far, across all its lives.
struct Ledger {
    std::map<std::string, long> done;
    // Writes begun since the last one of that name returned: each may
    // have landed or not, so the store may hold any of them.
    std::map<std::string, std::set<long>> underWay;
    long next = 0;
    long returned = 0;
    std::string life;  // what the current life printed, for failure messages

    void take(const std::string& line) {
        life += line + "\n";
        std::istringstream in(line);
        std::string what, name;
        long i = -1;
        if (!(in >> what >> name >> i)) return;
        if (what == "begin") {
            underWay[name].insert(i);
            next = std::max(next, i + 1);
        } else if (what == "done") {
            done[name] = i;
            underWay.erase(name);
            ++returned;
        }
    }
};

std::string stored(engine::KeyValueStore& store, const soak::Write& w) {
    switch (w.kind) {
        case soak::Kind::Int: return std::to_string(store.getInt(w.key));
        case soak::Kind::Bool: return store.getBool(w.key) ? "1" : "0";
        case soak::Kind::String: return store.getString(w.key);
    }
    return "";
}

bool storeWasMovedAside(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// Every key holds the value of its last returned write or of the one under way.
void expectLedgerInStore(const std::string& dir, const Ledger& ledger, int kill) {
    ASSERT_FALSE(storeWasMovedAside(dir)) << "after kill " << kill;
    auto store = engine::backend::openSqliteStore(dir + "/settings.db");
    ASSERT_TRUE(store) << "after kill " << kill;
    for (const auto& w : soak::kWrites) {
        // Until one write of a name has returned, nothing is promised for it.
        auto last = ledger.done.find(w.name);
        if (last == ledger.done.end()) continue;
        std::set<std::string> allowed{soak::valueAt(w.key, last->second)};
        if (auto it = ledger.underWay.find(w.name); it != ledger.underWay.end())
            for (long i : it->second) allowed.insert(soak::valueAt(w.key, i));
        std::string value = stored(*store, w);
        if (!allowed.count(value)) ADD_FAILURE() << "the life before that printed:\n" << ledger.life;
        std::string expected;
        for (const auto& a : allowed) expected += " " + a;
        EXPECT_TRUE(allowed.count(value)) << w.key << " holds " << value << ", not one of" << expected
                                          << ", after kill " << kill;
    }
}

// Reads the child's lines into the ledger until the deadline passes.
void readUntil(childproc::Child& child, Ledger& ledger, Clock::time_point deadline) {
    std::string line;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !child.readLine(line, int(left))) return;
        ledger.take(line);
    }
}

TEST(CrashSoak, EveryReturnedWriteSurvivesSigkillAtRandomInstants) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const int kills = killsWanted();
    std::mt19937 rng(std::random_device{}());
    Ledger ledger;
    int duringBoot = 0;

    for (int k = 0; k < kills; ++k) {
        ledger.life.clear();
        childproc::Child child({SOAK_CHILD, dir.path, std::to_string(ledger.next), "100000000"});
        ASSERT_TRUE(child.started());
        if (rng() % 100 < 15) {
            // Some kills land while the game is still starting.
            ++duringBoot;
            readUntil(child, ledger, Clock::now() + std::chrono::milliseconds(rng() % 300));
        } else {
            std::string line;
            bool ready = false;
            auto bootDeadline = Clock::now() + std::chrono::seconds(30);
            while (!ready && child.readLine(line, 30000) && Clock::now() < bootDeadline) ready = line == "ready";
            ASSERT_TRUE(ready) << "the child never got going before kill " << k;
            readUntil(child, ledger, Clock::now() + std::chrono::microseconds(rng() % 120000));
        }
        child.killNow();
        int status = child.wait();
        // What it printed before dying still counts as returned.
        std::string line;
        while (child.readLine(line, -1)) ledger.take(line);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself before kill " << k << " (status " << status << ")";
        expectLedgerInStore(dir.path, ledger, k);
        if (HasFatalFailure()) return;
    }
    std::printf("soak: %d kills (%d while starting), %ld writes returned\n", kills, duringBoot, ledger.returned);
    EXPECT_GT(ledger.returned, long(kills));

    // A last life that ends on its own leaves exactly its final values.
    childproc::Child last({SOAK_CHILD, dir.path, std::to_string(ledger.next), "2"});
    ASSERT_TRUE(last.started());
    std::string line;
    while (last.readLine(line, 60000)) ledger.take(line);
    int status = last.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(ledger.underWay.empty());
    expectLedgerInStore(dir.path, ledger, kills);
}

}  // namespace
