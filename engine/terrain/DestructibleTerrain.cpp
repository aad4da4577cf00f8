/*
 * Turns touches and direct calls into holes in the ground. Update follows each finger and calls
 * DigAt or DigAlong, which do their work through Cut; Cut offers the disc to each active block and
 * gives feedback only if some block lost ground. Dig moves the disc into the block's own frame and
 * subtracts it from the shape. Rebuild then derives both the mesh and the edge colliders from that
 * shape, so the two stay in agreement.
 */
#include "engine/terrain/DestructibleTerrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {

std::string Where(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

}  // namespace

// ---- one block --------------------------------------------------------------------------------

void TerrainBlock::Awake() {
    awake_ = true;
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = gameObject().name + " ground";
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    renderer->mesh = mesh_;
    ResetShape();
}

// A refused outline leaves shape_ empty, so the rebuild clears the mesh and switches the chains
// off. Before Awake it stops short of the rebuild, as there is no mesh yet to fill.
void TerrainBlock::ResetShape() {
    std::string error;
    if (!shape_.SetOutline(points, error)) Log::Error(Where(*this) + ": " + error + "; the block has no ground");
    uvMin_ = shape_.boundsMin();
    Vec2 size = shape_.boundsMax() - shape_.boundsMin();
    // A zero extent becomes 1 because Rebuild divides by it.
    uvSize_ = {size.x > 0 ? size.x : 1.0f, size.y > 0 ? size.y : 1.0f};
    if (awake_) Rebuild();
}

