// The animator at play, frame by frame on the virtual clock: states, transitions, parameters,
// blending, rest poses, layers, events, and bad input that is logged and ignored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace Engine;
using AnimationTest::Puppet;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// 60 frames a second: frame k of a state shows time k/60 (the first shows 0).
class AnimatorTest : public EngineTest::TempAssetsTest {
protected:
    // Create is not handed a world, so the world is a member, built before SetUp makes the first
    // object.
    World world;
    GameObject* root = nullptr;
    Puppet* puppet = nullptr;
    GameObject* body = nullptr;
    // Null until Use adds the component; a test that never calls Use must make its own animator.
    Animator* animator = nullptr;

    void SetUp() override {
        TempAssetsTest::SetUp();
        root = GameObject::Create("Inky");
        puppet = root->AddComponent<Puppet>();
        body = GameObject::Create("Body", &root->transform());
    }

    // Puts an animator with the given controller on the root. The path passed to FromJson only
    // names the controller, as its text is never written to a file; clips that the text refers to
    // by path are written by the tests before this call. Values a test wants as rest values are
    // also set before it.
    void Use(const std::string& controllerText) {
        std::vector<std::string> errors;
        auto controller = AnimatorController::FromJson(Json::parse(controllerText), "animations/test.controller.json", errors);
        ASSERT_TRUE(controller) << JoinErrors(errors);
        animator = root->AddComponent<Animator>();
        animator->controller = controller;
    }
};

// Glow rises by 60 a second, one unit a frame, so its value reads as the number of frames played:
// at time 46/60 it is 46.
constexpr const char* GLOW_RAMP = R"({"length": 1, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 60]]}]})";

