// A reproducible random source for --seed runs and the demo.
#pragma once

#include <cstdint>

#include "engine/services.h"

// xoshiro128** seeded through splitmix64: fast, and the same sequence for
// the same seed on every machine.
class SeededRandom : public engine::RandomSource {
public:
    // Stream 0 is the seed's own sequence; others are independent
    // sequences derived from the same seed.
    explicit SeededRandom(uint32_t seed, uint32_t stream = 0);
    uint32_t next() override;

private:
    uint32_t s_[4];
};
