// The shell as a player finds it: the settings button pauses the game and opens the panel,
// its toggles, volume keys, languages and Resume do what they say, and Escape pauses and
// resumes (or goes back in a minigame whose go-back button shows).
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSystem.h"
#include "game/korvane/Korvane.h"
#include "game/localization/LocalizationManager.h"
#include "game/ui/PauseMenu.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/app/GameApplication.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"
#include "game/ui/LevelList.h"
#include "tests/support/ScenePlay.h"

namespace {

class ShellPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests can count on
        // the first HUB being loaded.
        ASSERT_TRUE(play.Boot());
        ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_0_0"); }, "the first HUB"));
    }
    UI::PauseMenu* Menu() { return play.Get<UI::PauseMenu>("Shell"); }
    // Presses and releases Escape through the scripted input, then runs frames until the release
    // has been handled.
    void Escape() {
        auto* script = dynamic_cast<Engine::ScriptedInput*>(play.world().Subsystem<Engine::Input>().backend());
        // The cast gives null if the world is not running on scripted input.
        ASSERT_TRUE(script);
        const uint64_t up = script->KeyPress(play.world().time().frameCount + 1, Engine::KeyCode::escape);
        // KeyPress returns the frame in which the key comes up. If the current frame is 100 and
        // that frame is 103, four frames are run, ending one past the release.
        play.Frames(static_cast<int>(up - play.world().time().frameCount) + 1);
    }
    Audio::SoundSystem& Sound() { return *Audio::SoundSystem::Instance(); }
};

TEST_F(ShellPlayTest, TheSettingsButtonPausesAndThePanelsControlsWork) {
    ASSERT_TRUE(Menu()) << play.log().Dump();
    // Find yields nothing while the panel is closed, so the same call tells open from closed
    // throughout the test.
    EXPECT_FALSE(play.Find("Application/Shell/Panel"));
    ASSERT_TRUE(play.Tap("Application/Shell/Settings"));
    EXPECT_TRUE(Menu()->isPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    ASSERT_TRUE(play.Find("Application/Shell/Panel"));

    // Two presses on the music's minus key, one on the effects' plus (already full).
    ASSERT_TRUE(play.Tap("Application/Shell/Panel/Card/Music row/Minus"));
    play.Frames(25);  // a second press after the repeat delay, on a paused game
    ASSERT_TRUE(play.Tap("Application/Shell/Panel/Card/Music row/Minus"));
    ASSERT_TRUE(play.Tap("Application/Shell/Panel/Card/Effects row/Plus"));
    // The tolerance allows for the rounding that builds up over repeated float steps.
    EXPECT_NEAR(Sound().setting.musicVolume, 0.8f, 1e-5);
    // A press on plus at full volume must leave it at 1 and not go past it.
    EXPECT_FLOAT_EQ(Sound().setting.sfxVolume, 1.0f);
    EXPECT_NEAR(play.Get<Engine::UI::Image>("Application/Shell/Panel/Card/Music row/Bar/Fill")->fillAmount, 0.8f, 1e-5);
    // Read back from the stored text and not from the sound system, which would show the new value
    // even if nothing had been saved.
    Audio::AudioSetting stored;
    ASSERT_TRUE(Audio::AudioSetting::FromJson(Korvane::OfflineData::GetString("AUDIO_SETTING", ""), stored))
        << "each change is stored at once";
    EXPECT_NEAR(stored.musicVolume, 0.8f, 1e-5);

    ASSERT_TRUE(play.Tap("Application/Shell/Panel/Card/Music row/Toggle"));
    EXPECT_FALSE(Sound().IsMusicEnable());
    EXPECT_TRUE(play.Get<Engine::UI::Image>("Application/Shell/Panel/Card/Music row/Toggle/Off")->enabled());

    // Every language of the tables has its chip: tapped, it is the one ringed, it is stored,
    // and the panel's own labels change to it.
    using Localization::LocalizationManager;
    auto* texts = play.world().FindObjectsOfType<LocalizationManager>().front();
    const std::string card = "Application/Shell/Panel/Card/";
    std::set<std::string> labels;
    for (Engine::SystemLanguage language : LocalizationManager::TableLanguages()) {
        const std::string chip = card + LocalizationManager::GetLanguageShownName(language);
        SCOPED_TRACE(chip);
        ASSERT_TRUE(play.Tap(chip));
        EXPECT_EQ(texts->CurrentLanguage(), language);
        // The default of -1 makes a missing key fail the comparison and not pass for a language.
        EXPECT_EQ(Engine::PreferenceStore::Shared().GetInt(LocalizationManager::LANGUAGE_KEY, -1),
                  static_cast<int>(language));
        // Goes over every chip and not just the tapped one, so a ring left on the previous
        // language is caught.
        for (Engine::SystemLanguage other : LocalizationManager::TableLanguages()) {
            EXPECT_EQ(play.Get<Engine::UI::Image>(
                              card + LocalizationManager::GetLanguageShownName(other) + "/Ring")
                          ->enabled(),
                      other == language);
        }
        // Two labels are joined because languages may share one word. The set drops repeats, so
        // its size equals the number of languages only if each pair is different.
        labels.insert(play.Get<Engine::UI::Text>(card + "Language")->text + " / " +
                      play.Get<Engine::UI::Text>(card + "Resume/Label")->text);
    }
    EXPECT_EQ(labels.size(), LocalizationManager::TableLanguages().size())
        << "each language labels the panel in its own words";

    ASSERT_TRUE(play.Tap("Application/Shell/Panel/Card/Resume"));
    EXPECT_FALSE(Menu()->isPaused());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(play.Find("Application/Shell/Panel"));
}

TEST_F(ShellPlayTest, EscapePausesAndResumes) {
    Escape();
    EXPECT_TRUE(Menu()->isPaused());
    // Compared for exact equality below: while paused, not even a tiny amount may be added to the
    // game time.
    const double before = play.world().time().time;
    play.Frames(30);
    EXPECT_EQ(play.world().time().time, before) << "game time stands still while paused";
    Escape();
    EXPECT_FALSE(Menu()->isPaused());
    // Frames keep running during a pause, so it is the growth of game time, not of the frame
    // count, that shows the game has resumed.
    play.Frames(2);
    EXPECT_GT(play.world().time().time, before);
}

}  // namespace

