// The meadow's motion levels played in process as a player plays them: a finger on the sling,
// strokes on the drawing area, real physics on the virtual clock, a wrong move first in each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/PathMeasure.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/motion/DoodleDunk.h"
#include "game/minigames/motion/DrawPlatforms.h"
#include "game/minigames/motion/Movers.h"
#include "game/minigames/motion/ProjectileHitAnswer.h"
#include "game/minigames/motion/ReachGoalAnswer.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/motion/ThrowAtTargets.h"
#include "engine/animation/Animator.h"
#include "game/minigames/motion/TouchDraw.h"
#include "tests/support/ScenePlay.h"

using Engine::Vec3;
using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class MotionPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    // Boots with a save at the level whose minigame is `scene`, and waits for it to start.
    void PlayLevel(const std::string& scene) { ASSERT_TRUE(play.PlayLevelOf(scene)); }
    SequencedPuzzleManager* Puzzle() { return play.Get<SequencedPuzzleManager>("Puzzle"); }
    // The story moves on from the level the test began in (to the next one, or to its end).
    ::testing::AssertionResult MovedOn(double seconds = 20) {
        return play.Until([&] { return !(play.CurrentLevel() == start_); }, "the story moving on from the level", seconds);
    }
    Data::LevelId start_;
};

TEST_F(MotionPlayTest, TheSlingMissesWithAWeakPullAndHitsWhereThePreviewShows) {
    PlayLevel("Mini_MeadowSling");
    start_ = play.CurrentLevel();
    auto* sling = play.Get<InGame::SlingPull>("Sling");
    auto* stone = play.Get<InGame::SlingedProyectile>("Stone");
    auto* shot = play.Get<InGame::ProjectileHitAnswer>("Shot");
    ASSERT_TRUE(sling && stone && shot);
    Vec3 grab = sling->DragPointPosition();

    // A weak pull: the pebble drops short, the try is lost and the pebble comes back.
    ASSERT_TRUE(play.Stroke({grab, grab + Vec3{-0.2f, -0.2f, 0}, grab + Vec3{-0.3f, -0.3f, 0}}, 3));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->wrongCount == 1; }, "the short shot judged a miss", 5));
    ASSERT_TRUE(play.Until([&] { return shot->State() == InGame::ProjectileHitAnswer::ShotState::waiting; }, "the pebble back", 3));
    // The preview is asked at once, in the frame the pebble is put back, before any physics
    // step has moved its body there: it must start from the pebble all the same.
    EXPECT_FALSE(play.Find("Pebble 3")) << "one pebble icon fewer";
    EXPECT_TRUE(play.Find("Pebble 2"));

    // The pull whose predicted flight passes through the target's centre.
    Vec3 target = play.Find("Target")->transform().position();
    Vec3 best;
    float closest = 1e9f;
    for (float x = 0.3f; x <= 1.5f; x += 0.02f) {
        for (float y = 0.3f; y <= 1.5f; y += 0.02f) {
            Vec3 shoot{x, y, 0};
            if (shoot.Length() > sling->maxPull) continue;
            auto flight = stone->PredictedFlight({shoot, shoot.Length() / sling->maxPull}, 150);
            flight.insert(flight.begin(), stone->transform().position());
            float d = Engine::DistanceToPath(flight, target);
            if (d < closest) closest = d, best = shoot;
        }
    }
    ASSERT_LT(closest, 0.1f) << "some pull reaches the target at " << target.x << ", " << target.y << " from "
                             << stone->transform().position().x << ", " << stone->transform().position().y;
    Vec3 pulled = sling->AnchorPos() - best;
    std::vector<Vec3> stroke;
    for (int i = 0; i <= 6; ++i) stroke.push_back(Vec3::Lerp(grab, pulled, i / 6.0f));
    for (int i = 0; i < 4; ++i) stroke.push_back(pulled);
    ASSERT_TRUE(play.Stroke(stroke, 3));
    ASSERT_TRUE(play.Until([&] { return shot->Completed(); }, "the aimed pebble hitting the target", 3));
    ASSERT_TRUE(MovedOn());
}

