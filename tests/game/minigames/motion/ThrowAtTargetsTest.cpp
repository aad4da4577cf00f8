// Throwing from a moving hand at several targets: a scripted finger on the sling, real 3D
// physics (no gravity: the lane is seen from above) and the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/motion/ThrowAtTargets.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame;
using InGame::SequencePuzzle::SequencedPuzzleManager;

// Carries its object up the screen at a steady speed, as a skater carries its hand.
struct Carrier : Component {
    // World units a second. It stays 0, a still hand, unless a test sets it.
    float speed = 0;
    // Scaled by the world's deltaTime, so the distance follows the virtual clock and not the
    // number of updates.
    void Update() override { transform().SetPosition(transform().position() + Vec3{0, speed * world().time().deltaTime, 0}); }
};

// SetUp builds the skater, sling, bag and a sleeping shot. A test then adds targets with Target,
// changes any field it needs, and calls Begin, which wires the puzzle and wakes the shot and
// answers. Target must come before Begin, which walks the list once, and ThrowAt needs the world
// Begin has started.
class ThrowAtTargetsTest : public InputTest::PlayFixture {
protected:
    SlingPull* sling = nullptr;
    SlingedProyectile* ball = nullptr;
    CarriedShot* shot = nullptr;
    Carrier* hand = nullptr;
    // In the order of the Target calls, so a test can pick a target by its index.
    std::vector<TargetHitAnswer*> targets;
    SequencedPuzzleManager* puzzle = nullptr;
    // Counted by listeners on the answers' and the shot's own events, apart from the puzzle's
    // tally, so a test can check both.
    int rightActions = 0, wrongActions = 0;

    // The sling's anchor and the hand share a parent that moves, as on the skater.
    void SetUp() override {
        GameObject* skater = GameObject::Create("Skater");
        skater->transform().SetPosition({0, -3, 0});
        hand = skater->AddComponent<Carrier>();
        GameObject* anchor = GameObject::Create("Anchor");
        anchor->transform().SetParent(&skater->transform(), false);
        anchor->transform().SetLocalPosition({0, 0.6f, 0});
        // The skater's y of -3 plus the anchor's 0.6 is -2.4, so the pouch starts exactly on the
        // anchor and the sling starts without pull.
        GameObject* pouch = Place("Pouch", {0, -2.4f, 0}, 0.4f);
        pouch->transform().SetParent(&skater->transform(), true);
        auto* selectable = pouch->AddComponent<TouchSelectable>();
        selectable->dragWithFinger = true;
        selectable->dragPlane = DragPlane::worldXY;
        sling = GameObject::Create("Sling")->AddComponent<SlingPull>();
        sling->selectable = selectable;
        sling->anchorPoint = &anchor->transform();
        sling->dragPoint = &pouch->transform();
        GameObject* rest = GameObject::Create("Rest");
        rest->transform().SetParent(&skater->transform(), false);
        // The same offset as the anchor's, so the waiting bag sits where the sling is at rest, at
        // y -2.4 before the hand moves.
        rest->transform().SetLocalPosition({0, 0.6f, 0});

        GameObject* b = GameObject::Create("Bag");
        b->transform().SetPosition({3, 3, 0});  // anywhere: the shot puts it in the hand
        auto* rb = b->AddComponent<Rigidbody>();
        rb->useGravity = false;
        b->AddComponent<SphereCollider>()->radius = 0.15f;
        ball = b->AddComponent<SlingedProyectile>();
        ball->sling = sling;
        ball->forceMultiplier = 300;

        GameObject* s = GameObject::Create("Shot");
        s->SetActive(false);  // wakes once its fields are set, as a scene's objects do
        shot = s->AddComponent<CarriedShot>();
        shot->projectile = ball;
        shot->restPoint = &rest->transform();
        // A throw that touches nothing is a miss after 1.5 seconds, and the bag is back 0.4 later.
        // The waits in the tests are sized to these two numbers.
        shot->missAfter = 1.5f;
        shot->resetDelay = 0.4f;
        shot->onIncorrectActions.AddListener(this, "wrong", std::function<void()>([this] { ++wrongActions; }));
    }

