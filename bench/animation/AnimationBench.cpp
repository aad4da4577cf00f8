// Cost of the animators phase for a crowd of skaters: each animator plays a state of a stride
// and two leans on its child's rotation and position, as a 1-D blend by a parameter that moves
// every frame, or as the stride alone. Items are animator evaluations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// Measures frames of a world full of animators, then the threshold lookup of a blend tree by
// itself. The controller is assembled as JSON text from the clip strings, parsed once and shared
// by every animator. Skaters builds the crowd and steps the world once, and then each timed
// iteration writes the parameters and runs one full step, so parameter writes and the rest of the
// frame are in the figure too. The weights benchmark needs no world and calls Find on a bare tree.
constexpr const char* STRIDE = R"({"length": 0.9, "loop": true, "curves": [
    {"path": "Body", "component": "Transform", "property": "rotation.z", "interpolation": "smooth", "keys": [[0, -4], [0.45, 4], [0.9, -4]]},
    {"path": "Body", "component": "Transform", "property": "position.x", "interpolation": "smooth", "keys": [[0, -0.05], [0.45, 0.05], [0.9, -0.05]]},
    {"path": "Body", "component": "Transform", "property": "position.y", "interpolation": "smooth", "keys": [[0, 0], [0.225, 0.04], [0.45, 0], [0.675, 0.04], [0.9, 0]]}]})";

// The side, -1 or 1, mirrors the pose: 1 gives a rotation of 15 to 17 and back with x at -0.12,
// and -1 flips every sign. First and last keys are equal, so the loop closes without a jump.
std::string Lean(int side) {
    std::string a = std::to_string(15 * side), b = std::to_string(17 * side), x = std::to_string(-0.12 * side);
    return R"({"length": 0.6, "loop": true, "curves": [
        {"path": "Body", "component": "Transform", "property": "rotation.z", "interpolation": "smooth", "keys": [[0, )" + a + "], [0.3, " + b +
           "], [0.6, " + a + R"(]]},
        {"path": "Body", "component": "Transform", "property": "position.x", "keys": [[0, )" + x + "], [0.6, " + x + "]]}]}";
}

// The single-clip form declares Blend as well, so the caller can set it in both cases and the two
// benchmarks differ only in the state.
std::shared_ptr<AnimatorController> Controller(bool blend) {
    std::string state = blend ? R"({"name": "Skate", "blendTree": {"parameter": "Blend", "children": [
                                     {"clip": )" + Lean(-1) + R"(, "threshold": 0.1},
                                     {"clip": )" + std::string(STRIDE) + R"(, "threshold": 0.5},
                                     {"clip": )" + Lean(1) + R"(, "threshold": 0.9}]}})"
                              : R"({"name": "Skate", "clip": )" + std::string(STRIDE) + "}";
    std::vector<std::string> errors;
    return AnimatorController::FromJson(
        Json::parse(R"({"parameters": [{"name": "Blend", "type": "float", "default": 0.5}], "layers": [{"states": [)" + state + "]}]}"),
        "bench.controller.json", errors);
}

void Skaters(benchmark::State& state, bool blend) {
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    World world;
    auto controller = Controller(blend);
    if (!controller) {
        state.SkipWithError("the controller did not load");
        return;
    }
    std::vector<Animator*> animators;
    std::vector<Transform*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Skater");
        // The child's name has to match the "Body" path in the curves, which start from the object
        // holding the animator.
        bodies.push_back(&GameObject::Create("Body", &g->transform())->transform());
        auto* a = g->AddComponent<Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    // The first frame runs here, outside the timing.
    world.Step();
    int frame = 0;
    for (auto _ : state) {
        // Every skater's pull sweeps across the whole range, so every segment is evaluated.
        ++frame;
        for (int i = 0; i < count; ++i) {
            // Gives 0 to 1 inclusive: 119 / 119 is 1, then the remainder wraps to 0. The factor 7
            // spreads the skaters over different blend positions within one frame.
            animators[i]->SetFloat("Blend", static_cast<float>((frame + i * 7) % 120) / 119.0f);
        }
        world.Step();
    }
    benchmark::DoNotOptimize(bodies[0]->localEulerAngles());
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Animator_BlendTree(benchmark::State& state) { Skaters(state, true); }
void BM_Animator_SingleClip(benchmark::State& state) { Skaters(state, false); }
BENCHMARK(BM_Animator_BlendTree)->Arg(10)->Arg(500);
BENCHMARK(BM_Animator_SingleClip)->Arg(10)->Arg(500);

// The weights alone, by the number of thresholds the value is looked up among.
void BM_BlendTree_Weights(benchmark::State& state) {
    BlendTree1D tree;
    const int children = static_cast<int>(state.range(0));
    for (int i = 0; i < children; ++i) tree.children.push_back({nullptr, static_cast<float>(i)});
    float value = 0;
    for (auto _ : state) {
        value += 0.37f;
        // Wraps to just below the first threshold: with 3 children, 2.96 + 0.37 = 3.33 becomes
        // -0.67, so values outside both ends are looked up too.
        if (value > static_cast<float>(children)) value -= static_cast<float>(children) + 1;
        benchmark::DoNotOptimize(tree.Find(value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlendTree_Weights)->Arg(3)->Arg(32);

}  // namespace
}  // namespace Engine
