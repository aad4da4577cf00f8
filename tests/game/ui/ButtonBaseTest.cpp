/*
 * Checks what one press of a button sets off and in what order. A click or submit runs the action
 * list, raises the event and then plays the chosen clip on the secondary effects source. The
 * fixture wires one audio manager and one button by hand, and the callbacks write to a shared log,
 * so the tests compare that log with the play state of the source.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/audio/AudioManager.h"
#include "game/ui/ButtonBase.h"
#include "tests/support/Construction.h"

using ::testing::ElementsAre;

namespace {

class ButtonBaseTest : public ::testing::Test {
protected:
    Engine::World world;
    std::vector<std::string> log;
    Audio::AudioManager* audio;
    Engine::AudioSource* clicks;
    UI::ActionButton* button;

    void SetUp() override {
        TestSupport::Construction buildA(world);
        auto* a = Engine::GameObject::Create("Audio");
        clicks = a->AddComponent<Engine::AudioSource>();
        clicks->SetPlayOnAwake(false);
        audio = a->AddComponent<Audio::AudioManager>();
        audio->sfxSecondaryAS = clicks;
        audio->buttonClips = {Engine::AudioClip::FromSamples("click", 1, 100, std::vector<float>(10, 0.5f))};
        buildA.End();
        button = Engine::GameObject::Create("Button")->AddComponent<UI::ActionButton>();
        button->audioManager = audio;
        button->sfxToPlay = UI::ButtonAudioOptions::clip0;
        // The action looks at the player: it sees no click sound yet.
        button->OnSubmitted.AddListener(this, "action", [this] { log.push_back(clicks->isPlaying() ? "action after sound" : "action"); });
        // Logged apart from the action, so the test can tell that the action list runs before this
        // event.
        button->OnButtonSubmitted.Add(this, "event", [this](UI::ActionButton*) { log.push_back("event"); });
    }
    void Click() {
        Engine::PointerEventData data(nullptr);
        button->OnPointerClick(data);
    }
};

TEST_F(ButtonBaseTest, ActionRunsThenTheClickSoundPlays) {
    Click();
    // A plain "action" entry shows the source was still silent while the action ran; the match
    // also fixes the order and the number of calls.
    EXPECT_THAT(log, ElementsAre("action", "event"));
    EXPECT_TRUE(clicks->isPlaying());
}

TEST_F(ButtonBaseTest, NonInteractableButtonDoesNothing) {
    button->interactable = false;
    // Both ways in are tried, pointer and submit, since each must respect the flag.
    Click();
    Engine::BaseEventData submit(nullptr);
    button->OnSubmit(submit);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(clicks->isPlaying());
}

TEST_F(ButtonBaseTest, SoundOptionNoneIsSilentAndBareButtonsStillClick) {
    button->sfxToPlay = UI::ButtonAudioOptions::none;
    Click();
    EXPECT_FALSE(clicks->isPlaying());
    // The source was just seen silent, so if it plays after this submit, the bare button started
    // it.
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<UI::ActionButton>();
    bare->audioManager = audio;
    bare->sfxToPlay = UI::ButtonAudioOptions::clip0;
    bare->Submit();
    EXPECT_TRUE(clicks->isPlaying()) << "no subscribers, empty action list: the sound still plays";
}

}  // namespace
