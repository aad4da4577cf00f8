/*
 * Plays scripted touches and keys into a world and checks what buttons do with them: when they
 * click, what covers what, and how they look. A typical test makes a canvas and a button tied to a
 * local counter, sends Down, Move, Up, Tap or Cancel at a place given in canvas units and
 * converted by Screen, then compares the counter, the selection state or the image. The press and
 * the release are sent separately where the state between them matters. The table of blocked
 * buttons builds its own world for each row, and the last test loads its button from scene text,
 * with ClickCounter in place of the local counter.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/TouchSelectable.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/Tween.h"
#include "tests/engine/ui/UiPlay.h"

namespace UiTest {

// A scene-wired receiver for button clicks.
struct ClickCounter : Component {
    int count = 0;
    void Count() { ++count; }
};

// The scene text at the end of the file finds the component by "UiTestClickCounter" and the method
// by "Count". Both strings must match the ones there, or the loaded button has nothing to call.
INKSTORY_COMPONENT(ClickCounter, "UiTestClickCounter") {
    type.Operation("Count", &ClickCounter::Count);
}

namespace {

class Buttons : public UiPlay {};

TEST_F(Buttons, ATapInvokesOnClickOnceOnRelease) {
    int clicks = 0;
    MakeButton(*MakeCanvas(), "Play", {0, -300}, {200, 80}, clicks);
    // The point is 10 right of and 10 above the button's centre, well within its 200 x 80.
    Down(Screen({10, -290}));
    EXPECT_EQ(clicks, 0) << "nothing happens on the press";
    world.Step(3);
    Up(Screen({10, -290}));
    EXPECT_EQ(clicks, 1);
    // More frames after the release must not repeat the click.
    world.Step(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ButtonsThatMayNotBeUsedDoNotClickButStillCoverTheWorld) {
    struct Case {
        const char* what;
        bool interactable, groupInteractable, groupBlocks, raycastTarget;
        int clicks;
        bool worldTouched;
    };
    // Two kinds of refusal. A button or group that is not interactable is still hit, so it
    // swallows the touch: no click, and the world behind is not touched. A group that does not
    // block, or an image that is no raycast target, is not hit at all, so the same touch goes on
    // to the object behind.
    const Case cases[] = {
        {"usable", true, true, true, true, 1, false},
        {"not interactable", false, true, true, true, 0, false},
        {"group not interactable", true, false, true, true, 0, false},
        {"group lets touches through", true, true, false, true, 0, true},
        {"image not a raycast target", true, true, true, false, 0, true},
    };
    for (const Case& c : cases) {
        World local;
        Input& in = local.Subsystem<Input>();
        ScriptedInput& s = in.UseScript();
        // Create is given no world, and the fixture has one of its own. The test relies on the
        // objects landing in local, the World made last, since that is the one it steps.
        GameObject* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        auto* group = canvasObject->AddComponent<CanvasGroup>();
        group->interactable = c.groupInteractable;
        group->blocksRaycasts = c.groupBlocks;
        GameObject* b = GameObject::Create("Button", &canvasObject->transform());
        b->AddComponent<RectTransform>()->sizeDelta = {300, 300};
        b->AddComponent<Image>()->raycastTarget = c.raycastTarget;
        auto* button = b->AddComponent<Button>();
        button->interactable = c.interactable;
        int clicks = 0;
        button->onClick.AddListener(&clicks, "count", [&] { ++clicks; });
        GameObject* behind = GameObject::Create("Behind");
        behind->AddComponent<TouchArea>();
        auto* selectable = behind->AddComponent<TouchSelectable>();
        bool touched = false;
        selectable->OnSelect.Add(&touched, "touched", [&](const Finger&) { touched = true; });

        s.Tap(1, 0, {360, 640});
        local.Step(3);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(touched, c.worldTouched) << c.what;
    }
}

TEST_F(Buttons, UiIsHitBeforeTheWorldFingerByFinger) {
    int clicks = 0;
    MakeButton(*MakeCanvas(), "Pause", {0, 0}, {100, 100}, clicks);
    GameObject* under = Place("Under", {0, 0, 0}, 0.5f);  // 128 pixels wide, under the button
    GameObject* beside = Place("Beside", {2, 0, 0}, 0.5f);
    auto* a = under->AddComponent<TouchSelectable>();
    auto* b = beside->AddComponent<TouchSelectable>();
    Down(Screen({0, 0}), 0);
    // At 128 pixels to a world unit, x = 2 is 256 pixels right of the centre, far outside the
    // button's half width of 50.
    Down(ScreenOf({2, 0, 0}), 1);
    EXPECT_FALSE(a->isSelected()) << "the button covers the object under it";
    EXPECT_TRUE(b->isSelected()) << "the second finger reaches the world beside the button";
    // 0.4 units are about 51 pixels: just past the button's half height of 50 and still within the
    // object's 64.
    Down(ScreenOf({0, 0.4f, 0}), 2);  // on the object's edge, outside the 100x100 button
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(world.Subsystem<EventSystem>().IsPointerOverUI(0));
    EXPECT_FALSE(world.Subsystem<EventSystem>().IsPointerOverUI(1));
    Up(Screen({0, 0}), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, PressAndReleaseMustBothBeOnTheButton) {
    int clicks = 0;
    Button* button = MakeButton(*MakeCanvas(), "Next", {0, 0}, {200, 100}, clicks);
    Vec2 on = Screen({0, 0}), off = Screen({0, 300});
    Down(on);
    EXPECT_TRUE(button->isPressed());
    // Nothing is decided by leaving the button: the touch still belongs to it, so coming back
    // shows it pressed again. Only the place of the release settles the click.
    Move(off);
    EXPECT_FALSE(button->isPressed()) << "dragged off, the button shows released";
    Move(on);
    EXPECT_TRUE(button->isPressed()) << "back on, pressed again";
    Move(off);
    Up(off);
    EXPECT_EQ(clicks, 0) << "released outside";
    Down(off);
    Move(on);
    Up(on);
    EXPECT_EQ(clicks, 0) << "pressed outside";
    Down(on);
    Cancel();
    EXPECT_EQ(clicks, 0) << "a canceled touch";
    EXPECT_FALSE(button->isPressed());
    // A plain tap at the end shows that the failed gestures left no state that blocks the button;
    // the 1 is also the total for the whole test.
    Tap(on);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, TwoFingersOnTwoButtonsClickBoth) {
    int left = 0, right = 0;
    Canvas* canvas = MakeCanvas();
    MakeButton(*canvas, "Left", {-200, 0}, {100, 100}, left);
    MakeButton(*canvas, "Right", {200, 0}, {100, 100}, right);
    Down(Screen({-200, 0}), 5);
    Down(Screen({200, 0}), 6);
    // The finger that came last lifts first, so each finger has to remember its own button. With
    // one shared press target, Left would lose its click or get the wrong one.
    Up(Screen({200, 0}), 6);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);
    Up(Screen({-200, 0}), 5);
    EXPECT_EQ(left, 1);
}

TEST_F(Buttons, TheTopmostCanvasAndTheLaterSiblingAreHitFirst) {
    int low = 0, high = 0, first = 0, second = 0;
    MakeButton(*MakeCanvas("High", 10), "OnHigh", {0, 200}, {100, 100}, high);
    // Low is made after High at the same place, so order of creation alone would favour it; the
    // sorting order of 10 against 0 must win.
    MakeButton(*MakeCanvas("Low", 0), "OnLow", {0, 200}, {100, 100}, low);
    Canvas* same = MakeCanvas("Same", 0);
    MakeButton(*same, "First", {0, -200}, {100, 100}, first);
    MakeButton(*same, "Second", {0, -200}, {100, 100}, second);
    Tap(Screen({0, 200}));
    Tap(Screen({0, -200}));
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(second, 1) << "drawn later, so on top";
    EXPECT_EQ(first, 0);
}

TEST_F(Buttons, ThePressedLookFadesInAndTheDisabledLookFollowsTheFlag) {
    int clicks = 0;
    Button* button = MakeButton(*MakeCanvas(), "Go", {0, 0}, {100, 100}, clicks);
    auto* image = button->gameObject().GetComponent<Image>();
    EXPECT_EQ(image->tint, button->colors.normalColor);
    Down(Screen({0, 0}));
    EXPECT_EQ(button->currentSelectionState(), SelectionState::pressed);
    world.Step(10);  // past the 0.1 s fade
    EXPECT_EQ(image->tint, button->colors.pressedColor);
    Up(Screen({0, 0}));
    EXPECT_EQ(button->currentSelectionState(), SelectionState::selected)
        << "a pressed control becomes the selection";
    // The flag is changed while the button is the selection, and disabled must take precedence
    // over selected. The steps after it give the button time to follow the flag and the tint time
    // to fade.
    button->interactable = false;
    world.Step(10);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::disabled);
    EXPECT_EQ(image->tint, button->colors.disabledColor);

    button->interactable = true;
    button->transition = Transition::spriteSwap;
    button->spriteState.pressedSprite = "ui/button_down.svg";
    Down(Screen({0, 0}));
    // Unlike the tint above, the sprite is checked without extra steps: a swap has no fade to wait
    // for. Only pressedSprite is set here, so the release brings back the image's own picture.
    EXPECT_EQ(image->activeSprite(), "ui/button_down.svg");
    Up(Screen({0, 0}));
    EXPECT_EQ(image->activeSprite(), "ui/button.svg");
}

TEST_F(Buttons, EnterSubmitsTheSelectedButton) {
    int clicks = 0, other = 0;
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(*canvas, "Ok", {0, 0}, {100, 100}, clicks);
    MakeButton(*canvas, "Other", {0, 300}, {100, 100}, other);
    // This canvas has no KeyboardFocus, so nothing becomes selected by itself and Enter has no
    // receiver until Select() is called.
    StepTo(script.KeyPress(Next(), KeyCode::enter));
    EXPECT_EQ(clicks, 0) << "nothing is selected yet";
    button->Select();
    StepTo(script.KeyPress(Next(), KeyCode::enter));
    EXPECT_EQ(clicks, 1);
    // Ok spans y -50..50 and Other 250..350, so a tap at -400 meets neither.
    Tap(Screen({0, -400}));  // a press on nothing clears the selection
    EXPECT_EQ(world.Subsystem<EventSystem>().currentSelectedGameObject(), nullptr);
    StepTo(script.KeyPress(Next(), KeyCode::enter));
    EXPECT_EQ(clicks, 1);
    button->Select();
    // The group comes after the button was selected, so a selection made earlier is not enough to
    // let Enter through.
    canvas->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    StepTo(script.KeyPress(Next(), KeyCode::enter));
    EXPECT_EQ(clicks, 1) << "a group that is not interactable stops submits too";
    EXPECT_EQ(other, 0);
}

TEST_F(Buttons, ADeactivatedButtonForgetsItsPressedLookAndADisabledOneDoesNotClick) {
    int clicks = 0;
    Button* button = MakeButton(*MakeCanvas(), "Go", {0, 0}, {100, 100}, clicks);
    Down(Screen({0, 0}));
    // The object goes off and on while the finger is down. The look is reset by this, but the
    // touch keeps its target, which is why the release still clicks.
    button->gameObject().SetActive(false);
    button->gameObject().SetActive(true);
    EXPECT_FALSE(button->isPressed());
    Up(Screen({0, 0}));
    EXPECT_EQ(clicks, 1) << "the press target is the same object, active again at the release";
    Down(Screen({0, 0}));
    // Here only the Button component is switched off. Its object stays active, so the release
    // finds the target but nothing that may click.
    button->SetEnabled(false);
    Up(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, TweensFadeGroupsAndFillImages) {
    Canvas* canvas = MakeCanvas();
    auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
    auto* bar = MakeElement(*canvas, "Bar", {0, 0}, {100, 10})->gameObject().AddComponent<Image>();
    bar->type = ImageType::filled;
    Tween::Fade(*group, 0, 0.5f).SetEase(Ease::linear);
    Tween::FillAmount(*bar, 0.25f, 0.5f).SetEase(Ease::linear);
    // 0.6 s runs past both 0.5 s tweens, so the end values are compared and not a point on the
    // way.
    world.StepSeconds(0.6);
    EXPECT_NEAR(group->alpha, 0, 1e-5f);
    EXPECT_NEAR(bar->fillAmount, 0.25f, 1e-5f);
}

TEST_F(Buttons, ASceneFileWiresAButtonToAnOperation) {
    // Made before the load so that a failed load can print what was logged during it.
    LogCapture log;
    auto result = LoadSceneText(*world.ActiveScene(), R"({"objects": [
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 2}},
                                          {"type": "CanvasGroup", "fields": {"alpha": 0.8}}],
         "children": [
            {"name": "Play", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                     "anchoredPosition": [0, 200], "sizeDelta": [300, 120]}},
                {"type": "Image", "fields": {"sprite": "ui/play.svg", "color": "#ff8800", "type": "filled",
                                             "fillMethod": "radial360", "fillAmount": 0.5}},
                {"type": "Button", "fields": {"colors": {"pressedColor": [0.5, 0.5, 0.5, 1]},
                                              "onClick": [{"target": {"ref": "counter"}, "component": "UiTestClickCounter",
                                                           "operation": "Count"}]}}],
             "children": [
                {"name": "Label", "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                    {"type": "Text", "fields": {"text": "Play", "fontSize": 48, "alignment": "middleCenter",
                                                "raycastTarget": false}}]}]}]},
        {"name": "Counter", "id": "counter", "components": [{"type": "UiTestClickCounter"}]}
    ]})");
    ASSERT_TRUE(result.ok()) << log.Dump();
    auto* counter = world.FindObjectOfType<ClickCounter>();
    ASSERT_NE(counter, nullptr);
    auto* button = world.FindObjectOfType<Button>();
    EXPECT_EQ(button->colors.pressedColor, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(button->targetGraphic.Get(), button->gameObject().GetComponent<Image>())
        << "the button finds its own image";
    // The label stretches over the whole button but is no raycast target, so the touch goes to the
    // image under it. Across, the button spans x 210..510, and 360 is its middle.
    Tap({360, 200});  // the button spans y 140..260 above the bottom edge
    EXPECT_EQ(counter->count, 1);
    auto items = world.Subsystem<UiSystem>().BuildDrawList();
    ASSERT_EQ(items.size(), 2u);
    // The parent's image is drawn first and its child's text over it, so the label is item 1.
    auto* label = dynamic_cast<Text*>(items[1].graphic);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment, TextAnchor::middleCenter);
    // The 0.8 is set on the canvas's group, two levels above the label, and has to reach it
    // through the button.
    EXPECT_NEAR(items[1].color.a, 0.8f, 1e-6f);
}

}  // namespace
}  // namespace UiTest
