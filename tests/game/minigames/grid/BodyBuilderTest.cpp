// The body-builder timing game on the virtual clock: bubbles spawned on rails (bends
// included) and caught by real 3D trigger zones, presses on the buttons, the judging of pops
// and misses with the cool-down between lives, both endings, and rails that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/render/TextLabel.h"
#include "game/minigames/grid/BodyBuilder.h"
#include "game/util/GameRandom.h"
#include "tests/support/Construction.h"

using namespace Engine;
using namespace InGame;
using namespace InGame::BodyBuilder;

namespace {

// Runs the timing game on a stepped world and checks what its manager counts and submits. Build
// assembles a bubble template, the manager, its life entries and the rails with their buttons, and
// hooks a listener that stores each submitted answer in the fixture's vectors. Tests then either
// step the world so that spawned bubbles travel through the button zones, or hand loose bubbles
// straight to the manager to judge pops and misses without rails. Build has to come before the
// steps that are to run the manager.
class BodyBuilderTest : public ::testing::Test {
protected:
    World world;
    LogCapture capture;
    BodyBuilderManager* manager = nullptr;
    std::vector<BodyBuilderButton*> buttons;
    std::vector<bool> submissions;
    std::vector<int> failedAtSubmission;
    std::vector<int> lifeActions;  // which entries ran, in order

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Utility::GameRandom::Seed(7);
        world.StepSeconds(1);  // clear of the first cool-down, which counts from the clock's zero
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    GameObject* Point(const std::string& name, Vec3 at) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        return g;
    }

    // Vertical rails from y = 3 down to y = -3, one unit apart in x, each with a button whose
    // zone spans y -1.5..-0.5. `bends` puts a bend at (x + 1, 0) on the rails listed.
    void Build(int railCount, int poses, int lives, float speed = 4, std::vector<int> bends = {},
               bool withEnds = true) {
        TestSupport::Construction made(world);
        auto* templ = GameObject::Create("Bubble");
        // The template stands at z = 500, far from the rails at z = 0, so it cannot enter a
        // button's zone itself.
        templ->transform().SetPosition({0, 0, 500});
        auto* body = templ->AddComponent<Rigidbody>();
        body->useGravity = false;
        templ->AddComponent<SphereCollider>()->radius = 0.2f;
        templ->AddComponent<BodyBuilderBubble>();

        manager = GameObject::Create("Poses")->AddComponent<BodyBuilderManager>();
        manager->posesCount = poses;
        manager->speed = speed;
        // A single pause makes the spawn times predictable: 0, 0.5, 1.0 s and so on. It also sets
        // the cool-down, 0.9 * 0.5 = 0.45 s.
        manager->timeIntervals = {0.5f};
        for (int i = 0; i < lives; ++i) {
            manager->lifesActions.emplace_back();
            // i is copied because the loop is over by the time a life is lost. Lives are spent
            // from the back, so with three lives the first loss records 2.
            manager->lifesActions.back().AddListener(this, "life" + std::to_string(i), [this, i] { lifeActions.push_back(i); });
        }
        for (int r = 0; r < railCount; ++r) {
            // Rail r stands at x = 3r. A bend reaches one unit sideways and a zone half a unit, so
            // neighbouring rails do not meet.
            const float x = static_cast<float>(r) * 3;
            BBRailInfo rail;
            if (withEnds) {
                rail.railStart = &Point("Start " + std::to_string(r), {x, 3, 0})->transform();
                rail.railEnd = &Point("End " + std::to_string(r), {x, -3, 0})->transform();
            }
            if (std::find(bends.begin(), bends.end(), r) != bends.end()) {
                rail.railPoints.push_back(&Point("Bend " + std::to_string(r), {x + 1, 0, 0})->transform());
            }
            rail.pose = static_cast<BBPoseType>(r + 1);
            rail.bubblePrefab = ObjectTemplate::Of(templ);
            auto* b = GameObject::Create("Button " + std::to_string(r));
            b->transform().SetPosition({x, -1, 0});
            auto* zone = b->AddComponent<BoxCollider>();
            zone->size = {1, 1, 1};
            // A trigger reports the overlap without pushing the bubble off its path.
            zone->isTrigger = true;
            auto* button = b->AddComponent<BodyBuilderButton>();
            button->detector = b->AddComponent<CollisionDetector>();
            rail.railButton = button;
            buttons.push_back(button);
            manager->rails.push_back(rail);
        }
        // The failure count is copied inside the callback, because misses counted right after the
        // answer would hide what it was at the moment of judging.
        manager->OnAnswerSubmitted.Add(this, "judged", [this](PuzzleAnswer* a) {
            submissions.push_back(a->Completed());
            failedAtSubmission.push_back(manager->PosesFailed);
        });
    }

