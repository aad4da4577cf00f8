// Doodle dunk: a pen dragged by a scripted finger draws the ball's route with limited ink; the
// ball rolls along it and drops into real 3D physics on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/PathMeasure.h"
#include "game/minigames/motion/DoodleDunk.h"
#include "game/minigames/motion/ReachGoalAnswer.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame;
using namespace InGame::DoodleDunk;

// A test sets the ink prices if it needs other ones, calls Build, and then plays strokes with
// Grab, MoveTo and Release. The pointers are null until Build has run, and the counters are raised
// by the listeners that Build adds.
class DoodleDunkTest : public InputTest::PlayFixture {
protected:
    TouchSelectable* pen = nullptr;
    TouchDrawLine* line = nullptr;
    TrayectoryCharacter* walker = nullptr;
    Rigidbody* body = nullptr;
    Energy* ink = nullptr;
    EnergyBar* gauge = nullptr;
    UI::Image* gaugeImage = nullptr;
    DoodleDunkBall* ball = nullptr;
    GameObject* indicator = nullptr;
    int runs = 0, drops = 0, strandings = 0;
    // Taken inside the drop notice, because by the time a test looks at the ball it has already
    // fallen further.
    Vec3 droppedAt;

    // Everything wakes at once, its fields set, as a scene's objects do. The ink is priced by
    // length unless a test sets it up otherwise before Build().
    float inkPerUnit = 10, inkPerFrame = 0, initialInk = 100;

    void Build() {
        GameObject* root = GameObject::Create("Level");
        // Has to come before the first component is added below, otherwise parts could wake with
        // their links to one another still null.
        root->SetActive(false);
        // Pen and ball share this point, so a route drawn from the pen begins where the ball lies.
        Vec3 start{-1.5f, -1, 0};
        GameObject* penObject = Place("Pen", start, 0.4f);
        penObject->transform().SetParent(&root->transform());
        pen = penObject->AddComponent<TouchSelectable>();
        pen->dragWithFinger = true;
        pen->dragPlane = DragPlane::worldXY;
        GameObject* lo = GameObject::Create("Min", &root->transform());
        // With the other corner this makes a drawing area from -2 to 2 on both axes. The start
        // point lies inside it, half a unit from the left edge.
        lo->transform().SetPosition({-2, -2, 0});
        GameObject* hi = GameObject::Create("Max", &root->transform());
        hi->transform().SetPosition({2, 2, 0});
        line = GameObject::Create("Route", &root->transform())->AddComponent<TouchDrawLine>();
        line->selectable = pen;
        line->drawMinLimits = &lo->transform();
        line->drawMaxLimits = &hi->transform();

        GameObject* ballObject = GameObject::Create("Ball", &root->transform());
        ballObject->transform().SetPosition(start);
        body = ballObject->AddComponent<Rigidbody>();
        // Until the drop the walker moves the ball and physics leaves it alone. The drop flips
        // both this flag and gravity.
        body->isKinematic = true;
        body->useGravity = false;
        ballObject->AddComponent<SphereCollider>()->radius = 0.2f;
        walker = ballObject->AddComponent<TrayectoryCharacter>();
        walker->speed = 8;
        walker->continueDistance = 0.5f;

        ink = GameObject::Create("Ink", &root->transform())->AddComponent<Energy>();
        ink->line = line;
        // At the usual price of 10 a unit, 100 ink pays for a line of 10 units, far more than the
        // ordinary strokes here use.
        ink->inkPerUnitLength = inkPerUnit;
        ink->deltaDecreaseEnergy = inkPerFrame;
        ink->initialEnergy = initialInk;
        // Drawing starts the ink, as the level wires it.
        pen->OnSelect.Add(this, "ink", [this](const Finger&) { ink->StartDecrease(); });
        indicator = GameObject::Create("Gauge", &root->transform());
        gaugeImage = indicator->AddComponent<UI::Image>();
        gauge = indicator->AddComponent<EnergyBar>();
        gauge->energyManager = ink;

        ball = GameObject::Create("Glue", &root->transform())->AddComponent<DoodleDunkBall>();
        ball->ballRigidbody = body;
        ball->trayectoryCharacter = walker;
        ball->selectable = pen;
        ball->line = line;
        ball->energyIndicator = indicator;
        ball->energyManager = ink;
        ball->OnRunStart.AddListener(this, "run", std::function<void()>([this] { ++runs; }));
        ball->OnDropActions.AddListener(this, "drop", std::function<void()>([this] {
            ++drops;
            droppedAt = body->transform().position();
        }));
        ball->onStrandedActions.AddListener(this, "stranded", std::function<void()>([this] { ++strandings; }));
        // Comes after the last link is set. One frame then runs before a test touches the pen.
        root->SetActive(true);
        world.Step();
    }

