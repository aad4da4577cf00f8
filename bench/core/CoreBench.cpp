// Frame costs of the component model and routines.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

using namespace Engine;

namespace {

// Times whole world steps under different loads, and the making and destroying of one object. Each
// benchmark fills its own World before the timed loop, except the creation one, whose loop is the
// load itself. The two component types differ only in the Update override, so comparing their
// frames with the empty world's separates the cost of the call from that of merely existing.
struct EmptyUpdate : Component {
    void Update() override {}
};
struct NoUpdate : Component {};

void BM_Update10000EmptyComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) GameObject::Create("G")->AddComponent<EmptyUpdate>();
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * 10000);
    // Rate plus invert yields seconds per update: 10000 updates in 50 microseconds come out as
    // 5e-9, printed with an n suffix.
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update10000EmptyComponents)->Unit(benchmark::kMicrosecond);

// The same frame with components that have no Update: should cost about an empty world.
void BM_Frame10000ComponentsWithoutUpdate(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) GameObject::Create("G")->AddComponent<NoUpdate>();
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_Frame10000ComponentsWithoutUpdate)->Unit(benchmark::kMicrosecond);

void BM_EmptyWorldFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_EmptyWorldFrame)->Unit(benchmark::kMicrosecond);

// Never returns, so the number of waiting routines stays constant and each step resumes all of
// them.
Routine EveryFrame() {
    for (;;) co_await NextFrame();
}

void BM_Resume10000WaitingRoutines(benchmark::State& state) {
    World world;
    auto* owner = GameObject::Create("Owner")->AddComponent<NoUpdate>();
    for (int i = 0; i < 10000; ++i) owner->StartRoutine(EveryFrame());
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

// A billion seconds outlasts the run, so a step finds these routines still asleep.
Routine LongWait() { co_await WaitForSeconds(1e9); }

void BM_Check10000SleepingRoutines(benchmark::State& state) {
    World world;
    auto* owner = GameObject::Create("Owner")->AddComponent<NoUpdate>();
    for (int i = 0; i < 10000; ++i) owner->StartRoutine(LongWait());
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_Check10000SleepingRoutines)->Unit(benchmark::kMicrosecond);

void BM_CreateObjectWithComponent(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        auto* g = GameObject::Create("G");
        g->AddComponent<EmptyUpdate>();
        // Destroying within the iteration keeps the world from growing, and its cost is part of
        // the result.
        world.DestroyImmediate(g);
    }
}
BENCHMARK(BM_CreateObjectWithComponent);

}  // namespace
