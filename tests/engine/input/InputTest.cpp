/*
 * Checks how platform events become the touches, keys, buttons and pointer that a game reads once
 * per frame, and how screen points map to world rays and back. The fixture's tests queue events in
 * a script under a frame number, step the world to that frame and then read the input state, so an
 * event has to be queued before its frame is stepped. The remaining tests cover the default
 * camera, the text form of scripts with its refusals, and a live recording that is played again in
 * a second world.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "tests/engine/input/PlayFixture.h"

namespace InputTest {
namespace {

using Phases = std::vector<TouchPhase>;

// Keeps the order of touches(), so one comparison checks both the number of touches and the phase
// of each.
Phases PhasesOf(const Input& input) {
    Phases out;
    for (const Touch& t : input.touches()) out.push_back(t.phase);
    return out;
}

// gtest names a suite after its fixture class, so the empty subclass gives these tests a suite of
// their own.
class InputTouches : public PlayFixture {};

TEST_F(InputTouches, ATouchGoesThroughItsPhasesOneFrameEach) {
    // Frame 2 has no event, which is why the touch is stationary there.
    script.TouchDown(1, 7, {100, 200}).TouchMove(3, 7, {110, 230}).TouchUp(4, 7, {110, 230});
    world.Step();
    // Stops the test here if the list is empty, before GetTouch(0) is asked for a touch that does
    // not exist.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0)
        << "fingers are numbered by the subsystem, not the platform";
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::began);
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::stationary});
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::moved});
    // The delta is counted from the frame before: (110, 230) - (100, 200) = (10, 30). The start
    // position stays where the finger went down.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 30));
    EXPECT_EQ(input.GetTouch(0).startPosition, Vec2(100, 200));
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::ended});
    world.Step();
    EXPECT_EQ(input.touchCount(), 0) << "an ended touch is listed in its last frame only";
}

TEST_F(InputTouches, FingerIdsAreTheLowestFreeNumbers) {
    // Platform ids 500 and 900 become 0 and 1. Finger 500 lifts in frame 2 and frees 0, so finger
    // 42 gets 0 in frame 4, not 2.
    script.TouchDown(1, 500, {1, 1})
        .TouchDown(1, 900, {2, 2})
        .TouchUp(2, 500, {1, 1})
        .TouchDown(4, 42, {3, 3});
    world.Step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    StepTo(4);
    ASSERT_EQ(input.touchCount(), 2);
    // FindTouch looks up by finger id, so these checks do not depend on the place of the new touch
    // in the list.
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->position, Vec2(3, 3)) << "the new finger takes the freed id 0";
    EXPECT_EQ(input.FindTouch(1)->position, Vec2(2, 2));
}

TEST_F(InputTouches, APressAndReleaseBetweenTwoFramesIsSeenInTwoFrames) {
    // All four events belong to frame 1. The releases are held back to frame 2, since a press and
    // release shown together would leave no frame in which the finger or key is down.
    script.TouchDown(1, 0, {5, 5})
        .TouchUp(1, 0, {6, 6})
        .KeyDown(1, KeyCode::space)
        .KeyUp(1, KeyCode::space);
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::began});
    EXPECT_TRUE(input.GetKeyDown(KeyCode::space));
    EXPECT_TRUE(input.GetPointerDown());
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::ended});
    EXPECT_EQ(input.GetTouch(0).position, Vec2(6, 6));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::space));
    EXPECT_TRUE(input.GetPointerUp());
    world.Step();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTouches, ASecondPressOfOneFingerInOneFrameWaitsForTheFirstToEnd) {
    // down, up, down again, all before frame 1 is read: three frames of distinct states
    script.TouchDown(1, 3, {1, 1}).TouchUp(1, 3, {1, 1}).TouchDown(1, 3, {9, 9});
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::began});
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::ended});
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::began});
    // The first press was at (1, 1), so the position proves that this touch is the second press.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(9, 9));
}

TEST_F(InputTouches, PrimaryPointerFollowsTheFirstFingerUntilItLifts) {
    script.TouchDown(1, 0, {10, 10})
        .TouchDown(2, 1, {50, 50})
        .TouchMove(3, 0, {20, 10})
        .TouchUp(4, 0, {20, 10});
    world.Step();
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointer());
    EXPECT_EQ(input.primaryPointerId(), 0);
    world.Step();
    EXPECT_FALSE(input.GetPointerDown()) << "a second finger is not a new pointer press";
    // The second finger went down at (50, 50) in this frame, yet the pointer stays with finger 0.
    EXPECT_EQ(input.pointerPosition(), Vec2(10, 10));
    world.Step();
    EXPECT_EQ(input.pointerPosition(), Vec2(20, 10));
    world.Step();
    EXPECT_TRUE(input.GetPointerUp());
    // In the frame of the release GetPointerUp is true and GetPointer is already false.
    EXPECT_FALSE(input.GetPointer());
    world.Step();
    EXPECT_FALSE(input.GetPointer()) << "the finger still down does not take over the pointer";
    // Finger 1 is still listed as a touch, but the pointer stays empty: it is not handed on when
    // its finger lifts.
    EXPECT_EQ(input.primaryPointerId(), Input::NO_POINTER);
    EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputTouches, TheMouseIsTheFirstTouchUnlessToldOtherwise) {
    script.MouseDown(1, 0, {30, 40}).MouseMove(2, {35, 40}).MouseUp(3, 0, {35, 40});
    world.Step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetPointerDown());
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::moved});
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::ended});
    EXPECT_TRUE(input.GetMouseButtonUp(0));

    input.mouseAsTouch = false;
    // The entries are not in frame order: button 1's press for frame 5 is added after button 0's
    // release for frame 6, and frame 5 must still report it.
    script.MouseDown(5, 0, {1, 2}).MouseUp(6, 0, {1, 2}).MouseDown(5, 1, {1, 2});
    StepTo(5);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.GetPointerDown());
    // With the mouse kept out of the touches, the pointer has the id -1, which no finger has, and
    // the touch list stays empty.
    EXPECT_EQ(input.primaryPointerId(), -1);
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_EQ(input.mousePosition(), Vec2(1, 2));
    world.Step();
    EXPECT_TRUE(input.GetPointerUp());
    // Button 1 has no release in the script. It is still held while the pointer, which follows
    // button 0, has gone up.
    EXPECT_TRUE(input.GetMouseButton(1));
}

TEST_F(InputTouches, ACanceledTouchLiftsEveryFinger) {
    // The cancel names no finger: it applies to all that are down.
    script.TouchDown(1, 0, {1, 1}).TouchDown(1, 1, {2, 2}).TouchCancel(3);
    StepTo(3);
    EXPECT_EQ(PhasesOf(input), (Phases{TouchPhase::canceled, TouchPhase::canceled}));
    // A cancel also ends the pointer, so code that waits for GetPointerUp is not left with a press
    // that never finishes.
    EXPECT_TRUE(input.GetPointerUp());
    world.Step();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetPointer());
}

TEST_F(InputTouches, ACancelInTheFrameATouchBeganCancelsItInTheNextFrame) {
    // The press must still be seen, or a tap target would miss the whole touch.
    script.TouchDown(1, 0, {1, 1}).TouchCancel(1).TouchDown(1, 1, {2, 2});
    world.Step();
    EXPECT_EQ(PhasesOf(input), (Phases{TouchPhase::began, TouchPhase::began}));
    world.Step();
    EXPECT_EQ(PhasesOf(input), (Phases{TouchPhase::canceled, TouchPhase::stationary}))
        << "the touch that went down after the cancel is not canceled";
}

TEST_F(InputTouches, LostFocusLiftsFingersButtonsAndKeys) {
    // Keeps the mouse button from adding a touch of its own, so the list below holds the one
    // finger.
    input.mouseAsTouch = false;
    std::vector<bool> focus;
    input.OnFocusChanged.Add(&focus, "record", [&](bool f) {
        focus.push_back(f);
        // In frame 2 the touch is still listed, as canceled, which counts as lifted. When focus
        // returns in frame 4 the list is empty, so that case has to pass as well.
        EXPECT_EQ(input.touchCount() == 0 || input.GetTouch(0).isLifted(), true)
            << "fingers are lifted before listeners run";
    });
    // No release is scripted for the finger, the key or the button, so what lifts them is the loss
    // of focus alone.
    script.TouchDown(1, 0, {1, 1})
        .KeyDown(1, KeyCode::leftArrow)
        .MouseDown(1, 2, {0, 0})
        .FocusLost(2)
        .FocusGained(4);
    world.Step();
    EXPECT_TRUE(input.GetKey(KeyCode::leftArrow));
    world.Step();
    EXPECT_EQ(PhasesOf(input), Phases{TouchPhase::canceled});
    EXPECT_TRUE(input.GetKeyUp(KeyCode::leftArrow));
    EXPECT_FALSE(input.GetKey(KeyCode::leftArrow));
    EXPECT_TRUE(input.GetMouseButtonUp(2));
    EXPECT_FALSE(input.hasFocus());
    EXPECT_EQ(focus, std::vector<bool>{false});
    StepTo(4);
    EXPECT_TRUE(input.hasFocus());
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTouches, KeysAreDownHeldAndUpAndRepeatsAreNotPresses) {
    // The second KeyDown has no KeyUp before it, so the key is already held and GetKeyDown must
    // stay false in frame 2.
    script.KeyDown(1, KeyCode::enter).KeyDown(2, KeyCode::enter).KeyUp(3, KeyCode::enter);
    world.Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::enter));
    EXPECT_TRUE(input.GetKey(KeyCode::enter));
    EXPECT_TRUE(input.anyKeyDown());
    world.Step();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::enter)) << "a repeat of a held key";
    EXPECT_TRUE(input.GetKey(KeyCode::enter));
    world.Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::enter));
    EXPECT_FALSE(input.anyKey());
}

TEST_F(InputTouches, AxesComeFromArrowsAndLetters) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal, vertical;
    };
    // Opposite keys add up to nothing: -1 + 1 = 0. The axes are independent, so up with D gives
    // (1, 1) and is not shortened to length 1.
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::rightArrow}, 1, 0},
        {{KeyCode::a}, -1, 0},
        {{KeyCode::leftArrow, KeyCode::rightArrow}, 0, 0},
        {{KeyCode::upArrow, KeyCode::d}, 1, 1},
        {{KeyCode::s}, 0, -1},
    };
    for (const Case& c : cases) {
        // A case takes two frames: its keys go down in the first and up in the second. The second
        // is played too, so no held key leaks into the next case.
        uint64_t at = Next();
        for (KeyCode k : c.held) script.KeyDown(at, k);
        StepTo(at);
        EXPECT_EQ(input.GetAxisRaw(InputAxis::horizontal), c.horizontal)
            << c.held.size() << " keys";
        EXPECT_EQ(input.GetAxisRaw(InputAxis::vertical), c.vertical) << c.held.size() << " keys";
        for (KeyCode k : c.held) script.KeyUp(at + 1, k);
        StepTo(at + 1);
    }
}

// ---- screen to world --------------------------------------------------------------------------

TEST(DefaultCamera, ShowsTenUnitsHighCentredOnTheOrigin) {
    const auto& camera = Input::DefaultCamera();
    Vec2 screen{720, 1280};
    struct Case {
        Vec2 pixel;
        Vec2 worldPoint;
    };
    // 1280 pixels show 10 units, so a unit is 128 pixels. Pixel 488 is 128 right of the middle at
    // 360, which gives x = 1, and half the width is 360 / 128 = 2.8125.
    const Case cases[] = {
        {{360, 640}, {0, 0}},  {{720, 1280}, {2.8125f, 5}}, {{0, 0}, {-2.8125f, -5}},
        {{360, 1280}, {0, 5}}, {{488, 640}, {1, 0}},
    };
    for (const Case& c : cases) {
        Ray ray = camera.ScreenPointToRay(c.pixel, screen);
        EXPECT_NEAR(ray.origin.x, c.worldPoint.x, 1e-5f) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(ray.origin.y, c.worldPoint.y, 1e-5f) << c.pixel.x << "," << c.pixel.y;
        // The direction is the same for all pixels and just the origin moves, as the view is
        // orthographic.
        EXPECT_EQ(ray.direction, Vec3(0, 0, 1));
        // The way back must land on the pixel that the case began with. Its z is the depth from
        // the camera: 0 - (-10) = 10.
        Vec3 back = camera.WorldToScreenPoint({c.worldPoint.x, c.worldPoint.y, 0}, screen);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3f);
        EXPECT_NEAR(back.z, 10, 1e-5f) << "in front of the camera at z = -10";
    }
    // Only y is turned over: 1280 - 0 = 1280, while x stays 10.
    EXPECT_EQ(ScreenFromTopLeft({10, 0}, 1280), Vec2(10, 1280))
        << "a window's top row is the screen's top";
}

TEST_F(InputTouches, ACameraProviderReplacesTheDefaultAndAnEmptyOneFallsBack) {
    OrthographicScreenToWorld zoomed(1, {3, 0, -10});
    const ScreenToWorld* current = &zoomed;
    // The provider reads current by reference and is asked again for a later ray, so clearing the
    // pointer is enough to bring the default camera back.
    input.SetCameraProvider([&] { return current; });
    // The middle pixel shows where a camera stands: x = 3 for this one and 0 for the default.
    EXPECT_NEAR(input.ScreenPointToRay({360, 640}).origin.x, 3, 1e-5f);
    current = nullptr;  // the camera went away
    EXPECT_NEAR(input.ScreenPointToRay({360, 640}).origin.x, 0, 1e-5f);
}

// ---- scripts ----------------------------------------------------------------------------------

TEST(InputScript, TextRoundTripsAndPlaysTheSame) {
    ScriptedInput s;
    // The half pixel in 640.5 checks that fractions survive the text form.
    s.Tap(10, 0, {360, 640.5f}, 3);
    s.Drag(20, 4, {0, 0}, {30, 60}, 3);
    s.TouchCancel(25);
    s.MouseMove(26, {1, 2});
    s.MouseDown(27, 1, {1, 2});
    s.KeyPress(30, KeyCode::rightArrow, 2);
    s.FocusLost(40).FocusGained(41);
    std::string text = s.ToText();
    std::string error;
    // The comment line and the blank line in front must be skipped without adding an entry.
    auto parsed = ScriptedInput::Parse("# a replay\n\n" + text, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->ToText(), text);
    // Equal text would not reveal something that ToText leaves out, so the entries are compared as
    // well, by frame and event.
    ASSERT_EQ(parsed->entries().size(), s.entries().size());
    for (size_t i = 0; i < s.entries().size(); ++i) {
        EXPECT_EQ(parsed->entries()[i].frame, s.entries()[i].frame) << i;
        EXPECT_TRUE(parsed->entries()[i].event == s.entries()[i].event)
            << "entry " << i << ": " << text;
    }
    EXPECT_EQ(s.LastFrame(), 41u);
}

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    // The lines break different rules: a word or a missing number where a number belongs, a number
    // too many, an unknown verb, key or button. "nan" is refused too, and the last frame number is
    // 2^64, one more than 64 bits can hold, so it must not wrap to 0.
    const char* bad[] = {
        "x touch 0 down 1 1",
        "10 touch 0 down 1",
        "10 touch 0 press 1 1",
        "10 touch zero down 1 1",
        "10 touch 0 down nan 1",
        "10 touch 0 down 1 1 1",
        "10 mouse 3 down 1 1",
        "10 mouse move 1",
        "10 key shiftlock down",
        "10 key space pressed",
        "10 focus maybe",
        "10 jump",
        "10",
        "18446744073709551616 focus lost",
    };
    for (const char* line : bad) {
        std::string error;
        auto parsed = ScriptedInput::Parse(std::string("1 focus lost\n") + line + "\n", error);
        EXPECT_FALSE(parsed) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << " -> " << error;
    }
}

TEST_F(InputTouches, ARecordingReplaysToTheSameStates) {
    auto queue = std::make_unique<EventQueueBackend>();
    // The references are taken before the pointers are moved. Moving a unique_ptr leaves the
    // object where it is, so host and rec stay valid for as long as input keeps this backend.
    EventQueueBackend& host = *queue;
    auto recorder = std::make_unique<RecordingBackend>(std::move(queue));
    RecordingBackend& rec = *recorder;
    input.SetBackend(std::move(recorder));
    std::vector<std::vector<Vec2>> live;
    auto frame = [&](std::vector<std::vector<Vec2>>& log) {
        std::vector<Vec2> positions;
        for (const Touch& t : input.touches())
            positions.push_back(t.position + Vec2(static_cast<float>(t.phase) * 1000, 0));
        log.push_back(positions);
    };
    // A pushed event names no frame. The recording has to supply it, or the replay would not show
    // the same states frame by frame.
    host.Push(InputEvent::Touch(InputEventKind::touchDown, 11, {5, 5}));
    world.Step();
    frame(live);
    host.Push(InputEvent::Touch(InputEventKind::touchMove, 11, {6, 5}));
    host.Push(InputEvent::Touch(InputEventKind::touchDown, 12, {50, 5}));
    world.Step();
    frame(live);
    host.Push(InputEvent::Touch(InputEventKind::touchUp, 11, {6, 5}));
    world.Step();
    frame(live);
    // A frame without events: finger 11 has left the list and finger 12 rests.
    world.Step();
    frame(live);

    std::string error;
    auto replay = ScriptedInput::Parse(rec.recording().ToText(), error);
    ASSERT_TRUE(replay) << error;
    World second;
    // A fresh Input, so its finger numbers do not depend on what the first world has seen.
    Input& in2 = second.Subsystem<Input>();
    in2.SetBackend(std::make_unique<ScriptedInput>(*replay));
    std::vector<std::vector<Vec2>> replayed;
    // Four steps, one for each frame logged live; the comparison at the end also fails if the
    // number of frames differs.
    for (int i = 0; i < 4; ++i) {
        second.Step();
        std::vector<Vec2> positions;
        for (const Touch& t : in2.touches())
            positions.push_back(t.position + Vec2(static_cast<float>(t.phase) * 1000, 0));
        replayed.push_back(positions);
    }
    EXPECT_EQ(replayed, live);
}

}  // namespace
}  // namespace InputTest
