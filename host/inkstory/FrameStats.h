#pragma once
// Frame times of a run (--stats): each frame's game logic and drawing, measured on the wall
// clock and on the main thread's CPU clock, and at exit their distribution and the worst
// frames with the scenes that loaded in them.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class World;
}

namespace Host {

// A frame over this is one a player can see drop (60 frames a second).
inline constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;

struct FrameTime {
    uint64_t frame = 0;
    double logicMs = 0;
    double renderMs = 0;
    std::string loading;  // the scenes whose load completed in this frame, if any
    // The same on the main thread's CPU clock, which a busy machine does not stretch.
    double logicCpuMs = 0;
    double renderCpuMs = 0;
    // The scenes loaded when it was drawn, and the one drawing that took longest in it.
    std::string scenes{};
    std::string slowestDrawing{};
    double slowestDrawingMs = 0;
    double totalMs() const { return logicMs + renderMs; }
    double totalCpuMs() const { return logicCpuMs + renderCpuMs; }
};

class FrameStats {
public:
    // Around one World::Step.
    void Begin(Engine::World& world);
    void End(Engine::World& world);

    void Add(FrameTime frame) { frames_.push_back(std::move(frame)); }
    const std::vector<FrameTime>& frames() const { return frames_; }
    // The distribution (p50, p99, max, frames over the budget) of logic, rendering and both,
    // and the three worst frames, on the wall clock and on the CPU clock; then every frame
    // whose drawing alone went over the budget on the CPU clock, with its scenes and its
    // slowest drawing.
    std::string Report() const;

private:
    std::vector<FrameTime> frames_;
    std::vector<std::string> scenesBefore_;
    int64_t startNs_ = 0;
    int64_t startCpuNs_ = 0;
};

}  // namespace Host