TEST_F(MotionPlayTest, ASecondLineLosesTheBridgeLevelAndOneGoodLineWinsIt) {
    PlayLevel("Mini_MeadowPlatforms");
    start_ = play.CurrentLevel();
    auto* limit = play.Get<InGame::DrawPlatforms::DrawPlatformAttemptAnswer>("Line Limit");
    ASSERT_NE(limit, nullptr);
    // A stroke off the drawing area is no line and uses none up.
    ASSERT_TRUE(play.Stroke({{-2.0f, 3.6f, 0}, {-1.0f, 3.7f, 0}, {0, 3.6f, 0}}, 2));
    EXPECT_EQ(limit->currentLinesDrawn, 0);
    // A line that helps nothing is the one line allowed; the next one loses.
    ASSERT_TRUE(play.Stroke({{-1.5f, 0.8f, 0}, {-0.8f, 1.0f, 0}}, 2));
    EXPECT_EQ(limit->LinesLeft(), 0);
    EXPECT_FALSE(play.Find("Pencil 1")) << "the line icon is used up";
    ASSERT_TRUE(play.Stroke({{0.5f, 0.8f, 0}, {1.2f, 1.0f, 0}}, 2));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the level lost", 2));
    ASSERT_TRUE(play.ToMinigame("Mini_MeadowPlatforms")) << "the lost level is played again";

    // One line from the hedgehog's ledge down to the far one: it walks home over it.
    std::vector<Vec3> bridge;
    for (int i = 0; i <= 10; ++i) bridge.push_back(Vec3::Lerp({-0.95f, -1.04f, 0}, {1.25f, -2.24f, 0}, i / 10.0f));
    ASSERT_TRUE(play.Stroke(bridge, 2));
    ASSERT_TRUE(MovedOn(30));
}

TEST_F(MotionPlayTest, ATapRunsNothingThornsLoseAndAWayRoundThemWins) {
    PlayLevel("Mini_MeadowRoute");
    start_ = play.CurrentLevel();
    auto* walker = play.Get<InGame::TrayectoryCharacter>("Ladybug");
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(play.Tap("Pen"));  // a route of one point
    play.Seconds(0.5);
    EXPECT_FALSE(walker->Moving()) << "a tap runs nothing";
    Vec3 from = play.Find("Pen")->transform().position();
    Vec3 goal = play.Find("Goal")->transform().position();
    std::vector<Vec3> straight;
    for (int i = 0; i <= 16; ++i) straight.push_back(Vec3::Lerp(from, goal, i / 16.0f));
    ASSERT_TRUE(play.Stroke(straight, 2));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the ladybug lost in the thorns", 6));
    ASSERT_TRUE(play.ToMinigame("Mini_MeadowRoute"));

    // Round the right of the thorns.
    from = play.Find("Pen")->transform().position();
    std::vector<Vec3> round;
    for (Vec3 corner : {Vec3{1.6f, -2.2f, 0}, Vec3{1.8f, 0.2f, 0}, goal}) {
        Vec3 start = round.empty() ? from : round.back();
        for (int i = 1; i <= 8; ++i) round.push_back(Vec3::Lerp(start, corner, i / 8.0f));
    }
    round.insert(round.begin(), from);
    ASSERT_TRUE(play.Stroke(round, 2));
    ASSERT_TRUE(MovedOn(20));
}

