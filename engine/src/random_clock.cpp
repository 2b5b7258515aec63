// The one random source and the wall clock, both swappable for tests.
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

#include <map>
#include <mutex>
#include <string>

#include "engine/services.h"

namespace engine {
namespace {
class SystemRandom : public RandomSource {
public:
#ifdef __EMSCRIPTEN__
    // The browser build's C library has no arc4random; getentropy draws
    // from the page's crypto.getRandomValues.
    uint32_t next() override {
        uint32_t v = 0;
        if (getentropy(&v, sizeof v) != 0) std::abort();
        return v;
    }
#else
    uint32_t next() override { return arc4random(); }
#endif
};

class SystemClock : public WallClock {
public:
    int64_t nowMicroseconds() override {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
    }
    std::tm localTime(int64_t unixSeconds) override {
        const std::time_t t = std::time_t(unixSeconds);
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }
};

// The installed objects are swapped rarely (tests) but read from the
// worker threads too; a shared_ptr copy keeps a swapped-out one alive
// while a caller still uses it.
std::mutex installMutex;
std::shared_ptr<RandomSource>& installedRandom() {
    static std::shared_ptr<RandomSource> source = std::make_shared<SystemRandom>();
    return source;
}
RandomStreamFactory& streamFactory() {
    static RandomStreamFactory factory;
    return factory;
}
std::map<std::string, std::shared_ptr<RandomSource>>& streams() {
    static std::map<std::string, std::shared_ptr<RandomSource>> made;
    return made;
}
thread_local const char* currentStream = nullptr;
std::shared_ptr<WallClock>& installedClock() {
    static std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

RandomSource& randomSource() {
    std::lock_guard lock(installMutex);
    return *installedRandom();
}

void setRandomSource(std::shared_ptr<RandomSource> source) {
    std::lock_guard lock(installMutex);
    installedRandom() = source ? std::move(source) : std::make_shared<SystemRandom>();
    // Every draw from the new source, as before streams existed.
    streamFactory() = nullptr;
    streams().clear();
}

void setRandomStreams(RandomStreamFactory factory) {
    std::lock_guard lock(installMutex);
    streamFactory() = std::move(factory);
    streams().clear();
}

RandomStream::RandomStream(const char* name) : previous_(currentStream) { currentStream = name; }
RandomStream::~RandomStream() { currentStream = previous_; }

uint32_t random32() {
    std::shared_ptr<RandomSource> source;
    {
        std::lock_guard lock(installMutex);
        source = installedRandom();
        if (currentStream && streamFactory()) {
            auto& made = streams()[currentStream];
            if (!made) made = streamFactory()(currentStream);
            if (made) source = made;
        }
    }
    // Sources keep plain state (a seeded generator); the reminder worker
    // draws while the main thread does, so draws take turns.
    static std::mutex drawMutex;
    std::lock_guard lock(drawMutex);
    return source->next();
}

WallClock& wallClock() {
    std::lock_guard lock(installMutex);
    return *installedClock();
}

void setWallClock(std::shared_ptr<WallClock> clock) {
    std::lock_guard lock(installMutex);
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace engine
