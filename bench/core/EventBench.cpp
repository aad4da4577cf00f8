// Raising events: the cost per receiver, with the lifetime check that components get and
// without it (plain receivers), and the copy-on-write cost of subscribing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

struct Counter : Component {
    int hits = 0;
    void OnRaise(int v) { hits += v; }
};
struct PlainCounter {
    int hits = 0;
    void OnRaise(int v) { hits += v; }
};

void BM_RaiseToComponents(benchmark::State& state) {
    World world;
    Event<int> event;
    for (int i = 0; i < state.range(0); ++i) {
        event.Add(GameObject::Create("G")->AddComponent<Counter>(), &Counter::OnRaise);
    }
    for (auto _ : state) event.Raise(1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseToComponents)->Arg(1)->Arg(8)->Arg(64);

void BM_RaiseToPlainReceivers(benchmark::State& state) {
    std::vector<PlainCounter> receivers(static_cast<size_t>(state.range(0)));
    Event<int> event;
    for (auto& r : receivers) event.Add(&r, &PlainCounter::OnRaise);
    for (auto _ : state) event.Raise(1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseToPlainReceivers)->Arg(1)->Arg(8)->Arg(64);

// A component subscribing and unsubscribing on an event that already has 8 receivers.
void BM_AddAndRemoveAComponent(benchmark::State& state) {
    World world;
    Event<int> event;
    for (int i = 0; i < 8; ++i) event.Add(GameObject::Create("G")->AddComponent<Counter>(), &Counter::OnRaise);
    auto* c = GameObject::Create("G")->AddComponent<Counter>();
    for (auto _ : state) {
        event.Add(c, &Counter::OnRaise);
        event.Remove(c, &Counter::OnRaise);
    }
}
BENCHMARK(BM_AddAndRemoveAComponent);

}  // namespace
