// How the autoplay bot traces: one stroke through the dots in the order the shape lists them,
// held a moment on the first and the last dot so the probe meets both. Its mistakes are the
// ones a child makes: a stroke through ink blots the shape must avoid, or a stroke that stops
// half way. Face paint's finishing button is tapped once it shows.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "game/doodle/DrawBot.h"
#include "game/minigame/BotSolver.h"
#include "game/minigames/drawing/Brush.h"
#include "game/minigames/drawing/BrushAnswers.h"
#include "game/ui/ButtonBase.h"

namespace InGame {

namespace {

constexpr float STEP = 0.12f;  // world units between two samples of the bot's stroke
constexpr int FRAMES_PER_POINT = 2;
constexpr int HOLD_POINTS = 3;

bool ReadyToStroke(const DottedPathAnswer& answer) {
    const Brush* b = answer.brush.Get();
    return b && b->Active && !b->IsDrawing() && answer.Judging() && answer.detector;
}

// The dots still to trace: all of them, or for a shape that may be continued, those not yet
// collected.
std::vector<Engine::Vec3> DotsToTrace(const DottedPathAnswer& answer) {
    std::vector<Engine::Vec3> points;
    for (const auto& ref : answer.dottedPath) {
        const Engine::GameObject* dot = ref.Get();
        if (!dot || !dot->activeInHierarchy()) continue;
        if (answer.intermittentConnect && answer.WasCollected(*dot)) continue;
        points.push_back(dot->transform().position());
    }
    return points;
}

// A finger's path through `points`, evenly sampled, resting on the first and the last.
std::vector<Engine::Vec3> StrokeThrough(const std::vector<Engine::Vec3>& points) {
    std::vector<Engine::Vec3> path;
    if (points.empty()) return path;
    for (int i = 0; i < HOLD_POINTS; ++i) path.push_back(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        const Engine::Vec3 a = points[i - 1], b = points[i];
        const int n = std::max(1, static_cast<int>(std::ceil((b - a).Length() / STEP)));
        for (int k = 1; k <= n; ++k) path.push_back(Engine::Vec3::Lerp(a, b, static_cast<float>(k) / n));
    }
    for (int i = 0; i < HOLD_POINTS; ++i) path.push_back(points.back());
    return path;
}

// Objects the probe would count as wrong, nearest to the first dot first.
std::vector<Engine::Vec3> WrongObjects(const DottedPathAnswer& answer) {
    const CollisionDetector2D* probe = answer.detector.Get();
    std::vector<Engine::Vec3> found;
    if (!probe || answer.dottedPath.empty() || !answer.dottedPath.front()) return found;
    for (Engine::Collider2D* c : answer.world().FindObjectsOfType<Engine::Collider2D>()) {
        const Engine::GameObject& g = c->gameObject();
        if (&g == &probe->gameObject() || answer.IsDot(g) || !c->isActiveAndEnabled()) continue;
        if (probe->useLayerFilter && !LayerUtility::IsInLayerMask(g, probe->filterLayers)) continue;
        found.push_back(g.transform().position());
    }
    const Engine::Vec3 first = answer.dottedPath.front()->transform().position();
    std::sort(found.begin(), found.end(),
              [&](Engine::Vec3 a, Engine::Vec3 b) { return (a - first).Length() < (b - first).Length(); });
    return found;
}

std::string Named(const DottedPathAnswer& answer) { return "'" + answer.gameObject().name + "'"; }

bool TraceDots(DottedPathAnswer& answer, BotHand& hand) {
    if (!ReadyToStroke(answer)) return false;
    const std::vector<Engine::Vec3> dots = DotsToTrace(answer);
    if (dots.empty()) return false;
    hand.Drag(StrokeThrough(dots), FRAMES_PER_POINT, "the dots of " + Named(answer));
    return true;
}

// Half the dots, when a stroke must trace them all: judged wrong on release.
bool StopHalfWay(DottedPathAnswer& answer, BotHand& hand) {
    if (!ReadyToStroke(answer) || answer.intermittentConnect) return false;
    std::vector<Engine::Vec3> dots = DotsToTrace(answer);
    if (dots.size() < 2) return false;
    dots.resize(dots.size() / 2);
    hand.Drag(StrokeThrough(dots), FRAMES_PER_POINT, "half the dots of " + Named(answer) + " (a stroke that stops)");
    return true;
}

// Through one wrong object more than the shape forgives, then the dots.
bool ThroughBlots(DottedPathAnswer& answer, BotHand& hand) {
    if (!ReadyToStroke(answer)) return false;
    std::vector<Engine::Vec3> blots = WrongObjects(answer);
    const size_t needed = static_cast<size_t>(std::max(answer.maxWrongCount, 0)) + 1;
    if (blots.size() < needed) return false;
    blots.resize(needed);
    std::vector<Engine::Vec3> points = blots;
    for (Engine::Vec3 d : DotsToTrace(answer)) points.push_back(d);
    hand.Drag(StrokeThrough(points), FRAMES_PER_POINT, "the dots of " + Named(answer) + " through a blot (a smudge)");
    return true;
}

}  // namespace

INKSTORY_BOT_SOLVER(ConnectDots::ConnectDotsAnswer) {
    solver.Solve([](ConnectDots::ConnectDotsAnswer& answer, BotHand& hand) { return TraceDots(answer, hand); })
        .Mistake([](ConnectDots::ConnectDotsAnswer& answer, BotHand& hand) {
            return ThroughBlots(answer, hand) || StopHalfWay(answer, hand);
        });
}

INKSTORY_BOT_SOLVER(FacePaint::FacePaintAnswer) {
    solver.Solve([](FacePaint::FacePaintAnswer& answer, BotHand& hand) {
              if (answer.canSubmit) {
                  Engine::GameObject* button = answer.endSequenceButton.Get();
                  if (!button || !button->activeInHierarchy()) return false;
                  if (auto* ui = button->GetComponent<UI::ActionButton>();
                      ui && DrawAI::TapButton(ui, hand, "'" + button->name + "'"))
                      return true;
                  hand.Tap(button->transform().position(), "'" + button->name + "'");
                  return true;
              }
              return TraceDots(answer, hand);
          })
        // Painting through the wrong places unlocks the finish all the same: only a stroke
        // that stops short is a wrong answer.
        .Mistake([](FacePaint::FacePaintAnswer& answer, BotHand& hand) { return StopHalfWay(answer, hand); });
}

}  // namespace InGame
