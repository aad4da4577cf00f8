// The autoplay bot choosing a drawing of a word of many strokes (the flower: every one of the
// 300 drawings it may pick from is generated): the whole search, which one frame used to pay,
// and the share a frame pays now.
#include <benchmark/benchmark.h>

#include "game/doodle/DrawBot.h"

namespace {

void BM_BotDoodleWholeSearch(benchmark::State& state) {
    for (auto _ : state) {
        auto strokes = DrawAI::PlaceBotDoodle("flower", {0, 0}, {3, 3}, false);
        benchmark::DoNotOptimize(strokes.data());
    }
}
BENCHMARK(BM_BotDoodleWholeSearch)->Unit(benchmark::kMillisecond);

void BM_BotDoodleSearchOneFrame(benchmark::State& state) {
    DrawAI::BotDoodleSearch search;
    uint64_t seed = 1;
    for (auto _ : state) {
        if (search.done()) {
            state.PauseTiming();
            search = DrawAI::BotDoodleSearch("flower", {0, 0}, {3, 3}, false, seed += 1000);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(search.Step(DrawAI::BOT_DRAWINGS_PER_FRAME));
    }
}
BENCHMARK(BM_BotDoodleSearchOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
