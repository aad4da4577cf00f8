// The sling and its projectiles, played with a scripted finger on the virtual clock and real
// 3D physics.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PathMeasure.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigames/motion/MotionDisplays.h"
#include "game/minigames/motion/Sling.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame;

// Notes the position of its object at every fixed step, before the step runs.
struct StepRecorder : Component {
    // One entry per fixed step, in order, from the moment the component is added, so it can be
    // read as the path flown.
    std::vector<Vec3> positions;
    void FixedUpdate() override { positions.push_back(transform().position()); }
};

// Each test gets a sling whose pouch rests on its anchor at (-1, -1, 0). A test pulls with PullBy,
// lets go with Release, and calls Listen first if it needs the release values.
class SlingTest : public InputTest::PlayFixture {
protected:
    SlingPull* sling = nullptr;
    TouchSelectable* pouch = nullptr;
    GameObject* anchor = nullptr;
    // Stays empty unless the test has called Listen.
    std::vector<SlingReleaseParams> releases;
    int releasedActions = 0;

    // Anchor and pouch start at the same point, so the pull is zero until a finger moves the
    // pouch. The last step gives the new objects a frame before any touch arrives.
    void SetUp() override {
        anchor = GameObject::Create("Anchor");
        anchor->transform().SetPosition({-1, -1, 0});
        GameObject* drag = Place("Pouch", {-1, -1, 0}, 0.4f);
        pouch = drag->AddComponent<TouchSelectable>();
        pouch->dragWithFinger = true;
        pouch->dragPlane = DragPlane::worldXY;
        sling = GameObject::Create("Sling")->AddComponent<SlingPull>();
        sling->selectable = pouch;
        sling->anchorPoint = &anchor->transform();
        sling->dragPoint = &drag->transform();
        sling->OnReleasedActions.AddListener(this, "released", std::function<void()>([this] { ++releasedActions; }));
        world.Step();
    }
    // Kept out of SetUp so that a test can also release the sling with no one subscribed to the
    // release values.
    void Listen() {
        sling->OnSlingReleased.Add(this, "release", [this](SlingReleaseParams p) { releases.push_back(p); });
    }
    // Grabs the pouch where it rests, drags it by `pull` over a few frames and holds it there.
    void PullBy(Vec3 pull) {
        // The pull is measured from where the pouch is now, not from the anchor. After an earlier
        // pull that was not released, the two differ.
        Vec3 from = sling->DragPointPosition();
        Down(ScreenOf(from));
        for (int i = 1; i <= 5; ++i) Move(ScreenOf(from + pull * (static_cast<float>(i) / 5)));
        // The extra frames let the sling limit the pull and the preview follow it before a test
        // reads either.
        world.Step(2);
    }
    // The finger lifts over the pouch and not where it last moved. After a pull past the limit
    // those are different points.
    void Release() { Up(ScreenOf(sling->DragPointPosition())); }

    // A stone held still beside the sling, pushed by it, with a dotted preview.
    SlingedProyectile* Stone(Vec3 at, TrajectoryPath*& dots) {
        // The model is inactive, so it is not itself a visible dot; the row is made from it as a
        // template.
        GameObject* dotModel = GameObject::Create("Dot");
        dotModel->SetActive(false);
        dots = GameObject::Create("Preview")->AddComponent<TrajectoryPath>();
        dots->dot = ObjectTemplate::Of(dotModel);
        dots->dotCount = 6;
        GameObject* g = GameObject::Create("Stone");
        g->transform().SetPosition(at);
        auto* rb = g->AddComponent<Rigidbody>();
        // Kinematic keeps the stone from falling while it waits for its shot.
        rb->isKinematic = true;
        g->AddComponent<SphereCollider>()->radius = 0.15f;
        auto* stone = g->AddComponent<SlingedProyectile>();
        stone->sling = sling;
        stone->forceMultiplier = 400;
        stone->path = dots;
        // As many points as there are dots, so no point of the preview is left without one.
        stone->pathSize = 6;
        stone->pathMaxLength = 4;
        world.Step();
        return stone;
    }
    // Keeps the row's order and skips hidden dots, so index k in the result is the k-th visible
    // dot.
    std::vector<Vec3> DotPositions(TrajectoryPath& dots) {
        std::vector<Vec3> out;
        for (auto& d : dots.dots) {
            if (d && d->activeSelf()) out.push_back(d->transform().position());
        }
        return out;
    }
};

