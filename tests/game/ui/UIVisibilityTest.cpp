/*
 * Plays scripted finger holds frame by frame and checks three linked results: the visibility flags
 * on a global manager, its toggle callbacks, and the canvases that a scene component switches on
 * or off. Touches are queued for the frame after the current one, so a test places or lifts
 * fingers first and then advances the world to play them. The fixture counts the callbacks, which
 * tells a flag changed by a gesture from one written directly.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "game/ui/UIVisibility.h"
#include "tests/support/Construction.h"

namespace {

constexpr float HOLD = 1.0f;  // a short hold keeps the played frames few

class UIVisibilityTest : public ::testing::Test {
protected:
    Engine::World world;
    Engine::ScriptedInput* script = nullptr;
    UI::UIGlobalManager* manager = nullptr;
    int uiToggles = 0, backToggles = 0;

    void SetUp() override {
        script = &world.Subsystem<Engine::Input>().UseScript();
        manager = Engine::GameObject::Create("UI")->AddComponent<UI::UIGlobalManager>();
        // The hold lengths in the tests are multiples of HOLD, so they fit only while the manager
        // uses the same value.
        manager->cheatEnableTime = HOLD;
        manager->OnUIToggle.Add(this, "count", [this] { ++uiToggles; });
        manager->OnGoBackBtnToggle.Add(this, "count", [this] { ++backToggles; });
    }

    // Scripted input has to name a frame that is still to be played, and the next world step plays
    // this one.
    uint64_t NextFrame() { return world.time().frameCount + 1; }
    // Puts `fingers` fingers down (ids from `firstId`) in the next frame.
    void PutFingers(int fingers, int firstId = 0) {
        uint64_t frame = NextFrame();
        // The x position depends on the index and not on the id, so the first two fingers land at
        // 100 and 150 for any firstId.
        for (int i = 0; i < fingers; ++i) script->TouchDown(frame, firstId + i, {100.0f + 50 * i, 300});
    }
    // Here x comes from the id, so it matches where PutFingers put the finger only when firstId
    // was 0: id 2 lifts at 200.
    void LiftFinger(int id) { script->TouchUp(NextFrame(), id, {100.0f + 50 * id, 300}); }
    void HoldFor(double seconds) { world.StepSeconds(seconds); }

    // A scene's canvases and the component that applies the flags to them.
    struct SceneCanvases {
        Engine::GameObject *main, *subA, *subB;
        UI::UICurrentManager* current;
    };
    // Does not step the world, so the caller decides when the new component gets its first frame.
    SceneCanvases MakeScene() {
        SceneCanvases s{Engine::GameObject::Create("Main"), Engine::GameObject::Create("SubA"),
                        Engine::GameObject::Create("SubB"), nullptr};
        // The manager and canvas references are filled in before End(), so the component has them
        // all by its first frame.
        TestSupport::Construction buildHolder(world);
        auto* holder = Engine::GameObject::Create("UICurrent");
        s.current = holder->AddComponent<UI::UICurrentManager>();
        s.current->uiManager = manager;
        s.current->currentMainCanvas = s.main;
        s.current->subCanvas = {s.subA, nullptr, s.subB};  // the empty entry is skipped
        buildHolder.End();
        return s;
    }
};

TEST_F(UIVisibilityTest, HoldingTheGestureHidesTheInterfaceAndHoldingOnShowsItAgain) {
    auto scene = MakeScene();
    world.Step();
    EXPECT_TRUE(scene.main->activeSelf());

    PutFingers(UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT);
    // 0.9 of a hold is short of the limit; the 0.2 that follows brings it to 1.1 and so past it.
    HoldFor(HOLD * 0.9);
    EXPECT_EQ(uiToggles, 0) << "not held long enough yet";
    EXPECT_TRUE(scene.subA->activeSelf());

    HoldFor(HOLD * 0.2);
    EXPECT_EQ(uiToggles, 1);
    EXPECT_FALSE(manager->UIMainCanvasOn());
    EXPECT_FALSE(manager->UISubCanvasOn());
    EXPECT_FALSE(scene.main->activeSelf());
    EXPECT_FALSE(scene.subA->activeSelf());
    EXPECT_FALSE(scene.subB->activeSelf());

    // The fingers have now been down for 2.1 holds without a lift, which covers two toggles but
    // not a third.
    HoldFor(HOLD);  // still held: a second full hold shows it again
    EXPECT_EQ(uiToggles, 2);
    EXPECT_TRUE(scene.main->activeSelf());
    EXPECT_TRUE(scene.subA->activeSelf());
    EXPECT_TRUE(scene.subB->activeSelf());
    EXPECT_FALSE(manager->BackButtonOn()) << "the interface gesture leaves the back button alone";
    EXPECT_EQ(backToggles, 0);
}

TEST_F(UIVisibilityTest, OneFingerMoreOrFewerNeverTogglesTheInterface) {
    for (int fingers : {UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT - 1, UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT + 1}) {
        SCOPED_TRACE(fingers);
        // Ids start at ten times the finger count, so the two rounds never share an id.
        PutFingers(fingers, 10 * fingers);
        HoldFor(HOLD * 3);
        EXPECT_EQ(uiToggles, 0);
        EXPECT_TRUE(manager->UIMainCanvasOn());
        // Ends this round's touches, and the steps after it play that frame before the next round
        // puts new fingers down. Without this the leftover fingers would add to the next count.
        script->TouchCancel(NextFrame());
        world.Step(2);
    }
}

TEST_F(UIVisibilityTest, LiftingAFingerRestartsTheCount) {
    PutFingers(UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT);
    HoldFor(HOLD * 0.7);
    LiftFinger(0);
    // The first step plays the lift and the second is a full frame with a finger missing, so the
    // hold is really broken before the finger returns.
    world.Step(2);
    script->TouchDown(NextFrame(), 0, {100, 300});  // back to the full gesture
    HoldFor(HOLD * 0.7);
    EXPECT_EQ(uiToggles, 0) << "1.4 holds in total, but never one whole hold";
    // Counted from the finger's return this is 0.7 + 0.4 = 1.1 holds, enough for exactly one
    // toggle.
    HoldFor(HOLD * 0.4);
    EXPECT_EQ(uiToggles, 1);
}

TEST_F(UIVisibilityTest, BackButtonGestureFlipsOnlyTheBackButton) {
    auto scene = MakeScene();
    PutFingers(UI::UIGlobalManager::NUM_FINGERS_BACK_BTN);
    HoldFor(HOLD * 1.1);
    EXPECT_EQ(backToggles, 1);
    EXPECT_TRUE(manager->BackButtonOn());
    EXPECT_EQ(uiToggles, 0);
    EXPECT_TRUE(manager->UIMainCanvasOn());
    EXPECT_TRUE(scene.main->activeSelf());
}

TEST_F(UIVisibilityTest, SceneStartedWhileHiddenStartsHiddenAndWritingFlagsRaisesNothing) {
    // The flags are written before a scene exists, so its component can learn of them only by
    // reading the manager when it starts, not from a callback.
    manager->SetUIMainCanvasOn(false);
    manager->SetUISubCanvasOn(false);
    EXPECT_EQ(uiToggles, 0);
    auto scene = MakeScene();
    EXPECT_TRUE(scene.main->activeSelf()) << "applied in the first frame, not before";
    world.Step();
    EXPECT_FALSE(scene.main->activeSelf());
    EXPECT_FALSE(scene.subA->activeSelf());
    EXPECT_FALSE(scene.subB->activeSelf());
}

TEST_F(UIVisibilityTest, DisabledSceneComponentStopsFollowingAndADestroyedOneIsForgotten) {
    auto scene = MakeScene();
    world.Step();
    // Only the component is switched off; its object and the canvases stay active, so a canvas
    // that went dark would mean the toggle was still applied.
    scene.current->SetEnabled(false);
    PutFingers(UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT);
    HoldFor(HOLD * 1.1);
    EXPECT_EQ(uiToggles, 1);
    EXPECT_TRUE(scene.main->activeSelf()) << "a disabled component does not apply toggles";

    world.Destroy(&scene.current->gameObject());
    // Destroy takes effect during a step, so the component is gone before the held fingers reach
    // their second toggle.
    world.Step();
    HoldFor(HOLD);  // raising with the component gone must not touch it
    EXPECT_EQ(uiToggles, 2);
}

TEST_F(UIVisibilityTest, AComponentOnItsOwnMainCanvasStillHidesTheSubCanvases) {
    // Hiding the main canvas disables the component itself in the middle of the toggle.
    auto* main = Engine::GameObject::Create("Main");
    auto* sub = Engine::GameObject::Create("Sub");
    // Kept inactive until the references are set, so that the component does not wake up without
    // its manager and canvases.
    main->SetActive(false);
    auto* current = main->AddComponent<UI::UICurrentManager>();
    current->uiManager = manager;
    current->currentMainCanvas = main;
    current->subCanvas = {sub};
    main->SetActive(true);
    world.Step();

    PutFingers(UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT);
    HoldFor(HOLD * 1.1);
    EXPECT_EQ(uiToggles, 1);
    EXPECT_FALSE(main->activeSelf());
    EXPECT_FALSE(sub->activeSelf()) << "the sub-canvas call of the same toggle still applies";
}

}  // namespace
