// Costs of dependency injection: a lookup through the context chain, one component's
// injection, and waking many injected components with and without the injector.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/di/Contexts.h"
#include "engine/di/Injector.h"
#include "engine/scene/Registry.h"

using namespace Engine;

namespace {

struct Progression : Component {};
struct HubEvents : Component {};
struct Consumer : Component {
    Progression* progression = nullptr;
    HubEvents* events = nullptr;
};
INKSTORY_COMPONENT(Progression, "BenchProgression") {}
INKSTORY_COMPONENT(HubEvents, "BenchHubEvents") {}
INKSTORY_COMPONENT(Consumer, "BenchConsumer") {
    type.Inject("progression", &Consumer::progression).InjectOptional("events", &Consumer::events);
}

// The lookup misses twice (minigame, HUB) and hits in the application-wide container.
void BM_ResolveThroughThreeContexts(benchmark::State& state) {
    World world;
    auto* progression = GameObject::Create("P")->AddComponent<Progression>();
    DiContainer project("ProjectContext", &StaticContext::Container());
    DiContainer hub("Hub", &project);
    DiContainer minigame("Minigame", &hub);
    project.Bind(progression);
    for (auto _ : state) benchmark::DoNotOptimize(minigame.TryResolve<Progression>());
}
BENCHMARK(BM_ResolveThroughThreeContexts);

// One component with a required and an optional field, in a minigame scene under a HUB.
void BM_InjectComponentTwoFields(benchmark::State& state) {
    World world;
    auto& injector = world.Subsystem<Injector>();
    Scene& hubScene = world.CreateScene("Hub");
    Scene& minigameScene = world.CreateScene("Minigame");
    {
        ConstructionScope scope(world);
        GameObject::Create("Context", nullptr, &hubScene)->AddComponent<SceneContext>();
        GameObject::Create("Context", nullptr, &minigameScene)->AddComponent<SceneContext>()->parentContext = "Hub";
    }
    injector.ProjectContainer().Bind(GameObject::Create("P", nullptr, &hubScene)->AddComponent<Progression>());
    auto* consumer = GameObject::Create("C", nullptr, &minigameScene)->AddComponent<Consumer>();
    for (auto _ : state) {
        injector.InjectComponent(*consumer);
        benchmark::DoNotOptimize(consumer->progression);
    }
}
BENCHMARK(BM_InjectComponentTwoFields);

// Waking 1000 objects with one injected component each; range(0) = 1 with the injector.
void BM_Wake1000InjectedComponents(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            World world;
            if (state.range(0)) world.Subsystem<Injector>().ProjectContainer().Bind(
                GameObject::Create("P")->AddComponent<Progression>());
            Scene& scene = world.CreateScene("Hub");
            state.ResumeTiming();
            {
                ConstructionScope scope(world);
                GameObject::Create("Context", nullptr, &scene)->AddComponent<SceneContext>();
                for (int i = 0; i < 1000; ++i) GameObject::Create("C", nullptr, &scene)->AddComponent<Consumer>();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Wake1000InjectedComponents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