TEST_F(AnimatorTest, DefaultStatePlaysFromTimeZeroAndATriggerCrossFadesOnce) {
    WriteText("animations/ramp.anim.json", GLOW_RAMP);
    Use(R"({"parameters": [{"name": "Tap", "type": "trigger"}],
        "layers": [{"defaultState": "Ramp", "states": [
            {"name": "Ramp", "clip": "animations/ramp.anim.json", "transitions": [{"to": "Hold", "conditions": [{"parameter": "Tap"}], "duration": 0.5}]},
            {"name": "Hold", "clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 100]]}]}}]}]})");
    world.Step();
    EXPECT_FLOAT_EQ(puppet->glow, 0);
    // The first step showed time 0, so 30 more reach 30/60. The frame count in these tests is
    // always one more than the time shown in sixtieths.
    world.Step(30);
    EXPECT_NEAR(puppet->glow, 30, 1e-3);
    EXPECT_EQ(animator->CurrentStateName(), "Ramp");

    animator->SetTrigger("Tap");
    EXPECT_TRUE(animator->IsTriggerSet("Tap"));
    world.Step();  // the transition fires: fade 0 of 0.5 s, all Ramp (now at 31/60)
    // The target counts as the current state from the first frame of the fade, although the pose
    // is still entirely the source's.
    EXPECT_EQ(animator->CurrentStateName(), "Hold");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_FALSE(animator->IsTriggerSet("Tap"));  // consumed
    EXPECT_NEAR(puppet->glow, 31, 1e-3);
    world.Step(15);  // a quarter second in: half way between Ramp at 46 and Hold at 100
    EXPECT_NEAR(puppet->glow, 0.5f * 46 + 0.5f * 100, 1e-2);
    // That makes 31 frames since the fade began, one beyond the 30 that 0.5 s takes, so the check
    // does not hang on rounding at the very end of the fade.
    world.Step(16);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(puppet->glow, 100);
}

TEST_F(AnimatorTest, ExitTimesWaitForTheSourceStateAndLoopsReachThemEveryLoop) {
    WriteText("animations/ramp.anim.json", GLOW_RAMP);
    WriteText("animations/loop.anim.json",
              R"({"length": 1, "loop": true, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 60]]}]})");
    Use(R"({"parameters": [{"name": "Go", "type": "bool"}],
        "layers": [{"defaultState": "Once", "states": [
            {"name": "Once", "clip": "animations/ramp.anim.json", "transitions": [{"to": "Loop", "exitTime": 1}]},
            {"name": "Loop", "clip": "animations/loop.anim.json", "transitions": [{"to": "End", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]}]},
            {"name": "End"}]}]})");
    world.Step(60);  // time 59/60
    EXPECT_EQ(animator->CurrentStateName(), "Once");
    world.Step();  // time 1: the exit time
    EXPECT_EQ(animator->CurrentStateName(), "Loop");
    // The cut to Loop had no duration, so Loop showed time 0 in that same frame and is now at
    // 40/60. The exit time of 0.5 has passed, but the condition must hold as well.
    world.Step(40);  // two thirds through the first loop, Go false
    EXPECT_EQ(animator->CurrentStateName(), "Loop");
    animator->SetBool("Go", true);  // past the exit time of this loop: fires at once
    world.Step();
    EXPECT_EQ(animator->CurrentStateName(), "End");

    animator->Play("Loop");
    animator->SetBool("Go", false);
    world.Step(40);  // 40/60 through the first loop
    // No frame runs between the two calls. A bool is read when transitions are evaluated, so this
    // short change leaves nothing behind, unlike a trigger, which stays set until a transition
    // consumes it.
    animator->SetBool("Go", true);
    animator->SetBool("Go", false);
    world.Step(25);  // into the second loop, before its half: not reached again yet
    EXPECT_EQ(animator->CurrentStateName(), "Loop");
    // Go becomes true early in the second loop. Having passed the exit time in the first loop does
    // not count any more, otherwise the next frame would already leave the state.
    animator->SetBool("Go", true);
    world.Step(24);  // 89/60: the second loop's half is still ahead
    EXPECT_EQ(animator->CurrentStateName(), "Loop");
    // The second loop's half lies at 1.5 s, or 90/60; two more frames are enough to reach it.
    world.Step(2);
    EXPECT_EQ(animator->CurrentStateName(), "End");
}

TEST_F(AnimatorTest, AnyStateTransitionsInterruptAndDoNotRestartTheirOwnTarget) {
    // No defaultState is given, so the first state listed, Idle, is where the layer starts.
    // Parameters without a default start at false or zero, which meets none of these conditions: 0
    // is not less than -0.5.
    Use(R"({"parameters": [{"name": "Won", "type": "bool"}, {"name": "Hits", "type": "int"}, {"name": "Mood", "type": "float"}],
        "layers": [{"states": [
            {"name": "Idle", "transitions": [{"to": "Busy", "conditions": [{"parameter": "Hits", "mode": "equals", "threshold": 2}], "duration": 1}]},
            {"name": "Busy"},
            {"name": "Win"}, {"name": "Sad"}],
            "anyState": [{"to": "Win", "conditions": [{"parameter": "Won"}]},
                         {"to": "Sad", "conditions": [{"parameter": "Mood", "mode": "less", "threshold": -0.5}]}]}]})");
    world.Step();
    animator->SetInteger("Hits", 1);
    world.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetInteger("Hits", 2);
    world.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Busy");
    EXPECT_TRUE(animator->IsInTransition());
    animator->SetBool("Won", true);
    world.Step();  // interrupts the cross-fade
    EXPECT_EQ(animator->CurrentStateName(), "Win");
    world.Step(3);
    // Won stays true in all three frames, so the any-state condition keeps holding while Win
    // plays. Starting Win again each time would hold the time at 0. Win has no clip, and its
    // normalized time advances as if it were one second long.
    EXPECT_NEAR(animator->CurrentNormalizedTime(), 3.0f / 60, 1e-4);  // not restarted every frame
    // Won is cleared first because its transition applies from any state, Sad included, and would
    // lead back to Win.
    animator->SetBool("Won", false);
    animator->SetFloat("Mood", -1);
    world.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Sad");
    // Transitions read ints and floats without consuming them; only triggers are reset when one
    // fires.
    EXPECT_EQ(animator->GetInteger("Hits"), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Mood"), -1);
}

TEST_F(AnimatorTest, PropertiesNoPlayingStateAnimatesReturnToRest) {
    // These values are in place before the animator exists, so they are the rest values it has to
    // bring back. They differ from the defaults, so a return to zero or white would not pass for a
    // return to rest.
    body->transform().SetLocalPosition({1, 2, 3});
    puppet->tint = Color{0.2f, 0.4f, 0.6f, 1};
    puppet->label = "rest";
    auto* spark = GameObject::Create("Spark", &body->transform());
    Use(R"({"parameters": [{"name": "Tap", "type": "trigger"}, {"name": "Calm", "type": "trigger"}],
        "layers": [{"states": [
            {"name": "Idle", "transitions": [{"to": "React", "conditions": [{"parameter": "Tap"}]}]},
            {"name": "React", "transitions": [{"to": "Idle", "conditions": [{"parameter": "Calm"}]}], "clip": {"curves": [
                {"path": "Body", "component": "Transform", "property": "position", "keys": [[0, [5, 6]]]},
                {"path": "Body", "component": "Transform", "property": "rotation.z", "keys": [[0, 90]]},
                {"component": "Puppet", "property": "tint.a", "keys": [[0, 0.25]]},
                {"component": "Puppet", "property": "label", "keys": [[0, "busy"]]},
                {"path": "Body/Spark", "component": "GameObject", "property": "active", "keys": [[0, false]]}]}}]}]})");
    world.Step();
    animator->SetTrigger("Tap");
    world.Step();
    EXPECT_EQ(body->transform().localPosition(), (Vec3{5, 6, 3}));  // z untouched by [x, y] keys
    EXPECT_NEAR(body->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_FLOAT_EQ(puppet->tint.a, 0.25f);
    // Animating a single channel leaves the others at the values the test gave them.
    EXPECT_FLOAT_EQ(puppet->tint.g, 0.4f);
    EXPECT_EQ(puppet->label, "busy");
    EXPECT_FALSE(spark->activeSelf());
    animator->SetTrigger("Calm");
    world.Step();
    // Idle has no clip, so nothing in the playing state writes these properties. Each goes back to
    // its rest value in the frame of the cut, for floats, rotation, text and the active flag
    // alike, even though Spark was inactive when its turn came.
    EXPECT_EQ(body->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(body->transform().localEulerAngles().z, 0, 1e-3);
    EXPECT_FLOAT_EQ(puppet->tint.a, 1);
    EXPECT_EQ(puppet->label, "rest");
    EXPECT_TRUE(spark->activeSelf());
}

TEST_F(AnimatorTest, LaterLayersBlendOverEarlierOnesByTheirWeight) {
    // Each layer touches only what its clip animates: Top has full weight but no glow curve, so
    // the 20 mixed from Base and Over stands. Base has no weight entry and counts in full. Where
    // no earlier layer animates a property, as with offset.y, the rest value is what the layer
    // blends over: 0 + (8 - 0) * 0.25.
    Use(R"({"layers": [
        {"name": "Base", "states": [{"name": "A", "clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 10]]},
                                                                  {"component": "Puppet", "property": "hits", "keys": [[0, 1]]}]}}]},
        {"name": "Over", "weight": 0.25, "states": [{"name": "B", "clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 50]]},
                                                                                     {"component": "Puppet", "property": "offset.y", "keys": [[0, 8]]}]}}]},
        {"name": "Top", "weight": 1, "states": [{"name": "C", "clip": {"curves": [{"component": "Puppet", "property": "hits", "keys": [[0, 7]]}]}}]}]})");
    world.Step();
    EXPECT_FLOAT_EQ(puppet->glow, 20);       // 10 + (50 - 10) * 0.25
    EXPECT_FLOAT_EQ(puppet->offset.y, 2);    // over the rest value 0
    EXPECT_EQ(puppet->hits, 7);              // stepped: the full-weight top layer
}

