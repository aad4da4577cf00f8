// How the autoplay bot plays the motion minigames. The sling: it grabs the pouch, pulls it back
// along a shot that the projectile's own flight prediction shows hitting the target with nothing
// in the way, holds it a moment (the preview showing) and lets go. Its mistake is a weak pull
// in the same direction, which falls short.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PathMeasure.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigame/BotSolver.h"
#include "engine/physics2d/Physics2D.h"
#include "game/minigames/motion/DoodleDunk.h"
#include "game/minigames/motion/DrawPlatforms.h"
#include "game/minigames/motion/ProjectileHitAnswer.h"
#include "game/minigames/motion/ReachGoalAnswer.h"
#include "game/minigames/motion/Movers.h"
#include "game/minigames/motion/TouchDraw.h"
#include "game/minigames/tap/TapAnswers.h"
#include "engine/physics3d/FlightPrediction.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/motion/ThrowAtTargets.h"

namespace InGame {
namespace {

using namespace Engine;

template <class T>
T* InScene(const Component& near, const std::function<bool(T&)>& match) {
    Scene* scene = near.gameObject().scene();
    for (T* c : near.world().FindObjectsOfType<T>()) {
        if (c->gameObject().scene() == scene && match(*c)) return c;
    }
    return nullptr;
}

struct SlingShot {
    SlingedProyectile* projectile = nullptr;
    ProjectileHitAnswer* answer = nullptr;
};

SlingShot ShotOf(SlingPull& sling) {
    SlingShot shot;
    shot.projectile = InScene<SlingedProyectile>(sling, [&](SlingedProyectile& p) { return p.sling.Get() == &sling; });
    if (!shot.projectile) return shot;
    shot.answer = InScene<ProjectileHitAnswer>(sling, [&](ProjectileHitAnswer& a) {
        return a.projectile.Get() == shot.projectile && !a.Completed();
    });
    return shot;
}

// The first step of the flight that comes within `reach` of the target, or -1.
int ReachesAt(const std::vector<Vec3>& flight, Vec3 target, float reach) {
    for (size_t i = 0; i < flight.size(); ++i) {
        if (Vec3::Distance(flight[i], target) < reach) return static_cast<int>(i);
    }
    return -1;
}

// Nothing but the target and the projectile itself lies on the flight up to step `until`.
bool ClearWay(const PhysicsWorld3D& physics, Vec3 from, const std::vector<Vec3>& flight, int until,
              const GameObject& target, const GameObject& self) {
    Vec3 a = from;
    for (int i = 0; i <= until; ++i) {
        Vec3 b = flight[static_cast<size_t>(i)];
        float length = Vec3::Distance(a, b);
        if (length > 0) {
            for (const auto& hit : physics.RaycastAll(a, (b - a) / length, length, Physics3D::ALL_LAYERS)) {
                const GameObject& met = hit.collider->gameObject();
                if (&met != &target && &met != &self && !hit.collider->isTrigger) return false;
            }
        }
        a = b;
    }
    return true;
}

// The pull (a shoot direction) whose flight reaches the target soonest with a clear way.
bool AimAt(SlingPull& sling, SlingedProyectile& projectile, const GameObject& target, Vec3& best) {
    auto* physics = sling.world().FindSubsystem<PhysicsWorld3D>();
    if (!physics || !(sling.maxPull > 0)) return false;
    Vec3 aim = target.transform().position();
    Vec3 from = projectile.transform().position();
    int soonest = std::numeric_limits<int>::max();
    for (int degrees = 0; degrees < 360; degrees += 2) {
        float r = static_cast<float>(degrees) * 3.14159265f / 180.0f;
        Vec3 dir{std::cos(r), std::sin(r), 0};
        for (float fraction = 0.3f; fraction <= 1.0001f; fraction += 0.05f) {
            Vec3 shoot = dir * (fraction * sling.maxPull);
            auto flight = projectile.PredictedFlight({shoot, fraction}, 200);
            int at = ReachesAt(flight, aim, 0.25f);
            if (at < 0 || at >= soonest) continue;
            if (!ClearWay(*physics, from, flight, at, target, projectile.gameObject())) continue;
            soonest = at;
            best = shoot;
        }
    }
    return soonest != std::numeric_limits<int>::max();
}

bool Pull(SlingPull& sling, BotHand& hand, bool hit) {
    if (sling.Selected() || sling.resetTween.isActive() || !sling.dragPoint || !sling.selectable) return false;
    SlingShot shot = ShotOf(sling);
    if (!shot.projectile || !shot.answer || !shot.answer->targetDetector) return false;
    if (shot.answer->State() != ProjectileHitAnswer::ShotState::waiting) return false;
    Vec3 shoot;
    if (!AimAt(sling, *shot.projectile, shot.answer->targetDetector->gameObject(), shoot)) return false;
    if (!hit) shoot = shoot.Normalized() * (0.25f * sling.maxPull);  // too weak: it falls short
    Vec3 grab = sling.DragPointPosition();
    Vec3 pulled = sling.invertedShootDirection ? sling.AnchorPos() - shoot : sling.AnchorPos() + shoot;
    std::vector<Vec3> path;
    for (int i = 0; i <= 8; ++i) path.push_back(Vec3::Lerp(grab, pulled, static_cast<float>(i) / 8));
    for (int i = 0; i < 6; ++i) path.push_back(pulled);  // a player looks at the preview
    hand.Drag(path, 3, hit ? "the sling, aimed at '" + shot.answer->targetDetector->gameObject().name + "'"
                           : "the sling, pulled too little");
    return true;
}

// The shot's answer is played by its sling, so --mistakes reaches the sling's weak pull; a
// mistake waits for the pebble to be back in the sling.
bool PullFor(ProjectileHitAnswer& answer, BotHand& hand, bool hit) {
    SlingPull* sling = answer.projectile ? answer.projectile->sling.Get() : nullptr;
    return sling && Pull(*sling, hand, hit);
}

// ---- drawn platforms ---------------------------------------------------------------------

using DrawPlatforms::CharacterMovementController;
using DrawPlatforms::DrawPlatformAttemptAnswer;
using DrawPlatforms::LineCreator;

// The height of the ground under x (a ray down from `fromY`), ignoring the walker itself.
bool GroundAt(const PhysicsWorld2D& physics, float x, float fromY, const GameObject& walker, float& y) {
    for (const auto& hit : physics.RaycastAll({x, fromY}, {0, -1}, 6, Physics2D::ALL_LAYERS)) {
        const Collider2D& c = *hit.collider;
        if (c.isTrigger || &c.gameObject() == &walker || c.gameObject().transform().IsChildOf(walker.transform())) continue;
        y = hit.point.y;
        return true;
    }
    return false;
}

// A line from the walker's ledge over the gap on its way to the goal, to the ground beyond.
bool BridgeToGoal(LineCreator& creator, CharacterMovementController& walker, const Transform& goal,
                  std::vector<Vec3>& line) {
    auto* physics = creator.world().FindSubsystem<PhysicsWorld2D>();
    if (!physics) return false;
    Vec3 from = walker.transform().position();
    float dir = goal.position().x >= from.x ? 1.0f : -1.0f;
    float top = from.y + 0.2f, y0 = 0, y = 0;
    if (!GroundAt(*physics, from.x, top, walker.gameObject(), y0)) return false;
    float x = from.x, gapStart = 0;
    bool inGap = false;
    for (int i = 0; i < 200; ++i, x += 0.05f * dir) {
        bool ground = GroundAt(*physics, x, top, walker.gameObject(), y) && y > y0 - 1.5f;
        if (!inGap && !ground) {
            inGap = true;
            gapStart = x - 0.05f * dir;
        } else if (inGap && ground) {
            // Both ends sink a little into the ground, so no end stands up as a step.
            float a = gapStart - 0.35f * dir, b = x + 0.35f * dir;
            line.clear();
            for (int k = 0; k <= 10; ++k) {
                float t = static_cast<float>(k) / 10;
                line.push_back({a + (b - a) * t, y0 + (y - y0) * t - 0.04f, 0});
            }
            return true;
        }
    }
    return false;
}

bool DrawBridge(ReachGoalAnswer& answer, LineCreator& creator, BotHand& hand) {
    if (!creator.Enabled || creator.activeLine || !answer.goal) return false;
    auto* walker = InScene<CharacterMovementController>(creator, [](CharacterMovementController&) { return true; });
    if (!walker) return false;
    std::vector<Vec3> line;
    if (!BridgeToGoal(creator, *walker, *answer.goal, line)) return false;
    hand.Drag(line, 2, "a platform over the gap");
    return true;
}

// A line where it helps nothing: high over the walker's head, on the drawing surface.
bool Scribble(DrawPlatformAttemptAnswer& answer, BotHand& hand) {
    LineCreator* creator = answer.lineCreator.Get();
    if (!creator || !creator->Enabled || creator->activeLine) return false;
    Input& input = creator->world().Subsystem<Input>();
    for (float y = 2.0f; y > -2.0f; y -= 0.25f) {
        Vec3 a{-1.2f, y, 0}, b{-0.4f, y + 0.3f, 0};
        Vec2 p;
        Vec3 sa = input.WorldToScreenPoint(a), sb = input.WorldToScreenPoint(b);
        if (creator->SurfacePoint({sa.x, sa.y}, p) && creator->SurfacePoint({sb.x, sb.y}, p)) {
            hand.Drag({a, Vec3::Lerp(a, b, 0.5f), b}, 3, "a line that helps nothing");
            return true;
        }
    }
    return false;
}

// ---- drawn routes ----------------------------------------------------------------------------

// From `from` to `to`, with a corner round every hazard near the way (or, for a mistake,
// straight through them).
std::vector<Vec3> CornersTo(const ReachGoalAnswer& answer, Vec3 from, Vec3 to, bool avoid) {
    Vec3 along = (to - from).Normalized();
    Vec3 side{-along.y, along.x, 0};
    std::vector<Vec3> corners{from};
    if (avoid) {
        for (const auto& h : answer.hazards) {
            if (!h) continue;
            Vec3 p = h->position();
            float t = Vec3::Dot(p - from, along);
            Vec3 nearest = from + along * t;
            float off = Vec3::Dot(p - nearest, side);
            float clearance = answer.hazardDistance + 0.7f;
            if (t <= 0 || t >= Vec3::Distance(from, to) || std::fabs(off) >= clearance) continue;
            float away = off > 0 ? -1.0f : 1.0f;  // pass on the side the way already leans to
            corners.push_back(p + side * (away * clearance));
        }
    }
    corners.push_back(to);
    return corners;
}

// Finger points along the corners, each segment in even steps of at least `step`, ending
// exactly on every corner.
std::vector<Vec3> Along(const std::vector<Vec3>& corners, float step, bool atLeast) {
    std::vector<Vec3> route{corners.front()};
    for (size_t i = 1; i < corners.size(); ++i) {
        float length = Vec3::Distance(corners[i - 1], corners[i]);
        float count = atLeast ? std::floor(length / step) : std::ceil(length / step);
        int steps = std::max(1, static_cast<int>(count));
        for (int k = 1; k <= steps; ++k) route.push_back(Vec3::Lerp(corners[i - 1], corners[i], static_cast<float>(k) / steps));
    }
    return route;
}

// From the handle to the goal and a little past it, in points a finger passes 0.25 apart.
std::vector<Vec3> RouteTo(const ReachGoalAnswer& answer, Vec3 from, bool avoid) {
    Vec3 to = answer.goal->position();
    return Along(CornersTo(answer, from, to + (to - from).Normalized() * 0.6f, avoid), 0.25f, false);
}

bool DrawRoute(ReachGoalAnswer& answer, TouchDrawLine& line, BotHand& hand, bool avoid) {
    if (!line.CanDraw() || !line.selectable || line.selectable->isSelected() || !answer.goal) return false;
    hand.Drag(RouteTo(answer, line.selectable->transform().position(), avoid), 2,
              avoid ? "a route round the thorns" : "a route straight through the thorns");
    return true;
}

// ---- doodle dunk -----------------------------------------------------------------------------

// A route whose run-on ends right over the goal, as low as the drawing box allows: it comes in
// level for its last stretch, in finger steps longer than the recorder's spacing so its last two
// points lie on that stretch, and the ball then drops straight into the basket. The ink must
// last; a route it cannot pay for is not drawn.
bool DrawDunk(ReachGoalAnswer& answer, DoodleDunk::DoodleDunkBall& ball, BotHand& hand, bool avoid) {
    TouchDrawLine* line = ball.line.Get();
    TrayectoryCharacter* walker = ball.trayectoryCharacter.Get();
    if (ball.Rolling() || !line || !walker || !line->CanDraw() || !line->selectable || line->selectable->isSelected()) return false;
    if (!line->drawMinLimits || !line->drawMaxLimits || !answer.goal) return false;
    Vec3 lo = line->drawMinLimits->position(), hi = line->drawMaxLimits->position();
    Vec3 from = line->selectable->transform().position();
    float low = std::min(lo.y, hi.y) + 0.15f;
    float left = std::min(lo.x, hi.x), right = std::max(lo.x, hi.x);
    float runOn = std::max(walker->continueDistance, 0.0f);
    Vec3 drop{std::clamp(answer.goal->position().x, left + runOn + 0.8f, right), low, from.z};
    Vec3 end = drop - Vec3{runOn, 0, 0}, approach = end - Vec3{0.7f, 0, 0};
    float step = std::sqrt(std::max(line->sqrDrawGranularity, 0.0f)) + 0.02f;
    std::vector<Vec3> corners = CornersTo(answer, from, approach, avoid);
    corners.push_back(end);
    std::vector<Vec3> route = Along(corners, step, true);
    if (const DoodleDunk::Energy* ink = ball.energyManager.Get()) {
        float cost = ink->inkPerUnitLength * PathLength(route) + ink->deltaDecreaseEnergy * 2.0f * static_cast<float>(route.size() + 2);
        if (cost >= ink->currentEnergy) return false;
    }
    hand.Drag(route, 2, avoid ? "a route round the bees, dropping over the basket" : "a route straight through the bees");
    return true;
}

// ---- free kick -------------------------------------------------------------------------------

// The curl whose path reaches the goal with nothing in the way, a little more than the least
// that clears (the ball is wider than a ray); its mistake is a straight kick.
bool Kick(FreeKick::BallShooter& shooter, BotHand& hand, bool curl) {
    SlingPull* sling = shooter.slingPull.Get();
    TrayectoryProyectile* ball = shooter.ball.Get();
    auto* physics = shooter.world().FindSubsystem<PhysicsWorld3D>();
    if (!sling || !ball || !physics || !shooter.goal || shooter.shootTaken) return false;
    if (sling->Selected() || sling->resetTween.isActive() || !sling->dragPoint || !(sling->maxPull > 0)) return false;
    const GameObject& goal = shooter.goal->gameObject();
    auto clear = [&](float c) {
        auto path = shooter.CalculateBallPath(c);
        return path.size() > 1 && ClearWay(*physics, path.front(), path, static_cast<int>(path.size()) - 1, goal, ball->gameObject());
    };
    float most = 0.95f * sling->maxPull, chosen = 0;
    if (curl) {
        bool found = false;
        for (int i = 1; i <= 40 && !found; ++i) {
            for (float side : {-1.0f, 1.0f}) {
                float c = side * most * static_cast<float>(i) / 40;
                float more = std::clamp(c * 1.3f, -most, most);
                if (clear(c) && clear(more)) {
                    chosen = more, found = true;
                    break;
                }
            }
        }
        if (!found) return false;
    }
    // Pulled back so the shot points up the pitch with the chosen sideways part.
    Vec3 shoot{chosen, std::sqrt(std::max(most * most - chosen * chosen, 0.04f)), 0};
    Vec3 grab = sling->DragPointPosition();
    Vec3 pulled = sling->invertedShootDirection ? sling->AnchorPos() - shoot : sling->AnchorPos() + shoot;
    std::vector<Vec3> path;
    for (int i = 0; i <= 8; ++i) path.push_back(Vec3::Lerp(grab, pulled, static_cast<float>(i) / 8));
    for (int i = 0; i < 6; ++i) path.push_back(pulled);  // a player looks at the dots
    hand.Drag(path, 3, curl ? "the kick, curled round what stands in the way" : "a straight kick");
    return true;
}

// ---- bounced drops ----------------------------------------------------------------------------

// Where the mushroom must stand so the dropped body, thrown off it, flies into the goal: the
// drop and the throw are both predicted, the throw from where the drop meets the bouncer's top.
bool PlaceFor(ReachGoalAnswer& answer, Bouncer& bouncer, Recharge::MovementLimits& limits, VelocitySetter& drop, Vec3& best) {
    auto* body = drop.GetComponent<Rigidbody>();
    auto* top = bouncer.GetComponent<BoxCollider>();
    auto* ball = drop.GetComponent<SphereCollider>();
    if (!body || !top || !ball || !limits.moveMinLimits || !limits.moveMaxLimits || !answer.goal) return false;
    FlightStart fall = FlightOf(*body, {});
    fall.velocity = drop.defaultVelocity;
    std::vector<Vec3> falling = PredictFlight(fall, 250);
    Vec3 lo = limits.moveMinLimits->position(), hi = limits.moveMaxLimits->position();
    Vec3 goal = answer.goal->position();
    // Only a landing on the top counts: the ball's centre over the top face, not at its side.
    float halfWidth = top->size.x / 2 - 0.1f, lift = top->center.y + top->size.y / 2 + ball->radius;
    Vec3 throwVelocity = bouncer.predifinedDirection * bouncer.bounceSpeed;
    if (bouncer.ignoreY) throwVelocity.y = 0;
    float closest = answer.reachDistance * 0.6f;
    bool found = false;
    for (float x = lo.x; x <= hi.x; x += 0.05f) {
        for (float y = lo.y; y <= hi.y; y += 0.05f) {
            auto meets = std::find_if(falling.begin(), falling.end(), [&](Vec3 p) {
                return p.y <= y + lift && std::fabs(p.x - x) <= halfWidth;
            });
            if (meets == falling.end() || meets->y < y) continue;  // it passes beside, or under
            FlightStart thrown = fall;
            thrown.position = *meets;
            thrown.velocity = throwVelocity;
            auto flight = PredictFlight(thrown, 150);
            float d = DistanceToPath(flight, goal);
            if (d < closest) closest = d, best = {x, y, bouncer.transform().position().z}, found = true;
        }
    }
    return found;
}

bool SolveBounce(ReachGoalAnswer& answer, BotHand& hand, bool right) {
    auto* drop = answer.walker ? answer.walker->gameObject().GetComponent<VelocitySetter>() : nullptr;
    auto* bouncer = InScene<Bouncer>(answer, [](Bouncer&) { return true; });
    auto* chute = InScene<TappableObject>(answer, [](TappableObject& t) { return t.gameObject().activeInHierarchy(); });
    if (!drop || !bouncer || !chute) return false;
    auto* body = drop->GetComponent<Rigidbody>();
    if (!body || body->velocity().Length() > 0.01f) return false;  // dropped already: watch it
    auto* limits = InScene<Recharge::MovementLimits>(answer, [&](Recharge::MovementLimits& l) {
        return l.selectable && &l.selectable->gameObject() == &bouncer->gameObject();
    });
    Vec3 best;
    if (right) {
        if (!limits || !PlaceFor(answer, *bouncer, *limits, *drop, best)) return false;
        Vec3 at = bouncer->transform().position();
        if (Vec3::Distance(at, best) > 0.06f) {
            std::vector<Vec3> path;
            for (int i = 0; i <= 8; ++i) path.push_back(Vec3::Lerp(at, best, static_cast<float>(i) / 8));
            hand.Drag(path, 3, "the mushroom where the acorn bounces into the goal");
            return true;
        }
    }
    hand.Tap(TouchPoint(*chute), right ? "'" + chute->gameObject().name + "' to drop" : "'" + chute->gameObject().name + "' before aiming");
    return true;
}

// ---- the walks -------------------------------------------------------------------------------

bool SolveWalk(ReachGoalAnswer& answer, BotHand& hand, bool right) {
    if (answer.Completed() || answer.Failed()) return false;
    if (auto* creator = InScene<LineCreator>(answer, [](LineCreator&) { return true; })) {
        return right && DrawBridge(answer, *creator, hand);
    }
    if (auto* shooter = InScene<FreeKick::BallShooter>(answer, [](FreeKick::BallShooter&) { return true; })) {
        return Kick(*shooter, hand, right);
    }
    if (auto* ball = InScene<DoodleDunk::DoodleDunkBall>(answer, [](DoodleDunk::DoodleDunkBall&) { return true; })) {
        return DrawDunk(answer, *ball, hand, right);
    }
    if (auto* line = InScene<TouchDrawLine>(answer, [](TouchDrawLine&) { return true; })) return DrawRoute(answer, *line, hand, right);
    return SolveBounce(answer, hand, right);
}


// ---- throws from a moving hand ----------------------------------------------------------------

// Where the hand was when the bot first looked, to tell how it moves.
struct HandSeen {
    Vec3 at;
    double time = -1;
};
BotMemory<HandSeen> handsSeen;

// Frames from now until a drag of `points` points, `framesPerPoint` apart, lets go.
constexpr int THROW_POINTS = 9, THROW_FRAMES_PER_POINT = 2;

// Where a drifting target will be `seconds` from now; false when it reaches something that
// turns it (a trigger across its way) before then, so that the lead would be wrong.
bool TargetAhead(const PhysicsWorld3D& physics, const GameObject& target, float seconds, Vec3& at) {
    Vec3 from = target.transform().position();
    const auto* body = target.GetComponent<Rigidbody>();
    Vec3 v = body ? body->velocity() : Vec3{};
    at = from + v * seconds;
    float travel = v.Length() * seconds;
    if (!(travel > 0)) return true;
    for (const auto& hit : physics.RaycastAll(from, v.Normalized(), travel + 0.6f, Physics3D::ALL_LAYERS)) {
        const GameObject& met = hit.collider->gameObject();
        if (&met != &target && hit.collider->isTrigger && met.GetComponent<CollisionDetector>()) return false;
    }
    return true;
}

// The pull that meets the target soonest where it will be, led for the hand's own motion during
// the pull and the target's during the pull and the flight; or, for a miss, the pull whose flight
// meets none of the targets that are left.
bool AimThrow(CarriedShot& shot, const std::vector<TargetHitAnswer*>& targets, TargetHitAnswer* aimAt, Vec3 handVelocity,
              Vec3& best) {
    SlingedProyectile* projectile = shot.projectile.Get();
    SlingPull* sling = projectile ? projectile->sling.Get() : nullptr;
    auto* physics = shot.world().FindSubsystem<PhysicsWorld3D>();
    if (!sling || !physics || !(sling->maxPull > 0)) return false;
    float frame = shot.world().time().deltaTime > 0 ? shot.world().time().deltaTime : 1.0f / 60;
    float step = shot.world().time().fixedDeltaTime;
    float untilRelease = frame * static_cast<float>((THROW_POINTS - 1) * THROW_FRAMES_PER_POINT + 1);
    Vec3 offset = handVelocity * untilRelease;
    int soonest = std::numeric_limits<int>::max();
    for (int k = 0; k <= 60; ++k) {
        // From straight up outwards to both sides in turn, so a miss flies up the middle.
        int turn = 90 + (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2) * 2;
        float r = static_cast<float>(turn) * 3.14159265f / 180.0f;
        Vec3 dir{std::cos(r), std::sin(r), 0};
        for (float fraction = 1.0f; fraction >= 0.55f; fraction -= 0.15f) {
            Vec3 pull = dir * (fraction * sling->maxPull);
            auto flight = projectile->PredictedFlight({pull, fraction}, 150);
            // Met: near enough to hit when aiming; for a miss, anywhere near is too near.
            float reach = aimAt ? 0.3f : 0.9f;
            auto meets = [&](TargetHitAnswer& t, int& at) {
                GameObject* g = t.Target();
                if (!g || !g->activeInHierarchy() || t.Completed()) return false;
                for (size_t i = 0; i < flight.size(); ++i) {
                    Vec3 there;
                    if (!TargetAhead(*physics, *g, untilRelease + step * static_cast<float>(i + 1), there)) return false;
                    if (Vec3::Distance(flight[i] + offset, there) < reach) {
                        at = static_cast<int>(i);
                        return true;
                    }
                }
                return false;
            };
            int at = 0;
            if (!aimAt) {
                bool clear = std::none_of(targets.begin(), targets.end(), [&](TargetHitAnswer* t) {
                    int unused = 0;
                    return meets(*t, unused);
                });
                if (clear) {
                    best = pull;
                    return true;
                }
                continue;
            }
            if (meets(*aimAt, at) && at < soonest) {
                soonest = at;
                best = pull;
            }
        }
    }
    return soonest != std::numeric_limits<int>::max();
}

// One throw: at the target of `answer` (or any other left, when that one is hit), or, with no
// answer, a throw that meets nothing.
bool Throw(CarriedShot& shot, TargetHitAnswer* answer, BotHand& hand) {
    SlingedProyectile* projectile = shot.projectile.Get();
    SlingPull* sling = projectile ? projectile->sling.Get() : nullptr;
    if (!sling || sling->Selected() || sling->resetTween.isActive() || !sling->dragPoint || !sling->selectable) return false;
    if (shot.State() != CarriedShot::ShotState::waiting) return false;
    // The hand moves in physics steps, not frames: its speed is read over a quarter second.
    HandSeen& seen = handsSeen.Of(shot);
    double now = shot.world().time().time;
    Vec3 rest = shot.RestPosition();
    if (seen.time < 0) seen = {rest, now};
    if (now - seen.time < 0.25) return false;
    Vec3 velocity = (rest - seen.at) / static_cast<float>(now - seen.time);
    std::vector<TargetHitAnswer*> targets;
    for (TargetHitAnswer* t : shot.world().FindObjectsOfType<TargetHitAnswer>()) {
        if (t->shot.Get() == &shot && !t->Completed()) targets.push_back(t);
    }
    Vec3 pull;
    std::string what;
    if (answer) {
        std::vector<TargetHitAnswer*> order{answer};
        for (TargetHitAnswer* t : targets) {
            if (t != answer) order.push_back(t);
        }
        bool aimed = false;
        for (TargetHitAnswer* t : order) {
            if (t->Completed() || !AimThrow(shot, targets, t, velocity, pull)) continue;
            what = "the sling, thrown ahead of '" + t->Target()->name + "'";
            aimed = true;
            break;
        }
        if (!aimed) return false;  // no target can be met now: wait for one to come round
    } else {
        if (!AimThrow(shot, targets, nullptr, velocity, pull)) return false;
        what = "the sling, thrown where no target is";
    }
    Vec3 grab = sling->DragPointPosition();
    Vec3 pulled = sling->invertedShootDirection ? sling->AnchorPos() - pull : sling->AnchorPos() + pull;
    // The hand moves on while the finger pulls: the pouch is held where the hand will be.
    std::vector<Vec3> path;
    float frame = shot.world().time().deltaTime > 0 ? shot.world().time().deltaTime : 1.0f / 60;
    for (int i = 0; i < THROW_POINTS; ++i) {
        float t = std::min(1.0f, static_cast<float>(i) / 5);
        path.push_back(Vec3::Lerp(grab, pulled, t) + velocity * (frame * static_cast<float>(i * THROW_FRAMES_PER_POINT + 1)));
    }
    hand.Drag(path, THROW_FRAMES_PER_POINT, what);
    return true;
}
}  // namespace

INKSTORY_BOT_SOLVER(ReachGoalAnswer) {
    solver.Solve([](ReachGoalAnswer& a, BotHand& hand) { return SolveWalk(a, hand, true); })
        .Mistake([](ReachGoalAnswer& a, BotHand& hand) { return SolveWalk(a, hand, false); });
}

// Listed as always wrong, it is played wrong by drawing a line that does not help.
INKSTORY_BOT_SOLVER(DrawPlatformAttemptAnswer) {
    solver.Solve([](DrawPlatformAttemptAnswer& a, BotHand& hand) { return Scribble(a, hand); });
}

INKSTORY_BOT_SOLVER(ProjectileHitAnswer) {
    solver.Solve([](ProjectileHitAnswer& a, BotHand& hand) { return PullFor(a, hand, true); })
        .MistakeWhenItComes([](ProjectileHitAnswer& a, BotHand& hand) { return PullFor(a, hand, false); });
}

INKSTORY_BOT_SOLVER(TargetHitAnswer) {
    solver.Solve([](TargetHitAnswer& a, BotHand& hand) { return a.shot && Throw(*a.shot, &a, hand); });
}

// Listed as always wrong: solving it is the mistake, a throw that meets no target. It can be
// thrown only with the bag in the hand, so the bot waits for that to err.
INKSTORY_BOT_SOLVER(CarriedShot) {
    auto miss = [](CarriedShot& shot, BotHand& hand) { return Throw(shot, nullptr, hand); };
    solver.Solve(miss).MistakeWhenItComes(miss);
}

INKSTORY_BOT_SOLVER(SlingPull) {
    solver.Solve([](SlingPull& sling, BotHand& hand) { return Pull(sling, hand, true); })
        .Mistake([](SlingPull& sling, BotHand& hand) { return Pull(sling, hand, false); });
}

}  // namespace InGame