namespace {

// The end of the story: the coming-soon screen lists every level of the story to play again.
class EndingPlayTest : public ::testing::Test {
protected:
    // Has no SetUp that waits for the first HUB, because this test boots and then goes straight to
    // the ending.
    TestPlay::ScenePlay play;
};

TEST_F(EndingPlayTest, TheComingSoonScreenOffersEveryLevelAndPlaysTheStoryAgainFromTheOnePicked) {
    ASSERT_TRUE(play.Boot());
    auto* progression = play.world().FindObjectsOfType<Data::ProgressionManager>().front();
    // Set and saved before the HUB is loaded, because this state is what makes LoadCurrentHUB
    // choose the coming-soon scene.
    progression->finishedTheGame = true;
    progression->SaveProgress();
    play.world().FindObjectsOfType<SceneLoading::GameSceneManager>().front()->LoadCurrentHUB();
    ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_ComingSoon"); }, "the coming-soon HUB"));
    EXPECT_FALSE(play.Find("Replay panel"));
    ASSERT_TRUE(play.Tap("Ending UI/Play again"));
    ASSERT_TRUE(play.Find("Replay panel"));
    auto* menu = play.Get<UI::LevelListMenu>("Ending UI/Replay panel/Card/Levels");
    ASSERT_TRUE(menu);
    int count = 0;
    // The expected number is summed from the story script itself, so adding levels to the story
    // does not break the test.
    const auto& story = *progression->storyScript;
    for (int c = 0; c < story.Count(); ++c)
        for (int h = 0; h < story[c].Count(); ++h) count += story[c][h].Count();
    ASSERT_EQ(static_cast<int>(menu->levels().size()), count);
    auto* second = play.Get<Engine::UI::Text>("Ending UI/Replay panel/Card/Levels/Level 2/Label");
    ASSERT_TRUE(second);
    // Only the number in front is fixed; the title after it depends on the story and the language.
    EXPECT_EQ(second->text.rfind("2. ", 0), 0u) << second->text;
    EXPECT_EQ(second->text.find("Missing"), std::string::npos) << second->text;
    EXPECT_FALSE(play.Find("Ending UI/Replay panel/Card/Levels/Level 2/Played"));

    // Copied by value, since the menu goes away with its scene once the level is picked. Index 1
    // is the entry labelled Level 2, as the labels count from 1.
    const Data::LevelId want = menu->levels()[1];
    ASSERT_TRUE(play.Tap("Ending UI/Replay panel/Card/Levels/Level 2"));
    ASSERT_TRUE(play.Until([&] { return !play.IsLoaded("Hub_ComingSoon"); }, "leaving the coming-soon HUB"));
    EXPECT_EQ(progression->CurrentLevelIndex(), want);
    // The default of 9 makes a missing key fail; the stored 0 shows that the finished state set
    // above was cleared and saved.
    EXPECT_EQ(Engine::PreferenceStore::Shared().GetInt("Game Completed", 9), 0) << "the replay is saved";
    auto* app = Korvane::GameApplication::Instance();
    ASSERT_TRUE(app && app->levelList);
    // Levels are remembered by a hash of their title, so the lookup has to build the same hash
    // from the script.
    EXPECT_EQ(app->savedLevelHashes.count(Korvane::LevelHash::Of(story.LevelAt(want).levelTitle)), 1u)
        << "the list remembers the level replayed, in game.bin";
}

}  // namespace
