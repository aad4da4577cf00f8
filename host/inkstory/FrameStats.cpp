/*
 * Brackets each world step with two clock readings and turns the collected frames into a text
 * report. Begin must come before the step and End after it, because End subtracts the start times
 * and compares the loaded scenes with the list Begin left in the object. Drawing time comes from
 * the render system's own record of the frame, and logic is what remains of the measured total.
 * Report only reads the stored frames, so it can be called at any point in a run.
 */
#include "host/inkstory/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Host {

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Scenes are compared by name alone, so a scene that was loaded before the step and is loaded
// again during it does not count as new.
std::vector<std::string> SceneNames(Engine::World& world) {
    std::vector<std::string> names;
    for (const Engine::Scene* scene : world.LoadedScenes()) names.push_back(scene->name());
    return names;
}

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // Ranks count from 1: with ten values p50 gives rank 5, index 4, and p99 gives 9.9, rounded up
    // to rank 10, the largest value. The clamp keeps a percentile of 0 from indexing below the
    // start.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * sorted.size()));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Takes the values by copy because it sorts them; one sort serves both percentiles and the
// maximum. No values at all print as zeros.
std::string Line(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > FRAME_BUDGET_MS; });
    char text[160];
    std::snprintf(text, sizeof text, "  %-9s p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms  over %.1f ms: %ld\n",
                  what, Percentile(ms, 50), Percentile(ms, 99), ms.empty() ? 0.0 : ms.back(),
                  FRAME_BUDGET_MS, static_cast<long>(over));
    return text;
}

std::string FormatMs(double ms, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, ms);
    return text;
}

}  // namespace

void FrameStats::Begin(Engine::World& world) {
    scenesBefore_ = SceneNames(world);
    // The clocks are read after the scene names are gathered, so that work is not charged to the
    // frame.
    startNs_ = NowNs();
    startCpuNs_ = Engine::ThreadCpuNanoseconds();
}

void FrameStats::End(Engine::World& world) {
    // Both clocks are read before anything else here, which keeps this bookkeeping out of the
    // measured time.
    const double totalMs = static_cast<double>(NowNs() - startNs_) / 1e6;
    const double totalCpuMs = static_cast<double>(Engine::ThreadCpuNanoseconds() - startCpuNs_) / 1e6;
    FrameTime frame;
    frame.frame = world.time().frameCount;
    // The render system's record counts only if it belongs to this very frame. When nothing was
    // drawn in the step the record is an older one, so drawing stays at 0 and the whole time goes
    // to logic.
    if (const auto* render = world.FindSubsystem<Engine::RenderSystem>();
        render && render->lastFrame().frame == frame.frame) {
        frame.renderMs = render->lastFrame().milliseconds;
        frame.renderCpuMs = render->lastFrame().cpuMilliseconds;
        frame.slowestDrawing = render->lastFrame().slowest;
        frame.slowestDrawingMs = render->lastFrame().slowestMilliseconds;
    }
    // A step of 12.5 ms with 4.5 ms of drawing leaves 8 ms of logic. The floor at zero keeps a
    // drawing time slightly above the total from giving negative logic.
    frame.logicMs = std::max(0.0, totalMs - frame.renderMs);
    frame.logicCpuMs = std::max(0.0, totalCpuMs - frame.renderCpuMs);
    for (const std::string& name : SceneNames(world)) {
        frame.scenes += (frame.scenes.empty() ? "" : ", ") + name;
        // A name already there before the step is listed under scenes only; a new one goes under
        // loading as well.
        if (std::find(scenesBefore_.begin(), scenesBefore_.end(), name) != scenesBefore_.end())
            continue;
        frame.loading += (frame.loading.empty() ? "" : ", ") + name;
    }
    frames_.push_back(std::move(frame));
}

std::string FrameStats::Report() const {
    std::string out = "Frame times over " + std::to_string(frames_.size()) + " frames:\n";
    // Writes the same block for either clock: three distribution lines, then the worst frames by
    // that clock's total. The two blocks may therefore name different frames.
    auto section = [&](bool cpu) {
        std::vector<double> logic, render, total;
        for (const FrameTime& f : frames_) {
            logic.push_back(cpu ? f.logicCpuMs : f.logicMs);
            render.push_back(cpu ? f.renderCpuMs : f.renderMs);
            total.push_back(cpu ? f.totalCpuMs() : f.totalMs());
        }
        out += Line("logic", logic) + Line("rendering", render) + Line("frame", total);
        std::vector<const FrameTime*> worst;
        for (const FrameTime& f : frames_) worst.push_back(&f);
        const size_t n = std::min<size_t>(3, worst.size());
        // Sorts pointers, so the frames keep their recorded order, and puts only the first n in
        // order. With fewer than three frames n is their number.
        std::partial_sort(worst.begin(), worst.begin() + n, worst.end(),
                          [&](const FrameTime* a, const FrameTime* b) {
                              return cpu ? a->totalCpuMs() > b->totalCpuMs()
                                         : a->totalMs() > b->totalMs();
                          });
        if (n > 0) out += "  worst frames:\n";
        for (size_t i = 0; i < n; ++i) {
            const FrameTime& f = *worst[i];
            char text[160];
            std::snprintf(text, sizeof text, "    frame %llu: %.3f ms (logic %.3f, rendering %.3f)",
                          static_cast<unsigned long long>(f.frame),
                          cpu ? f.totalCpuMs() : f.totalMs(), cpu ? f.logicCpuMs : f.logicMs,
                          cpu ? f.renderCpuMs : f.renderMs);
            out += text;
            // Scene names are appended outside the fixed buffer, since their length has no bound.
            out += f.loading.empty() ? ", no scene loading\n" : ", loading " + f.loading + "\n";
        }
    };
    section(false);
    out += "On the main thread's CPU clock (without the waits of a busy machine):\n";
    section(true);
    std::vector<const FrameTime*> slowDrawing;
    // Drawing alone decides here: 20 ms of logic with 5 ms of drawing is over the budget in total
    // but is not listed.
    for (const FrameTime& f : frames_)
        if (f.renderCpuMs > FRAME_BUDGET_MS) slowDrawing.push_back(&f);
    if (slowDrawing.empty()) return out;
    out += "Drawing frames over " + FormatMs(FRAME_BUDGET_MS, 1) + " ms on the CPU clock:\n";
    // A run gone wrong could list thousands; the costliest come first, the rest are counted.
    constexpr size_t LISTED = 40;
    // Frames of equal cost stay in the order they ran.
    std::stable_sort(slowDrawing.begin(), slowDrawing.end(),
                     [](const FrameTime* a, const FrameTime* b) { return a->renderCpuMs > b->renderCpuMs; });
    for (size_t i = 0; i < std::min(LISTED, slowDrawing.size()); ++i) {
        const FrameTime& f = *slowDrawing[i];
        out += "    frame " + std::to_string(f.frame) + ": drawing " + FormatMs(f.renderCpuMs, 3) +
               " ms in " + (f.scenes.empty() ? std::string("no scene") : f.scenes);
        if (!f.loading.empty()) out += " (loading " + f.loading + ")";
        if (!f.slowestDrawing.empty())
            out += "; slowest: " + f.slowestDrawing + " " + FormatMs(f.slowestDrawingMs, 3) + " ms";
        out += "\n";
    }
    // With 45 slow frames, 40 are listed and this line says 5 more.
    if (slowDrawing.size() > LISTED)
        out += "    and " + std::to_string(slowDrawing.size() - LISTED) + " more\n";
    return out;
}

}  // namespace Host