TEST_F(AnimatorTest, ABlendStateFollowsItsParameterAndCrossFadesInAndOut) {
    // The state and the parameter share the name Lean but are looked up separately. With Lean at
    // 0.25 between thresholds 0 and 1, the clips weigh 0.75 and 0.25, and text, which cannot be
    // mixed, comes from the heavier one.
    Use(R"({"parameters": [{"name": "Lean", "type": "float", "default": 0.25}, {"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"}],
        "layers": [{"states": [
            {"name": "Idle", "clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 100]]}]},
             "transitions": [{"to": "Lean", "conditions": [{"parameter": "Go"}], "duration": 0.5}]},
            {"name": "Lean", "blendTree": {"parameter": "Lean", "children": [
                {"clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0]]},
                                     {"component": "Puppet", "property": "label", "keys": [[0, "left"]]}]}, "threshold": 0},
                {"clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 40]]},
                                     {"component": "Puppet", "property": "label", "keys": [[0, "right"]]}]}, "threshold": 1}]},
             "transitions": [{"to": "Idle", "conditions": [{"parameter": "Back"}], "duration": 0.5}]}]}]})");
    world.Step();
    EXPECT_FLOAT_EQ(puppet->glow, 100);
    animator->SetTrigger("Go");
    world.Step();  // the fade begins: all Idle
    EXPECT_EQ(animator->CurrentStateName(), "Lean");
    EXPECT_FLOAT_EQ(puppet->glow, 100);
    world.Step(15);  // half way from Idle to the blend at a quarter: 0.75 * 0 + 0.25 * 40
    EXPECT_NEAR(puppet->glow, 0.5f * 100 + 0.5f * 10, 1e-3);
    world.Step(16);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(puppet->glow, 10, 1e-4);
    EXPECT_EQ(puppet->label, "left");  // stepped values: the heavier clip

    struct Case {
        float lean;
        float glow;
        const char* label;
    };
    // Between the thresholds glow is 40 * Lean; outside them Lean counts as the nearest threshold,
    // so -3 gives 0 and 9 gives 40. The last case must stay last: it leaves Lean at 0.6, and the
    // fade out below starts from its glow of 24.
    const Case cases[] = {{0.75f, 30, "right"}, {1, 40, "right"}, {-3, 0, "left"}, {9, 40, "right"}, {0, 0, "left"}, {0.6f, 24, "right"}};
    for (const Case& c : cases) {
        animator->SetFloat("Lean", c.lean);
        world.Step();
        EXPECT_NEAR(puppet->glow, c.glow, 1e-4) << "Lean " << c.lean;
        EXPECT_EQ(puppet->label, c.label) << "Lean " << c.lean;
    }

    animator->SetTrigger("Back");
    world.Step();  // the fade out begins: all the blend
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_NEAR(puppet->glow, 24, 1e-4);
    world.Step(15);
    EXPECT_NEAR(puppet->glow, 0.5f * 100 + 0.5f * 24, 1e-3);
    // This is the 16th of the fade's 30 frames, so Idle weighs 16/30. The outgoing blend is worked
    // out afresh with Lean at 1 and gives 40 instead of a frozen 24, which makes about 72 in all.
    animator->SetFloat("Lean", 1);  // the fading blend still follows its parameter
    world.Step();
    EXPECT_NEAR(puppet->glow, (16.0f / 30) * 100 + (14.0f / 30) * 40, 1e-3);
    world.Step(15);
    EXPECT_FLOAT_EQ(puppet->glow, 100);
    // Idle has no label curve, so once the blend is gone the label falls back to its rest value.
    EXPECT_EQ(puppet->label, "rest");
}

