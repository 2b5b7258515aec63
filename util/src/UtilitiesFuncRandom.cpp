// Bounded random numbers; each draws one value from the engine's single
// random source, so a fixed source replays a whole run.
#include <cmath>

#include "engine/check.h"
#include "engine/services.h"
#include "util/UtilitiesFunc.h"

namespace {

// lo + (r mod span) in wrapping unsigned arithmetic: the same numbers as the
// signed formula wherever that does not overflow. A span that wraps to 0 is
// the whole range, where r itself is already uniform.
int64_t drawBetween(int64_t a, int64_t b) {
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    uint64_t span = uint64_t(hi) - uint64_t(lo) + 1;
    uint64_t r = engine::random32();
    return int64_t(uint64_t(lo) + (span == 0 ? r : r % span));
}

// Ten-thousandths, cut toward zero; values a float cannot hold as int64
// (infinities, NaN) are outside the helpers' range and pinned.
int64_t toTenThousandths(float value) {
    float scaled = value * 10000.0f;
    if (std::isnan(scaled)) return 0;
    constexpr float kLimit = 9.0e18f;
    if (scaled >= kLimit) return int64_t(kLimit);
    if (scaled <= -kLimit) return -int64_t(kLimit);
    return int64_t(scaled);
}

}  // namespace

int UtilitiesFunc::iRandom(int a, int b) {
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    uint32_t span = uint32_t(hi) - uint32_t(lo) + 1u;
    uint32_t r = engine::random32();
    return int(uint32_t(lo) + (span == 0 ? r : r % span));
}

int64_t UtilitiesFunc::lRandom(int64_t a, int64_t b) { return drawBetween(a, b); }

float UtilitiesFunc::fRandom(float a, float b) {
    int64_t n = drawBetween(toTenThousandths(a), toTenThousandths(b));
    return float(n) / 10000.0f;
}

int UtilitiesFunc::getOtherIndex(int except, int count) {
    bool skips = except >= 0 && except < count;
    int candidates = count - (skips ? 1 : 0);
    ENGINE_CHECK(candidates > 0, "getOtherIndex needs a candidate: pass count >= 2, or count 1 with except != 0");
    int index = int(engine::random32() % uint32_t(candidates));
    // The list 0 ... count-1 without except, read at index.
    return skips && index >= except ? index + 1 : index;
}