TEST_F(SlingTest, APullPastTheLimitStaysAtTheLimitTowardsTheFingerAndReportsFullStrength) {
    Listen();
    // The finger ends at x = -4, three units from the anchor. The limit is 1.5, so the pouch stays
    // at -1 - 1.5 = -2.5.
    PullBy({-3, 0, 0});
    EXPECT_NEAR(sling->Distance(), 1.5f, 1e-4f);
    EXPECT_NEAR(sling->DragPointPosition().x, -2.5f, 1e-4f) << "on the line towards the finger";
    EXPECT_NEAR(sling->DragPointPosition().y, -1, 1e-4f);
    Release();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0].NormalizedMagnitude, 1, 1e-4f);
    // The vector runs from the pouch to the anchor: -1 - (-2.5) = 1.5. It is the pull's length in
    // world units, before any projectile's force multiplier.
    EXPECT_NEAR(releases[0].ImpulseVector.x, 1.5f, 1e-4f) << "pulled back, it shoots forward";
    EXPECT_NEAR(releases[0].ImpulseVector.y, 0, 1e-4f);
    EXPECT_EQ(releasedActions, 1);
}

TEST_F(SlingTest, AReleaseWithoutListenersStillRunsItsActionsAndGlidesBack) {
    // This pull is about 0.94 long, under the limit, and Listen was not called, so OnSlingReleased
    // has no subscriber from this test.
    PullBy({0.5f, -0.8f, 0});
    EXPECT_TRUE(sling->Selected());
    Release();
    EXPECT_EQ(releasedActions, 1);
    EXPECT_TRUE(sling->resetTween.isActive());
    world.StepSeconds(0.5);
    EXPECT_NEAR(sling->Distance(), 0, 1e-4f) << "back on the anchor after the glide";
}

// The preview must show where the stone then really flies, for pulls of any direction and
// strength: every dot lies on the flight the physics world produces, in order, evenly spaced
// along it, as far along as the pull reaches.
struct PullCase {
    const char* what;
    Vec3 pull;
};

// Each PullCase runs as a test of its own with a fresh sling from SlingTest's SetUp, so no stone
// or pull carries over.
class SlingPreviewTest : public SlingTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(SlingPreviewTest, ThePreviewLiesOnTheFlightThatFollows) {
    const PullCase& c = GetParam();
    TrajectoryPath* dots = nullptr;
    // The stone sits 0.4 above the pouch, so a preview drawn from the pouch instead of the stone
    // would miss the flight.
    SlingedProyectile* stone = Stone({-1, -0.6f, 0}, dots);
    Vec3 start = stone->transform().position();
    PullBy(c.pull);
    std::vector<Vec3> preview = DotPositions(*dots);
    ASSERT_EQ(preview.size(), 6u) << c.what;
    // Read before the release, because the glide back changes the distance. The gentle pull of 0.6
    // gives 0.6 / 1.5 = 0.4 of the longest preview, a reach of 1.6.
    float reach = stone->pathMaxLength * std::min(sling->NormalizedDistance(), 1.0f);

    // Added just before the release, so the steps in which the stone was still held are not part
    // of the recorded flight.
    auto* recorder = stone->gameObject().AddComponent<StepRecorder>();
    Release();
    EXPECT_EQ(dots->VisibleDots(), 0) << "the preview goes when the stone flies";
    world.StepSeconds(2);
    std::vector<Vec3> flight{start};
    flight.insert(flight.end(), recorder->positions.begin(), recorder->positions.end());
    // The flight has to be longer than the preview's reach, or there would be no flown path to
    // compare the last dots with.
    ASSERT_GT(PathLength(flight), reach) << c.what << ": the stone flew";

    for (size_t k = 0; k < preview.size(); ++k) {
        // This shows the dots have the right curve, but dots bunched together on it would pass
        // too; the comparison by index further down settles their spacing.
        EXPECT_LT(DistanceToPath(flight, preview[k]), 2e-3f) << c.what << ": dot " << k << " is off the flight";
    }
    // In order and evenly spaced along the flight: dot k lies k / (size + 1) of the reach from
    // the start, measured along the flight.
    std::vector<Vec3> expected = PointsAlongPath(flight, reach / 7, 6);
    ASSERT_EQ(expected.size(), preview.size());
    for (size_t k = 0; k < preview.size(); ++k) {
        EXPECT_LT(Vec3::Distance(expected[k], preview[k]), 5e-3f) << c.what << ": dot " << k;
    }
}

