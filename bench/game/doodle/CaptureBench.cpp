// Cost of turning strokes into the classifier's input: stamping, crop, scale, binarisation.
#include <benchmark/benchmark.h>

#include "game/doodle/StrokeCapture.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

// A full drawing of every stroke onto a fresh canvas, then the capture (what the generator pays
// per training picture; the game pays the capture only, its strokes are already on the canvas).
void BM_DrawAndCapture(benchmark::State& state) {
    const auto doodle = DoodleGen::GenerateDoodle(static_cast<int>(state.range(0)), 42);
    for (auto _ : state) benchmark::DoNotOptimize(DoodleGen::CaptureDoodle(doodle));
}
BENCHMARK(BM_DrawAndCapture)->Arg(0)->Arg(9)->Arg(13);  // circle, house, flower

// The capture alone, on a canvas that already holds a drawing.
void BM_CapturePrediction(benchmark::State& state) {
    const DrawAI::CanvasView view;
    DrawAI::StampCanvas canvas(view, DrawAI::BrushSettings{});
    DrawAI::StrokeBounds bounds;
    const auto doodle = DoodleGen::GenerateDoodle(9, 42);
    for (const auto& stroke : doodle.strokes) {
        DrawAI::Point2 last = stroke.front();
        for (DrawAI::Point2 p : stroke) {
            canvas.Draw(last, p);
            bounds.Update(p);
            last = p;
        }
    }
    for (auto _ : state) {
        auto picture = DrawAI::CapturePrediction(canvas.Picture(), view, bounds);
        benchmark::DoNotOptimize(DrawAI::ModelInput(*picture));
    }
}
BENCHMARK(BM_CapturePrediction);

}  // namespace
