#pragma once
// The game's one source of chance (the win screen's praise, which sting plays, where a spawner
// drops its next piece). The host seeds
// it once per run: with --seed N, with a fixed seed for headless runs so they repeat exactly,
// else from the device.
#include <cstdint>
#include <random>

namespace Utility {

class GameRandom {
public:
    static constexpr uint32_t HEADLESS_SEED = 1;

    static void Seed(uint32_t seed);
    // The seed of the current sequence.
    static uint32_t CurrentSeed();
    // A whole number from `min` to `max`, both included (`min` when max < min).
    static int Range(int min, int max);
    // An index into a list of `count` entries; 0 when the list is empty.
    static size_t Index(size_t count);
    // A number from 0 (included) to 1 (excluded).
    static float Unit();
};

}  // namespace Utility