TEST_F(AnimatorTest, BlendedClipsPlayInStepAndTheStateLastsAsLongAsTheLongest) {
    // The clips last 1 s and 2 s and share one normalized time, so the state lasts 2 s and the
    // short clip is stretched to it. In clip time both ramps rise by 60 a second; the different
    // values at the same moment come from the stretching.
    Use(R"({"parameters": [{"name": "Lean", "type": "float", "default": 0.5}],
        "layers": [{"states": [
            {"name": "Lean", "blendTree": {"parameter": "Lean", "children": [
                {"clip": {"length": 1, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [1, 60]]}]}, "threshold": 0},
                {"clip": {"length": 2, "curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 0], [2, 120]]},
                                                  {"path": "Body", "component": "Transform", "property": "position.x", "keys": [[0, 2]]}]},
                 "threshold": 1}]},
             "transitions": [{"to": "Done", "exitTime": 1}]},
            {"name": "Done"}]}]})");
    world.Step();
    EXPECT_FLOAT_EQ(puppet->glow, 0);
    // Only the second clip moves the body: the first's share of the weight keeps it at rest.
    EXPECT_NEAR(body->transform().localPosition().x, 1, 1e-5);
    world.Step(60);  // a second in, half the state: each clip half way through itself
    EXPECT_EQ(animator->CurrentStateName(), "Lean");
    EXPECT_NEAR(animator->CurrentNormalizedTime(), 0.5f, 1e-4);
    EXPECT_NEAR(puppet->glow, 0.5f * 30 + 0.5f * 60, 1e-3);
    // All the weight moves to the 1 s clip, yet the state keeps its 2 s length: at 61/60 s it is
    // 61/120 through, and glow is 30.5. The length comes from the longest child, not from the
    // weights, so changing Lean does not make the time jump.
    animator->SetFloat("Lean", 0);
    world.Step();
    EXPECT_NEAR(puppet->glow, 60 * (61.0f / 120), 1e-3);
    EXPECT_NEAR(body->transform().localPosition().x, 0, 1e-5);
    world.Step(58);  // 119/60 s: the short clip has ended long since, the state has not
    EXPECT_EQ(animator->CurrentStateName(), "Lean");
    // The 121st frame shows 2 s, normalized time 1, which is the exit time.
    world.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Done");
}

