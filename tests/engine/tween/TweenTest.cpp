/*
 * Runs tweens in a World stepped frame by frame and compares values, handles, callbacks and the
 * log with results worked out by hand. A frame is 1/60 s of game time, so Step(30) takes a
 * one-second tween to its middle and Step(60) to its end. Values on the way are compared with a
 * tolerance, while end values are mostly compared exactly. The fixture supplies the world and the
 * log capture, and the fake components give the property tweens something to write to. Most tests
 * start tweens first, then step, then look at the state between frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace Engine {

// Stand-ins for the render, UI and audio components that plug into the hooks.
struct FakeCanvasGroup : Component {
    // No access struct is specialised for this type or for FakeAudioSource below, so their tweens
    // go through the getter and setter pair. The tests read the plain field to see what arrived.
    float a = 1;
    float alpha() const { return a; }
    void SetAlpha(float v) { a = v; }
};
struct FakeAudioSource : Component {
    float level = 1;
    float volume() const { return level; }
    void SetVolume(float v) { level = v; }
};
// Plain fields, adapted by specialising the access structs.
struct FakeImage : Component {
    float fillAmount = 1;
};
struct FakeSprite : Component {
    Color tint = Color::White();
};
// A specialisation has to stand in a namespace that encloses its template and be declared before
// the first use that needs it. That is why the fakes and both access structs come before the
// unnamed namespace.
template <>
struct FillAmountAccess<FakeImage> {
    static float Get(FakeImage& i) { return i.fillAmount; }
    static void Set(FakeImage& i, float v) { i.fillAmount = v; }
};
template <>
struct ColorAccess<FakeSprite> {
    static Color Get(FakeSprite& s) { return s.tint; }
    static void Set(FakeSprite& s, Color c) { s.tint = c; }
};

namespace {

// Tolerance for values on the way, where rounding builds up over the frames. Widening it would
// weaken checks such as the one that tells 4.9167 from 5 when two tweens share a property.
constexpr float EPS = 1e-4f;

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tol = EPS) {
    // A NaN coordinate makes the distance NaN and this comparison false, so it is reported as a
    // failure and not passed over.
    if (Vec3::Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// GoogleTest builds a new fixture for each test, so frame counts start again, and neither tweens
// nor log records carry over.
class TweenTest : public ::testing::Test {
protected:
    // The console switch is static and outlives the fixture, so TearDown() has to turn it back on
    // for the tests that follow. Records still reach the LogCapture while it is off.
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    GameObject* Make(Vec3 position = {}, const char* name = "Thing") {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        return g;
    }
    TweenManager& tweens() { return world.Subsystem<TweenManager>(); }

    World world;
    LogCapture log;
};

// ---- timing ------------------------------------------------------------------------------------

TEST_F(TweenTest, OneSecondTweenEndsOnTheSameFrameAsAOneSecondRoutineWait) {
    // A local component whose routine notes the frame it resumes in, to be compared with the frame
    // the tween completes in.
    struct Waiter : Component {
        uint64_t doneFrame = 0;
        Routine Wait() {
            co_await WaitForSeconds(1.0);
            doneFrame = world().time().frameCount;
        }
    };
    GameObject* g = Make();
    auto* waiter = g->AddComponent<Waiter>();
    // The routine and the tween both start before the first frame, so they measure their second
    // from the same moment.
    waiter->StartRoutine(waiter->Wait());
    uint64_t completedFrame = 0;
    Tween::Move(g->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::linear).OnComplete([&] {
        completedFrame = world.time().frameCount;
    });

    world.Step(30);
    EXPECT_TRUE(Near(g->transform().position(), {5, 0, 0}));
    world.Step(29);
    // Zero means OnComplete has not run. Frame 59 is one short of the full second, so neither the
    // callback nor the end value may have arrived.
    EXPECT_EQ(completedFrame, 0u);
    EXPECT_LT(g->transform().position().x, 10.0f);
    world.Step();
    EXPECT_EQ(completedFrame, 60u);
    EXPECT_EQ(g->transform().position(), (Vec3{10, 0, 0}));  // exactly the end
    EXPECT_EQ(waiter->doneFrame, completedFrame);
}

TEST_F(TweenTest, TweenStartedDuringUpdateFirstMovesInTheNextFrame) {
    struct Starter : Component {
        Tween tween;
        void Update() override {
            // Frame 3 is the last of the first Step(3), so the test looks at the tween right after
            // the frame that started it.
            if (world().time().frameCount == 3) {
                tween = Tween::MoveLocal(transform(), {6, 0, 0}, 0.1f).SetEase(Ease::linear);
            }
        }
    };
    GameObject* g = Make();
    auto* starter = g->AddComponent<Starter>();
    // The tween gets no time from frame 3, although it was started during that frame. Its 0.1 s
    // then cover frames 4 to 9: one unit after the first of them, all six after the last.
    world.Step(3);
    ASSERT_TRUE(starter->tween.isActive());
    EXPECT_EQ(g->transform().localPosition().x, 0.0f);
    world.Step();
    EXPECT_NEAR(g->transform().localPosition().x, 1.0f, EPS);  // one frame of six
    world.Step(5);
    EXPECT_FALSE(starter->tween.isActive());
    EXPECT_EQ(g->transform().localPosition().x, 6.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndOutCubicShapesTheMotion) {
    GameObject* a = Make();
    GameObject* b = Make();
    Tween::Move(a->transform(), {1, 0, 0}, 1.0f);
    Tween::Move(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::outCubic);
    world.Step(30);
    // At half time outQuad gives 1 - 0.5^2 = 0.75 and outCubic 1 - 0.5^3 = 0.875. A linear default
    // would give 0.5.
    EXPECT_NEAR(a->transform().position().x, 0.75f, EPS);
    EXPECT_NEAR(b->transform().position().x, 0.875f, EPS);
}

TEST_F(TweenTest, DelayHoldsTheTweenAndTheStartValueIsReadWhenItEnds) {
    GameObject* g = Make();
    Tween t = Tween::Move(g->transform(), {10, 0, 0}, 0.5f).SetEase(Ease::linear).SetDelay(0.5f);
    world.Step(15);
    EXPECT_EQ(g->transform().position().x, 0.0f);
    g->transform().SetPosition({4, 0, 0});  // moved by something else during the delay
    // The delay uses up frames 1 to 30, so frame 45 is 15 frames into a motion of 30: 4 + (10 - 4)
    // / 2 = 7. A start value read at creation would give 5 here.
    world.Step(15 + 15);
    EXPECT_NEAR(g->transform().position().x, 7.0f, EPS);  // halfway from 4, not from 0
    world.Step(15);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(g->transform().position().x, 10.0f);
}

TEST_F(TweenTest, IgnoringTimeScaleKeepsATweenRunningWhileTheGameIsPaused) {
    GameObject* g = Make();
    float fade = 0;
    Tween scaled = Tween::Move(g->transform(), {1, 0, 0}, 0.5f);
    Tween real = Tween::To([&] { return fade; }, [&](float v) { fade = v; }, 1.0f, 0.5f)
                     .SetIgnoreTimeScale();
    // Scaled time stands still from here, so only the tween that ignores the scale can use up its
    // 0.5 s in the next 30 frames.
    world.time().timeScale = 0;
    world.Step(30);
    EXPECT_FALSE(real.isActive());
    EXPECT_EQ(fade, 1.0f);
    EXPECT_TRUE(scaled.isActive());
    EXPECT_EQ(g->transform().position().x, 0.0f);
    // At double speed 15 frames make up 0.5 s. The scaled tween needs all of it, because it made
    // no progress during the pause.
    world.time().timeScale = 2;
    world.Step(15);
    EXPECT_FALSE(scaled.isActive());
    EXPECT_EQ(g->transform().position().x, 1.0f);
}

// ---- properties --------------------------------------------------------------------------------

TEST_F(TweenTest, MoveWorksInWorldSpaceAndMoveLocalInTheParentsSpace) {
    // The offset and the scale make the two spaces differ. World 110 is (110 - 100) / 2 = 5 in the
    // parent's space, and local 3 is 100 + 3 * 2 = 106 in the world.
    GameObject* parent = Make({100, 0, 0}, "Parent");
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* world1 = GameObject::Create("World", &parent->transform());
    GameObject* local = GameObject::Create("Local", &parent->transform());
    Tween::Move(world1->transform(), {110, 0, 0}, 0.5f);
    Tween::MoveLocal(local->transform(), {3, 0, 0}, 0.5f);
    world.Step(30);
    EXPECT_TRUE(Near(world1->transform().position(), {110, 0, 0}));
    EXPECT_TRUE(Near(world1->transform().localPosition(), {5, 0, 0}));
    EXPECT_TRUE(Near(local->transform().localPosition(), {3, 0, 0}));
    EXPECT_TRUE(Near(local->transform().position(), {106, 0, 0}));
}

struct TurnCase {
    Vec3 from, to;  // Euler degrees
    // Tells the two arcs apart, which the end rotation cannot do: from 0 to 270 the short way
    // passes 315 and the long way 135.
    float midZ;     // Z Euler angle at half time, on the shorter arc
};

TEST_F(TweenTest, RotationTakesTheShorterArc) {
    const TurnCase cases[] = {
        {{0, 0, 0}, {0, 0, 270}, 315},    // -90, not +270
        {{0, 0, 350}, {0, 0, 10}, 0},     // through 0
        {{0, 0, 270}, {0, 0, 360}, 315},  // a full turn's target is the start of one
        {{0, 0, 0}, {0, 0, 90}, 45},
    };
    for (const TurnCase& c : cases) {
        GameObject* g = Make();
        g->transform().SetEulerAngles(c.from);
        Tween::Rotate(g->transform(), c.to, 1.0f).SetEase(Ease::linear);
        world.Step(30);
        float z = g->transform().eulerAngles().z;
        // Angles wrap, so 359.99 and 0 are almost the same direction although plain subtraction
        // puts them 360 apart. DeltaAngle() measures the short way round.
        EXPECT_NEAR(Mathf::DeltaAngle(z, c.midZ), 0.0f, 0.05f)
            << c.from.z << " -> " << c.to.z << " is at " << z << " halfway";
        world.Step(30);
        // Compares rotations and not Euler angles, since one rotation can be written in several
        // ways: a target of 360 may read back as 0.
        EXPECT_LT(Quat::Angle(g->transform().rotation(), Quat::Euler(c.to)), 0.01f);
    }
}

TEST_F(TweenTest, RotateLocalAndScaleReachTheirEnds) {
    GameObject* parent = Make();
    // The turned parent makes local and world rotation differ, so a RotateLocal() that wrote the
    // world rotation would miss its end.
    parent->transform().SetEulerAngles({0, 90, 0});
    GameObject* child = GameObject::Create("Child", &parent->transform());
    Tween::RotateLocal(child->transform(), Quat::Euler(0, 0, 45), 0.25f);
    Tween::Scale(child->transform(), 3.0f, 0.25f);
    world.Step(15);
    EXPECT_LT(Quat::Angle(child->transform().localRotation(), Quat::Euler(0, 0, 45)), 0.01f);
    EXPECT_EQ(child->transform().localScale(), (Vec3{3, 3, 3}));
}

TEST_F(TweenTest, PathMovesAtAnEvenSpeedAlongItsLength) {
    // From (0,0,0) through (10,0,0) to (10,5,0): 15 units, linear over 1.5 s.
    struct Sample {
        int frame;
        Vec3 at;
    };
    // 15 units in 90 frames is one unit every 6 frames. Frame 45 tells even speed from equal time
    // per segment: it expects 7.5, where equal time would already be at the corner.
    const Sample samples[] = {
        {30, {5, 0, 0}},     {45, {7.5f, 0, 0}}, {60, {10, 0, 0}},
        {75, {10, 2.5f, 0}}, {90, {10, 5, 0}},
    };
    GameObject* g = Make();
    // The list leaves out the start point, because the path begins where the object stands.
    Tween t = Tween::Path(g->transform(), {{10, 0, 0}, {10, 5, 0}}, 1.5f).SetEase(Ease::linear);
    int frame = 0;
    for (const Sample& s : samples) {
        // Step() takes a number of frames and not a target frame, so the samples have to be in
        // rising order.
        world.Step(s.frame - frame);
        frame = s.frame;
        EXPECT_TRUE(Near(g->transform().position(), s.at)) << "at frame " << s.frame;
    }
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, PathToleratesRepeatedPointsAndPathLocalUsesLocalSpace) {
    GameObject* parent = Make({0, 100, 0}, "Parent");
    GameObject* child = GameObject::Create("Child", &parent->transform());
    // The first point repeats the start, the last repeats its predecessor: zero-length segments.
    Tween::PathLocal(child->transform(), {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 1.0f)
        .SetEase(Ease::linear);
    // The repeated points add no length, so the path is 4 units long and its middle is at 2. A
    // position inside a segment of length zero would need a division by zero, so such segments
    // have to be passed over.
    world.Step(30);
    EXPECT_TRUE(Near(child->transform().localPosition(), {2, 0, 0}));
    world.Step(30);
    EXPECT_EQ(child->transform().localPosition(), (Vec3{4, 0, 0}));
    EXPECT_TRUE(Near(child->transform().position(), {4, 100, 0}));
}

TEST_F(TweenTest, GenericToTweensFloatsVectorsAndColours) {
    // The getters and setters below capture these locals by reference, so the tweens may only
    // advance while the locals exist. The second Step(30) ends all four.
    float f = 2;
    Vec3 v{0, 0, 0};
    Color c = Color::Black();
    Vec2 p{1, 1};
    Tween::To([&] { return f; }, [&](float x) { f = x; }, 4, 1.0f).SetEase(Ease::linear);
    Tween::To([&] { return p; }, [&](Vec2 x) { p = x; }, Vec2{3, -1}, 1.0f).SetEase(Ease::linear);
    Tween::To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{2, 4, 6}, 1.0f).SetEase(Ease::linear);
    Tween::To([&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 0}, 1.0f)
        .SetEase(Ease::linear);
    world.Step(30);
    EXPECT_NEAR(f, 3.0f, EPS);
    EXPECT_TRUE(Near(p, {2, 0}));
    EXPECT_TRUE(Near(v, {1, 2, 3}));
    EXPECT_NEAR(c.r, 0.5f, EPS);
    EXPECT_NEAR(c.g, 0.25f, EPS);
    // Black starts with alpha 1 and the target has 0, so this shows that alpha is blended along
    // with the other channels.
    EXPECT_NEAR(c.a, 0.5f, EPS);
    world.Step(30);
    EXPECT_EQ(f, 4.0f);
    EXPECT_EQ(p, (Vec2{3, -1}));
    EXPECT_EQ(v, (Vec3{2, 4, 6}));
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 0}));
}

TEST_F(TweenTest, ComponentHooksTweenAlphaVolumeFillAndColour) {
    GameObject* g = Make();
    auto* group = g->AddComponent<FakeCanvasGroup>();
    auto* audio = g->AddComponent<FakeAudioSource>();
    auto* image = g->AddComponent<FakeImage>();
    auto* sprite = g->AddComponent<FakeSprite>();
    Tween::Fade(*group, 0.0f, 1.0f).SetEase(Ease::linear);
    Tween::Volume(*audio, 0.2f, 1.0f).SetEase(Ease::linear);
    Tween::FillAmount(*image, 0.5f, 1.0f).SetEase(Ease::linear);
    Tween::ColorTo(*sprite, Color::Clear(), 1.0f).SetEase(Ease::linear);
    // The tween is registered under the component it was given, without a call to SetTarget().
    // Once it has ended, the same question has to return false.
    EXPECT_TRUE(Tween::IsTweening(group));
    world.Step(30);
    EXPECT_NEAR(group->a, 0.5f, EPS);
    // Halfway from 1 to 0.2 is 0.6. The fill amount likewise goes from 1 to 0.5 and stands at
    // 0.75.
    EXPECT_NEAR(audio->level, 0.6f, EPS);
    EXPECT_NEAR(image->fillAmount, 0.75f, EPS);
    EXPECT_NEAR(sprite->tint.a, 0.5f, EPS);
    world.Step(30);
    EXPECT_EQ(group->a, 0.0f);
    EXPECT_EQ(audio->level, 0.2f);
    EXPECT_EQ(image->fillAmount, 0.5f);
    EXPECT_EQ(sprite->tint, Color::Clear());
    EXPECT_FALSE(Tween::IsTweening(group));
}

TEST_F(TweenTest, LaterTweenOfTheSamePropertyWinsEachFrame) {
    GameObject* g = Make();
    Tween::Move(g->transform(), {-10, 0, 0}, 1.0f).SetEase(Ease::linear);
    // Starting a second tween does not end the first; both write in each frame. The start value is
    // read at the first advance, so the result is about 4.9167, where a start read at creation
    // would give 5.
    Tween::Move(g->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::linear);
    world.Step(30);
    // The second starts from what the first wrote in the same frame, -1/6, and writes last.
    EXPECT_NEAR(g->transform().position().x, (-1.0f / 6 + 10) / 2, EPS);
}

// ---- loops -------------------------------------------------------------------------------------

struct LoopCase {
    // Number of runs, each 30 frames long; -1 repeats until the tween is ended from outside.
    int loops;
    LoopType type;
    int frames;
    float expected;  // value of a linear 0 -> 1 tween of 0.5 s per loop
    bool active;
};

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndWhereTheLastLoopEnds) {
    // For yoyo at frame 40, the second run is 10 of its 30 frames in and on its way back: 1 - 10 /
    // 30 = 2 / 3. Frame 615 lies after 20 whole runs, an even number, so a yoyo is moving forward
    // again and stands at 0.5.
    const LoopCase cases[] = {
        {2, LoopType::restart, 45, 0.5f, true},  // halfway through the second run
        {2, LoopType::restart, 60, 1.0f, false},
        {2, LoopType::yoyo, 45, 0.5f, true},  // halfway back
        {2, LoopType::yoyo, 40, 2.0f / 3, true},
        {2, LoopType::yoyo, 60, 0.0f, false},  // an even yoyo ends at the start
        {3, LoopType::yoyo, 90, 1.0f, false},
        {-1, LoopType::yoyo, 600 + 15, 0.5f, true},
        {-1, LoopType::restart, 600 + 15, 0.5f, true},
    };
    for (const LoopCase& c : cases) {
        float v = 0;
        int completions = 0;
        Tween t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                      .SetEase(Ease::linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { ++completions; });
        world.Step(c.frames);
        EXPECT_NEAR(v, c.expected, EPS) << c.loops << " loops, frame " << c.frames;
        EXPECT_EQ(t.isActive(), c.active) << c.loops << " loops, frame " << c.frames;
        EXPECT_EQ(completions, c.active ? 0 : 1);
        // The endless cases are still running here. Without this they would go on in the next
        // round and write to v and completions after those locals are gone.
        t.Kill();
    }
}

TEST_F(TweenTest, CompletingInfiniteLoopsEndsWhereTheCurrentLoopEnds) {
    float forward = 0, backward = 0;
    Tween a = Tween::To([&] { return forward; }, [&](float x) { forward = x; }, 1.0f, 0.5f)
                  .SetLoops(-1, LoopType::yoyo);
    Tween b = Tween::To([&] { return backward; }, [&](float x) { backward = x; }, 1.0f, 0.5f)
                  .SetLoops(-1, LoopType::yoyo);
    // Frame 10 lies in the first run, which ends at 1. Frame 40, where b is completed, lies in the
    // second run, which ends back at 0.
    world.Step(10);
    a.Complete();
    world.Step(30);  // b is now on its way back
    b.Complete();
    EXPECT_EQ(forward, 1.0f);
    EXPECT_EQ(backward, 0.0f);
}

// ---- handles, callbacks, targets ---------------------------------------------------------------

TEST_F(TweenTest, AnEndedHandleStaysEmptyWhenItsSlotIsReused) {
    GameObject* g = Make();
    Tween first = Tween::Move(g->transform(), {1, 0, 0}, 1.0f);
    first.Kill();
    Tween second = Tween::Move(g->transform(), {2, 0, 0}, 1.0f);
    EXPECT_EQ(first.Id().index, second.Id().index);  // the slot was reused...
    EXPECT_FALSE(first.isActive());                  // ...but the old handle stays empty
    // If these calls reached the reused slot, the second tween would be killed, held back for five
    // seconds or given the failing callback. Its arrival at 2 after 60 frames shows that none of
    // this happened.
    first.Kill();
    first.SetDelay(5).OnComplete([] { FAIL() << "set through an ended handle"; });
    EXPECT_TRUE(second.isActive());
    world.Step(60);
    EXPECT_EQ(g->transform().position().x, 2.0f);
    EXPECT_FALSE(Tween().isActive());
    Tween().Complete();  // an empty handle does nothing
}

TEST_F(TweenTest, OnUpdateRunsAfterEachAdvanceWithTheNewValue) {
    float v = 0;
    std::vector<float> seen;
    Tween t =
        Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.05f).SetEase(Ease::linear);
    // 0.05 s is three frames, so the advances write 1/3, 2/3 and 1. The callback is replaced
    // during the second one, so the third is recorded as -1, and nothing is added after the end.
    t.OnUpdate([&] {
        seen.push_back(v);
        // Replacing its own callback from inside it takes effect from the next advance.
        if (seen.size() == 2) t.OnUpdate([&] { seen.push_back(-v); });
    });
    world.Step(10);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0f / 3, EPS);
    EXPECT_NEAR(seen[1], 2.0f / 3, EPS);
    EXPECT_EQ(seen[2], -1.0f);
}

TEST_F(TweenTest, OnCompleteCanChainANewTweenIntoTheSameHandle) {
    // A counter flashes: fade in, and when that ends, fade out.
    GameObject* g = Make();
    auto* label = g->AddComponent<FakeCanvasGroup>();
    label->a = 0;
    // Declared before it is assigned because the callback captures it by reference. The handle is
    // already empty when OnComplete runs, so the callback can store the next tween in it.
    Tween fade;
    fade = Tween::Fade(*label, 1.0f, 0.5f).OnComplete([&] {
        EXPECT_FALSE(fade.isActive());
        fade = Tween::Fade(*label, 0.0f, 0.5f);
    });
    world.Step(30);
    // The fade out was started inside frame 30 but has not advanced yet, so the label still shows
    // the end value of the fade in.
    EXPECT_EQ(label->a, 1.0f);
    EXPECT_TRUE(fade.isActive());
    // A new change stops whatever runs on the label.
    EXPECT_EQ(Tween::KillAll(label), 1);
    EXPECT_FALSE(fade.isActive());
    world.Step(30);
    EXPECT_EQ(label->a, 1.0f);
}

TEST_F(TweenTest, KillAllEndsOnlyTheTargetsTweensInStartOrder) {
    GameObject* a = Make({}, "A");
    GameObject* b = Make({}, "B");
    std::vector<std::string> order;
    Tween::Move(a->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { order.push_back("move"); });
    Tween::Move(b->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { order.push_back("other"); });
    Tween::Scale(a->transform(), 2.0f, 1.0f).OnComplete([&] { order.push_back("scale"); });
    float unrelated = 0;
    // A generic tween has no target of its own, so it is tied to the game object here. Move() and
    // Scale() are registered under the transform, which counts as a different target.
    Tween::To([&] { return unrelated; }, [&](float x) { unrelated = x; }, 1.0f, 1.0f)
        .SetTarget(a)
        .OnComplete([&] { order.push_back("generic"); });
    world.Step(6);

    // The true completes both tweens before the call returns, so the callbacks have run and the
    // end values are set with no further frame. B's tween was started between the two and must not
    // appear in the order.
    EXPECT_EQ(Tween::KillAll(&a->transform(), true), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "scale"}));
    EXPECT_EQ(a->transform().position().x, 1.0f);
    EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
    // Without the second argument OnComplete is skipped, so the order list stays at two entries.
    EXPECT_EQ(Tween::KillAll(a), 1);  // the generic tween targets the object itself
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(Tween::KillAll(a), 0);
    EXPECT_TRUE(Tween::IsTweening(&b->transform()));
    EXPECT_EQ(tweens().Count(), 1u);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenQuietly) {
    GameObject* g = Make();
    auto* group = g->AddComponent<FakeCanvasGroup>();
    float generic = 0;
    int callbacks = 0;
    Tween move =
        Tween::Move(g->transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; }).OnUpdate([&] {
            ++callbacks;
        });
    Tween fade = Tween::Fade(*group, 0.0f, 1.0f).OnComplete([&] { ++callbacks; });
    Tween value = Tween::To([&] { return generic; }, [&](float x) { generic = x; }, 1.0f, 1.0f)
                      .SetTarget(g)
                      .OnComplete([&] { ++callbacks; });
    world.Step(10);
    // OnUpdate has already counted the first ten frames. Starting again from zero leaves only what
    // happens once destruction has been requested.
    callbacks = 0;
    float before = generic;

    world.Destroy(g);
    EXPECT_TRUE(move.isActive());  // destruction is deferred to the end of the frame
    world.Step();
    EXPECT_FALSE(move.isActive());
    EXPECT_FALSE(fade.isActive());
    EXPECT_FALSE(value.isActive());
    // Long enough for a one-second tween to reach its end, so one that had survived its target
    // would show up in the callback count.
    world.Step(100);
    move.Complete();
    value.Kill(true);
    EXPECT_EQ(callbacks, 1);  // only the OnUpdate of the last frame the object lived
    // The object still lived through the frame after Destroy(), so the generic tween advanced once
    // more before it ended.
    EXPECT_GT(generic, before);
    float last = generic;
    world.Step(10);
    EXPECT_EQ(generic, last);
    EXPECT_EQ(tweens().Count(), 0u);
    EXPECT_TRUE(log.Records().empty()) << log.Dump();
}

TEST_F(TweenTest, ThrowingCodeEndsOnlyItsOwnTweenWithOneErrorLine) {
    float good = 0;
    // Started first, so it also advances first: the exception has to be caught per tween for the
    // next one to get its turn in the same frame.
    Tween bad = Tween::To([] { return 0.0f; },
                          [](float) { throw std::runtime_error("broken setter"); }, 1.0f, 1.0f);
    Tween fine = Tween::To([&] { return good; }, [&](float x) { good = x; }, 1.0f, 1.0f);
    world.Step(10);
    EXPECT_FALSE(bad.isActive());
    EXPECT_TRUE(fine.isActive());
    EXPECT_GT(good, 0.0f);
    // One record after ten frames shows that the tween ended at its first throw. If it were tried
    // again each frame, there would be ten.
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "broken setter"));
}

TEST_F(TweenTest, RoutinesCanAwaitATweensEnd) {
    struct Awaiter : Component {
        Tween tween;
        std::vector<uint64_t> resumed;
        Routine Run() {
            co_await tween.WaitForCompletion();
            resumed.push_back(world().time().frameCount);
            co_await tween.WaitForCompletion();  // already ended: goes straight on
            resumed.push_back(world().time().frameCount);
        }
    };
    GameObject* g = Make();
    auto* killed = g->AddComponent<Awaiter>();
    auto* completed = g->AddComponent<Awaiter>();
    // Both handles are filled before the routines start, since awaiting an empty handle does not
    // wait.
    completed->tween = Tween::Move(g->transform(), {1, 0, 0}, 0.5f);
    // Ten seconds is far beyond the 40 frames stepped here, so only the Kill() below can end this
    // one.
    killed->tween = Tween::Interval(10.0f);
    completed->StartRoutine(completed->Run());
    killed->StartRoutine(killed->Run());
    world.Step(20);
    killed->tween.Kill();
    world.Step(20);
    // Tweens advance after routines, so a routine sees an ending in the next frame.
    EXPECT_EQ(completed->resumed, (std::vector<uint64_t>{31, 31}));
    // The kill falls between frames 20 and 21, so the routine resumes in 21. Two equal numbers
    // show that the second await did not cost a frame.
    EXPECT_EQ(killed->resumed, (std::vector<uint64_t>{21, 21}));
}

TEST_F(TweenTest, EndingTheWorldEndsItsTweensWithoutCallbacks) {
    int callbacks = 0;
    // Lives outside the block so that the handle outlasts the world its tween belonged to.
    Tween t;
    {
        World inner;
        GameObject* g = GameObject::Create("Thing");
        t = Tween::Move(g->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
        // Declared after the inner world and so destroyed before it. Ending the tweens in the
        // world's destructor must therefore not call the getter or setter, which refer to this
        // variable.
        float v = 0;
        Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).OnComplete([&] {
            ++callbacks;
        });
        inner.Step(5);
        EXPECT_TRUE(t.isActive());
    }
    EXPECT_FALSE(t.isActive());
    // The handle has to find out that its tween is gone even though the whole world went with it,
    // and do nothing.
    t.Complete();
    EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, TweensStartedAndKilledBetweenFramesReuseTheirSlots) {
    GameObject* g = Make();
    Tween first = Tween::Move(g->transform(), {1, 0, 0}, 1.0f);
    const uint32_t slot = first.Id().index;
    first.Kill();
    // No frame is stepped in this loop, so a slot has to be free again as soon as Kill() returns.
    // If slots were only released during a frame, each round would take a new one.
    for (int i = 0; i < 1000; ++i) {
        Tween t = Tween::Move(g->transform(), {1, 0, 0}, 1.0f);
        ASSERT_EQ(t.Id().index, slot) << "after " << i << " tweens";
        t.Kill();
    }
    EXPECT_EQ(tweens().Count(), 0u);
}

}  // namespace
}  // namespace Engine
