// The line-paint walk planner on the story's own board (the house of Paint the House: 25 grid
// points, 14 checks): the whole search the puzzle's start-up check makes from a bare board, and
// one step of the bot's planning from part way through. Each runs in a frame of the game.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/game/minigames/LevelSession.h"
#include "game/minigames/grid/LinePaint.h"

namespace {

using namespace Engine;
using namespace InGame::LinePaint;
using Session = BenchSupport::LevelSession;

struct Board {
    LinePaintAnswer* answer = nullptr;
    std::optional<LinePaintPlan> plan;
    int start = -1;
};

Board Find(Session& session, benchmark::State& state) {
    Board b;
    World* world = session.world();
    auto answers = world ? world->FindObjectsOfType<LinePaintAnswer>() : std::vector<LinePaintAnswer*>{};
    if (answers.empty()) {
        state.SkipWithError("the line-paint level is not in the story, or did not start");
        return b;
    }
    b.answer = answers.front();
    std::string problem;
    b.plan = LinePaintPlan::Build(*b.answer, problem);
    if (!b.plan) {
        state.SkipWithError(problem.c_str());
        return b;
    }
    b.start = b.plan->PointAt(b.answer->paintCharacter->boardPosition());
    state.counters["points"] = b.plan->pointCount();
    state.counters["checks"] = static_cast<double>(b.answer->levelLineChecks.size());
    return b;
}

void BM_LinePaintWalkFromTheBareBoard(benchmark::State& state) {
    Session session("Mini_PaintHouse");
    Board b = Find(session, state);
    if (!b.plan) return;
    const uint32_t goal = LinePaintPlan::GoalOf(*b.answer);
    size_t steps = 0;
    for (auto _ : state) {
        auto route = b.plan->Route(b.start, 0, goal);
        if (!route) state.SkipWithError("the drawing has no walk");
        steps = route ? route->size() : 0;
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_LinePaintWalkFromTheBareBoard)->Unit(benchmark::kMillisecond);

// Halfway along the walk: the states left to search are fewer, as in the bot's later plans.
void BM_LinePaintWalkFromHalfway(benchmark::State& state) {
    Session session("Mini_PaintHouse");
    Board b = Find(session, state);
    if (!b.plan) return;
    const uint32_t goal = LinePaintPlan::GoalOf(*b.answer);
    auto route = b.plan->Route(b.start, 0, goal);
    if (!route) {
        state.SkipWithError("the drawing has no walk");
        return;
    }
    int point = b.start;
    uint32_t checks = 0;
    for (size_t i = 0; i < route->size() / 2; ++i) {
        for (const auto& e : b.plan->EdgesFrom(point)) {
            if (e.direction != (*route)[i]) continue;
            if (e.check >= 0) checks ^= 1u << e.check;
            point = e.to;
            break;
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(b.plan->Route(point, checks, goal));
}
BENCHMARK(BM_LinePaintWalkFromHalfway)->Unit(benchmark::kMillisecond);

}  // namespace
