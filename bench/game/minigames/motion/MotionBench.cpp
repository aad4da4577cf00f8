// Whole frames (logic, physics and drawing) of the meadow's motion minigames at their busiest:
// the sling held back with its preview shown, and a drawn-platform level with its one line
// drawn (the limit reached) and the hedgehog walking over it. The game boots to the level from
// a save, the autoplay bot presses through the cut scene, and a scripted finger does the rest.
// The playground's levels follow: the doodle dunk while drawing, the skater while aiming.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/game/minigames/LevelSession.h"
#include "game/minigames/motion/DoodleDunk.h"
#include "game/minigames/motion/DrawPlatforms.h"
#include "game/minigames/motion/ReachGoalAnswer.h"
#include "game/minigames/motion/Movers.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/motion/ThrowAtTargets.h"

namespace {

using namespace Engine;
using Session = BenchSupport::LevelSession;

void BM_SlingHeldWithPreview(benchmark::State& state) {
    Session session("Mini_MeadowSling");
    World* world = session.world();
    auto slings = world ? world->FindObjectsOfType<InGame::SlingPull>() : std::vector<InGame::SlingPull*>{};
    if (slings.empty()) {
        state.SkipWithError("the sling level is not in the story, or did not start");
        return;
    }
    InGame::SlingPull& sling = *slings.front();
    Vec3 grab = sling.DragPointPosition();
    session.Touch(InputEventKind::touchDown, grab);
    for (int i = 1; i <= 6; ++i) session.Touch(InputEventKind::touchMove, grab + Vec3{-0.9f, -0.9f, 0} * (i / 6.0f));
    world->Step(3);
    auto* stone = world->FindObjectsOfType<InGame::SlingedProyectile>().front();
    if (!sling.Selected() || !stone->path || stone->path->VisibleDots() == 0) {
        state.SkipWithError("the sling is not held with its preview showing");
        return;
    }
    for (auto _ : state) world->Step();
    state.counters["dots"] = stone->path->VisibleDots();
}
BENCHMARK(BM_SlingHeldWithPreview)->Unit(benchmark::kMillisecond);

void BM_DrawnPlatformAtTheLineLimit(benchmark::State& state) {
    Session session("Mini_MeadowPlatforms");
    World* world = session.world();
    using namespace InGame::DrawPlatforms;
    auto answers = world ? world->FindObjectsOfType<DrawPlatformAttemptAnswer>() : std::vector<DrawPlatformAttemptAnswer*>{};
    if (answers.empty()) {
        state.SkipWithError("the drawn-platform level is not in the story, or did not start");
        return;
    }
    // The one line allowed: a long wavy bridge from the hedgehog's ledge down to the far one,
    // many points and many edge segments.
    Vec3 from{-0.95f, -1.04f, 0}, to{1.25f, -2.24f, 0};
    session.Touch(InputEventKind::touchDown, from);
    for (int i = 1; i <= 60; ++i) {
        float t = i / 60.0f;
        session.Touch(InputEventKind::touchMove, Vec3::Lerp(from, to, t) + Vec3{0, 0.08f * std::sin(t * 40.0f), 0});
    }
    session.Touch(InputEventKind::touchUp, to);
    // The hedgehog walks on over the bridge and back without ever being home, so the screen
    // stays as it is for as long as the measurement runs.
    for (auto* goal : world->FindObjectsOfType<InGame::ReachGoalAnswer>()) goal->reachDistance = 0;
    DrawPlatformAttemptAnswer& answer = *answers.front();
    if (answer.LinesLeft() != 0) {
        state.SkipWithError("the line did not count");
        return;
    }
    Ref<DrawPlatformAttemptAnswer> held(&answer);
    for (auto _ : state) world->Step();
    if (!held) state.SkipWithError("the level ended while measured");
    auto lines = world->FindObjectsOfType<Line>();
    state.counters["linePoints"] = lines.empty() ? 0 : static_cast<double>(lines.front()->points.size());
}
BENCHMARK(BM_DrawnPlatformAtTheLineLimit)->Unit(benchmark::kMillisecond);

// Doodle dunk while the player draws: a long route round the bees shown with its width and caps,
// the ink gauge filled to what is left, the pen held, the ball's body in the physics world.
void BM_DoodleDunkDrawing(benchmark::State& state) {
    Session session("Mini_PlaygroundDunk");
    World* world = session.world();
    auto balls = world ? world->FindObjectsOfType<InGame::DoodleDunk::DoodleDunkBall>() : std::vector<InGame::DoodleDunk::DoodleDunkBall*>{};
    if (balls.empty()) {
        state.SkipWithError("the doodle-dunk level is not in the story, or did not start");
        return;
    }
    InGame::DoodleDunk::DoodleDunkBall& ball = *balls.front();
    Vec3 pen = ball.selectable->transform().position();
    session.Touch(InputEventKind::touchDown, pen);
    Vec3 corners[] = {pen, {-1.65f, -0.5f, 0}, {0.15f, -1.35f, 0}, {0.6f, -1.35f, 0}};
    for (int c = 1; c < 4; ++c) {
        for (int i = 1; i <= 20; ++i) session.Touch(InputEventKind::touchMove, Vec3::Lerp(corners[c - 1], corners[c], i / 20.0f));
    }
    if (!ball.selectable->isSelected() || ball.Rolling() || ball.line->Path.size() < 10) {
        state.SkipWithError("the route is not being drawn");
        return;
    }
    for (auto _ : state) world->Step();
    state.counters["routePoints"] = static_cast<double>(ball.line->Path.size());
    state.counters["inkLeft"] = ball.energyManager->Fraction();
}
BENCHMARK(BM_DoodleDunkDrawing)->Unit(benchmark::kMillisecond);

// The skating level while a throw is aimed: Inky skating up the path (its body along +z, its
// picture and hand following), leaning into a pull to the side with the dotted preview shown,
// the three balloons drifting and turned at the edges, the bag held in the hand.
void BM_SkateThrowAimed(benchmark::State& state) {
    Session session("Mini_PlaygroundSkate");
    World* world = session.world();
    auto shots = world ? world->FindObjectsOfType<InGame::CarriedShot>() : std::vector<InGame::CarriedShot*>{};
    if (shots.empty()) {
        state.SkipWithError("the skating level is not in the story, or did not start");
        return;
    }
    InGame::CarriedShot& shot = *shots.front();
    InGame::SlingedProyectile& bag = *shot.projectile;
    InGame::SlingPull& sling = *bag.sling;
    Vec3 grab = sling.DragPointPosition();
    session.Touch(InputEventKind::touchDown, grab);
    for (int i = 1; i <= 6; ++i) session.Touch(InputEventKind::touchMove, grab + Vec3{0.8f, -0.8f, 0} * (i / 6.0f));
    world->Step(3);
    auto* skater = world->FindObjectsOfType<InGame::RollerBlade::RollerBladeCharacter>().front();
    if (!sling.Selected() || !bag.path || bag.path->VisibleDots() == 0 || !skater->skating) {
        state.SkipWithError("the throw is not being aimed with its preview showing");
        return;
    }
    Ref<InGame::CarriedShot> held(&shot);
    for (auto _ : state) world->Step();
    if (!held || !sling.Selected()) state.SkipWithError("the level or the aim ended while measured");
    state.counters["dots"] = bag.path->VisibleDots();
    state.counters["blend"] = skater->Blend();
}
BENCHMARK(BM_SkateThrowAimed)->Unit(benchmark::kMillisecond);

}  // namespace
