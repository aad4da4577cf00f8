// A painting frame of the face-paint level, whole (logic, physics and drawing): a finger held
// down on the board moves every frame, so the brush stamps a segment on the canvas, the probe
// follows the tip through the 2D physics and the screen is drawn with the canvas picture. The
// stroke is never lifted, so nothing is judged while it is measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/game/minigames/LevelSession.h"
#include "game/doodle/DrawCanvas.h"
#include "game/minigames/drawing/Brush.h"

namespace {

using namespace Engine;

void BM_PaintingFrame(benchmark::State& state) {
    BenchSupport::LevelSession session("Mini_PaintFace");
    World* world = session.world();
    auto brushes = world ? world->FindObjectsOfType<InGame::Brush>() : std::vector<InGame::Brush*>{};
    if (brushes.empty()) {
        state.SkipWithError("the face-paint level is not in the story, or did not start");
        return;
    }
    InGame::Brush& brush = *brushes.front();
    const Vec3 centre{0, -1.2f, 0};
    session.Touch(InputEventKind::touchDown, centre);
    if (!brush.IsDrawing()) {
        state.SkipWithError("the finger did not open a stroke");
        return;
    }
    const uint64_t stamps = brush.drawCanvas->StampCount();
    int frame = 0;
    // Round and round over the cheeks and the chin, 0.1 units a frame.
    for (auto _ : state) {
        const float a = 0.06f * static_cast<float>(++frame);
        session.Touch(InputEventKind::touchMove, centre + Vec3{1.6f * std::cos(a), 0.9f * std::sin(a), 0});
    }
    state.counters["stampsPerFrame"] =
        benchmark::Counter(static_cast<double>(brush.drawCanvas->StampCount() - stamps) / std::max(frame, 1));
    if (!brush.IsDrawing()) state.SkipWithError("the stroke ended while measured");
}
BENCHMARK(BM_PaintingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
