// The keyboard's finger: Tab walks what can be touched, the arrows move it, Space or Enter
// held is a finger on the screen, and all of it reaches objects as a real finger's touch does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/TouchSelectable.h"
#include "tests/engine/input/PlayFixture.h"

namespace InputTest {
namespace {

// Every pointer event an object gets, in order, as one letter each: d(own) u(p) c(lick)
// b(egin drag) g (drag) e(nd drag).
struct PointerLog : Component,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IBeginDragHandler,
                    IDragHandler,
                    IEndDragHandler {
    // One string for all events, so a comparison checks their order as well as their number.
    std::string events;
    void OnPointerDown(PointerEventData&) override { events += 'd'; }
    void OnPointerUp(PointerEventData&) override { events += 'u'; }
    void OnPointerClick(PointerEventData&) override { events += 'c'; }
    void OnBeginDrag(PointerEventData&) override { events += 'b'; }
    void OnDrag(PointerEventData&) override { events += 'g'; }
    void OnEndDrag(PointerEventData&) override { events += 'e'; }
};

class KeyboardFingerTest : public PlayFixture {
protected:
    // The base fixture is built before this member, so input already exists when the reference is
    // bound.
    KeyboardFinger& finger = input.keyboardFinger();

    // Queues a whole press, down and up, and plays to the frame that KeyPress returns. Hold and
    // Release play one event each, so a test can act while the key is down.
    void Press(KeyCode key, uint64_t hold = 1) { StepTo(script.KeyPress(Next(), key, hold)); }
    void Hold(KeyCode key) { Play(InputEvent::Key(InputEventKind::keyDown, key)); }
    void Release(KeyCode key) { Play(InputEvent::Key(InputEventKind::keyUp, key)); }
    // Shift has to be down before Tab arrives and must stay down until it is over, or the walk
    // would go forward.
    void ShiftTab() {
        Hold(KeyCode::leftShift);
        Press(KeyCode::tab);
        Release(KeyCode::leftShift);
    }
    // The log's handler interfaces are what make the shape a target. A shape from Place alone is
    // passed over by Tab.
    PointerLog* Target(const char* name, Vec3 position, float radius = 0.4f) {
        return Place(name, position, radius)->AddComponent<PointerLog>();
    }
    GameObject* OnTarget() { return finger.target(); }
};

TEST_F(KeyboardFingerTest, TabWalksWhatCanBeTouchedInReadingOrderAndShiftTabWalksBack) {
    // Two rows; the right one of the top row sits a little lower, still in that row.
    PointerLog* topRight = Target("TopRight", {1.5f, 3.05f, 0});
    // The targets are made out of reading order, so a walk in order of creation would fail.
    PointerLog* bottom = Target("Bottom", {0, -2, 0});
    PointerLog* topLeft = Target("TopLeft", {-1.5f, 3.1f, 0});
    Place("NoHandler", {0, 1, 0});                // a shape nobody listens to
    Target("OffScreen", {9, 0, 0});               // beside the screen
    Target("Covered", {0, 0, 0}, 0.2f);           // under the bigger lid that is nearer
    // The camera looks along +z, so z = -1 is nearer than 0, and a radius of 0.6 hides the whole
    // 0.2 of the one behind.
    PointerLog* lid = Target("Lid", {0, 0, -1}, 0.6f);
    GameObject* order[] = {&topLeft->gameObject(), &topRight->gameObject(), &lid->gameObject(),
                           &bottom->gameObject()};

    EXPECT_FALSE(finger.visible());
    for (int round = 0; round < 2; ++round) {  // the walk wraps round
        for (GameObject* expected : order) {
            Press(KeyCode::tab);
            ASSERT_TRUE(finger.visible()) << "Tab shows the finger at once";
            EXPECT_EQ(OnTarget(), expected) << "round " << round;
            EXPECT_EQ(finger.position(), ScreenOf(expected->transform().position()));
        }
    }
    // Two full rounds ended on the last target, index 3. The four steps back go to 2, 1, 0 and
    // then round to 3.
    ShiftTab();
    EXPECT_EQ(OnTarget(), order[2]);
    ShiftTab();
    EXPECT_EQ(OnTarget(), order[1]);
    ShiftTab();
    ShiftTab();
    EXPECT_EQ(OnTarget(), order[3]) << "back from the first is the last";
    EXPECT_EQ(topLeft->events + bottom->events + lid->events, "") << "walking touches nothing";
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(KeyboardFingerTest, TabFromAPlaceTheArrowsReachedGoesToWhatFollowsIt) {
    GameObject* a = &Target("A", {-1.5f, 3, 0})->gameObject();
    GameObject* b = &Target("B", {0, 0, 0})->gameObject();
    Target("C", {0, -3, 0});
    Press(KeyCode::tab);
    ASSERT_EQ(OnTarget(), a);
    Press(KeyCode::downArrow, 30);  // off A, down to about a third of the way to B
    EXPECT_EQ(OnTarget(), nullptr);
    Press(KeyCode::tab);
    // With no target under the finger, the walk goes on from the finger's position: A is above it
    // and B is the next below.
    EXPECT_EQ(OnTarget(), b) << "the next one below where the finger is";
    Press(KeyCode::downArrow, 30);  // a row below B
    ShiftTab();
    EXPECT_EQ(OnTarget(), b) << "going back, the last one above it";
    Press(KeyCode::upArrow, 200);  // far past the top
    Press(KeyCode::tab);
    // From the top edge all targets lie below, so the first in reading order comes next, not the
    // one after B.
    EXPECT_EQ(OnTarget(), a);
}

TEST_F(KeyboardFingerTest, SpaceOrEnterOnATargetIsATapThroughThePointerEvents) {
    for (KeyCode key : {KeyCode::space, KeyCode::enter}) {
        SCOPED_TRACE(std::string(KeyName(key)));
        PointerLog* coin = Target("Coin", {0.8f, 1, 0});
        Press(KeyCode::tab);
        ASSERT_EQ(OnTarget(), &coin->gameObject());
        Hold(key);
        ASSERT_EQ(input.touchCount(), 1) << "the press is a touch";
        EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::began);
        EXPECT_EQ(input.GetTouch(0).position, ScreenOf({0.8f, 1, 0}));
        EXPECT_TRUE(input.GetPointerDown()) << "the primary pointer, as a finger";
        EXPECT_TRUE(finger.isDown());
        // Three more frames with the key held and the finger at rest add no event: a held key is
        // one press.
        world.Step(3);
        EXPECT_EQ(coin->events, "d");
        Release(key);
        EXPECT_TRUE(input.GetPointerUp());
        // The up comes before the click, and both arrive in the frame of the release.
        EXPECT_EQ(coin->events, "duc");
        EXPECT_FALSE(finger.isDown());
        world.Step();
        EXPECT_EQ(input.touchCount(), 0);
        // The next round puts its coin in the same place, so this one is taken away to leave Tab a
        // single target.
        coin->gameObject().SetActive(false);
    }
}

TEST_F(KeyboardFingerTest, AQuickKeyIsStillATapAndTheKeyThatShowsTheRingPressesNothing) {
    PointerLog* coin = Target("Coin", {0, 0, 0});  // at the middle of the screen, where the ring first shows
    // Down and up between two frames: seen down in one frame and up in the next.
    script.At(Next(), InputEvent::Key(InputEventKind::keyDown, KeyCode::space));
    // Nothing is stepped between the two calls, so Next() gives the same frame for the up as for
    // the down.
    script.At(Next(), InputEvent::Key(InputEventKind::keyUp, KeyCode::space));
    // The up shows one frame after the down, so the play has to run past the frame in which both
    // were queued.
    StepTo(Next() + 2);
    EXPECT_TRUE(finger.visible());
    EXPECT_EQ(coin->events, "") << "the first key only shows where the finger is";
    script.At(Next(), InputEvent::Key(InputEventKind::keyDown, KeyCode::space));
    script.At(Next(), InputEvent::Key(InputEventKind::keyUp, KeyCode::space));
    StepTo(Next() + 2);
    EXPECT_EQ(coin->events, "duc");
}

TEST_F(KeyboardFingerTest, ArrowsMoveTheFingerFasterWhileHeldAndStopAtTheScreensEdge) {
    Press(KeyCode::upArrow);
    EXPECT_FALSE(finger.visible()) << "the arrows do not bring the ring out";
    Press(KeyCode::space);  // shows it in the middle
    ASSERT_TRUE(finger.visible());
    EXPECT_EQ(input.touchCount(), 0);
    Vec2 start = finger.position();
    EXPECT_EQ(start, input.screenSize() * 0.5f);
    Hold(KeyCode::upArrow);
    // Hold has already played the first frame, so this makes 30, as many as the second half.
    // Comparing the two distances therefore compares speeds.
    world.Step(29);
    float firstHalf = finger.position().y - start.y;
    world.Step(30);
    float secondHalf = finger.position().y - start.y - firstHalf;
    Release(KeyCode::upArrow);
    EXPECT_GT(firstHalf, 0);
    EXPECT_GT(secondHalf, firstHalf * 1.5f) << "holding speeds it up";
    EXPECT_EQ(finger.position().x, start.x);
    // Released and held again, it starts slowly once more.
    Vec2 before = finger.position();
    Press(KeyCode::rightArrow, 10);
    // The expected distance is 10 frames at 60 a second without any gain in speed. The margin of
    // 10 pixels leaves room for the little that is gained in so short a time.
    EXPECT_NEAR(finger.position().x - before.x, 10 * finger.startSpeed / 60, 10);
    // Diagonals go halfway between, at the same speed.
    script.At(Next(), InputEvent::Key(InputEventKind::keyDown, KeyCode::leftArrow));
    // Left is queued for the same frame that Hold plays, so both keys go down together and neither
    // axis gets a head start.
    Hold(KeyCode::downArrow);
    before = finger.position();
    world.Step(9);
    Vec2 moved = finger.position() - before;
    Release(KeyCode::leftArrow);
    Release(KeyCode::downArrow);
    EXPECT_NEAR(moved.x, moved.y, 1e-3f);
    EXPECT_LT(moved.x, 0);
    float straight = 0;
    // Adds up the speed of the nine measured frames. The frame that pressed the keys came before
    // the measurement, so k starts at 1, and the speed rises from startSpeed by k / 60 seconds'
    // share of the way to topSpeed.
    for (int k = 1; k <= 9; ++k) straight += finger.startSpeed + (finger.topSpeed - finger.startSpeed) * (k / 60.0f) / finger.secondsToTopSpeed;
    // The length of the diagonal is compared with the path of one arrow. Full speed on both axes
    // would make it about 1.41 times as long.
    EXPECT_NEAR(std::sqrt(moved.x * moved.x + moved.y * moved.y), straight / 60, 1.0f);
    Press(KeyCode::leftArrow, 300);
    Press(KeyCode::downArrow, 300);
    // 300 frames are more than enough to reach an edge, so the finger has to stop at exactly 0.
    EXPECT_EQ(finger.position(), (Vec2{0, 0}));
    Press(KeyCode::rightArrow, 400);
    Press(KeyCode::upArrow, 400);
    // The far edge is the last pixel, not the size itself: on a screen 720 wide x stops at 719.
    EXPECT_EQ(finger.position(), (input.screenSize() - Vec2{1, 1}));
    EXPECT_EQ(input.touchCount(), 0) << "moving without Space touches nothing";
}

TEST_F(KeyboardFingerTest, HoldingSpaceWhileTheArrowsMoveDragsWhatWasPressed) {
    PointerLog* handle = Target("Handle", {0, 0, 0});
    Press(KeyCode::tab);
    ASSERT_EQ(OnTarget(), &handle->gameObject());
    Hold(KeyCode::space);
    Hold(KeyCode::rightArrow);
    // Long enough to start a drag and to carry the finger off the handle, so the release happens
    // away from it.
    world.Step(40);
    Release(KeyCode::rightArrow);
    Release(KeyCode::space);
    const std::string& e = handle->events;
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), 'd');
    EXPECT_NE(e.find('b'), std::string::npos) << "the drag began: " << e;
    EXPECT_NE(e.find('g'), std::string::npos);
    EXPECT_EQ(e.find('c'), std::string::npos) << "released away from it: no click";
    // The up comes before the end of the drag.
    EXPECT_EQ(e.substr(e.size() - 2), "ue");
}