    // Makes a bubble with no rail or body. Handing it to the manager sets the exact moment of a
    // pop or miss, with no trip to wait for.
    BodyBuilderBubble* LooseBubble(const std::string& name) {
        TestSupport::Construction made(world);
        return GameObject::Create(name)->AddComponent<BodyBuilderBubble>();
    }
};

// A second miss 0.3 s after the first falls inside the 0.45 s cool-down: it counts as a failed
// pose but costs no life. After 0.5 s the cool-down is over and the second life goes too.
TEST_F(BodyBuilderTest, MissesCloserThanTheCoolDownCostOneLife) {
    struct Case {
        double gap;
        int livesLost;
    };
    for (const Case c : {Case{0.3, 1}, Case{0.5, 2}}) {
        Build(0, 15, 3);
        world.Step();  // no rails: the routine does not run, the judging still does
        manager->OnBubbleMissed(LooseBubble("a"));
        world.StepSeconds(c.gap);
        manager->OnBubbleMissed(LooseBubble("b"));
        EXPECT_EQ(3 - manager->livesLeft, c.livesLost) << "gap " << c.gap;
        EXPECT_EQ(manager->PosesFailed, 2);
        EXPECT_EQ(lifeActions.front(), 2) << "the first life lost runs the last entry";
        EXPECT_FLOAT_EQ(manager->MistakeCoolDownTime(), 0.45f) << "nine tenths of the first pause";
        lifeActions.clear();
        world.DestroyImmediate(&manager->gameObject());
    }
}

