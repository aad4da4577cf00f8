/*
 * Checks diggable ground through a running world: blocks are built from outlines, dug by direct
 * calls or a scripted finger, and then judged by mesh area, collider chains and where balls come
 * to rest. The fixture holds the world, and its helpers build the objects that live in it. Physics
 * results need stepping after a dig, while mesh, chains and shape are read straight away. Expected
 * heights follow from the surface lying at y 0 and a ball resting one radius above it.
 */
#include "engine/terrain/DestructibleTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

namespace {

// Corners run counter-clockwise from the lower left, provided x0 < x1 and y0 < y1.
std::vector<Vec2> Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Adds up triangle sizes without their sign, so winding has no effect and overlapping triangles
// count twice. Depth is ignored, and an incomplete last triple is skipped.
double MeshArea(const Mesh& mesh) {
    double sum = 0;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        Vec3 a = mesh.vertices[mesh.triangles[i]], b = mesh.vertices[mesh.triangles[i + 1]],
             c = mesh.vertices[mesh.triangles[i + 2]];
        sum += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return sum;
}

// Walks along x at a set speed on whatever it stands on, as the level's characters do.
struct Walker : Component {
    float speed = 1.5f;
    void FixedUpdate() override {
        // Only x is forced; y is passed through so that falling and landing stay with the physics.
        // The object must already have a Rigidbody2D, since the pointer is used unchecked.
        auto* body = GetComponent<Rigidbody2D>();
        body->SetVelocity({speed, body->velocity().y});
    }
};

class DestructibleTerrainTest : public ::testing::Test {
protected:
    World world;

    TerrainBlock* Block(const std::string& name, std::vector<Vec2> points, GameObject* parent = nullptr,
                        Vec2 at = {0, 0}) {
        // The scope stays open until the return, past the assignment of points. Tests read the
        // mesh and chains right after this call without a step, so the outline must be set before
        // the scope closes.
        ConstructionScope scope(world);
        auto* g = GameObject::Create(name);
        if (parent) g->transform().SetParent(&parent->transform(), false);
        g->transform().SetPosition(at);
        auto* block = g->AddComponent<TerrainBlock>();
        block->points = std::move(points);
        return block;
    }
    GameObject* Ball(Vec2 at, float radius = 0.25f) {
        auto* g = GameObject::Create("ball");
        g->transform().SetPosition(at);
        // Without rotation the ball cannot roll, which keeps its x close to where a test put it.
        g->AddComponent<Rigidbody2D>()->freezeRotation = true;
        g->AddComponent<CircleCollider2D>()->radius = radius;
        return g;
    }
    // Counts only colliders that are switched on, so one left on the object but disabled cannot
    // pass for a live chain.
    static int EnabledChains(const TerrainBlock& block) {
        auto chains = block.gameObject().GetComponents<EdgeCollider2D>();
        return static_cast<int>(std::count_if(chains.begin(), chains.end(), [](auto* e) { return e->enabled(); }));
    }
};

}  // namespace

TEST_F(DestructibleTerrainTest, ABlockDrawsAndCollidesWithItsOutlineAndEveryDigRebuildsBoth) {
    auto* block = Block("ground", Rect(-3, -2, 3, 0));
    auto* renderer = block->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << "a block without a renderer gets one";
    EXPECT_EQ(renderer->mesh, block->mesh());
    // The block is 6 wide and 2 high, hence 12.
    EXPECT_NEAR(MeshArea(*block->mesh()), 12.0, 1e-4);
    EXPECT_EQ(block->chainCount(), 1);
    EXPECT_EQ(EnabledChains(*block), 1);

    auto* ball = Ball({1, 2});
    world.StepSeconds(1.5);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.05f) << "the outline's chain holds the ball up";

    // A hole under the surface: a second chain, and the fill loses the hole's area.
    double before = MeshArea(*block->mesh());
    // The circle spans y -1.5 to -0.5 and x -2 to -1, wholly inside the block, so the outline
    // survives and the hole's wall becomes the second chain.
    ASSERT_TRUE(block->Dig({-1.5f, -1, 0}, 0.5f, 20));
    EXPECT_EQ(block->chainCount(), 2);
    EXPECT_EQ(EnabledChains(*block), 2);
    EXPECT_NEAR(MeshArea(*block->mesh()), block->shape().Area(), 1e-3);
    // A 20-sided polygon of radius 0.5 covers about 0.77, so a loss of 0.7 leaves a little room.
    EXPECT_LT(MeshArea(*block->mesh()), before - 0.7);

    // Digging where the ball rests drops it into the pit it made.
    ASSERT_TRUE(block->Dig({1, 0, 0}, 0.6f, 20));
    world.StepSeconds(1.5);
    EXPECT_LT(ball->transform().position().y, -0.2f) << "the ball falls into the dug pit";
    // The pit's floor is near -0.6, so a ball of radius 0.25 rests at about -0.35, between the two
    // limits.
    EXPECT_GT(ball->transform().position().y, -0.7f) << "and rests on the pit's floor, not below it";

    // The texture stays put: uv come from the first outline, so a corner left untouched keeps its uv.
    const Mesh& mesh = *block->mesh();
    // The corner is found by exact coordinates, which works because neither dig came near it. At
    // least one match is asked for, since a mesh may repeat a vertex.
    int corners = 0;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (mesh.vertices[i].x == -3 && mesh.vertices[i].y == 0) {
            EXPECT_EQ(mesh.uv[i], Vec2(0, 1));
            ++corners;
        }
    }
    EXPECT_GE(corners, 1) << "the top-left corner is still a vertex";
}

