// The concrete buttons: each action, then its click, as a player presses them.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/NativeBridge.h"
#include "engine/ui/Image.h"
#include "game/app/CheatManager.h"
#include "game/audio/AudioManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/ui/Buttons.h"
#include "game/ui/UIVisibility.h"
#include "tests/support/Construction.h"

namespace {

class ButtonsTest : public ::testing::Test {
protected:
    // Each step advances 0.1 s, which the held-button test relies on when it counts frames against
    // the repeat delay.
    Engine::World world{Engine::WorldOptions{true, 0.1}};
    Audio::AudioManager* audio = nullptr;

    void SetUp() override {
        TestSupport::Construction building(world);
        auto* a = Engine::GameObject::Create("Audio");
        audio = a->AddComponent<Audio::AudioManager>();
        // Four separate sources on one object, one for each channel field. They are assigned
        // before the construction ends and the first step runs, so the manager finds them all in
        // place.
        for (auto* field : {&audio->musicAudioSource, &audio->secondaryMusicAudioSource, &audio->sfxAudioSource, &audio->sfxSecondaryAS}) {
            auto* s = a->AddComponent<Engine::AudioSource>();
            s->SetPlayOnAwake(false);
            *field = s;
        }
        building.End();
        world.Step();
    }
    // Leaves the fields of the concrete button to the caller, who sets them before the next world
    // step.
    template <class B>
    B* Button(const char* name) {
        auto* b = Engine::GameObject::Create(name)->AddComponent<B>();
        b->audioManager = audio;
        return b;
    }
    // Takes the base class, so each kind of button is pressed through the same pointer entry
    // point.
    static void Click(UI::ButtonBase& b) {
        Engine::PointerEventData data(nullptr);
        b.OnPointerClick(data);
    }
    static Engine::UI::Image* ImageOn(const char* name) { return Engine::GameObject::Create(name)->AddComponent<Engine::UI::Image>(); }
};

TEST_F(ButtonsTest, AudioTogglesSwitchTheirChannelShowOffAndTapTheMorseSignal) {
    auto* cheats = Engine::GameObject::Create("Settings")->AddComponent<Korvane::CheatManager>();
    struct Row {
        UI::ToggleAudioOption type;
        char signal;
        std::function<bool()> on;
    };
    // The lambdas ask the manager anew at each call, so one row serves for the state after the
    // first click and after the second.
    for (const Row& row : {Row{UI::ToggleAudioOption::music, '1', [&] { return audio->MusicOn(); }},
                           Row{UI::ToggleAudioOption::sfx, '0', [&] { return audio->SFXOn(); }}}) {
        auto* toggle = Button<UI::ToggleAudioButton>("Toggle");
        toggle->toggleAudioManager = audio;
        toggle->audioType = row.type;
        toggle->offImage = ImageOn("Off");
        // The off image follows its channel in the frame update, not in the click. That is why a
        // step comes before each check of the image.
        world.Step();
        EXPECT_FALSE(toggle->offImage->enabled());
        // Emptied so the comparison below sees just the character tapped by the next click, and
        // nothing left from the row before.
        cheats->currentCheatSignal.clear();
        Click(*toggle);
        // The channel itself switches during the click, with no step needed.
        EXPECT_FALSE(row.on());
        EXPECT_EQ(cheats->currentCheatSignal, std::string(1, row.signal));
        world.Step();
        EXPECT_TRUE(toggle->offImage->enabled()) << "the next frame shows the channel off";
        Click(*toggle);
        world.Step();
        EXPECT_TRUE(row.on());
        EXPECT_FALSE(toggle->offImage->enabled());
    }
}

TEST_F(ButtonsTest, TheRateButtonOpensTheStorePageOfThisApp) {
    // The raw pointer is kept to read the recorded URLs after ownership has passed to Install; it
    // is good for as long as this bridge stays installed.
    auto* bridge = new Engine::DesktopNativeBridge;
    // Reports success without opening a browser; the bridge still records the URL.
    bridge->opener = [](const std::string&) { return true; };
    auto previous = Engine::NativeBridge::Install(std::unique_ptr<Engine::NativeBridge>(bridge));
    auto* rate = Button<UI::RateUsButton>("Rate");
    int submitted = 0;
    rate->OnButtonSubmitted.Add(this, "count", [&](UI::ActionButton*) { ++submitted; });
    Click(*rate);
    ASSERT_EQ(bridge->openedURLs.size(), 1u);
    // A backward search from position 0 can match only at the very start, so this is a starts-with
    // test. The app id after it is left open.
    EXPECT_EQ(bridge->openedURLs[0].rfind("https://play.google.com/store/apps/details?id=", 0), 0u) << bridge->openedURLs[0];
    EXPECT_EQ(submitted, 1);
    // The space must be escaped as %20, while the dot of an id passes through unchanged.
    EXPECT_EQ(UI::RateUsButton::RatingURL("a.b c"), "https://play.google.com/store/apps/details?id=a.b%20c");
    // Hands the former bridge back, so tests that run later do not talk to this one.
    Engine::NativeBridge::Install(std::move(previous));
}

TEST_F(ButtonsTest, AHeldButtonRepeatsEveryDelayAndStopsWhenReleased) {
    auto* held = Button<UI::SustainedButton>("Plus");
    int fired = 0;
    held->OnSustained.AddListener(this, "count", [&] { ++fired; });
    world.Step();
    Engine::PointerEventData press(nullptr);
    press.pointerId = -1;
    world.StepSeconds(1.0);  // the clock is past the first delay
    Engine::Time::SetTimeScale(0);  // and it repeats on a paused game
    held->OnPointerEnter(press);
    held->OnPointerDown(press);
    world.Step();
    EXPECT_EQ(fired, 1) << "the first pressed frame fires";
    // With the press firing on frame 1, frames 2 to 4 add 0.3 s and stay short of the delay. Frame
    // 5 makes it 0.4 s and fires again, and four more frames bring the third.
    world.Step(3);  // frames of 0.1 s of real time
    EXPECT_EQ(fired, 1);
    world.Step(1);
    EXPECT_EQ(fired, 2);
    world.Step(4);
    EXPECT_EQ(fired, 3);
    held->OnPointerUp(press);
    // Ten frames are long enough for two more repeats, so an unchanged count shows that the
    // release ended them.
    world.Step(10);
    EXPECT_EQ(fired, 3);
    Engine::Time::SetTimeScale(1);
}

TEST_F(ButtonsTest, TheGoBackButtonFollowsTheHiddenGestureAndGoesBack) {
    auto* ui = Engine::GameObject::Create("UI")->AddComponent<UI::UIGlobalManager>();
    auto* minigame = Engine::GameObject::Create("Minigame")->AddComponent<InGame::MiniGameManager>();
    int wentBack = 0;
    minigame->OnLevelGoBack.Add(this, "back", [&] { ++wentBack; });
    auto* back = Button<UI::GoBackLevelButton>("Back");
    back->gameObject().AddComponent<Engine::UI::Image>();
    back->minigameManager = minigame;
    back->uiManager = ui;
    back->buttonImage = Engine::GameObject::Create("Arrow");
    world.Step(2);
    EXPECT_FALSE(back->interactable) << "hidden until the gesture";
    EXPECT_FALSE(back->buttonImage->activeSelf());
    // The event carries no argument, so the button has to read this flag from the manager. It must
    // be set before the event is raised, or the button would see the old state.
    ui->backButtonOn = true;
    ui->OnGoBackBtnToggle.Raise();
    // No step in between: the button reacts inside the raise.
    EXPECT_TRUE(back->interactable);
    EXPECT_TRUE(back->buttonImage->activeSelf());
    Click(*back);
    EXPECT_EQ(wentBack, 1);
}

}  // namespace