TEST_F(AnimatorTest, EventsCallRegisteredOperationsOncePerPassInTimeOrder) {
    // The events are listed out of order on purpose of the check on time order. The one at 0.21 s
    // falls between two frames and is called in the first frame at or after it, 13/60 s.
    WriteText("animations/beat.anim.json", R"({"length": 0.5, "loop": true, "events": [
        {"time": 0.21, "component": "Puppet", "operation": "Say", "argument": "b"},
        {"time": 0, "component": "Puppet", "operation": "Say", "argument": "a"},
        {"time": 0.1, "path": "Body", "component": "GameObject", "operation": "SetActive", "argument": false}]})");
    Use(R"({"layers": [{"states": [{"name": "Beat", "clip": "animations/beat.anim.json"}]}]})");
    // An event at time 0 is called in the very first frame, although no time has passed yet.
    world.Step();
    EXPECT_THAT(puppet->calls, ElementsAre("Say a"));
    world.Step(15);  // time 0.25
    EXPECT_THAT(puppet->calls, ElementsAre("Say a", "Say b"));
    EXPECT_FALSE(body->activeSelf());
    // The clip wraps twice in these 50 frames. Each pass calls its events again, and the b of the
    // third pass, due at 1.21 s, is still to come.
    world.Step(50);  // to 1.08: a at 0.5, b at 0.71, a at 1.0
    EXPECT_THAT(puppet->calls, ElementsAre("Say a", "Say b", "Say a", "Say b", "Say a"));
}

TEST_F(AnimatorTest, BadNamesAreLoggedOnceAndIgnored) {
    // Two curves fail to bind for different reasons: no object at the path, and an object without
    // the component. Both are reported while the third curve on the root plays on.
    Use(R"({"parameters": [{"name": "Tap", "type": "trigger"}, {"name": "Won", "type": "bool"}],
        "layers": [{"states": [{"name": "Idle", "clip": {"curves": [
            {"path": "Hat", "component": "Transform", "property": "scale", "keys": [[0, [2, 2, 2]]]},
            {"path": "Body", "component": "Puppet", "property": "glow", "keys": [[0, 9]]},
            {"component": "Puppet", "property": "glow", "keys": [[0, 4]]}]}}]}]})");
    LogCapture log;
    world.Step(3);
    EXPECT_FLOAT_EQ(puppet->glow, 4);  // the curves that bind still play
    EXPECT_TRUE(log.Contains(LogLevel::warning, "animates 'Hat' Transform.scale, but there is no object 'Hat' under this one"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "'Body' has no Puppet; that curve is ignored"));
    // Each call is made three times to show that repeats stay silent. Won is a bool, yet the
    // SetFloat message speaks of the number: the value is checked before the parameter's type. The
    // layer has no name in the controller and is reported as 'Layer 0'.
    for (int i = 0; i < 3; ++i) {
        animator->SetTrigger("Tapp");
        animator->SetBool("Tap", true);
        animator->SetFloat("Won", std::nanf(""));
        animator->Play("Run");
    }
    world.Step();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "SetTrigger(\"Tapp\") ignored: the controller has no parameter 'Tapp' (parameters: Tap, Won)"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "SetBool(\"Tap\") ignored: 'Tap' is a trigger parameter, not a bool"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "SetFloat(\"Won\") ignored: the value is not a finite number"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "Play(\"Run\") ignored: layer 'Layer 0' has no such state"));
    // Two curves and four calls give six. The count is taken before the animator without a
    // controller below adds a warning of its own.
    EXPECT_EQ(log.Count(LogLevel::warning), 6u) << log.Dump();  // each once
    // SetBool on a trigger parameter was refused, so it must not have set the trigger by the back
    // door.
    EXPECT_FALSE(animator->IsTriggerSet("Tap"));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Tap");
    world.Step();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "Animator on 'Bare': SetTrigger(\"Tap\") ignored: the animator has no controller"));
}

