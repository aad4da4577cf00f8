#pragma once
// Ground the player digs with a finger. A TerrainBlock is one piece of ground: its outline
// (`points`, local to its object) is filled by the MeshRenderer on its object and walked on
// through EdgeCollider2D components on its object, one closed chain per boundary loop (the
// outline of each island and each hole). A DestructibleTerrain groups blocks and cuts a circle
// out of every block a touch reaches, all along the finger's path.
//
// Rules
// - A dig is whole at once: the block's mesh and chains are rebuilt in the same call, and the
//   physics world picks the new chains up before its next step, so a character standing on
//   ground that the cut did not reach finds it under its feet in that step.
// - Every island a cut leaves stays as ground of the same block; pieces without area go.
// - Chains are reused in place where a loop remains; spare ones are switched off, not destroyed.
// - The texture of the fill stays where it was: texture coordinates come from the block's
//   outline as first set, not from what is left of it.
// - Bad input is refused with one log line: a block outline with fewer than 3 points, a
//   non-finite point or no area leaves the block empty (nothing drawn, nothing to stand on);
//   a dig with a radius not above 0, or not finite, digs nothing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/terrain/TerrainShape.h"

namespace Engine {

class EdgeCollider2D;
class Mesh;
class MeshRenderer;
class Transform;

class TerrainBlock final : public Component {
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    // Cuts a disc (a polygon of `segments` sides) centred on a world point. True when ground
    // was removed; the mesh and chains are rebuilt before it returns.
    bool Dig(Vec3 worldCentre, float radius, int segments = 20);
    // Back to the outline in `points` (after changing them, or to undo every dig).
    void ResetShape();

    const TerrainShape& shape() const { return shape_; }
    int islandCount() const { return shape_.islandCount(); }
    // Chains now in use (switched-off spares are not counted).
    int chainCount() const { return activeChains_; }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // The block's ground in world units, for a quick miss test.
    void WorldBounds(Vec2& min, Vec2& max) const;

protected:
    void Awake() override;

private:
    void Rebuild();
    TerrainShape shape_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<Ref<EdgeCollider2D>> chains_;
    int activeChains_ = 0;
    Vec2 uvMin_{}, uvSize_{1, 1};
    bool awake_ = false;
};

class DestructibleTerrain final : public Component {
public:
    // The blocks it digs; empty: every TerrainBlock on its object and under it, found on Awake.
    std::vector<Ref<TerrainBlock>> blocks;
    float digRadius = 0.35f;
    int circleSegments = 20;
    // Touches dig by themselves; off, only DigAt and DigAlong do.
    bool digByTouch = true;
    // A finger that moved this far digs again; a longer move digs all along the way.
    float digSpacing = 0.12f;
    // OnDigActions run at most this often (seconds of unscaled time) while ground is removed.
    float feedbackInterval = 0.12f;
    // Moved to every point where ground was removed (a dust puff, a shovel).
    Ref<Transform> digMarker;
    // Designer-wired feedback of a dig: a sound, a puff.
    ActionList<> OnDigActions;
    // Every cut that removed ground, with its world centre.
    Event<Vec2> OnDug;

    // One cut at a world point; true when ground was removed.
    bool DigAt(Vec3 worldPoint);
    // Cuts spaced `digSpacing` apart from one point to the other (both ends included).
    bool DigAlong(Vec3 from, Vec3 to);
    int digCount() const { return digCount_; }
    const std::vector<Ref<TerrainBlock>>& digBlocks() const { return blocks; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool Cut(Vec3 worldPoint);
    std::map<int, Vec3> fingers_;  // last dig point of each finger down
    int digCount_ = 0;
    double lastFeedback_ = -1e9;
};

}  // namespace Engine