    TargetHitAnswer* Target(const char* name, Vec3 at, bool trigger) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        g->transform().SetPosition(at);
        auto* c = g->AddComponent<SphereCollider>();
        c->radius = 0.35f;
        c->isTrigger = trigger;
        auto* detector = g->AddComponent<CollisionDetector>();
        // The answer lives on an object of its own, so hiding a hit target does not switch its
        // answer off.
        GameObject* a = GameObject::Create((std::string(name) + " Answer").c_str());
        // Unlike the target, the answer is left asleep until Begin, so a test can still set
        // hideAfter or clear the shot before it starts.
        a->SetActive(false);
        auto* answer = a->AddComponent<TargetHitAnswer>();
        answer->shot = shot;
        answer->targetDetector = detector;
        answer->onCorrectActions.AddListener(this, "right", std::function<void()>([this] { ++rightActions; }));
        g->SetActive(true);
        targets.push_back(answer);
        return answer;
    }

    // Starts everything, the puzzle counting the targets in any order and the misses as wrong.
    void Begin(int acceptedWrong = 5) {
        puzzle = GameObject::Create("Puzzle")->AddComponent<SequencedPuzzleManager>();
        for (auto* t : targets) puzzle->sequencedAnswers.emplace_back(t);
        // The shot is itself an answer to the puzzle: a miss is how it answers wrong.
        puzzle->wrongAnswers.emplace_back(shot);
        puzzle->mustAnswerInOrder = false;
        puzzle->canLose = true;
        // How many wrong answers are forgiven. With 1 the first miss passes and the second loses;
        // the default of 5 keeps losing out of the way of the other tests.
        puzzle->acceptedWrongCount = acceptedWrong;
        shot->gameObject().SetActive(true);
        for (auto* t : targets) t->gameObject().SetActive(true);
        // One step lets the woken objects start before a finger touches the sling.
        world.Step();
    }

    // Pulls the pouch straight back from where `at` lies and lets go.
    void ThrowAt(Vec3 at, float strength = 1) {
        // Read at the moment of the throw, since the pouch rides with the hand.
        Vec3 from = sling->DragPointPosition();
        // Points from the target to the bag and on past it. With the bag at (0, -2.4) and the
        // target at (0, 2) it is straight down, as long as maxPull when strength is 1.
        Vec3 pull = (ball->transform().position() - at).Normalized() * (strength * sling->maxPull);
        Down(ScreenOf(from));
        for (int i = 1; i <= 4; ++i) Move(ScreenOf(from + pull * (static_cast<float>(i) / 4)));
        world.Step(2);
        // Lets go where the pouch really is, which the moving hand may have shifted from the last
        // finger position, so the release itself adds no pull.
        Up(ScreenOf(sling->DragPointPosition()));
    }
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        // The condition is tested before each step, so one already true costs no time. At 60 steps
        // a second, 0.5 seconds allows 30 steps.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) world.Step();
        return done();
    }
    Vec3 Rest() const { return shot->RestPosition(); }
};

TEST_F(ThrowAtTargetsTest, WhileItWaitsTheBagRidesInTheMovingHand) {
    Target("Balloon", {0, 2, 0}, true);
    hand->speed = 0.8f;
    Begin();
    for (int i = 0; i < 30; ++i) {
        world.Step();
        // Checked every frame because a bag lagging one frame would be 0.8 / 60, about 0.013,
        // behind: far above this tolerance.
        EXPECT_LT(Vec3::Distance(ball->transform().position(), Rest()), 1e-4f) << "frame " << i;
    }
    // Thirty frames at 0.8 a second carry the hand about 0.4 up; 0.3 leaves a margin.
    EXPECT_GT(Rest().y, -2.4f + 0.3f) << "the hand did move";
    EXPECT_EQ(shot->State(), CarriedShot::ShotState::waiting);
    EXPECT_EQ(puzzle->Progress(), 0);
}

