// The keyboard on a screen of buttons: the button that came on screen last takes the focus,
// Enter and Space press it, the arrows move to the nearest button that way.
#include <gtest/gtest.h>

#include "engine/ui/KeyboardFocus.h"
#include "tests/engine/ui/UiPlay.h"

namespace UiTest {
namespace {

// UiPlay supplies the world and the scripted input. The focus is read back from the EventSystem's
// selection, the same state that a tap or Button::Select() changes, so a test can move the focus
// without a key.
class KeyboardFocusTest : public UiPlay {
protected:
    GameObject* Selected() { return world.Subsystem<EventSystem>().currentSelectedGameObject(); }
};

TEST_F(KeyboardFocusTest, TheNewestButtonTakesTheFocusAndEnterOrSpacePressesIt) {
    int next = 0, skip = 0;
    Canvas* canvas = MakeCanvas();
    // The focus keeper is added before its canvas has a button, so it has to notice buttons made
    // later.
    canvas->gameObject().AddComponent<KeyboardFocus>();
    Button* nextButton = MakeButton(*canvas, "Next", {200, -500}, {120, 120}, next);
    Button* skipButton = MakeButton(*canvas, "Skip", {200, 500}, {96, 96}, skip);
    // Skip was made last and would take the focus if it were active, so it is switched off before
    // the first step.
    skipButton->gameObject().SetActive(false);
    StepTo(Next());
    EXPECT_EQ(Selected(), &nextButton->gameObject()) << "the only button on screen has the focus";
    // KeyPress returns the point the script runs to, and StepTo plays the world up to it. One
    // press of each key gives 2, so a key must not fire on both its press and its release.
    StepTo(script.KeyPress(Next(), KeyCode::enter));
    StepTo(script.KeyPress(Next(), KeyCode::space));
    EXPECT_EQ(next, 2);

    // A cut scene swaps Next for Skip: the focus follows what is on screen.
    nextButton->gameObject().SetActive(false);
    skipButton->gameObject().SetActive(true);
    StepTo(Next() + 1);
    EXPECT_EQ(Selected(), &skipButton->gameObject());
    StepTo(script.KeyPress(Next(), KeyCode::space));
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(next, 2);

    // A press on nothing drops the selection; the focus comes back at once.
    Tap(Screen({-300, 0}));
    StepTo(Next() + 1);
    EXPECT_EQ(Selected(), &skipButton->gameObject());

    // A button that may not be used is never focused.
    skipButton->interactable = false;
    StepTo(Next() + 1);
    // Next is inactive and Skip is refused; the check rules out Skip only and leaves open what is
    // selected instead.
    EXPECT_NE(Selected(), &skipButton->gameObject());
}

TEST_F(KeyboardFocusTest, ArrowsMoveToTheNearestButtonThatWay) {
    int clicks = 0;
    Canvas* canvas = MakeCanvas();
    canvas->gameObject().AddComponent<KeyboardFocus>();
    //        up
    //  left centre right      (centre made last: it has the focus)
    //       down
    Button* up = MakeButton(*canvas, "Up", {0, 300}, {100, 100}, clicks);
    Button* left = MakeButton(*canvas, "Left", {-250, 20}, {100, 100}, clicks);
    Button* right = MakeButton(*canvas, "Right", {250, -20}, {100, 100}, clicks);
    Button* down = MakeButton(*canvas, "Down", {30, -300}, {100, 100}, clicks);
    Button* centre = MakeButton(*canvas, "Centre", {0, 0}, {100, 100}, clicks);
    StepTo(Next());
    ASSERT_EQ(Selected(), &centre->gameObject());
    struct Case {
        KeyCode key;
        Button* from;
        Button* to;
    };
    // The side buttons sit slightly off the axes, so a move must tolerate some sideways offset:
    // Left is 250 ahead of Centre and 20 aside. From Right, the Down button is 280 below and 220
    // aside, while Centre and Left lie higher than Right and are no candidates.
    const Case cases[] = {
        {KeyCode::upArrow, centre, up},      {KeyCode::downArrow, up, centre},  {KeyCode::leftArrow, centre, left},
        {KeyCode::rightArrow, left, centre}, {KeyCode::rightArrow, centre, right}, {KeyCode::downArrow, right, down},
        {KeyCode::downArrow, down, down},  // nothing further down: the focus stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to->gameObject().name);
        // The start is focused by hand, so each row stands alone and a failed move does not upset
        // the rows after it.
        c.from->Select();
        StepTo(script.KeyPress(Next(), c.key));
        EXPECT_EQ(Selected(), &c.to->gameObject()) << "from " << c.from->gameObject().name;
    }
    EXPECT_EQ(clicks, 0) << "arrows only move the focus";
}

TEST(KeyboardFocusNearest, PicksAheadWithinTheConeCountingSidewaysTwice) {
    const std::vector<Vec2> points = {{100, 0}, {60, 15}, {-100, 0}, {10, 200}};
    EXPECT_EQ(KeyboardFocus::Nearest({0, 0}, {1, 0}, points), 1) << "60 ahead and 2 x 15 aside beats 100 straight ahead";
    EXPECT_EQ(KeyboardFocus::Nearest({0, 0}, {-1, 0}, points), 2);
    // Point (60, 15) is 15 ahead and 60 aside, which would cost 15 + 120 = 135 and beat (10, 200)
    // at 200 + 20 = 220. Index 3 wins because the cone drops (60, 15) before the costs are
    // compared.
    EXPECT_EQ(KeyboardFocus::Nearest({0, 0}, {0, 1}, points), 3);
    EXPECT_EQ(KeyboardFocus::Nearest({0, 0}, {0, -1}, points), -1) << "nothing below";
    // The point is ahead, by 10, and has no rival, yet it is refused: the cone is a limit, not
    // just a cost.
    EXPECT_EQ(KeyboardFocus::Nearest({0, 0}, {1, 0}, {{10, 100}}), -1) << "too far off the arrow";
}

// The keys shared between the focused button and the keyboard's finger of Input.
class FocusAndFinger : public KeyboardFocusTest {
protected:
    KeyboardFinger& finger = input.keyboardFinger();
    // Hold and Release split a key press in two, so that a test can run steps and change the scene
    // while the key is down.
    void Hold(KeyCode key) { Play(InputEvent::Key(InputEventKind::keyDown, key)); }
    void Release(KeyCode key) { Play(InputEvent::Key(InputEventKind::keyUp, key)); }
    void Press(KeyCode key) { StepTo(script.KeyPress(Next(), key)); }
};

TEST_F(FocusAndFinger, TabTakesTheKeysFromTheFocusedButtonUntilANewButtonComesOnScreen) {
    int next = 0, later = 0, lamp = 0;
    Canvas* canvas = MakeCanvas();
    canvas->gameObject().AddComponent<KeyboardFocus>();
    Button* nextButton = MakeButton(*canvas, "Next", {200, -500}, {120, 120}, next);
    Button* laterButton = MakeButton(*canvas, "Later", {-200, -500}, {120, 120}, later);
    laterButton->gameObject().SetActive(false);
    // Something of the world above it (a lamp to tap), drawn under the canvas.
    Button* lampButton = MakeButton(*MakeCanvas("World", -1), "Lamp", {0, 300}, {150, 150}, lamp);
    StepTo(Next());
    ASSERT_EQ(Selected(), &nextButton->gameObject());
    Press(KeyCode::downArrow);
    EXPECT_FALSE(finger.visible()) << "a focused button keeps the arrows";
    EXPECT_EQ(Selected(), &nextButton->gameObject());

    Press(KeyCode::tab);
    EXPECT_TRUE(finger.visible());
    EXPECT_EQ(finger.target(), &lampButton->gameObject()) << "the walk starts at the top";
    EXPECT_EQ(Selected(), nullptr) << "the focus was given up";
    // These steps give the keeper time to act. After a tap on nothing it takes the focus back at
    // once, but after Tab it must stay away, or Enter would press Next instead of the lamp.
    world.Step(3);
    EXPECT_EQ(Selected(), nullptr) << "and the keeper does not take it back";
    Press(KeyCode::enter);
    Press(KeyCode::space);
    EXPECT_EQ(lamp, 2) << "Enter and Space press where the finger is";
    EXPECT_EQ(next, 0) << "not the button that had the focus";

    // The finger holds the lamp as a new button comes: the focus waits for the lift.
    Hold(KeyCode::space);
    laterButton->gameObject().SetActive(true);
    // Space is still down here. Handing the keys over now would lose the press, so the finger
    // stays until the release, which clicks the lamp a third time; only then does Later get the
    // focus.
    world.Step(3);
    EXPECT_TRUE(finger.visible());
    EXPECT_TRUE(finger.isDown());
    Release(KeyCode::space);
    world.Step(2);
    EXPECT_EQ(lamp, 3);
    EXPECT_FALSE(finger.visible()) << "the new button took the keys";
    EXPECT_EQ(Selected(), &laterButton->gameObject());
    Press(KeyCode::enter);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(lamp, 3);
}

TEST_F(FocusAndFinger, APanelOpenedOverAFocusedScreenTakesTheFocusAndGivesItBack) {
    int next = 0, resume = 0, sound = 0;
    Canvas* screen = MakeCanvas("Screen");
    screen->gameObject().AddComponent<KeyboardFocus>();
    Button* nextButton = MakeButton(*screen, "Next", {0, -500}, {120, 120}, next);
    Canvas* overlay = MakeCanvas("Overlay", 5);
    RectTransform* panel = MakeElement(*overlay, "Panel", {0, 0}, {600, 800});
    panel->gameObject().AddComponent<KeyboardFocus>();
    Button* soundButton = MakeButton(*panel, "Sound", {0, 200}, {300, 100}, sound);
    Button* resumeButton = MakeButton(*panel, "Resume", {0, -200}, {300, 100}, resume);
    panel->gameObject().SetActive(false);
    StepTo(Next() + 1);
    ASSERT_EQ(Selected(), &nextButton->gameObject());

    // The second round shows that closing the panel leaves nothing behind that changes the next
    // opening. Each round presses Sound and Resume once, hence the counts of open + 1.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        panel->gameObject().SetActive(true);
        StepTo(Next() + 1);
        EXPECT_EQ(Selected(), &resumeButton->gameObject()) << "the panel's last button";
        Press(KeyCode::upArrow);
        EXPECT_EQ(Selected(), &soundButton->gameObject());
        Press(KeyCode::enter);
        Press(KeyCode::downArrow);
        Press(KeyCode::space);
        EXPECT_EQ(sound, open + 1);
        EXPECT_EQ(resume, open + 1);
        panel->gameObject().SetActive(false);
        StepTo(Next() + 1);
        EXPECT_EQ(Selected(), &nextButton->gameObject()) << "closed, the screen has it again";
    }
    // Enter and Space were pressed only while the panel was open, so none of them may reach the
    // screen under it.
    EXPECT_EQ(next, 0);
}

}  // namespace
}  // namespace UiTest
