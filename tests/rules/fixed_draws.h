// Random draws for the rules tests: a fixed list replayed in a cycle that
// counts what was drawn, or a seeded standard generator.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "scenes/GameRules.h"

namespace rulestest {

class FixedDraws {
public:
    explicit FixedDraws(std::vector<uint32_t> values) : values_(std::move(values)) {}
    RandomDraw draw() {
        return [this] { return values_.empty() ? 0u : values_[drawn_++ % values_.size()]; };
    }
    size_t drawn() const { return drawn_; }

private:
    std::vector<uint32_t> values_;
    size_t drawn_ = 0;
};

inline RandomDraw seeded(uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return uint32_t((*engine)()); };
}

}  // namespace rulestest