TEST_F(MotionPlayTest, ADropBeforeAimingIsLostAndTheMushroomUnderTheFallBouncesTheAcornHome) {
    PlayLevel("Mini_MeadowBounce");
    start_ = play.CurrentLevel();
    auto* bouncer = play.Get<InGame::Bouncer>("Mushroom");
    ASSERT_NE(bouncer, nullptr);
    ASSERT_TRUE(play.Tap("Chute"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the acorn lost past the mushroom", 5));
    EXPECT_EQ(bouncer->Bounces(), 0);
    ASSERT_TRUE(play.ToMinigame("Mini_MeadowBounce"));

    // Dragged past its box, the mushroom stops at the box's edge; then under the acorn's fall.
    bouncer = play.Get<InGame::Bouncer>("Mushroom");
    Vec3 at = bouncer->transform().position();
    ASSERT_TRUE(play.Stroke({at, at + Vec3{0, 3, 0}, at + Vec3{0, 4, 0}}, 3));
    EXPECT_NEAR(bouncer->transform().position().y, play.Find("High")->transform().position().y, 1e-3f);
    at = bouncer->transform().position();
    std::vector<Vec3> place;
    for (int i = 0; i <= 8; ++i) place.push_back(Vec3::Lerp(at, {-0.25f, -2.8f, at.z}, i / 8.0f));
    ASSERT_TRUE(play.Stroke(place, 3));
    ASSERT_TRUE(play.Tap("Chute"));
    ASSERT_TRUE(play.Until([&] { return bouncer->Bounces() >= 1; }, "the acorn bouncing", 4));
    ASSERT_TRUE(MovedOn(10));
}

// The route in even finger steps: one straight through the bees, one round them; both end in a
// level stretch whose run-on stops over the basket.
std::vector<Vec3> Through(std::vector<Vec3> corners, std::vector<int> steps) {
    std::vector<Vec3> route{corners[0]};
    for (size_t i = 1; i < corners.size(); ++i) {
        for (int k = 1; k <= steps[i - 1]; ++k) route.push_back(Vec3::Lerp(corners[i - 1], corners[i], static_cast<float>(k) / steps[i - 1]));
    }
    return route;
}

TEST_F(MotionPlayTest, ATapRollsNothingTheBeesStopAStraightRouteAndOneRoundThemDunksTheBall) {
    PlayLevel("Mini_PlaygroundDunk");
    start_ = play.CurrentLevel();
    auto* ball = play.Get<InGame::DoodleDunk::DoodleDunkBall>("Ball");
    auto* ink = play.Get<InGame::DoodleDunk::Energy>("Route");
    ASSERT_TRUE(ball && ink);
    ASSERT_TRUE(play.Tap("Pen"));
    play.Seconds(0.5);
    EXPECT_FALSE(ball->Rolling()) << "a tap rolls nothing";
    EXPECT_FLOAT_EQ(ink->currentEnergy, ink->initialEnergy) << "and uses no ink";
    Vec3 pen = play.Find("Pen")->transform().position();
    ASSERT_TRUE(play.Stroke(Through({pen, {0.15f, -1.35f, 0}, {0.85f, -1.35f, 0}}, {12, 2}), 2));
    EXPECT_LT(ink->currentEnergy, ink->initialEnergy) << "the stroke used ink";
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the ball lost in the bees", 6));
    EXPECT_FALSE(ball->Dropped());
    ASSERT_TRUE(play.ToMinigame("Mini_PlaygroundDunk"));

    pen = play.Find("Pen")->transform().position();
    ASSERT_TRUE(play.Stroke(Through({pen, {-1.65f, -0.5f, 0}, {0.15f, -1.35f, 0}, {0.85f, -1.35f, 0}}, {8, 6, 2}), 2));
    ball = play.Get<InGame::DoodleDunk::DoodleDunkBall>("Ball");
    ASSERT_TRUE(play.Until([&] { return ball->Dropped(); }, "the ball leaving the route", 6));
    ASSERT_TRUE(MovedOn(20));
}

// The free kick runs into the screen; its pictures show depth as height. A touch let go where it
// began is no kick, a straight kick stops at the boxes, a kick curled left goes in.
TEST_F(MotionPlayTest, ATouchIsNoKickAStraightKickHitsTheBoxesAndACurlScores) {
    PlayLevel("Mini_PlaygroundKick");
    start_ = play.CurrentLevel();
    auto* shooter = play.Get<InGame::FreeKick::BallShooter>("Kick");
    auto* ball = play.Get<InGame::TrayectoryProyectile>("Ball");
    ASSERT_TRUE(shooter && ball);
    ASSERT_TRUE(play.Tap("Kick Ring"));
    play.Seconds(0.5);
    EXPECT_FALSE(shooter->shootTaken) << "a touch is no kick";
    Vec3 anchor = play.Find("Anchor")->transform().position();
    auto kick = [&](Vec3 pull) {
        std::vector<Vec3> stroke;
        for (int i = 0; i <= 6; ++i) stroke.push_back(anchor + pull * (static_cast<float>(i) / 6));
        for (int i = 0; i < 3; ++i) stroke.push_back(anchor + pull);
        return play.Stroke(stroke, 3);
    };
    ASSERT_TRUE(kick({0, -1.2f, 0}));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the straight kick stopped by the boxes", 6));
    Vec3 stopped = ball->transform().position();
    EXPECT_LT(stopped.z, play.Find("Goal")->transform().position().z - 2) << "it never reached the goal";
    ASSERT_TRUE(play.ToMinigame("Mini_PlaygroundKick"));

    ASSERT_TRUE(kick({1.1f, -0.85f, 0}));
    ball = play.Get<InGame::TrayectoryProyectile>("Ball");
    float widest = 0;
    ASSERT_TRUE(play.Until([&] {
        widest = std::min(widest, ball->transform().position().x);
        return Puzzle()->IsFinished();
    }, "the curled kick judged", 6));
    EXPECT_LT(widest, -1.0f) << "it went round the left of the boxes";
    ASSERT_TRUE(MovedOn(20));
}

// The skater: throws that miss lose the level, throws led ahead of the drifting balloons pop them.
TEST_F(MotionPlayTest, ThreeMissesLoseTheSkateAndThrowsLedAheadOfTheBalloonsPopThemAll) {
    PlayLevel("Mini_PlaygroundSkate");
    start_ = play.CurrentLevel();
    auto* sling = play.Get<InGame::SlingPull>("Sling");
    auto* shot = play.Get<InGame::CarriedShot>("Shot");
    auto* inky = play.Get<Engine::Animator>("Minigame/Inky Picture");
    auto* skater = play.Get<InGame::RollerBlade::RollerBladeCharacter>("Minigame/Inky");
    auto* body = play.Get<Engine::Transform>("Minigame/Inky Picture/Body");
    ASSERT_TRUE(sling && shot && inky && skater && body);
    auto waiting = [&] { return shot->State() == InGame::CarriedShot::ShotState::waiting && !sling->resetTween.isActive(); };
    // Pulled `pull` from the pouch and let go after `hold` frames held there.
    auto pullBy = [&](Vec3 pull, int hold) {
        Vec3 grab = sling->DragPointPosition();
        std::vector<Vec3> stroke;
        for (int i = 0; i <= 4; ++i) stroke.push_back(grab + pull * (static_cast<float>(i) / 4));
        for (int i = 0; i < hold; ++i) stroke.push_back(grab + pull);
        return play.Stroke(stroke, 2);
    };

    // Pulled to the right, the bag flies off to the left below every balloon; Inky leans that way.
    for (int miss = 1; miss <= 3; ++miss) {
        ASSERT_TRUE(play.Until(waiting, "the bag back in the hand", 4));
        if (miss == 1) {
            Vec3 grab = sling->DragPointPosition();
            ASSERT_TRUE(play.Stroke({grab, grab + Vec3{0.5f, 0, 0}, grab + Vec3{1.0f, 0, 0}, grab + Vec3{1.0f, 0, 0}}, 6));
            EXPECT_LT(skater->Blend(), 0.2f) << "the pull's sideways part";
            // Mostly the left lean (15 degrees and more), a little of the stride's sway (4 at most).
            EXPECT_GT(body->localEulerAngles().z, 8.0f) << "Inky leans into the throw";
        } else {
            ASSERT_TRUE(pullBy({1.0f, -0.1f, 0}, 8));
        }
        ASSERT_TRUE(play.Until([&] { return shot->Misses() == miss; }, "miss " + std::to_string(miss), 4));
        if (miss == 1) {
            EXPECT_EQ(inky->CurrentStateName(), "Wince");
        }
    }
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the level lost at the third miss", 2));
    EXPECT_EQ(Puzzle()->Progress(), 0);
    EXPECT_FALSE(skater->skating) << "Inky stops at the loss";
    ASSERT_TRUE(play.ToMinigame("Mini_PlaygroundSkate")) << "the lost level is played again";

    sling = play.Get<InGame::SlingPull>("Sling");
    shot = play.Get<InGame::CarriedShot>("Shot");
    const float bagSpeed = 7.2f;  // a full pull: 1.2 times the force of 300 on a body of 1, for one step
    for (int popped = 1; popped <= 3; ++popped) {
        // Waits for the lowest balloon left (the next the skater passes) to come where it will be
        // straight above the hand when a full pull straight down, let go some frames from now,
        // reaches its row; then throws so.
        ASSERT_TRUE(play.Until([&] {
            if (!waiting()) return false;
            Vec3 hand = shot->RestPosition();
            for (const char* name : {"Balloon Red", "Balloon Blue", "Balloon Yellow"}) {
                Engine::GameObject* b = play.Find(name);
                if (!b || !b->activeInHierarchy() || b->transform().position().y < hand.y + 0.5f) continue;
                Vec3 at = b->transform().position();
                float v = b->GetComponent<Engine::Rigidbody>()->velocity().x;
                float t = 12.0f / 60 + (at.y - hand.y) / bagSpeed;
                float x = at.x + v * t;
                return v != 0 && (at.x - hand.x) * v < 0 && std::abs(x - hand.x) < 0.12f;
            }
            return false;
        }, "a balloon coming over the hand", 12));
        ASSERT_TRUE(pullBy({0, -1.5f, 0}, 1));
        ASSERT_TRUE(play.Until([&] { return Puzzle()->Progress() >= static_cast<float>(popped); }, "pop " + std::to_string(popped), 3));
    }
    EXPECT_EQ(shot->Misses(), 0);
    ASSERT_TRUE(MovedOn(20));
}

}  // namespace
