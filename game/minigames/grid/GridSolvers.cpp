// How the autoplay bot plays the grid puzzles: it works out the line-paint walk and swipes it
// one step at a time, turns each pipe until it points where it should, and presses a rail's
// button while a pose bubble waits in its zone.
#include <unordered_set>

#include "engine/core/Transform.h"
#include "game/minigame/BotSolver.h"
#include "game/minigames/grid/BodyBuilder.h"
#include "game/minigames/grid/LinePaint.h"
#include "game/minigames/grid/Pipes.h"

namespace InGame {

namespace {

using LinePaint::directionArrow;
using LinePaint::LinePaintAnswer;
using LinePaint::LinePaintPlan;

// Where the bot's finger swipes: the middle of the lower screen, clear of the buttons. Only the
// travel counts, so the place does not matter as long as nothing touchable is there.
const Engine::Vec3 SWIPE_FROM{0, -1.2f, 0};
constexpr float SWIPE_LENGTH = 0.7f;  // world units of the main view: about 90 pixels

void Swipe(BotHand& hand, directionArrow direction) {
    const Engine::Vec2 step = Engine::SwipeStep(static_cast<Engine::SwipeDirection>(direction));
    const Engine::Vec3 to = SWIPE_FROM + Engine::Vec3{step.x * SWIPE_LENGTH, step.y * SWIPE_LENGTH, 0};
    const Engine::Vec3 half = SWIPE_FROM + Engine::Vec3{step.x * SWIPE_LENGTH * 0.5f, step.y * SWIPE_LENGTH * 0.5f, 0};
    hand.Drag({SWIPE_FROM, half, to}, 3,
              std::string("swipe ") + Engine::SwipeDirectionName(static_cast<Engine::SwipeDirection>(direction)));
}

struct Situation {
    std::optional<LinePaintPlan> plan;
    int point = -1;
    uint32_t state = 0, goal = 0;
};

// The board as it stands, or nothing while the character is on its way.
std::optional<Situation> Look(const LinePaintAnswer& answer) {
    const LinePaint::LinePaintCharacter* character = answer.paintCharacter.Get();
    if (!character || character->isMoving || !character->gameObject().activeInHierarchy()) return std::nullopt;
    std::string problem;
    Situation s;
    s.plan = LinePaintPlan::Build(answer, problem);
    if (!s.plan) return std::nullopt;
    s.point = s.plan->PointAt(character->boardPosition());
    if (s.point < 0) return std::nullopt;
    s.state = LinePaintPlan::StateOf(answer);
    s.goal = LinePaintPlan::GoalOf(answer);
    return s;
}

}  // namespace

// The walk is planned again before every step from the checks as they are, so a step that
// went elsewhere (a mistake, a player's finger) is mended by the next plan.
INKSTORY_BOT_SOLVER(LinePaintAnswer) {
    solver
        .Solve([](LinePaintAnswer& answer, BotHand& hand) {
            auto s = Look(answer);
            if (!s || s->state == s->goal) return false;
            auto route = s->plan->Route(s->point, s->state, s->goal);
            if (!route || route->empty()) return false;
            Swipe(hand, route->front());
            return true;
        })
        // A wrong stroke: a step that paints a segment the drawing does not have, else any step
        // off the planned walk; it waits for the character to stand still.
        .MistakeWhenItComes([](LinePaintAnswer& answer, BotHand& hand) {
            auto s = Look(answer);
            if (!s) return false;
            const auto& edges = s->plan->EdgesFrom(s->point);
            for (const auto& e : edges) {
                if (e.check >= 0 && !(s->goal & (1u << e.check)) && !(s->state & (1u << e.check))) {
                    Swipe(hand, e.direction);
                    return true;
                }
            }
            auto route = s->plan->Route(s->point, s->state, s->goal);
            for (const auto& e : edges) {
                if (!route || route->empty() || e.direction != route->front()) {
                    Swipe(hand, e.direction);
                    return true;
                }
            }
            return false;
        });
}

// Turns the first piece that points wrong; a piece that accepts nothing is left alone. When
// every piece starts right, one must still turn (the puzzle is judged after a turn).
INKSTORY_BOT_SOLVER(Pipes::PipesPuzzleAnswer) {
    solver
        .Solve([](Pipes::PipesPuzzleAnswer& answer, BotHand& hand) {
            if (answer.Completed()) return false;
            Pipes::PipesObject* first = nullptr;
            bool turning = false;
            for (const auto& ref : answer.pipes) {
                Pipes::PipesObject* pipe = ref.Get();
                if (!pipe || !pipe->Enabled() || pipe->correctDirections.empty()) continue;
                if (!first) first = pipe;
                turning = turning || pipe->isRotating();
                if (!pipe->IsCorrect()) {
                    hand.Tap(TouchPoint(*pipe), "'" + pipe->gameObject().name + "'");
                    return true;
                }
            }
            if (!first || turning) return false;
            hand.Tap(TouchPoint(*first), "'" + first->gameObject().name + "'");
            return true;
        })
        // A turn of a piece that already points right.
        .Mistake([](Pipes::PipesPuzzleAnswer& answer, BotHand& hand) {
            for (const auto& ref : answer.pipes) {
                Pipes::PipesObject* pipe = ref.Get();
                if (!pipe || !pipe->Enabled() || !pipe->IsCorrect()) continue;
                hand.Tap(TouchPoint(*pipe), "'" + pipe->gameObject().name + "'");
                return true;
            }
            for (const auto& ref : answer.pipes) {
                Pipes::PipesObject* pipe = ref.Get();
                if (!pipe || !pipe->Enabled() || pipe->correctDirections.empty()) continue;
                hand.Tap(TouchPoint(*pipe), "'" + pipe->gameObject().name + "'");
                return true;
            }
            return false;
        });
}

// A bubble waiting in a zone is popped by that rail's button. The mistake lets a bubble go by
// (it is missed and costs a life, at most one per cool-down) and presses its pad too late, a
// wrong tap the player sees and hears; until a bubble has gone by the bot waits, so with as
// many mistakes as lives the show is lost first.
INKSTORY_BOT_SOLVER(BodyBuilder::BodyBuilderManager) {
    using BodyBuilder::BodyBuilderManager;
    solver
        .Solve([](BodyBuilderManager& manager, BotHand& hand) {
            if (!manager.playing) return false;
            for (const auto& rail : manager.rails) {
                BodyBuilder::BodyBuilderButton* button = rail.railButton.Get();
                if (!button || !button->ButtonActive() || button->bubbleQueue.empty()) continue;
                const BodyBuilder::BodyBuilderBubble* oldest = button->bubbleQueue.front().Get();
                if (!oldest || oldest->Popped()) continue;
                hand.Tap(TouchPoint(*button), "'" + button->gameObject().name + "'");
                return true;
            }
            return false;
        })
        .MistakeWhenItComes([](BodyBuilderManager& manager, BotHand& hand) {
            // The bubbles already pressed for late, so each miss makes one mistake.
            static std::unordered_set<uint64_t> answeredLate;
            if (!manager.playing) return false;
            for (const auto& ref : manager.bubbles) {
                const BodyBuilder::BodyBuilderBubble* bubble = ref.Get();
                if (!bubble || !bubble->Missed() || !answeredLate.insert((uint64_t{bubble->Id().index} << 32) | bubble->Id().generation).second) continue;
                for (const auto& rail : manager.rails) {
                    BodyBuilder::BodyBuilderButton* button = rail.railButton.Get();
                    if (rail.railStart != bubble->railStart || !button || !button->ButtonActive()) continue;
                    hand.Tap(TouchPoint(*button), "'" + button->gameObject().name + "' too late");
                    return true;
                }
            }
            return false;
        });
}

}  // namespace InGame
