/*
 * Draws its numbers from one shared generator, created on first use, so the order of calls decides
 * what each caller gets and reseeding restarts the sequence for all of them.
 */
#include "game/util/GameRandom.h"

namespace Utility {
namespace {

struct Source {
    uint32_t seed = std::random_device{}();
    // Must stay declared after seed, since members are initialised in declaration order.
    std::mt19937 engine{seed};
};

Source& Shared() {
    static Source source;
    return source;
}

}  // namespace

void GameRandom::Seed(uint32_t seed) {
    Shared().seed = seed;
    Shared().engine.seed(seed);
}

uint32_t GameRandom::CurrentSeed() { return Shared().seed; }

int GameRandom::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max)(Shared().engine);
}

size_t GameRandom::Index(size_t count) {
    // With no choice to make, nothing is drawn and the sequence does not advance; a zero count
    // would also wrap in count - 1.
    if (count < 2) return 0;
    return std::uniform_int_distribution<size_t>(0, count - 1)(Shared().engine);
}

float GameRandom::Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Shared().engine); }

}  // namespace Utility
