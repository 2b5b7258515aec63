// The bench hook's script: taps the way a player would, through the
// director, and measures with the process's own CPU clock.
// BRINDLECAP_BENCH_MUSIC=on|off has it set the menu's music switch first,
// which the store keeps for later runs as it does for a player. When the
// span starts it prints "bench: measuring", so that bench/run can count
// wake-ups from outside while the script itself sleeps.
#include "app/BenchScript.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/HeadlessDriver.h"
#include "app/SceneQuery.h"
#include "scenes/GameMode.h"
#include "scenes/GameScreen.h"
#include "scenes/MainMenu.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The result screen's count-up is over once its replay button has faded in.
bool resultSettled() {
    auto* play = sceneq::button("btn_play.png");
    return play && sceneq::isShown(play) && play->getParent() && play->getParent()->getOpacity() == 255;
}

}  // namespace

// The mode a bench screen plays: a mode's own board by its id, or for
// "result" the first mode a wrong tap ends. Only modes that a single tap
// can end qualify: the bench must reach the result at once.
const GameMode* BenchScript::benchMode(const std::string& screen) {
    for (const GameMode& mode : gameModes())
        if (mode.losingTap && (screen == "result" || screen == mode.id)) return &mode;
    return nullptr;
}

namespace {

// "on", "off", or empty to leave the switch as stored.
std::string wantedMusic;

// Shows the menu's music switch as asked, tapping it when it does not.
bool musicAsWanted() {
    if (wantedMusic.empty()) return true;
    const char* wrong = wantedMusic == "on" ? "btn_bgm_off.png" : "btn_bgm_on.png";
    if (!sceneq::button(wrong)) return true;
    HeadlessDriver::tapButton(wrong);
    return false;
}

}  // namespace

std::unique_ptr<BenchScript> BenchScript::fromEnvironment(bool* refused) {
    *refused = false;
    const char* screen = std::getenv("BRINDLECAP_BENCH_SCREEN");
    if (!screen) return nullptr;
    // Every return below without a script is a refusal.
    *refused = true;
    std::string name = screen;
    if (name != "menu" && !benchMode(name)) {
        std::string modes;
        for (const GameMode& mode : gameModes())
            if (mode.losingTap) modes += ", " + mode.id;
        std::fprintf(stderr, "brindlecap: BRINDLECAP_BENCH_SCREEN must be menu%s or result\n", modes.c_str());
        return nullptr;
    }
    const char* music = std::getenv("BRINDLECAP_BENCH_MUSIC");
    wantedMusic = music ? music : "";
    if (wantedMusic != "" && wantedMusic != "on" && wantedMusic != "off") {
        std::fprintf(stderr, "brindlecap: BRINDLECAP_BENCH_MUSIC must be on or off\n");
        return nullptr;
    }
    const char* span = std::getenv("BRINDLECAP_BENCH_SECONDS");
    double seconds = span ? std::strtod(span, nullptr) : 5.0;
    *refused = false;
    return std::unique_ptr<BenchScript>(new BenchScript(name, seconds > 0 ? seconds : 5.0));
}

BenchScript::~BenchScript() {
    if (timer_.joinable()) timer_.join();
}

void BenchScript::afterTurn(const engine::FrameLoop& loop) {
    const double now = wallSeconds();
    if (stageStart_ < 0) stageStart_ = wallStart_ = now;
    if (stage_ != Stage::Measuring && now - wallStart_ > 60) {
        std::fprintf(stderr, "brindlecap: the bench script did not reach the %s screen\n", screen_.c_str());
        engine::Director::instance().end();
        return;
    }
    auto next = [&](Stage s) {
        stage_ = s;
        stageStart_ = now;
    };
    const GameMode* mode = benchMode(screen_);
    auto* game = sceneq::find<GameScreen>();
    if (game && &game->mode() != mode) game = nullptr;
    switch (stage_) {
    case Stage::Settling:
        // The menu's entrance takes under three seconds.
        if (now - stageStart_ < 3.0) return;
        // A tap during the buttons' entrance is ignored: look again a second on.
        if (!musicAsWanted()) {
            stageStart_ = now - 2.0;
            return;
        }
        if (screen_ == "menu") return arrived(loop);
        if (game) return next(Stage::Playing);
        // Again each second until the game opens: a tap during a fade is ignored.
        for (auto* button : sceneq::findAll([&](engine::Node* n) { return n->getName() == MainMenu::gameButtonName(*mode); }))
            HeadlessDriver::tap(button);
        stageStart_ = now - 2.0;
        return;
    case Stage::Playing:
    {
        // The board waits for a tap once a tap could end the run.
        engine::Node* wrong = game ? mode->losingTap(*game) : nullptr;
        if (!wrong) return;
        if (screen_ != "result") return arrived(loop);
        HeadlessDriver::tap(wrong);
        next(Stage::Waiting);
    }
        return;
    case Stage::Waiting:
        if (resultSettled()) arrived(loop);
        return;
    case Stage::Arrived:
    case Stage::Measuring: return;
    }
}

// What is on screen when the measuring starts, as bench/run's log and the
// tests read it: the screen, and for a game whether its board waits for a
// tap or its result is shown.
std::string BenchScript::describeArrival() {
    auto* game = sceneq::find<GameScreen>();
    if (!game) return sceneq::find<MainMenu>() ? "MainMenu" : "another screen";
    if (game->isResultShown()) return game->mode().screenName + ", its result shown";
    const bool waiting = game->mode().losingTap && game->mode().losingTap(*game);
    return game->mode().screenName + (waiting ? ", waiting for a tap" : ", not waiting for a tap");
}

void BenchScript::arrived(const engine::FrameLoop& loop) {
    stage_ = Stage::Arrived;
    std::printf("bench: reached %s\n", describeArrival().c_str());
    // The loop may sleep from here on: posted tasks wake it, one second
    // on to start measuring and at the end to stop.
    const double seconds = seconds_;
    const engine::FrameLoop* measured = &loop;
    timer_ = std::thread([this, seconds, measured] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        engine::Director::instance().postToMainThread([this, measured] {
            stage_ = Stage::Measuring;
            wallStart_ = wallSeconds();
            cpuStart_ = cpuSeconds();
            presentsStart_ = measured->presents();
            std::printf("bench: measuring\n");
            std::fflush(stdout);
        });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        engine::Director::instance().postToMainThread([] { engine::Director::instance().end(); });
    });
}

void BenchScript::report(const engine::FrameLoop& loop) const {
    if (stage_ != Stage::Measuring) {
        std::printf("bench: %s never reached\n", screen_.c_str());
        return;
    }
    const double wall = wallSeconds() - wallStart_;
    std::printf("bench: %s cpu_per_s %.4f presents_per_s %.2f\n", screen_.c_str(), (cpuSeconds() - cpuStart_) / wall,
                double(loop.presents() - presentsStart_) / wall);
    std::fflush(stdout);
}
