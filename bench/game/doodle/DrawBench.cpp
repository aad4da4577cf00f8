// Cost of the drawing canvas in play: one frame while a finger draws (the stamps of its segment
// drawn by the canvas camera, then the capture of the drawing so far), and a whole guess, from
// the canvas picture to the game's verdict through the packaged model.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "tests/support/DrawScene.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

struct Scene : TestSupport::DrawScene {
    Scene() {
        Engine::Log::SetConsoleEnabled(false);
        Engine::Paths::SetAssetsFolder(std::filesystem::absolute("content"));
        Build("CustomItemName", true);
        // Nobody looks at the screen here: only the canvas camera draws.
        Engine::RenderSystem::Of(*world).SetScreenRendering(false);
        game->maxGenericFailedAttempts = INT_MAX;
        game->frustrationReps = INT_MAX;
    }
};

// The finger samples of a house, one per frame, as the player's drag delivers them.
std::vector<Engine::Vec2> Samples() {
    std::vector<Engine::Vec2> out;
    for (const auto& s : DoodleGen::GenerateDoodle(9, 42).strokes)
        for (auto p : s) out.push_back({p.x * 0.5f, p.y * 0.5f});
    return out;
}

void CanvasFrame(benchmark::State& state, bool capture) {
    Scene scene;
    const auto samples = Samples();
    size_t i = 0;
    scene.game->OnTouchDown(scene.Pointer(samples[0]).get());
    for (auto _ : state) {
        if (++i == samples.size()) {
            // A fresh stroke on a clean board now and then, so the picture does not fill up.
            state.PauseTiming();
            scene.game->OnTouchUp(scene.Pointer(samples.back()).get());
            scene.game->Clear();
            i = 1;
            scene.game->OnTouchDown(scene.Pointer(samples[0]).get());
            state.ResumeTiming();
        }
        scene.game->OnTouchDrag(scene.Pointer(samples[i]).get());
        scene.world->Step();
        if (capture) {
            DrawAI::CapturePictures& pictures = *scene.game;
            benchmark::DoNotOptimize(DrawAI::CaptureForPrediction(scene.canvas, scene.game->bounds, pictures, "bench"));
        }
    }
    state.counters["stamps/frame"] = benchmark::Counter(static_cast<double>(scene.canvas->StampCount()),
                                                        benchmark::Counter::kAvgIterations);
}

void BM_CanvasFrameWhileDrawing(benchmark::State& state) { CanvasFrame(state, false); }
BENCHMARK(BM_CanvasFrameWhileDrawing)->Unit(benchmark::kMicrosecond);

void BM_CanvasFrameWhileDrawingWithCapture(benchmark::State& state) { CanvasFrame(state, true); }
BENCHMARK(BM_CanvasFrameWhileDrawingWithCapture)->Unit(benchmark::kMicrosecond);

// A finished house on the board.
void DrawHouse(Scene& scene) {
    const auto samples = Samples();
    scene.game->OnTouchDown(scene.Pointer(samples[0]).get());
    for (size_t i = 1; i < samples.size(); ++i) scene.game->OnTouchDrag(scene.Pointer(samples[i]).get());
    scene.game->HandleUp(scene.canvas, scene.Pointer(samples.back()).get(), true);
    scene.world->Step();
}

// The crop out of the canvas picture and the scale into the one-channel prediction picture.
void BM_CaptureFromCanvas(benchmark::State& state) {
    Scene scene;
    DrawHouse(scene);
    DrawAI::CapturePictures& pictures = *scene.game;
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawAI::CaptureForPrediction(scene.canvas, scene.game->bounds, pictures, "bench"));
}
BENCHMARK(BM_CaptureFromCanvas)->Unit(benchmark::kMicrosecond);

// The whole guess: the capture, the model and the verdict (a question: the target is never seen).
void BM_PredictCycle(benchmark::State& state) {
    Scene scene;
    DrawHouse(scene);
    for (auto _ : state) {
        const float before = scene.game->currentAttempts;
        scene.game->RaisePrediction();
        if (scene.game->currentAttempts == before) state.SkipWithError("no verdict");
    }
}
BENCHMARK(BM_PredictCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