// Each target once, in any order; a second hit of a target already hit counts nothing. For
// targets that let the bag through and solid ones alike.
class ThrowAtTargetKindsTest : public ThrowAtTargetsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ThrowAtTargetKindsTest, ThreeTargetsCountInAnyOrderOnceEachAndTheLastWins) {
    Vec3 spots[] = {{-1.2f, 1, 0}, {0, 1.5f, 0}, {1.2f, 1, 0}};
    for (int i = 0; i < 3; ++i) Target(("Target " + std::to_string(i)).c_str(), spots[i], GetParam())->hideAfter = -1;
    Begin();
    struct Throw {
        int target;
        // The puzzle's progress once this throw is over, as a count of targets hit. Target 2 comes
        // twice and leaves it at 1, and the order 2, 0, 1 differs from the list's.
        float progress;
    } throws[] = {{2, 1}, {2, 1}, {0, 2}, {1, 3}};
    for (const auto& t : throws) {
        SCOPED_TRACE("at target " + std::to_string(t.target));
        ThrowAt(targets[static_cast<size_t>(t.target)]->Target()->transform().position());
        // Three seconds cover the longest throw, 1.5 of flight and 0.4 until the reset. The next
        // throw needs the bag in the hand.
        ASSERT_TRUE(StepUntil([&] { return shot->State() == CarriedShot::ShotState::waiting; }, 3)) << "the bag came back";
        EXPECT_FLOAT_EQ(puzzle->Progress(), t.progress);
    }
    EXPECT_TRUE(puzzle->IsFinished());
    EXPECT_EQ(rightActions, 3);
    EXPECT_EQ(shot->Misses(), 1) << "the second throw at a target already hit flew on: a miss";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThrowAtTargetKindsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Triggers" : "Solid"; });

TEST_F(ThrowAtTargetsTest, AMissIsWrongAndTheBagComesBackToWhereTheHandIsNow) {
    Target("Balloon", {2, 2, 0}, true);
    hand->speed = 0.5f;
    Begin();
    // The balloon is up on the right and this throw goes up to the left, so only the clock can end
    // it.
    ThrowAt({-2, 2, 0});
    ASSERT_TRUE(StepUntil([&] { return shot->State() == CarriedShot::ShotState::flying; }, 0.5));
    world.Step(10);
    EXPECT_GT(Vec3::Distance(ball->transform().position(), Rest()), 0.2f) << "it left the hand";
    ASSERT_TRUE(StepUntil([&] { return shot->State() == CarriedShot::ShotState::resetting; }, 2));
    // One miss seen in three places: the shot's count, its event and the puzzle's tally.
    EXPECT_EQ(shot->Misses(), 1);
    EXPECT_EQ(wrongActions, 1);
    EXPECT_EQ(puzzle->wrongCount, 1);
    ASSERT_TRUE(StepUntil([&] { return shot->State() == CarriedShot::ShotState::waiting; }, 1));
    world.Step();
    // The hand has moved on at 0.5 a second since the throw, so a bag returned to where it was
    // thrown from would fail here.
    EXPECT_LT(Vec3::Distance(ball->transform().position(), Rest()), 1e-4f);
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->isKinematic) << "held still for the next throw";
    EXPECT_EQ(puzzle->Progress(), 0);
}

TEST_F(ThrowAtTargetsTest, AFenceEndsAMissAtOnceAndTooManyMissesLose) {
    Target("Balloon", {2, 2, 0}, true);
    GameObject* fence = GameObject::Create("Fence");
    fence->transform().SetPosition({0, 1, 0});
    // Centred at y 1 and 0.3 high, its lower face is at 0.85. The bag, 0.15 in radius, stops with
    // its centre near 0.7, hence the 0.5 checked below.
    fence->AddComponent<BoxCollider>()->size = {10, 0.3f, 2};
    shot->missDetector = fence->AddComponent<CollisionDetector>();
    Begin(/*acceptedWrong=*/1);
    for (int i = 0; i < 2; ++i) {
        // Taken before the pull, so the time measured includes the drag and the check is the
        // stricter for it.
        double thrown = world.time().time;
        ThrowAt({0, 2, 0});
        ASSERT_TRUE(StepUntil([&] { return shot->Misses() == i + 1; }, 1));
        EXPECT_LT(world.time().time - thrown, shot->missAfter) << "the fence, not the clock";
        world.Step(10);
        EXPECT_GT(ball->transform().position().y, 0.5f) << "it stays at the fence, not bouncing back";
        // The result is not asserted: after the second miss the puzzle is over and no further
        // throw needs the bag.
        StepUntil([&] { return shot->State() == CarriedShot::ShotState::waiting; }, 1);
    }
    EXPECT_TRUE(puzzle->IsFinished()) << "lost at the second miss";
    EXPECT_EQ(puzzle->Progress(), 0);
}