TEST_F(KeyboardFingerTest, TabWhilePressedCarriesWhatIsHeldToTheNextTarget) {
    Target("Slot", {0, 2, 0});
    // TouchSelectable makes the shape a target without a PointerLog.
    auto* knob = Place("Knob", {1, -3, 0})->AddComponent<TouchSelectable>();
    knob->dragWithFinger = true;
    Press(KeyCode::tab);
    // Slot is higher, so the first Tab reaches it and the second the knob. The third, with Enter
    // held, wraps round to Slot and takes the knob along from (1, -3) to (0, 2).
    Press(KeyCode::tab);
    ASSERT_EQ(OnTarget(), &knob->gameObject());
    Hold(KeyCode::enter);
    EXPECT_TRUE(knob->isSelected());
    Press(KeyCode::tab);
    world.Step(2);
    Release(KeyCode::enter);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_NEAR(knob->transform().position().x, 0, 1e-3f) << "it slid to the slot";
    EXPECT_NEAR(knob->transform().position().y, 2, 1e-3f);
}

TEST_F(KeyboardFingerTest, TheMouseOrATouchHidesTheFingerAndLiftsIt) {
    struct Case {
        const char* what;
        InputEvent event;
    };
    // Moving the mouse is enough to hide the finger; no press is needed.
    const Case cases[] = {
        {"mouse move", InputEvent::Mouse(InputEventKind::mouseMove, 0, {10, 10})},
        {"mouse press", InputEvent::Mouse(InputEventKind::mouseDown, 0, {10, 10})},
        {"touch", InputEvent::Touch(InputEventKind::touchDown, 7, {10, 10})},
    };
    PointerLog* coin = Target("Coin", {0, 2, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One coin serves all the cases, so its log starts empty in each.
        coin->events.clear();
        Press(KeyCode::tab);
        Hold(KeyCode::space);
        ASSERT_TRUE(finger.isDown());
        Play(c.event);
        EXPECT_FALSE(finger.visible());
        EXPECT_FALSE(finger.isDown());
        EXPECT_EQ(coin->events, "du") << "withdrawn: no click";
        world.Step(3);
        // After a mere mouse move the list is empty and the loop checks nothing. After a press or
        // a touch it holds the pointer at (10, 10), and the keyboard's touch must be gone.
        for (const Touch& t : input.touches()) EXPECT_EQ(t.position, (Vec2{10, 10})) << "only the real pointer is down";
        // Space was held all along while the finger was hidden. Its release must neither click nor
        // bring the finger back.
        Release(KeyCode::space);
        EXPECT_EQ(coin->events, "du") << "the released key presses nothing";
        EXPECT_FALSE(finger.visible());
        // Both lifts are sent whatever the case was, so one of them may have no press to end. The
        // two frames let the lifted touch leave the list before the next case.
        script.At(Next(), InputEvent::Mouse(InputEventKind::mouseUp, 0, {10, 10}));
        script.At(Next(), InputEvent::Touch(InputEventKind::touchUp, 7, {10, 10}));
        world.Step(2);
    }
    // Keys bring it back where it was.
    Press(KeyCode::leftArrow);
    EXPECT_FALSE(finger.visible());
    Press(KeyCode::enter);
    EXPECT_TRUE(finger.visible());
    // The finger was last on the coin, and the arrow pressed while it was hidden has not moved it.
    EXPECT_EQ(finger.position(), ScreenOf({0, 2, 0}));
}

TEST_F(KeyboardFingerTest, LostFocusLiftsAHeldFingerAndTheStillHeldKeyDoesNotPressAgain) {
    PointerLog* coin = Target("Coin", {0, 0, 0});
    Press(KeyCode::tab);
    Hold(KeyCode::space);
    LoseFocus();
    world.Step(2);
    EXPECT_FALSE(finger.isDown());
    EXPECT_EQ(coin->events, "du");
    // No key up is ever scripted for Space. If focus brought the old press back, the log would
    // gain a second 'd' here.
    Play(InputEvent::Of(InputEventKind::focusGained));
    world.Step(3);
    EXPECT_EQ(coin->events, "du") << "the lost key's lift came with the focus loss";
    // The finger is still shown after the focus loss, so this new press taps at once instead of
    // just bringing it out.
    Press(KeyCode::space);
    EXPECT_EQ(coin->events, "du" "duc");
}

}  // namespace
}  // namespace InputTest