    // Grabs the pen and moves it in `steps` even moves to `to`, one frame each.
    void Grab() { Down(ScreenOf(pen->transform().position())); }
    // The start is read once, before the pen moves, so the steps stay equal; reading it inside the
    // loop would make them uneven. Counting from 1 puts the last step exactly on the target. From
    // (-1.5, -1) to (0, -0.5) in 10 steps, each frame moves 0.15 across and 0.05 up.
    void MoveTo(Vec3 to, int steps) {
        Vec3 from = pen->transform().position();
        for (int i = 1; i <= steps; ++i) Move(ScreenOf(Vec3::Lerp(from, to, static_cast<float>(i) / steps)));
    }
    // Lifts at the pen's present place, so the release itself adds no further drag to the route.
    void Release() { Up(ScreenOf(pen->transform().position())); }
};

TEST_F(DoodleDunkTest, InkPerFrameLastsItsFramesAndThenRunsOutEveryFrame) {
    // With no price on length, what is used depends on the frame count alone, and no stroke is
    // needed.
    inkPerUnit = 0;
    inkPerFrame = 1;  // the defaults: 100 ink, 1 a frame
    Build();
    std::vector<float> fractions;
    int runOuts = 0;
    ink->OnEnergyUpdated.Add(this, "seen", [&](float f) { fractions.push_back(f); });
    ink->OnRunOutOffEnergy.Add(this, "out", [&] { ++runOuts; });
    world.Step(5);
    EXPECT_TRUE(fractions.empty()) << "nothing is used before the decrease starts";
    // Called directly, since this test never grabs the pen and so the OnSelect listener from Build
    // does not run.
    ink->StartDecrease();
    world.Step(100);
    ASSERT_EQ(fractions.size(), 100u);
    EXPECT_NEAR(fractions[0], 0.99f, 1e-5f);
    for (size_t i = 1; i < fractions.size(); ++i) EXPECT_NEAR(fractions[i - 1] - fractions[i], 0.01f, 1e-4f) << "frame " << i;
    EXPECT_NEAR(gaugeImage->fillAmount, fractions.back(), 1e-6f) << "the gauge shows what is left";
    // The hundredth frame takes the last ink and still counts as an update. The run-out notice
    // first comes on the frame after it, which is why the next three frames give exactly three.
    EXPECT_EQ(runOuts, 0);
    world.Step(3);
    EXPECT_EQ(fractions.size(), 100u) << "no decrease once used up";
    EXPECT_EQ(runOuts, 3) << "raised every frame while used up";
}

TEST_F(DoodleDunkTest, InkIsPaidAlongTheLineAsDrawnAndNotWhileTheFingerRests) {
    Build();
    Grab();
    // Up and down again: the ends are close, the line is long.
    MoveTo({-1.5f, 0.5f, 0}, 15);
    // The way up is 1.5 units and the way down about 1.58, so the line is near 3.1 long while its
    // ends are only half a unit apart. The 2.5 limit below therefore tells drawn length from the
    // distance between the ends, and about 31 ink is gone.
    MoveTo({-1.0f, -1.0f, 0}, 15);
    world.Step(2);
    float drawn = PathLength(line->Path);
    ASSERT_GT(drawn, 2.5f);
    EXPECT_NEAR(ink->MeasuredLength(), drawn, 1e-4f);
    EXPECT_NEAR(ink->currentEnergy, 100 - 10 * drawn, 1e-3f);
    EXPECT_NEAR(gaugeImage->fillAmount, ink->Fraction(), 1e-6f);
    float resting = ink->currentEnergy;
    world.Step(30);
    EXPECT_FLOAT_EQ(ink->currentEnergy, resting) << "a finger that does not move uses no ink";
}

