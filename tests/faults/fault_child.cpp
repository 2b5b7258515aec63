// The fault tests' child: the real game on the headless harness, run under
// the fault shim, following a script of steps given as arguments and
// printing one line per step for the driver to check.
//   arm:SPEC  disarm  set:KEY:N  get:KEY  save:KEY:N  commit:FLAGS:H:M
//   frames:N  share  failed  armed-to-the-end (the faults outlast the quit)
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../order/order_support.h"
#include "engine/services.h"
#include "harness.h"
#include "scenes/NotificationOption.h"
#include "scenes/PlayOrder.h"
#include "util/SaveData.h"

namespace {

std::vector<std::string> fields(const std::string& step) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t colon = step.find(':', start);
        out.push_back(step.substr(start, colon - start));
        if (colon == std::string::npos) return out;
        start = colon + 1;
    }
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// From the menu through one lost Order run to the share button.
size_t shareFromAResult(harness::Harness& h) {
    // Driven by the game's state, not its sounds: a store that cannot be
    // read leaves the sound switch off.
    PlayOrder* game = ordertest::startOrder(h);
    if (!game || !h.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 30)) return size_t(-1);
    const int wrong = (game->getOrderList().front() + 1) % PlayOrder::cardCount;
    h.tap(game->getMoonSprite(wrong));
    if (!ordertest::waitForResultButtons(h)) return size_t(-1);
    h.advance(0.5);
    size_t before = h.java().count("tweet");
    if (!h.tap(h.button("bg_result_share.png"))) return size_t(-1);
    h.advance(1.0);
    return h.java().count("tweet") - before;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fault_child DATA_DIR STEP...\n");
        return 2;
    }
    using SetFn = void (*)(const char*);
    using FailedFn = long (*)();
    auto arm = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "brindle_faults_set"));
    auto failed = reinterpret_cast<FailedFn>(dlsym(RTLD_DEFAULT, "brindle_faults_failed"));
    if (!arm || !failed) {
        say("no fault shim loaded");
        return 3;
    }
    harness::HarnessOptions options = ordertest::smallScreen();
    options.dataDir = argv[1];
    harness::Harness h(options);
    h.advance(0.5);
    say("ready");

    auto& store = engine::keyValueStore();
    bool disarmAtEnd = true;
    for (int a = 2; a < argc; ++a) {
        std::vector<std::string> f = fields(argv[a]);
        const std::string& op = f[0];
        if (op == "arm" && f.size() == 2) {
            arm(f[1].c_str());
            say("armed");
        } else if (op == "disarm") {
            arm(nullptr);
            say("disarmed");
        } else if (op == "set" && f.size() == 3) {
            bool ok = store.setInt(f[1], std::atoi(f[2].c_str()));
            say("set " + f[1] + " " + f[2] + (ok ? " ok" : " failed"));
        } else if (op == "get" && f.size() == 2) {
            say("get " + f[1] + " " + std::to_string(store.getInt(f[1])));
        } else if (op == "save" && f.size() == 3) {
            SaveData::saveInt(f[1].c_str(), std::atoi(f[2].c_str()));
            say("saved " + f[1]);
        } else if (op == "commit" && f.size() == 4) {
            NotificationOption::startCommitWorker(f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()));
            NotificationOption::waitForCommitWorkers();
            say("committed");
        } else if (op == "frames" && f.size() == 2) {
            h.advance(std::atoi(f[1].c_str()) / 60.0);
            say("frames " + f[1]);
        } else if (op == "share") {
            size_t calls = shareFromAResult(h);
            say(calls == size_t(-1) ? "share unreachable" : "share calls " + std::to_string(calls));
        } else if (op == "failed") {
            say("failed " + std::to_string(failed()));
        } else if (op == "armed-to-the-end") {
            disarmAtEnd = false;
            say("armed to the end");
        } else {
            say("bad step " + std::string(argv[a]));
            return 2;
        }
    }
    if (disarmAtEnd) arm(nullptr);
    say("end");
    return 0;
}
