// One dig of a finger in a terrain of 50 blocks: the disc is cut from every block it reaches, their
// meshes and edge chains are rebuilt, and the physics world takes the new chains in its next
// step (which the measure includes). The finger runs along rows over the whole terrain, so each
// dig removes ground that is there; the terrain is laid anew, untimed, when it is used up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/terrain/DestructibleTerrain.h"

using namespace Engine;

namespace {

constexpr int COLUMNS = 10, ROWS = 5;
constexpr float WIDTH = 1.2f, HEIGHT = 0.8f;

struct Field {
    World world;
    DestructibleTerrain* terrain = nullptr;
    PhysicsWorld2D& physics;
    std::vector<Vec3> path;
    size_t next = 0;

    explicit Field(float radius) : physics(world.Subsystem<PhysicsWorld2D>()) {
        ConstructionScope scope(world);
        auto* root = GameObject::Create("terrain");
        terrain = root->AddComponent<DestructibleTerrain>();
        terrain->digByTouch = false;
        terrain->digRadius = radius;
        for (int c = 0; c < COLUMNS; ++c) {
            for (int r = 0; r < ROWS; ++r) {
                auto* g = GameObject::Create("block");
                g->transform().SetParent(&root->transform(), false);
                g->transform().SetPosition({c * WIDTH, r * HEIGHT});
                g->AddComponent<TerrainBlock>()->points = {{0, 0}, {WIDTH, 0}, {WIDTH, HEIGHT}, {0, HEIGHT}};
            }
        }
        // Rows half a disc apart, points a finger's dig spacing apart, back and forth.
        bool forward = true;
        for (float y = 0.1f; y < ROWS * HEIGHT; y += radius) {
            std::vector<Vec3> row;
            for (float x = 0; x < COLUMNS * WIDTH; x += terrain->digSpacing) row.push_back({x, y, 0});
            if (!forward) std::reverse(row.begin(), row.end());
            path.insert(path.end(), row.begin(), row.end());
            forward = !forward;
        }
    }
    void Reset() {
        for (auto& block : terrain->digBlocks()) block->ResetShape();
        physics.Step(0.02f);
        next = 0;
    }
};

void BM_DigTerrainOf50Blocks(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Field field(static_cast<float>(state.range(0)) / 100.0f);
    field.physics.Step(0.02f);
    long removed = 0;
    for (auto _ : state) {
        if (field.next == field.path.size()) {
            state.PauseTiming();
            field.Reset();
            state.ResumeTiming();
        }
        removed += field.terrain->DigAt(field.path[field.next++]) ? 1 : 0;
        field.physics.Step(0.02f);
    }
    state.counters["removedGround"] = benchmark::Counter(static_cast<double>(removed) / state.iterations());
}
BENCHMARK(BM_DigTerrainOf50Blocks)->Arg(35)->Arg(70)->Unit(benchmark::kMicrosecond);

// The physics step alone on the same terrain, to tell what the dig itself costs.
void BM_StepWithoutDig(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Field field(0.35f);
    field.physics.Step(0.02f);
    for (auto _ : state) field.physics.Step(0.02f);
}
BENCHMARK(BM_StepWithoutDig)->Unit(benchmark::kMicrosecond);

}  // namespace
