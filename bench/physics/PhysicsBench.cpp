// One fixed step of a busy pile: 500 dynamic 2D boxes, 200 3D bodies, every one listening for
// contacts. Our step (sync in, library step, sync out, report delivery) against the library's
// bare step on the same world; bodies never sleep so every step does the full work.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"

using namespace Engine;

namespace {

// Seconds of simulated time per step, so the 100 settling steps below cover two seconds.
constexpr float STEP = 0.02f;

// Adds one for a contact's start and one for its end. The pointer is null until the pile sets it
// and the callbacks do not test it, so it has to be set before the first step.
struct Counter2D : Component, CollisionListener2D {
    long* count = nullptr;
    void OnCollisionEnter2D(const Collision2D&) override { ++*count; }
    void OnCollisionExit2D(const Collision2D&) override { ++*count; }
};
struct Counter3D : Component, CollisionListener {
    long* count = nullptr;
    void OnCollisionEnter(const Collision&) override { ++*count; }
    void OnCollisionExit(const Collision&) override { ++*count; }
};

// The world is declared before the physics reference because the reference is taken from it during
// construction, and members are built in declaration order.
struct Pile2D {
    World world;
    long reports = 0;
    PhysicsWorld2D& physics;
    explicit Pile2D(int bodies) : physics(world.Subsystem<PhysicsWorld2D>()) {
        auto* ground = GameObject::Create("ground");
        ground->AddComponent<BoxCollider2D>()->size = {60, 1};
        // The walls' inner faces stand at x = -14.5 and 14.5, and the boxes start between -12.45
        // and 12.95, so the pile is held in from both sides.
        for (float x : {-15.0f, 15.0f}) {
            auto* wall = GameObject::Create("wall");
            wall->transform().SetPosition({x, 20});
            wall->AddComponent<BoxCollider2D>()->size = {1, 40};
        }
        for (int i = 0; i < bodies; ++i) {
            auto* g = GameObject::Create("box");
            // Rows of 25, every second one shifted by half a box: i = 30 is column 5 of row 1, at
            // x = -6.5, y = 2.05. The spacing of 1 by 1.05 keeps the 0.9 boxes from overlapping at
            // the start.
            g->transform().SetPosition({-12.0f + (i % 25) * 1.0f + (i / 25 % 2) * 0.5f, 1.0f + (i / 25) * 1.05f});
            g->AddComponent<Rigidbody2D>()->allowSleep = false;
            g->AddComponent<BoxCollider2D>()->size = {0.9f, 0.9f};
            g->AddComponent<Counter2D>()->count = &reports;
        }
        for (int i = 0; i < 100; ++i) physics.Step(STEP);  // let the pile form
    }
};

struct Pile3D {
    World world;
    long reports = 0;
    PhysicsWorld3D& physics;
    explicit Pile3D(int bodies) : physics(world.Subsystem<PhysicsWorld3D>()) {
        auto* ground = GameObject::Create("ground");
        // Half the ground's thickness down, which puts its top face at y = 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
        for (int i = 0; i < bodies; ++i) {
            auto* g = GameObject::Create("body");
            // Layers of 10 by 10: i = 137 is column 7, row 3 of layer 1, at (2.3, 1.7, -1.3).
            g->transform().SetPosition({-4.0f + (i % 10) * 0.9f, 0.6f + (i / 100) * 1.1f, -4.0f + (i / 10 % 10) * 0.9f});
            auto* rb = g->AddComponent<Rigidbody>();
            rb->allowSleep = false;
            // Odd indices become spheres and even ones boxes. As a row holds ten, each column
            // along z is of one kind, and neighbouring spheres start just touching, 0.9 apart.
            if (i % 2) g->AddComponent<SphereCollider>()->radius = 0.45f;
            else g->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
            g->AddComponent<Counter3D>()->count = &reports;
        }
        for (int i = 0; i < 100; ++i) physics.Step(STEP);
    }
};

// The flag is settled at compile time, so the timed loop holds no branch between the two kinds of
// step.
template <class Pile, bool ours>
void Run(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int bodies = static_cast<int>(state.range(0));
    Pile pile(bodies);
    // Settling already produced reports, so they are taken off to leave those of the timed steps.
    long before = pile.reports;
    for (auto _ : state) {
        if constexpr (ours) pile.physics.Step(STEP);
        else pile.physics.StepLibraryOnly(STEP);
    }
    // The inverted rate is time divided by body steps, in seconds: 1000 iterations of 500 bodies
    // in 0.1 s give 2e-7, which the console shows with a nano suffix.
    state.counters["ns_per_body_step"] =
        benchmark::Counter(double(state.iterations()) * bodies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reports_per_step"] = double(pile.reports - before) / double(state.iterations());
}

// Our step and the library's bare step taken in turns on the same pile, so the machine's load
// weighs on both alike: the ratio is our overhead, whatever the absolute times.
template <class Pile>
void Overhead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Log::SetConsoleEnabled(false);
    Pile pile(static_cast<int>(state.range(0)));
    // Summed by hand because the benchmark's own time column covers both steps together.
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        pile.physics.Step(STEP);
        auto t1 = Clock::now();
        // This step carries on from the state the one above left, so an iteration moves the pile
        // by two steps.
        pile.physics.StepLibraryOnly(STEP);
        auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    // Gives plain nanoseconds: 50 ms in total over 1000 iterations of 500 bodies is 100.
    auto ns = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / double(state.iterations()) / double(state.range(0));
    };
    state.counters["ours_ns_per_body_step"] = ns(ours);
    state.counters["library_ns_per_body_step"] = ns(bare);
    // 60 ms against 50 ms gives 1.2; the test avoids dividing by zero.
    state.counters["overhead_ratio"] = bare.count() > 0 ? double(ours.count()) / double(bare.count()) : 0;
}

void BM_Pile2D_Step(benchmark::State& s) { Run<Pile2D, true>(s); }
void BM_Pile2D_LibraryStep(benchmark::State& s) { Run<Pile2D, false>(s); }
void BM_Pile3D_Step(benchmark::State& s) { Run<Pile3D, true>(s); }
void BM_Pile3D_LibraryStep(benchmark::State& s) { Run<Pile3D, false>(s); }
void BM_Pile2D_Overhead(benchmark::State& s) { Overhead<Pile2D>(s); }
void BM_Pile3D_Overhead(benchmark::State& s) { Overhead<Pile3D>(s); }

}  // namespace

// The argument is the body count: 500 boxes make 20 rows in 2D, 200 bodies make two full layers in
// 3D.
BENCHMARK(BM_Pile2D_Step)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pile2D_LibraryStep)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pile3D_Step)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pile3D_LibraryStep)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pile2D_Overhead)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pile3D_Overhead)->Arg(200)->Unit(benchmark::kMicrosecond);