TEST_F(DoodleDunkTest, ALineDrawnOutsideTheDrawingAreaStaysOnItsEdgeAndPaysOnlyForThat) {
    Build();
    Grab();
    MoveTo({-1.5f, -3.5f, 0}, 8);  // below the box
    // The finger travels 2.5 units down and 3 across, 5.5 in all. Held to the box, the line is 1
    // unit down to the edge and 3 along it, so about 40 ink is paid and not 55, and the length
    // stays under 4.1.
    MoveTo({1.5f, -3.5f, 0}, 20);  // along under it
    world.Step(2);
    for (const Vec3& p : line->Path) EXPECT_GE(p.y, -2 - 1e-4f) << "a point outside the box";
    EXPECT_NEAR(line->Path.back().y, -2, 1e-4f);
    EXPECT_NEAR(100 - ink->currentEnergy, 10 * PathLength(line->Path), 1e-3f) << "the ink of the line the box allowed";
    EXPECT_LT(PathLength(line->Path), 4.1f);
}

TEST_F(DoodleDunkTest, ATapRollsNothingAndLiftingAfterAStrokeRollsTheBall) {
    Build();
    Grab();
    Release();  // a route of one point
    // The frames give a wrongly started roll time to show. Drawing must still be open afterwards,
    // because the same ball is used for the real stroke below.
    world.Step(3);
    EXPECT_FALSE(ball->Rolling());
    EXPECT_TRUE(line->CanDraw());
    EXPECT_EQ(runs, 0);
    Grab();
    MoveTo({0, -0.5f, 0}, 10);
    Release();
    EXPECT_TRUE(ball->Rolling());
    EXPECT_TRUE(walker->Moving());
    EXPECT_FALSE(line->CanDraw()) << "no more drawing once the ball rolls";
    EXPECT_FALSE(indicator->activeSelf()) << "the ink indicator hides when the ball starts";
    EXPECT_EQ(runs, 1);
}

TEST_F(DoodleDunkTest, InkRunningOutDuringALongStrokeRollsTheBallAtOnce) {
    initialInk = 15;  // a line of a unit and a half
    Build();
    Grab();
    // The stroke is 3 units long in moves of 0.1, so the ink gives out about halfway and the later
    // moves find the pen already let go.
    MoveTo({1.5f, -1, 0}, 30);
    ASSERT_FALSE(pen->isSelected()) << "the stroke ended without the finger lifting";
    EXPECT_GE(line->Path.size(), 5u);
    EXPECT_TRUE(ball->Rolling());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(strandings, 0);
    // The route ends near where the ink did: one frame's drag at most past it.
    EXPECT_LT(PathLength(line->Path), 1.5f + 0.5f);
    // The last payment may take more than was left, so the energy can end a little below zero.
    EXPECT_LE(ink->currentEnergy, 0);
}

TEST_F(DoodleDunkTest, InkRunningOutOnAShortStrokeStrandsTheBallOnceAndEndsEveryNewStroke) {
    // At 10 a unit this covers 0.3 units, and the stroke below is 0.7 long.
    initialInk = 3;  // used up by the first point after the start
    Build();
    int grabs = 0;
    pen->OnSelect.Add(this, "grabs", [&](const Finger&) { ++grabs; });
    Grab();
    MoveTo({-0.8f, -1, 0}, 6);
    ASSERT_FALSE(pen->isSelected());
    EXPECT_EQ(line->Path.size(), 2u);
    EXPECT_FALSE(ball->Rolling()) << "the ball stays";
    EXPECT_EQ(strandings, 1) << "a ball that can never roll is reported, so the level can be lost";
    size_t points = line->Path.size();
    // The pen has been let go but the finger is still down, so it has to lift before it can grab
    // again.
    Release();
    Grab();
    EXPECT_EQ(grabs, 2) << "the pen may be grabbed again";
    world.Step();
    EXPECT_FALSE(pen->isSelected()) << "and the empty ink ends the stroke by the next frame";
    MoveTo({0, 0, 0}, 4);
    // Covers both halves of the second stroke: the new grab neither clears the old points nor adds
    // one, and the moves after it draw nothing.
    EXPECT_EQ(line->Path.size(), points) << "nothing more is drawn";
    EXPECT_EQ(strandings, 1) << "reported once";
    EXPECT_EQ(runs, 0);
}

TEST_F(DoodleDunkTest, NoInkAtAllEndsTheFirstStrokeAndShowsAnEmptyGauge) {
    initialInk = 0;
    Build();
    // No fraction is negative, so finding this value unchanged at the end proves that the notice
    // never came.
    float seen = -1;
    ink->OnEnergyUpdated.Add(this, "seen", [&](float f) { seen = f; });
    Grab();
    MoveTo({0, -1, 0}, 6);
    EXPECT_FALSE(pen->isSelected());
    EXPECT_EQ(strandings, 1);
    EXPECT_EQ(ink->Fraction(), 0.0f) << "no division by an empty well";
    EXPECT_EQ(seen, -1.0f) << "nothing was used, so nothing was updated";
}