TEST_F(AnimatorTest, InactiveAnimatorsWaitAndDestroyedOnesAreForgotten) {
    WriteText("animations/two.anim.json", R"({"events": [{"time": 0, "component": "Puppet", "operation": "Ping"},
        {"time": 0, "path": "Body", "component": "GameObject", "operation": "SetActive", "argument": false}]})");
    Use(R"({"layers": [{"states": [{"name": "A", "clip": "animations/two.anim.json"}]}]})");
    // A raw pointer cannot tell that its component is gone, so the test keeps a Ref, which turns
    // false once the animator has been destroyed.
    Ref<Animator> ref = animator;
    root->SetActive(false);
    world.Step();
    EXPECT_TRUE(puppet->calls.empty());
    // The events at time 0 were not lost while the object was inactive: the state begins with the
    // first frame the animator is active in, and calls each of them once.
    root->SetActive(true);
    world.Step();
    EXPECT_THAT(puppet->calls, ElementsAre("Ping"));
    EXPECT_FALSE(body->activeSelf());
    world.Destroy(root);
    // The world steps on after the root is gone, so an animator still listed for updates would
    // show here.
    world.Step(2);
    EXPECT_FALSE(ref);
}

TEST_F(AnimatorTest, AnObjectShownAgainGoesOnOrStartsOverAsItsAnimatorSays) {
    WriteText("animations/ramp.anim.json", GLOW_RAMP);
    std::vector<std::string> errors;
    // Use would put the animator on the fixture's root, but each case needs a fresh object, so the
    // controller is built here and both animators share it.
    auto controller = AnimatorController::FromJson(
        Json::parse(R"({"layers": [{"states": [{"name": "Ramp", "clip": "animations/ramp.anim.json"}]}]})"),
        "animations/test.controller.json", errors);
    ASSERT_TRUE(controller) << JoinErrors(errors);
    struct Case {
        bool restartOnEnable;
        float glowWhenShownAgain;
    };
    // After 21 frames the ramp is at 20. The five hidden frames do not count, so going on gives 21
    // and not 26, while a restart shows time 0 again. The first case's screen stays in the world,
    // which does no harm because each case reads its own puppet.
    for (Case c : {Case{false, 21}, Case{true, 0}}) {
        SCOPED_TRACE(c.restartOnEnable ? "restarting" : "going on");
        GameObject* screen = GameObject::Create("Screen");
        auto* shown = screen->AddComponent<Puppet>();
        auto* a = screen->AddComponent<Animator>();
        a->controller = controller;
        a->restartOnEnable = c.restartOnEnable;
        world.Step(21);
        EXPECT_NEAR(shown->glow, 20, 1e-3);
        screen->SetActive(false);
        world.Step(5);
        screen->SetActive(true);
        world.Step();
        EXPECT_NEAR(shown->glow, c.glowWhenShownAgain, 1e-3);
    }
}

// The test below counts root objects, so its world has to start empty; AnimatorTest would already
// have put objects in its own.
class AnimatorSceneTest : public EngineTest::TempAssetsTest {};

TEST_F(AnimatorSceneTest, ScenesNameControllersByPathAndAFaultyControllerLoadsNothing) {
    WriteText("animations/ok.controller.json", R"({"parameters": [{"name": "Tap", "type": "trigger"}],
        "layers": [{"states": [{"name": "Idle", "clip": {"curves": [{"component": "Puppet", "property": "glow", "keys": [[0, 3]]}]}}]}]})");
    WriteText("animations/bad.controller.json", R"({"layers": [{"defaultState": "Nope", "states": [{"name": "Idle"}]}]})");
    World world;
    Scene& scene = *world.ActiveScene();
    SceneLoadOptions options{folder, "scenes/a.json"};
    // The controller field holds a path in the scene text, and loading turns it into a controller.
    // Speed 2 does not change the result, as the only key is at time 0 and its value holds
    // throughout.
    auto good = LoadSceneText(scene, R"({"objects": [{"name": "Inky", "components": [{"type": "Puppet"},
        {"type": "Animator", "fields": {"controller": "animations/ok.controller.json", "speed": 2}}]}]})",
                              options);
    ASSERT_TRUE(good.ok()) << good.errors.front();
    world.Step();
    EXPECT_FLOAT_EQ(world.FindObjectOfType<Puppet>()->glow, 3);

    SceneLoadOptions badOptions{folder, "scenes/b.json"};
    auto bad = LoadSceneText(scene, R"({"objects": [{"name": "Other", "components": [
        {"type": "Animator", "fields": {"controller": "animations/bad.controller.json"}}]}]})",
                             badOptions);
    ASSERT_FALSE(bad.ok());
    EXPECT_THAT(bad.errors.front(), HasSubstr("the default state 'Nope' does not exist"));
    // The faulty controller fails the whole second load: Other is not created even without its
    // animator, and the object from the first load stays.
    EXPECT_EQ(scene.rootCount(), 1u);  // only the first scene's object
}

}  // namespace
