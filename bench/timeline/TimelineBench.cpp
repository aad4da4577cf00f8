// Cost of the timelines phase: many looping directors, each with an activation track and a
// clip behaviour on another track, evaluated once a frame. Items are director evaluations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {
namespace {

// ProcessFrame only bumps a counter, so the measured time is that of the evaluation around it, not
// of a behaviour's own work.
class CountingClip : public ClipBehaviour {
public:
    int frames = 0;
    void ProcessFrame(const ClipFrame&) override { ++frames; }
};
// The name must match the "kind" of the clips in the JSON below, which is how they find this
// class.
INKSTORY_CLIP_BEHAVIOUR(CountingClip, "BenchCountingClip") {}

void BM_Timeline_Evaluate(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    World world;
    std::string error;
    // The two Logic clips overlap from 1 to 1.5 s, so part of each loop has both at work.
    auto asset = TimelineAsset::FromJson(Json::parse(R"({"duration": 2, "tracks": [
        {"name": "Prop", "kind": "activation", "clips": [{"start": 0.5, "duration": 1}]},
        {"name": "Logic", "clips": [{"kind": "BenchCountingClip", "start": 0, "duration": 1.5},
                                    {"kind": "BenchCountingClip", "start": 1, "duration": 1}]}],
        "markers": [{"time": 1.0}]})"),
                                         "bench.json", error);
    std::vector<PlayableDirector*> directors;
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Director");
        auto* d = g->AddComponent<PlayableDirector>();
        d->wrapMode = DirectorWrapMode::loop;
        d->SetGenericBinding("Prop", GameObject::Create("Prop"));
        d->Play(asset);
        // Spreads the directors over the 2 s loop in steps of 0.1: number 25 starts at 0.5, just
        // as its Prop clip begins.
        d->SetTime((i % 20) * 0.1);
        directors.push_back(d);
    }
    // One step outside the timing keeps first-frame work out of the result.
    world.Step();
    for (auto _ : state) world.Step();
    // A stopped director would make the item count below too high.
    for (auto* d : directors) {
        if (!d->isPlaying()) state.SkipWithError("a director stopped");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Timeline_Evaluate)->Arg(10)->Arg(1000);

}  // namespace
}  // namespace Engine