// The pulls cover both sides, up and down, and several strengths. Tests are named by index because
// GoogleTest allows no spaces in a test name, while the descriptions have them; those appear in
// the failure messages instead.
INSTANTIATE_TEST_SUITE_P(Pulls, SlingPreviewTest,
                         ::testing::Values(PullCase{"a full pull down and back", {-1.0f, -1.1f, 0}},
                                           PullCase{"a gentle pull straight down", {0, -0.6f, 0}},
                                           PullCase{"a pull to the right", {1.2f, -0.3f, 0}},
                                           PullCase{"a pull upward, shooting down", {0.2f, 0.9f, 0}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(SlingTest, ThePreviewBendsUnderGravityAndGrowsWithThePull) {
    TrajectoryPath* dots = nullptr;
    SlingedProyectile* stone = Stone({-1, -0.6f, 0}, dots);
    // About 0.57 long, so the preview reaches 0.57 / 1.5 * 4, about 1.5. The second pull is about
    // 1.41 long and reaches about 3.8.
    PullBy({-0.4f, -0.4f, 0});
    auto weak = DotPositions(*dots);
    PullBy({0, 0, 0});  // the finger is still down: pull further
    // The target is given from the anchor, because the pouch is already displaced and a pull
    // counted from it would add to the first one.
    Move(ScreenOf(sling->AnchorPos() + Vec3{-1.0f, -1.0f, 0}));
    world.Step(2);
    auto strong = DotPositions(*dots);
    ASSERT_EQ(weak.size(), 6u);
    ASSERT_EQ(strong.size(), 6u);
    Vec3 start = stone->transform().position();
    EXPECT_GT(Vec3::Distance(strong.back(), start), Vec3::Distance(weak.back(), start) * 1.5f);
    // The middle dot sits above the chord from the first to the last: the row arcs over.
    Vec3 a = strong.front(), b = strong.back(), m = strong[3];
    // The height of the straight line from the first dot to the last at the middle dot's x. The
    // shot goes diagonally, so the two ends differ in x and the division is sound.
    float chordY = a.y + (b.y - a.y) * (m.x - a.x) / (b.x - a.x);
    EXPECT_GT(m.y, chordY + 0.05f);
}

TEST_F(SlingTest, AReleaseAtNoPullIsNoShotAndTheStoneCanBePulledAgain) {
    TrajectoryPath* dots = nullptr;
    SlingedProyectile* stone = Stone({-1, -0.6f, 0}, dots);
    Vec3 rest = stone->transform().position();
    Listen();
    // The finger goes down and does not move, so the pouch stays on the anchor.
    Down(ScreenOf(sling->DragPointPosition()));
    world.Step(3);
    EXPECT_EQ(dots->VisibleDots(), 0) << "no pull, no preview";
    Release();
    // The sling still reports a release, with strength zero; it is the stone that must not count
    // it as a shot.
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].NormalizedMagnitude, 0);
    world.StepSeconds(1);
    EXPECT_EQ(stone->ShotsTaken(), 0);
    EXPECT_TRUE(stone->GetComponent<Rigidbody>()->isKinematic) << "still held";
    EXPECT_NEAR(Vec3::Distance(stone->transform().position(), rest), 0, 1e-5f);

    // The empty release must leave the stone ready, so a real pull straight after it has to fly.
    PullBy({-1, -1, 0});
    Release();
    world.StepSeconds(0.3);
    EXPECT_EQ(stone->ShotsTaken(), 1);
    EXPECT_GT(Vec3::Distance(stone->transform().position(), rest), 1.0f);
}

TEST_F(SlingTest, ADotRowShowsNoMoreDotsThanPointsAndHidesTheRestOfALongerRow) {
    GameObject* model = GameObject::Create("Dot");
    model->SetActive(false);
    auto* path = GameObject::Create("Preview")->AddComponent<TrajectoryPath>();
    path->dot = ObjectTemplate::Of(model);
    path->dotCount = 4;
    // Five points for four dots: the last point gets none.
    path->DrawPath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(path->dots.size(), 4u);
    EXPECT_EQ(path->VisibleDots(), 4);
    // Dot 3 sits on point 3, so the dots take the points one by one and are not spread over the
    // whole row.
    EXPECT_NEAR(path->dots[3]->transform().position().x, 3, 1e-6f);
    // Dots 2 and 3 still hold places from the longer row and must be hidden, or the old tail would
    // stay on screen.
    path->DrawPath({{0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(path->VisibleDots(), 2);
    path->ClearPath();
    EXPECT_EQ(path->VisibleDots(), 0);
    EXPECT_EQ(path->dots.size(), 4u) << "dots are made once and reused";
}

// The free kick: a curved path from the anchor to the goal's depth, one shot a level.
class FreeKickTest : public SlingTest {
protected:
    FreeKick::BallShooter* shooter = nullptr;
    TrayectoryProyectile* ball = nullptr;
    void SetUp() override {
        // The base part must run first, since it makes the sling and the anchor used below.
        SlingTest::SetUp();
        GameObject* goal = GameObject::Create("Goal");
        goal->transform().SetPosition({0, 0, 9});
        ball = GameObject::Create("Ball")->AddComponent<TrayectoryProyectile>();
        ball->speed = 10;
        shooter = GameObject::Create("Shooter")->AddComponent<FreeKick::BallShooter>();
        shooter->slingPull = sling;
        shooter->goal = &goal->transform();
        shooter->ball = ball;
        shooter->delayTimeShoot = 0.2f;
        // With the anchor at z = -1 and the goal at z = 9, the path is 10 deep. The pouch is left
        // at z = 0, so it no longer rests on the anchor.
        anchor->transform().SetPosition({-1, -1, -1});
        world.Step();
    }
};

TEST_F(FreeKickTest, TheBallPathBendsByTheCurveAndRunsToTheGoalsDepth) {
    auto straight = shooter->CalculateBallPath(0);
    // One point per unit of depth with both ends included: z from -1 to 9 makes 11.
    ASSERT_EQ(straight.size(), 11u);
    for (size_t i = 0; i < straight.size(); ++i) {
        EXPECT_NEAR(straight[i].x, -1, 1e-5f) << i;
        EXPECT_NEAR(straight[i].y, -1, 1e-5f) << i;
        EXPECT_NEAR(straight[i].z, -1 + static_cast<float>(i), 1e-5f) << i;
    }
    // The index equals g, the depth covered so far. One point near the start and the last one pin
    // the bend, which pushes x to the negative side for a positive curve.
    auto curved = shooter->CalculateBallPath(1);
    EXPECT_NEAR(curved[10].x, -1 - 18, 1e-4f) << "g = 10: (100 - 10) * 0.2 to the -x side";
    EXPECT_NEAR(curved[1].x, -1, 1e-5f) << "g = 1 = pathDepth: no bend";
}

TEST_F(FreeKickTest, OneShotALevelAfterItsDelay) {
    PullBy({0.3f, -1, 0});
    Release();
    // The shot is spent at the release itself, not when the ball starts to move, so a release
    // during the delay finds it already taken.
    EXPECT_TRUE(shooter->shootTaken);
    EXPECT_FALSE(ball->pathTween.isActive()) << "the shot waits for its delay";
    world.StepSeconds(0.3);
    ASSERT_TRUE(ball->pathTween.isActive());
    // A copy, so it can be compared after the second release.
    std::vector<Vec3> first = ball->Trayectory;
    // A pull to the other side, so that a second shot, if taken, would show as a different path.
    PullBy({-0.6f, -1, 0});
    Release();
    world.StepSeconds(0.3);
    EXPECT_EQ(ball->Trayectory, first) << "a second release is ignored";
    world.StepSeconds(5);
    EXPECT_NEAR(ball->transform().position().z, 9, 1e-3f) << "the ball ends at the goal's depth";
}

TEST_F(FreeKickTest, ATouchLetGoWithoutAPullIsNoKickAndTheShotStaysForAPull) {
    // SetUp moved the anchor to z = -1 and left the pouch at 0. Without this the tap would start
    // with the pouch a unit away from its anchor.
    pouch->transform().SetPosition(anchor->transform().position());  // at rest on the anchor
    Tap(ScreenOf(sling->DragPointPosition()));
    world.StepSeconds(0.3);
    EXPECT_FALSE(shooter->shootTaken);
    EXPECT_FALSE(ball->pathTween.isActive());
    PullBy({0.3f, -1, 0});
    Release();
    world.StepSeconds(0.3);
    EXPECT_TRUE(ball->pathTween.isActive()) << "the real pull still kicks";
}

// A ball kicked along +z on a screen that shows x and y: its picture runs up the screen.
TEST_F(FreeKickTest, TheBallsPictureShowsItsDepthAsHeight) {
    GameObject* picture = GameObject::Create("Picture", &ball->transform());
    // The picture is a child of the ball with an offset of -0.5 in z. That offset must survive,
    // while its y is replaced by the ball's height plus its depth.
    picture->transform().SetLocalPosition({0, 0, -0.5f});
    auto* view = picture->AddComponent<DepthView>();
    world.Step();
    Vec3 at = ball->transform().position();
    EXPECT_NEAR(picture->transform().position().x, at.x, 1e-5f);
    EXPECT_NEAR(picture->transform().position().y, at.y + at.z, 1e-5f);
    EXPECT_NEAR(picture->transform().position().z, at.z - 0.5f, 1e-5f) << "the picture keeps its own depth";
    // The first checks ran at the default scale, where a unit of depth counts as a full unit of
    // height.
    view->depthScale = 0.5f;
    ball->transform().SetPosition({2, 1, 4});
    world.Step();
    EXPECT_NEAR(picture->transform().position().x, 2, 1e-5f);
    EXPECT_NEAR(picture->transform().position().y, 3, 1e-5f) << "1 + 4 * 0.5";
}

// A ball meeting a stopping body on its way: the body is pushed on along the path, the ball
// leaves the path there and does not go on as a free body; a body on a layer that does not stop
// the ball is passed.
TEST_F(FreeKickTest, ABodyInTheWayIsPushedOnAndTheBallStopsThere) {
    // The same kick is run twice and the box's layer is the one thing that changes, so any
    // difference in the result comes from the layer.
    struct Case {
        const char* what;
        int boxLayer;
        bool stops;
    } cases[] = {{"a stopping layer", 0, true}, {"another layer", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* g = GameObject::Create("Kicked");
        g->SetActive(false);  // its body is there when it starts, as in a scene
        g->AddComponent<Rigidbody>()->useGravity = false;
        g->AddComponent<SphereCollider>()->radius = 0.2f;
        auto* kicked = g->AddComponent<TrayectoryProyectile>();
        // At speed 4 the path of 6 takes 1.5 seconds. The run below lasts 2.5, which leaves a
        // second to see whether the ball goes on past the end.
        kicked->speed = 4;
        g->SetActive(true);
        GameObject* box = GameObject::Create("Box");
        box->SetLayer(c.boxLayer);
        // The box's near face is at 3 - 0.3 = 2.7 and the ball's radius is 0.2, so they meet with
        // the ball's centre near z = 2.5, about 0.42 of the way.
        box->transform().SetPosition({5, 0, 3});
        auto* boxBody = box->AddComponent<Rigidbody>();
        // Without gravity on either body, the box stays in the ball's line until it is hit.
        boxBody->useGravity = false;
        box->AddComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
        world.Step();
        std::vector<Vec3> path;
        for (int i = 0; i <= 6; ++i) path.push_back({5, 0, static_cast<float>(i)});
        kicked->DoTrayectory(path);
        world.StepSeconds(2.5);
        if (c.stops) {
            EXPECT_FALSE(kicked->pathTween.isActive());
            EXPECT_GT(boxBody->velocity().z, 0.1f) << "pushed on along the path";
            EXPECT_LT(g->transform().position().z, 3) << "the ball stayed where it met the box";
            EXPECT_LT(kicked->Progress(), 0.6f);
        } else {
            EXPECT_NEAR(kicked->Progress(), 1, 1e-4f) << "the path was followed to its end";
            EXPECT_GT(g->transform().position().z, 6) << "and the ball went on beyond it";
        }
        // Both cases use the same place, so a box or ball left behind would stand in the next
        // kick's way.
        world.DestroyImmediate(g);
        world.DestroyImmediate(box);
        world.Step();
    }
}

TEST_F(FreeKickTest, APathTooShortIsRefusedWithItsErrorAndTheBallStays) {
    LogCapture log;
    // Placed away from the path's single point, so a ball that jumped to the start of the refused
    // path would show.
    ball->transform().SetPosition({5, 5, 5});
    // A single point has no length to travel. The call must log its error and leave both the tween
    // and the position alone.
    ball->DoTrayectory({{0, 0, 0}});
    EXPECT_TRUE(log.Contains(LogLevel::error, "Trayectory is too short for proyectile"));
    EXPECT_FALSE(ball->pathTween.isActive());
    EXPECT_NEAR(ball->transform().position().x, 5, 1e-6f);
}

}  // namespace