// Takes all four corners because a turned block needs a larger box: a unit square turned 45
// degrees spans about 1.41 units, not 1.
void TerrainBlock::WorldBounds(Vec2& min, Vec2& max) const {
    Vec2 lo = shape_.boundsMin(), hi = shape_.boundsMax();
    const Transform& t = transform();
    Vec2 corners[4] = {t.TransformPoint({lo.x, lo.y, 0}).xy(), t.TransformPoint({hi.x, lo.y, 0}).xy(),
                       t.TransformPoint({hi.x, hi.y, 0}).xy(), t.TransformPoint({lo.x, hi.y, 0}).xy()};
    min = max = corners[0];
    for (Vec2 c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
}

bool TerrainBlock::Dig(Vec3 worldCentre, float radius, int segments) {
    if (!(radius > 0) || !std::isfinite(radius)) {
        Log::Warning(Where(*this) + ": a dig needs a radius above 0, got " + std::to_string(radius) + "; nothing dug");
        return false;
    }
    if (shape_.isEmpty()) return false;
    Vec2 lo, hi;
    WorldBounds(lo, hi);
    if (worldCentre.x + radius < lo.x || worldCentre.x - radius > hi.x || worldCentre.y + radius < lo.y ||
        worldCentre.y - radius > hi.y)
        return false;
    // The disc is made in the world and carried into the block's frame point by point, so a
    // scaled or turned block loses exactly the round hole the finger made.
    std::vector<Vec2> disc = CirclePolygon(worldCentre.xy(), radius, segments);
    const Transform& t = transform();
    for (Vec2& p : disc) p = t.InverseTransformPoint({p.x, p.y, worldCentre.z}).xy();
    if (!shape_.Subtract(disc)) return false;
    Rebuild();
    return true;
}

void TerrainBlock::Rebuild() {
    mesh_->vertices.clear();
    mesh_->uv.clear();
    mesh_->triangles.clear();
    for (const auto& polygon : shape_.FillPolygons()) {
        // Triangle indices count from 0 within each polygon; after a first polygon of 4 vertices,
        // those of the second start at 4.
        const int base = static_cast<int>(mesh_->vertices.size());
        for (Vec2 p : polygon) {
            mesh_->vertices.push_back({p.x, p.y, 0});
            // With the default outline, x = 0.25 maps to u = (0.25 + 0.5) / 1 = 0.75, however much
            // has been dug away.
            mesh_->uv.push_back({(p.x - uvMin_.x) / uvSize_.x, (p.y - uvMin_.y) / uvSize_.y});
        }
        for (int index : TriangulatePolygon(polygon)) mesh_->triangles.push_back(base + index);
    }
    mesh_->RecalculateBounds();

    const auto& loops = shape_.loops();
    std::vector<Vec2> chain;
    size_t used = 0;
    for (const TerrainLoop& loop : loops) {
        // A slot can exist and yet hold no collider any more; it is refilled in place so that
        // loops and slots stay in step.
        if (used == chains_.size() || !chains_[used]) {
            auto* made = gameObject().AddComponent<EdgeCollider2D>();
            if (used == chains_.size())
                chains_.emplace_back(made);
            else
                chains_[used] = Ref<EdgeCollider2D>(made);
        }
        EdgeCollider2D* edge = chains_[used].Get();
        chain.assign(loop.points.begin(), loop.points.end());
        chain.push_back(loop.points.front());
        edge->SetPoints(chain);
        if (!edge->enabled()) edge->SetEnabled(true);
        ++used;
    }
    for (size_t i = used; i < chains_.size(); ++i)
        if (auto* spare = chains_[i].Get(); spare && spare->enabled()) spare->SetEnabled(false);
    activeChains_ = static_cast<int>(used);
}

// ---- the set of blocks and the finger ----------------------------------------------------------

void DestructibleTerrain::Awake() {
    if (blocks.empty())
        for (auto* block : gameObject().GetComponentsInChildren<TerrainBlock>(true)) blocks.emplace_back(block);
}

bool DestructibleTerrain::Cut(Vec3 worldPoint) {
    bool removed = false;
    for (auto& ref : blocks)
        if (auto* block = ref.Get(); block && block->isActiveAndEnabled())
            removed = block->Dig(worldPoint, digRadius, circleSegments) || removed;
    if (!removed) return false;
    ++digCount_;
    if (auto* marker = digMarker.Get()) marker->SetPosition({worldPoint.x, worldPoint.y, marker->position().z});
    OnDug.Raise(worldPoint.xy());
    double now = world().time().unscaledTime;
    // lastFeedback_ starts far in the past, so the first dig passes; OnDug above is not held back
    // by the interval.
    if (now - lastFeedback_ >= feedbackInterval) {
        lastFeedback_ = now;
        OnDigActions.Invoke();
    }
    return true;
}

bool DestructibleTerrain::DigAt(Vec3 worldPoint) {
    if (!(digRadius > 0) || !std::isfinite(digRadius)) {
        Log::Warning(Where(*this) + ": digRadius must be above 0, it is " + std::to_string(digRadius) + "; nothing dug");
        return false;
    }
    return Cut(worldPoint);
}

bool DestructibleTerrain::DigAlong(Vec3 from, Vec3 to) {
    // DigAt logs the bad radius once; the loop below would repeat the warning for each step and
    // block.
    if (!(digRadius > 0) || !std::isfinite(digRadius)) return DigAt(to);
    const float spacing = digSpacing > 0.01f ? digSpacing : 0.01f;
    const float length = (to - from).Length();
    // A move of 0.5 at spacing 0.12 gives ceil(4.17) = 5 steps, hence 6 cuts 0.1 apart. Past 1000
    // steps the cuts spread wider instead of growing in number.
    const int steps = std::min(1000, static_cast<int>(std::ceil(length / spacing)));
    bool removed = false;
    for (int i = 0; i <= steps; ++i) {
        float f = steps == 0 ? 1.0f : static_cast<float>(i) / static_cast<float>(steps);
        removed = Cut(from + (to - from) * f) || removed;
    }
    return removed;
}

void DestructibleTerrain::Update() {
    if (!digByTouch) return;
    auto& input = world().Subsystem<Input>();
    const float plane = transform().position().z;
    for (const Touch& touch : input.touches()) {
        if (touch.isLifted()) {
            fingers_.erase(touch.fingerId);
            continue;
        }
        Ray ray = input.ScreenPointToRay(touch.position);
        // A ray nearly parallel to the ground plane has no usable crossing, and the division below
        // would blow up.
        if (std::fabs(ray.direction.z) < 1e-6f) continue;
        Vec3 point = ray.GetPoint((plane - ray.origin.z) / ray.direction.z);
        auto last = fingers_.find(touch.fingerId);
        // A finger id may be used again, so a new touch starts afresh rather than digging a trench
        // from the old point.
        if (touch.phase == TouchPhase::began || last == fingers_.end()) {
            DigAt(point);
            fingers_[touch.fingerId] = point;
        } else if ((point - last->second).Length() >= digSpacing) {
            DigAlong(last->second, point);
            // Moves only after a dig, so slow drags add up: at 0.05 a frame and a spacing of 0.12,
            // the third frame digs.
            last->second = point;
        }
    }
    // Fingers that left without an ended phase (a canceled frame) are forgotten too.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        bool down = std::any_of(input.touches().begin(), input.touches().end(),
                                [&](const Touch& t) { return t.fingerId == it->first; });
        it = down ? std::next(it) : fingers_.erase(it);
    }
}

}  // namespace Engine
