// The logic of a HUB's entry frame in the story (the orchard, from inside the village's
// level): the load through the scene manager with the HUB's art and sounds still to read, as a
// first entry costs, and after the HUB was readied (SceneManager::PrepareScene, what the game
// does while the win screen shows), when the entry only makes its objects. Drawing is off.
#include <benchmark/benchmark.h>

#include "bench/game/minigames/LevelSession.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/SceneLoader.h"

namespace {

void HubEntry(benchmark::State& state, bool prepared) {
    BenchSupport::LevelSession session("Mini_PickStar");
    Engine::World* world = session.world();
    if (!world) {
        state.SkipWithError("the story has no level with Mini_PickStar");
        return;
    }
    Engine::RenderSystem::Of(*world).SetScreenRendering(false);
    auto& scenes = Engine::SceneManager::Of(*world);
    const Engine::SceneInfo* hub = scenes.FindBuildScene("Hub_0_1");
    if (!hub) {
        state.SkipWithError("no scene Hub_0_1");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // What the HUB reads is read again: nothing of it is left from the last entry.
        Engine::AssetLibrary::Instance().Clear();
        Engine::ClearSceneCache();
        if (prepared) scenes.PrepareScene(hub->buildIndex);
        auto op = scenes.LoadScene(hub->buildIndex);
        state.ResumeTiming();
        world->Step();
        if (!op->succeeded()) state.SkipWithError("the HUB did not load");
    }
}

void BM_HubEntryCold(benchmark::State& state) { HubEntry(state, false); }
void BM_HubEntryPrepared(benchmark::State& state) { HubEntry(state, true); }
BENCHMARK(BM_HubEntryCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubEntryPrepared)->Unit(benchmark::kMillisecond);

}  // namespace