// The sling let go again while the bag lies at the fence: the bag stays there and counts nothing.
TEST_F(ThrowAtTargetsTest, AThrowWhileTheBagIsAwayMovesItNot) {
    // Its top is at 0.75, below the fence's lower face, so the fence does not shield it from a bag
    // lying there.
    TargetHitAnswer* balloon = Target("Balloon", {-1.5f, 0.4f, 0}, true);
    GameObject* fence = GameObject::Create("Fence");
    fence->transform().SetPosition({0, 1, 0});
    fence->AddComponent<BoxCollider>()->size = {10, 0.3f, 2};
    shot->missDetector = fence->AddComponent<CollisionDetector>();
    // Long enough that the bag is still away when the test ends: the waits after the miss add up
    // to little more than 1.5 seconds.
    shot->resetDelay = 3;
    Begin();
    ThrowAt({0, 2, 0});
    ASSERT_TRUE(StepUntil([&] { return shot->Misses() == 1; }, 1));
    world.Step(3);
    Vec3 lying = ball->transform().position();
    world.StepSeconds(0.5);  // the pouch glides back to the anchor
    ThrowAt({-1.5f, 0.4f, 0});  // from where the bag lies, at the balloon
    world.StepSeconds(1);
    EXPECT_LT(Vec3::Distance(ball->transform().position(), lying), 1e-3f);
    EXPECT_FALSE(balloon->Completed());
    EXPECT_EQ(shot->Misses(), 1);
}

TEST_F(ThrowAtTargetsTest, CarriedThroughATargetInTheHandHitsNothing) {
    TargetHitAnswer* balloon = Target("Balloon", {0, -1, 0}, true);
    // From y -2.4 the hand meets the balloon at -1 after 0.7 seconds and passes 0 after 1.2, well
    // within the 3 allowed.
    hand->speed = 2;
    Begin();
    StepUntil([&] { return Rest().y > 0; }, 3);
    ASSERT_GT(Rest().y, 0) << "the hand went through the balloon";
    EXPECT_FALSE(balloon->Completed());
    EXPECT_EQ(rightActions, 0);
}

TEST_F(ThrowAtTargetsTest, AHitTargetGoesAwayAfterItsBurst) {
    TargetHitAnswer* balloon = Target("Balloon", {0, 1, 0}, true);
    balloon->hideAfter = 0.3f;
    Begin();
    ThrowAt({0, 1, 0});
    ASSERT_TRUE(StepUntil([&] { return balloon->Completed(); }, 1.5));
    EXPECT_TRUE(balloon->Target()->activeSelf()) << "the burst shows first";
    // Just past the 0.3 of hideAfter, counted from the hit.
    world.StepSeconds(0.35);
    EXPECT_FALSE(balloon->Target()->activeSelf());
}

// Bad input: an answer or shot missing its parts says so once and never counts.
TEST_F(ThrowAtTargetsTest, MissingPartsAreReportedAndCountNothing) {
    // Opened before Begin, so errors logged while the objects wake are caught too.
    LogCapture log;
    TargetHitAnswer* loose = Target("Loose", {0, 1, 0}, true);
    loose->shot = nullptr;
    // Only the shot loses its bag. The fixture's own pointer still holds it, so ThrowAt can aim
    // and pull as usual.
    shot->projectile = nullptr;
    Begin();
    ThrowAt({0, 1, 0});
    // Longer than missAfter, so a miss wrongly counted by the clock would have shown by now.
    world.StepSeconds(2);
    EXPECT_TRUE(log.Contains(LogLevel::error, "needs a shot and a targetDetector"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "has no projectile"));
    EXPECT_FALSE(loose->Completed());
    EXPECT_EQ(shot->Misses(), 0);
}

}  // namespace