TEST_F(DoodleDunkTest, AtTheRoutesEndTheBallFallsFreely) {
    Build();
    Grab();
    MoveTo({0, -0.5f, 0}, 10);
    Release();
    // The last two points give the direction in which the ball runs on past the end of the route.
    Vec3 end = line->Path.back(), before = line->Path[line->Path.size() - 2];
    ASSERT_TRUE(ball->Rolling());
    // The route is about 1.58 units and the run-on 0.5, which takes some 0.26 seconds at speed 8.
    // The ball has thus been falling for a while when the step ends, and the place of the drop is
    // checked through droppedAt.
    world.StepSeconds(0.6);  // about 2 units of route and run-on at 8 a second
    ASSERT_TRUE(ball->Dropped());
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(walker->Moving()) << "physics moves the ball now";
    Vec3 runOn = end + (end - before).Normalized() * walker->continueDistance;
    EXPECT_LT(Vec3::Distance(droppedAt, runOn), 1e-3f) << "it leaves where the route's run-on ends: at " << droppedAt.x << ", " << droppedAt.y << ", not " << runOn.x << ", " << runOn.y;
    world.StepSeconds(0.5);
    EXPECT_LT(body->transform().position().y, droppedAt.y - 0.8f) << "falling under gravity";
}

// The route walk judged: a dropped ball that comes to rest away from the basket has failed,
// one that lands in it has won, and one that has not set off is never judged.
struct Landing {
    const char* what;
    Vec3 ledge;      // a floor under the drop
    Vec3 basket;     // the goal
    bool right;
};

// Takes over Build and the stroke helpers unchanged and adds one Landing per run.
class DoodleDunkLandingTest : public DoodleDunkTest, public ::testing::WithParamInterface<Landing> {};

TEST_P(DoodleDunkLandingTest, TheDroppedBallIsJudgedWhereItSettles) {
    const Landing& c = GetParam();
    GameObject* ledge = GameObject::Create("Ledge");
    ledge->transform().SetPosition(c.ledge);
    ledge->AddComponent<BoxCollider>()->size = {3, 0.2f, 1};
    GameObject* goal = GameObject::Create("Basket");
    goal->transform().SetPosition(c.basket);
    Build();
    // Made after Build because it watches the ball's transform, which does not exist before then.
    auto* answer = GameObject::Create("Answer")->AddComponent<ReachGoalAnswer>();
    answer->walker = &body->transform();
    answer->goal = &goal->transform();
    answer->reachDistance = 0.35f;
    answer->settleSeconds = 0.6f;
    int right = 0, wrong = 0;
    answer->OnAnswerSubmitted.Add(this, "judged", [&](PuzzleAnswer* a) { a->Completed() ? ++right : ++wrong; });
    // Longer than the settle time of 0.6, so a ball lying still at the start would be judged by
    // now if stillness alone were enough.
    world.StepSeconds(2);
    EXPECT_EQ(right + wrong, 0) << c.what << ": a ball that has not set off is not judged";
    Grab();
    MoveTo({0, -0.5f, 0}, 10);
    Release();
    // Leaves room for the roll, the fall and the settle time together. The two checks after it
    // also catch a second verdict, since each count must match exactly.
    world.StepSeconds(4);
    EXPECT_EQ(right, c.right ? 1 : 0) << c.what;
    EXPECT_EQ(wrong, c.right ? 0 : 1) << c.what;
}

// The ledge top is at -1.7 and the ball's radius is 0.2, so it rests with its centre near y -1.5.
// It leaves the run-on at about x 0.47, which puts the second basket, at (0.5, -1.5), within the
// reach of 0.35 and the first one several units away.
INSTANTIATE_TEST_SUITE_P(Landings, DoodleDunkLandingTest,
                         ::testing::Values(Landing{"at rest on a ledge far from the basket", {0.8f, -1.8f, 0}, {3, 2, 0}, false},
                                           Landing{"into the basket on the ledge", {0.8f, -1.8f, 0}, {0.5f, -1.5f, 0}, true}));

}  // namespace
