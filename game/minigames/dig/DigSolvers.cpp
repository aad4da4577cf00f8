// How the autoplay bot plays a dig escape: it digs a shaft with one stroke of the finger from
// above the ground straight down to the goal, so the walkers drop into it and on to the goal.
// Its mistake is the same stroke down to something deadly (what the characters' detectors
// watch that is neither the goal nor a character); after it, the bot lets the level play out
// the loss instead of mending it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/terrain/DestructibleTerrain.h"
#include "game/minigame/BotSolver.h"
#include "game/minigames/dig/DigEscape.h"

namespace InGame {

using namespace Engine;

namespace {

// Unscaled time of the bot's mistake in each answer, so the solve waits for the loss it causes.
BotMemory<double>& Erred() {
    static BotMemory<double> erred;
    return erred;
}
constexpr double PATIENCE_AFTER_MISTAKE = 12.0;

DestructibleTerrain* TerrainOf(const Component& c) {
    Scene* scene = c.gameObject().scene();
    for (auto* t : c.world().FindObjectsOfType<DestructibleTerrain>())
        if (t->gameObject().scene() == scene && t->isActiveAndEnabled()) return t;
    return nullptr;
}

float GroundTop(const DestructibleTerrain& terrain) {
    float top = -1e9f;
    for (auto& ref : terrain.digBlocks()) {
        if (auto* block = ref.Get(); block && block->isActiveAndEnabled() && !block->shape().isEmpty()) {
            Vec2 lo, hi;
            block->WorldBounds(lo, hi);
            top = std::max(top, hi.y);
        }
    }
    return top;
}

bool AnyGround(const DestructibleTerrain& terrain, Vec2 p) {
    for (auto& ref : terrain.digBlocks()) {
        auto* block = ref.Get();
        if (!block || !block->isActiveAndEnabled()) continue;
        Vec3 local = block->transform().InverseTransformPoint({p.x, p.y, block->transform().position().z});
        if (block->shape().Contains(local.xy())) return true;
    }
    return false;
}

// One stroke from above the ground down to a point, or false when the way is open already.
bool DigShaftTo(const DestructibleTerrain& terrain, Vec3 target, BotHand& hand, const std::string& what) {
    float top = GroundTop(terrain);
    if (top < target.y) return false;
    std::vector<Vec3> path;
    bool closed = false;
    for (float y = top + 0.25f; y > target.y; y -= 0.15f) {
        path.push_back({target.x, y, target.z});
        closed = closed || AnyGround(terrain, {target.x, y});
    }
    path.push_back(target);
    if (!closed || path.size() < 2) return false;
    hand.Drag(path, 2, what);
    return true;
}

GameObject* Deadly(const DigAnswer& answer) {
    auto* manager = answer.digManager.Get();
    if (!manager) return nullptr;
    uint32_t watched = 0;
    bool filtered = true;
    for (auto& ref : manager->digObjects) {
        auto* d = ref.Get();
        auto* detector = d ? d->detector.Get() : nullptr;
        if (!detector) continue;
        if (!detector->useLayerFilter) filtered = false;
        watched |= detector->filterLayers;
    }
    Scene* scene = answer.gameObject().scene();
    for (auto* collider : answer.world().FindObjectsOfType<Collider2D>()) {
        GameObject& g = collider->gameObject();
        if (g.scene() != scene || !collider->isTrigger || !collider->isActiveAndEnabled()) continue;
        if (&g == manager->correctTarget.Get() || g.GetComponent<DigObject>()) continue;
        if (filtered && !LayerUtility::IsInLayerMask(g, watched)) continue;
        return &g;
    }
    return nullptr;
}

}  // namespace

INKSTORY_BOT_SOLVER(DigAnswer) {
    solver
        .Solve([](DigAnswer& answer, BotHand& hand) {
            if (Erred().Knows(answer)) {
                if (answer.world().time().unscaledTime - Erred().Of(answer) < PATIENCE_AFTER_MISTAKE) return false;
                Erred().Forget(answer);
            }
            auto* manager = answer.digManager.Get();
            GameObject* goal = manager ? manager->correctTarget.Get() : nullptr;
            auto* terrain = TerrainOf(answer);
            if (!goal || !terrain) return false;
            return DigShaftTo(*terrain, goal->transform().position(), hand, "dig down to '" + goal->name + "'");
        })
        .Mistake([](DigAnswer& answer, BotHand& hand) {
            GameObject* deadly = Deadly(answer);
            auto* terrain = TerrainOf(answer);
            if (!deadly || !terrain) return false;
            if (!DigShaftTo(*terrain, deadly->transform().position(), hand, "dig down to '" + deadly->name + "'"))
                return false;
            Erred().Of(answer) = answer.world().time().unscaledTime;
            return true;
        });
}

}  // namespace InGame