TEST_F(DestructibleTerrainTest, ASplitBlockKeepsEveryIslandAsGroundToStandOn) {
    auto* block = Block("bar", Rect(-3, -1, 3, 0));
    DestructibleTerrain* terrain;
    {
        // The block is made a child and the settings are filled in before this scope closes. Touch
        // digging is off, so the explicit cut below is the only one.
        ConstructionScope scope(world);
        auto* g = GameObject::Create("terrain");
        block->transform().SetParent(&g->transform(), true);
        terrain = g->AddComponent<DestructibleTerrain>();
        terrain->digByTouch = false;
        terrain->digRadius = 0.4f;
    }
    ASSERT_EQ(terrain->digBlocks().size(), 1u) << "blocks under the terrain are found by themselves";
    // The path starts above the bar's top at 0 and ends below its bottom at -1, so the 0.8 wide
    // cut parts it completely. Each half then has one outline and no hole: two islands, two
    // chains.
    ASSERT_TRUE(terrain->DigAlong({0, 0.5f, 0}, {0, -1.5f, 0}));
    EXPECT_EQ(block->islandCount(), 2);
    EXPECT_EQ(block->chainCount(), 2);
    auto* left = Ball({-2, 1.5f});
    auto* right = Ball({2, 1.5f});
    // At 0.3 across, this ball fits through the 0.8 gap; the other two start 2 units to either
    // side, over solid ground.
    auto* middle = Ball({0, 1.5f}, 0.15f);
    world.StepSeconds(2);
    EXPECT_NEAR(left->transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(right->transform().position().y, 0.25f, 0.05f);
    EXPECT_LT(middle->transform().position().y, -2) << "the cut goes right through the bar";
}

// Digging a tunnel in the very block a character walks on, every frame, just under its feet and
// ahead of it: each dig replaces the chains it stands on, and it must never sink or drop.
TEST_F(DestructibleTerrainTest, DiggingUnderAWalkingCharacterNeverDropsIt) {
    auto* block = Block("ground", Rect(-6, -3, 6, 0));
    auto* walker = Ball({-4, 0.3f}, 0.3f);
    walker->AddComponent<Walker>();
    // Half a second lets the ball settle on the surface before the first dig.
    world.StepSeconds(0.5);
    float lowest = 10;
    for (int frame = 0; frame < 240; ++frame) {
        float x = walker->transform().position().x;
        // A tunnel 0.35 below the surface under the character, and pits in front of it that it
        // has not reached yet.
        block->Dig({x, -0.8f, 0}, 0.45f, 20);
        // These pits reach up to -1.5 and the tunnel down to -1.25, so the two do not meet.
        if (frame % 20 == 0) block->Dig({x + 2.5f, -2, 0}, 0.5f, 20);
        world.Step(1);
        // Taken after every step, so a brief dip counts even if the ball climbs out again. The
        // start value of 10 is above any height it reaches.
        lowest = std::min(lowest, walker->transform().position().y);
    }
    EXPECT_GT(walker->transform().position().x, 0) << "it kept walking";
    EXPECT_GT(lowest, 0.25f) << "its feet (0.3 below its centre) never went into the ground";
}

TEST_F(DestructibleTerrainTest, AFingerDigsAlongItsPathWithFeedbackThatIsNotTooOften) {
    DestructibleTerrain* terrain;
    GameObject* puff;
    TerrainBlock* block;
    {
        ConstructionScope scope(world);
        auto* g = GameObject::Create("terrain");
        terrain = g->AddComponent<DestructibleTerrain>();
        terrain->digRadius = 0.3f;
        terrain->feedbackInterval = 0.1f;
        puff = GameObject::Create("puff");
        terrain->digMarker = &puff->transform();
        // The block joins the terrain while the outer scope is still open, so it is already a
        // child when that scope closes.
        block = Block("ground", Rect(-2, -2, 2, 0), g);
    }
    int feedback = 0;
    // Two counts are kept apart: this one is held back by feedbackInterval, while OnDug below
    // reports each dig.
    terrain->OnDigActions.AddListener(terrain, "count", [&] { ++feedback; });
    std::vector<Vec2> dug;
    terrain->OnDug.Add(terrain, "note", [&](Vec2 p) { dug.push_back(p); });

    // The default view: 128 pixels a unit, the origin at (360, 640). A drag from (-1.5, -1) to
    // (1.5, -1) over 30 frames, half a second.
    auto pixel = [](Vec2 w) { return Vec2{360 + 128 * w.x, 640 + 128 * w.y}; };
    auto& script = world.Subsystem<Input>().UseScript();
    script.Drag(2, 0, pixel({-1.5f, -1}), pixel({1.5f, -1}), 30);
    // Forty steps outlast the 30 frame drag, so the lift is included.
    world.Step(40);

    EXPECT_FALSE(block->shape().Contains({-1.5f, -1})) << "dug where the finger went down";
    EXPECT_FALSE(block->shape().Contains({0, -1})) << "dug along the way";
    EXPECT_FALSE(block->shape().Contains({1.5f, -1})) << "dug where it lifted";
    // The tunnel's top is at -1 + 0.3 = -0.7, well below this point.
    EXPECT_TRUE(block->shape().Contains({0, -0.2f})) << "the roof above the tunnel stays";
    EXPECT_EQ(block->chainCount(), 2) << "the tunnel is a hole: the outline and the tunnel's wall";
    ASSERT_FALSE(dug.empty());
    EXPECT_EQ(terrain->digCount(), static_cast<int>(dug.size()));
    for (size_t i = 1; i < dug.size(); ++i)
        EXPECT_LE(Vec2::Distance(dug[i - 1], dug[i]), terrain->digSpacing + 1e-3f) << "no gap in the tunnel at " << i;
    EXPECT_NEAR(puff->transform().position().x, dug.back().x, 1e-4f) << "the marker shows the last dig";
    // Half a second at one call per 0.1 gives about five; a call more or less depends on how
    // frames fall against the interval.
    EXPECT_GE(feedback, 4) << "feedback while digging for half a second";
    EXPECT_LE(feedback, 6) << "but not more than once each tenth of a second";

    // Touching air digs nothing and gives no feedback.
    int before = terrain->digCount();
    // The tap lands 2 units above the surface, beyond the dig radius of 0.3. Its frame is counted
    // from the current one because the world has already run.
    script.Tap(world.time().frameCount + 1, 0, pixel({0, 2}));
    world.Step(5);
    EXPECT_EQ(terrain->digCount(), before);
}

TEST_F(DestructibleTerrainTest, BadBlocksAndBadDigsAreRefusedWithALogLine) {
    // Has to exist before the first block, whose complaints are logged while it is being built.
    LogCapture log;
    auto* flat = Block("flat", {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(log.Contains(LogLevel::error, "'flat'")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "no area")) << log.Dump();
    EXPECT_EQ(flat->chainCount(), 0);
    EXPECT_TRUE(flat->mesh()->isEmpty());
    EXPECT_FALSE(flat->Dig({0.5f, 0, 0}, 1, 16));

    auto* two = Block("two", {{0, 0}, {1, 1}});
    EXPECT_TRUE(log.Contains(LogLevel::error, "at least 3 points")) << log.Dump();
    EXPECT_EQ(two->chainCount(), 0);

    auto* good = Block("good", Rect(-1, -1, 1, 1));
    // Drops the errors from the two bad blocks, so the count below covers just the three refused
    // digs.
    log.Clear();
    // NaN is listed because it compares false with everything, so a plain "radius <= 0" check
    // would let it through.
    for (float radius : {0.0f, -0.5f, std::nanf("")}) {
        EXPECT_FALSE(good->Dig({0, 0, 0}, radius, 16)) << radius;
    }
    EXPECT_EQ(log.Count(LogLevel::warning), 3u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "radius above 0")) << log.Dump();
    EXPECT_NEAR(good->shape().Area(), 4.0, 1e-6);

    // Fixed outline: the block takes it back with ResetShape.
    flat->points = Rect(0, 0, 1, 1);
    // The once refused block gets a valid unit square, showing that an earlier failure does not
    // stick: one chain and an area of 1.
    flat->ResetShape();
    EXPECT_EQ(flat->chainCount(), 1);
    EXPECT_NEAR(MeshArea(*flat->mesh()), 1.0, 1e-4);
}
