// Cost of a gesture level's frame on the canvas scene of the draw tests: three creatures
// floating towards their target with nothing drawn, and the frame in which the finger lifts
// after a circle and the recogniser runs its whole cycle (the capture of the board, the model,
// the routing of the word, the board wiped) before the frame is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawingAI.h"
#include "game/minigames/gesture/Gestures.h"
#include "tests/support/GestureScene.h"

using namespace InGame::Gestures;

namespace {

struct Scene : TestSupport::GestureScene {
    Scene() {
        Engine::Log::SetConsoleEnabled(false);
        BuildGestures();
        Engine::RenderSystem::Of(*world).SetScreenRendering(false);
        // They float for the whole run, and all carry the circle the finger draws.
        spawner->gestureItemDataList.push_back(Type("circle", 1e-4f));
    }

    // Three creatures on screen.
    void Fill() {
        while (spawner->LivingCount() < 3) spawner->SpawnGestureItem();
    }
};

void BM_GestureFrameFloating(benchmark::State& state) {
    Scene scene;
    scene.Fill();
    for (auto _ : state) scene.world->Step();
    state.counters["creatures"] = scene.spawner->LivingCount();
}
BENCHMARK(BM_GestureFrameFloating)->Unit(benchmark::kMicrosecond);

// The game's own share of that frame: the word handed on as the classifier hands it, routed to
// the three creatures (their puffs start), the board wiped, the frame stepped.
void BM_GestureFrameRoutingAWord(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Fill();
        state.ResumeTiming();
        scene.ai->OnWordGuessed.Raise("circle");
        scene.world->Step();
        state.PauseTiming();
        scene.world->Step(40);  // the puff plays out
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GestureFrameRoutingAWord)->Unit(benchmark::kMicrosecond);

void BM_GestureFrameWithRecognition(benchmark::State& state) {
    Scene scene;
    const auto circle = DrawAI::PlaceBotDoodle("circle", {0, 0}, {2.3f, 2.3f}, true, 1).front();
    int hits = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Fill();
        scene.ai->ticker = 0;
        scene.ai->OnTouchDown(scene.Pointer({circle.front().x, circle.front().y}).get());
        for (auto p : circle) scene.ai->OnTouchDrag(scene.Pointer({p.x, p.y}).get());
        scene.world->Step();  // the stamps of the stroke are in the picture before the finger lifts
        const int before = scene.spawner->defeatedCount;
        state.ResumeTiming();
        scene.ai->OnTouchUp(scene.Pointer({circle.back().x, circle.back().y}).get());
        scene.world->Step();
        state.PauseTiming();
        hits += scene.spawner->defeatedCount - before;
        ++frames;
        scene.world->Step(40);  // the puff plays out
        state.ResumeTiming();
    }
    // Every circle read defeats the three: 3 unless the model misread a drawing.
    state.counters["defeated/frame"] = frames ? static_cast<double>(hits) / frames : 0;
}
BENCHMARK(BM_GestureFrameWithRecognition)->Unit(benchmark::kMillisecond);

}  // namespace