// Pops and misses both resolve a pose: 13 + 1 = 14 of 15 submits nothing, and the fifteenth ends
// the game. The answer is right because a life is left, although two poses failed.
TEST_F(BodyBuilderTest, ThirteenPoppedAndTwoMissedIsRightAfterTheLastOne) {
    Build(0, 15, 3);
    auto* label = GameObject::Create("Progress")->AddComponent<TextLabel>();
    auto* progress = label->gameObject().AddComponent<BodyBuilderProgress>();
    progress->manager = manager;
    progress->progressText = label;
    world.Step();
    EXPECT_EQ(label->text, "0/15");
    for (int i = 0; i < 13; ++i) manager->OnBubblePopped(LooseBubble("p"));
    manager->OnBubbleMissed(LooseBubble("m1"));
    // 0.6 s outlasts the 0.45 s cool-down, so the second miss takes a life as well and 3 - 2 = 1
    // remains.
    world.StepSeconds(0.6);
    EXPECT_TRUE(submissions.empty());
    EXPECT_FLOAT_EQ(manager->NormalizedProgress(), 13.0f / 15.0f);
    EXPECT_EQ(label->text, "13/15");
    manager->OnBubbleMissed(LooseBubble("m2"));
    ASSERT_EQ(submissions, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(manager->NormalizedProgress(), 1.0f) << "the right submission fills the progress";
    EXPECT_EQ(manager->livesLeft, 1);
    EXPECT_FALSE(manager->playing);
}

// The rail runs from (0, 3) over (1, 0) to (0, -3). Each leg is the square root of 1 + 9, about
// 3.16 units, so at speed 2 the trip takes about 3.16 s, where a straight rail would take 3.
TEST_F(BodyBuilderTest, BubblesFollowTheirRailsAndArePoppedOldestFirstOnePerPress) {
    Build(1, 2, 3, /*speed=*/2, /*bends=*/{0});
    world.Step();
    ASSERT_EQ(manager->bubbles.size(), 1u);
    BodyBuilderBubble* first = manager->bubbles[0].Get();
    EXPECT_FLOAT_EQ(first->duration, 2 * std::sqrt(10.0f) / 2) << "the bend lengthens the trip";
    world.StepSeconds(std::sqrt(10.0f) / 2);
    EXPECT_NEAR(first->transform().position().x, 1, 0.05) << "half way, the bubble is at the bend";
    // Both bubbles inside the zone before any press.
    ASSERT_TRUE([&] {
        // A bubble that has left the zone stays queued, so two can wait although they spawn 0.5 s
        // apart. The 600 steps turn a bubble that does not arrive into a failure instead of an
        // endless loop.
        for (int i = 0; i < 600 && buttons[0]->bubbleQueue.size() < 2; ++i) world.Step();
        return buttons[0]->bubbleQueue.size() == 2;
    }()) << "both bubbles reach the zone";
    BodyBuilderBubble* second = manager->bubbles[1].Get();
    int right = 0;
    buttons[0]->OnRightTap.AddListener(this, "right", [&] { ++right; });
    buttons[0]->Press();
    EXPECT_TRUE(first->Popped());
    EXPECT_FALSE(second->Popped());
    buttons[0]->Press();
    EXPECT_TRUE(second->Popped());
    EXPECT_EQ(right, 2);
    EXPECT_EQ(submissions, std::vector<bool>{true});
    EXPECT_EQ(manager->PosesSucceeded, 2);
}

// After one step the bubble is still near y = 3, well above the zone's top at -0.5, so the queue
// is empty. The press raises both wrong-tap events and changes neither lives nor pose counts.
TEST_F(BodyBuilderTest, APressWithAnEmptyZoneIsAWrongTapThatCostsNothing) {
    Build(1, 3, 3);
    world.Step();
    int wrongTaps = 0, wrongTimings = 0;
    buttons[0]->OnWrongTap.AddListener(this, "wrong", [&] { ++wrongTaps; });
    buttons[0]->OnWrongTimming.Add(this, "timing", [&] { ++wrongTimings; });
    buttons[0]->Press();
    EXPECT_EQ(wrongTaps, 1);
    EXPECT_EQ(wrongTimings, 1);
    EXPECT_EQ(manager->livesLeft, 3);
    EXPECT_EQ(manager->PosesSucceeded + manager->PosesFailed, 0);
}

// The rail is 6 units long and the speed is 6, so the trip lasts 1 s. After 0.8 s the bubble is at
// 3 - 4.8 = -1.8, and even its upper edge at -1.6 is below the zone's end at -1.5.
TEST_F(BodyBuilderTest, ABubbleNoOnePressesIsMissedAtTheEndOfItsRail) {
    Build(1, 1, 3, /*speed=*/6);
    world.Step();
    ASSERT_EQ(manager->bubbles.size(), 1u);
    world.StepSeconds(0.8);
    EXPECT_FALSE(manager->bubbles[0]->Popped());
    EXPECT_EQ(buttons[0]->bubbleQueue.size(), 1u) << "leaving the zone keeps it queued";
    world.StepSeconds(0.5);
    // Popped() turns true for a miss as well, so it means resolved, not caught.
    EXPECT_TRUE(manager->bubbles[0]->Popped());
    EXPECT_TRUE(buttons[0]->bubbleQueue.empty()) << "a missed bubble leaves the queue";
    EXPECT_EQ(manager->livesLeft, 2);
    EXPECT_EQ(submissions, std::vector<bool>{true}) << "the only pose is resolved with lives left";
}

// At speed 1 a trip takes 6 s, so no bubble reaches its end by itself here. The loose bubble costs
// the only life and the wrong answer goes out with one failure counted; then the three bubbles
// under way are added, 1 + 3 = 4.
TEST_F(BodyBuilderTest, TheLastLifeLostTurnsEveryBubbleOnTheRailsIntoAMissAfterTheWrongAnswer) {
    Build(2, 10, 1, /*speed=*/1);
    world.StepSeconds(1.2);  // three bubbles on their way
    const int spawned = manager->PosesSpawned;
    ASSERT_GE(spawned, 2);
    manager->OnBubbleMissed(LooseBubble("lost"));
    ASSERT_EQ(submissions, std::vector<bool>{false});
    EXPECT_EQ(failedAtSubmission, std::vector<int>{1}) << "the answer is judged before the bubbles are counted";
    EXPECT_EQ(manager->PosesFailed, 1 + spawned);
    for (const auto& b : manager->bubbles) EXPECT_TRUE(b->Popped());
    for (auto* b : buttons) EXPECT_FALSE(b->ButtonActive());
    // At one spawn every 0.5 s, three seconds would bring about six more.
    world.StepSeconds(3);
    EXPECT_EQ(manager->PosesSpawned, spawned) << "spawning stops";
    EXPECT_EQ(manager->livesLeft, 0);
}

TEST_F(BodyBuilderTest, RailsWithFewerThanTwoPointsAreSaidAndLeftOut) {
    Build(2, 4, 3, 4, {}, /*withEnds=*/false);
    world.StepSeconds(3);
    EXPECT_EQ(manager->PosesSpawned, 0);
    EXPECT_FALSE(manager->playing);
    EXPECT_TRUE(capture.Contains(LogLevel::error, "rail 0 has fewer than two points")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "has no rail to send its bubbles along"));

    // One good rail among bad ones carries every bubble.
    capture.Clear();
    world.DestroyImmediate(&manager->gameObject());
    Build(1, 3, 3);
    {
        TestSupport::Construction more(world);
        BBRailInfo broken;
        broken.railStart = &Point("Lonely start", {9, 3, 0})->transform();
        broken.bubblePrefab = manager->rails[0].bubblePrefab;
        // In front, the one-point rail becomes rail 0 and moves the good one to index 1, where the
        // check on railStart looks for it. It is inserted before the world steps, so the manager
        // has not run yet.
        manager->rails.insert(manager->rails.begin(), broken);
    }
    world.StepSeconds(1.2);
    // Spawns fall at 0, 0.5 and 1.0 s, so all three poses are out by 1.2 s.
    EXPECT_EQ(manager->PosesSpawned, 3);
    for (const auto& b : manager->bubbles) EXPECT_EQ(b->railStart, manager->rails[1].railStart);
    EXPECT_TRUE(capture.Contains(LogLevel::error, "rail 0 has fewer than two points"));
}

}  // namespace
