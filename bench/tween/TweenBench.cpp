// Cost of the tween phase: 10,000 running tweens advanced per frame, for each kind that the
// game leans on. Items are tween advances, so the per-item time is the cost of one tween.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace Engine {
namespace {

constexpr int COUNT = 10000;

// Infinite yoyo loops keep every tween running for as many frames as the benchmark wants.
template <class StartFn>
void RunFrames(benchmark::State& state, StartFn start) {
    Log::SetConsoleEnabled(false);
    World world;
    std::vector<GameObject*> objects;
    objects.reserve(COUNT);
    for (int i = 0; i < COUNT; ++i) objects.push_back(GameObject::Create("Tweened"));
    for (int i = 0; i < COUNT; ++i) start(*objects[i], i).SetLoops(-1, LoopType::yoyo);
    world.Step();
    for (auto _ : state) world.Step();
    if (world.Subsystem<TweenManager>().Count() != COUNT) state.SkipWithError("tweens ended early");
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_Tween_Advance10000_Move(benchmark::State& state) {
    RunFrames(state, [](GameObject& g, int i) {
        return Tween::Move(g.transform(), {float(i), 1, 0}, 1.0f + (i % 7) * 0.1f);
    });
}
BENCHMARK(BM_Tween_Advance10000_Move);

void BM_Tween_Advance10000_MoveChildren(benchmark::State& state) {
    // World-space moves under a rotated, scaled parent pay for the parent's transform.
    Log::SetConsoleEnabled(false);
    World world;
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetEulerAngles({0, 30, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    for (int i = 0; i < COUNT; ++i) {
        GameObject* g = GameObject::Create("Child", &parent->transform());
        Tween::Move(g->transform(), {float(i), 1, 0}, 1.0f).SetLoops(-1, LoopType::yoyo);
    }
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_Tween_Advance10000_MoveChildren);

void BM_Tween_Advance10000_Rotate(benchmark::State& state) {
    RunFrames(state, [](GameObject& g, int i) {
        return Tween::Rotate(g.transform(), Vec3{0, 0, float(i % 360)}, 0.4f)
            .SetEase(Ease::outCubic);
    });
}
BENCHMARK(BM_Tween_Advance10000_Rotate);

void BM_Tween_Advance10000_Path(benchmark::State& state) {
    RunFrames(state, [](GameObject& g, int i) {
        std::vector<Vec3> points;
        for (int k = 1; k <= 10; ++k) points.push_back({float(k), float((k * i) % 5), 0});
        return Tween::Path(g.transform(), std::move(points), 2.0f).SetEase(Ease::linear);
    });
}
BENCHMARK(BM_Tween_Advance10000_Path);

void BM_Tween_Advance10000_GenericFloat(benchmark::State& state) {
    struct Fill : Component {
        float amount = 0;
    };
    RunFrames(state, [](GameObject& g, int i) {
        auto* fill = g.AddComponent<Fill>();
        return Tween::To([fill] { return fill->amount; }, [fill](float v) { fill->amount = v; },
                         1.0f, 0.5f)
            .SetTarget(fill)
            .SetEase(Ease::outCubic);
    });
}
BENCHMARK(BM_Tween_Advance10000_GenericFloat);

// Starting a tween and killing it again: the cost of a short-lived fade or move.
void BM_Tween_StartAndKill(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    GameObject* g = GameObject::Create("Tweened");
    for (auto _ : state) {
        Tween t = Tween::Move(g->transform(), {1, 0, 0}, 1.0f).OnComplete([] {});
        t.Kill();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tween_StartAndKill);

}  // namespace
}  // namespace Engine
