/*
 * Follows the win screen from being shown for a level, through a press on its next button, to
 * being hidden again. Showing stores a completion callback and decides on the rate prompt; the
 * press runs the callback and starts a fade-out, and the end of the fade deactivates the screen.
 * The fixture wires these objects by hand, and a step is needed between showing and pressing
 * because the screen listens to its button only once it has started.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAsset.h"
#include "game/app/GameApplication.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/WinScreenManager.h"

namespace {

using Data::LevelId;

class WinScreenTest : public ::testing::Test {
protected:
    Engine::World world;
    Korvane::GameApplication* app = nullptr;
    Engine::GameObject* screen = nullptr;
    UI::WinScreenManager* winScreen = nullptr;
    UI::ActionButton* next = nullptr;
    Engine::PlayableDirector* fadeOut = nullptr;
    Engine::GameObject* rate = nullptr;
    int completed = 0;

    void SetUp() override {
        app = Engine::GameObject::Create("App")->AddComponent<Korvane::GameApplication>();
        // The screen is hidden in its scene until the win stage shows it.
        screen = Engine::GameObject::Create("WinScreen");
        screen->SetActive(false);
        winScreen = screen->AddComponent<UI::WinScreenManager>();
        next = Engine::GameObject::Create("Next", &screen->transform())->AddComponent<UI::ActionButton>();
        auto* fadeObject = Engine::GameObject::Create("FadeOut", &screen->transform());
        fadeOut = fadeObject->AddComponent<Engine::PlayableDirector>();
        fadeOut->playOnAwake = false;
        fadeOut->wrapMode = Engine::DirectorWrapMode::none;
        std::string error;
        // A timeline without tracks still has a length, which is all the closing phase needs. It
        // runs 0.5 s, so the tests step 0.6 s to get past its end.
        fadeOut->asset = Engine::TimelineAsset::FromJson(Engine::Json::parse(R"({"duration": 0.5, "tracks": []})"),
                                                         "fade_out.json", error);
        ASSERT_TRUE(fadeOut->asset) << error;
        rate = Engine::GameObject::Create("Rate", &screen->transform());
        rate->SetActive(false);
        winScreen->nextButton = next;
        winScreen->fadeOutDirector = fadeOut;
        winScreen->objRate = rate;
        world.Step();
    }

    void Show(LevelId level) {
        winScreen->ShowWinScreenForLevel(level, [this] { ++completed; });
        world.Step();  // the screen starts and listens to its button
    }
    void PressNext() {
        // The click is handed straight to the button, so the press is handled within this call and
        // needs no frame or pointer position.
        Engine::PointerEventData click(nullptr);
        next->OnPointerClick(click);
    }
};

TEST_F(WinScreenTest, NextCallsBackOnceThenTheClosingAnimationHidesTheScreen) {
    EXPECT_FALSE(screen->activeSelf());
    Show({0, 0, 1});
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(completed, 0);

    PressNext();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(fadeOut->isPlaying());
    EXPECT_TRUE(screen->activeSelf()) << "shown while the closing animation plays";
    PressNext();  // a quick second press: no second callback
    EXPECT_EQ(completed, 1);

    world.StepSeconds(0.6);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(completed, 1);
}

TEST_F(WinScreenTest, RatePromptOnlyForTheConfiguredLevel) {
    struct Case {
        LevelId level;
        int rateMinLevel;
        bool prompt;
    };
    // The prompt needs an exact match with the level's code, not a minimum: level 6 against 5
    // gives none. The code covers all three parts, so {0, 1, 5} does not match 5 although it ends
    // in 5, while {1, 2, 3} matches 10203.
    const Case cases[] = {
        {{0, 0, 5}, 5, true},    {{0, 0, 4}, 5, false}, {{0, 0, 6}, 5, false},
        {{0, 1, 5}, 5, false},   {{1, 2, 3}, 10203, true}, {{1, 2, 3}, 5, false},
        {{0, 0, 5}, 5, true},  // shown again for the same level
        {{0, 0, 6}, 5, false},  // and gone for the level after it on the same screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level.ToString() + " with RateMinLevel " + std::to_string(c.rateMinLevel));
        app->RateMinLevel = c.rateMinLevel;
        Show(c.level);
        EXPECT_EQ(rate->activeSelf(), c.prompt);
        PressNext();
        // Lets the fade finish, so each case starts from a hidden screen with no callback pending.
        world.StepSeconds(0.6);
    }
    EXPECT_EQ(UI::WinScreenManager::LevelCode({1, 2, 3}), 10203);
}

TEST_F(WinScreenTest, SecondShowBeforeNextKeepsOnlyTheNewerCallback) {
    Engine::LogCapture log;
    int older = 0, newer = 0;
    // Calls the screen directly instead of through Show, so that no frame passes and the first
    // callback is still pending when the second arrives.
    winScreen->ShowWinScreenForLevel({0, 0, 1}, [&] { ++older; });
    winScreen->ShowWinScreenForLevel({0, 0, 2}, [&] { ++newer; });
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "Multiple pendings are not supported")) << log.Dump();
    EXPECT_EQ(log.Count(Engine::LogLevel::error), 1u);
    world.Step();
    PressNext();
    EXPECT_EQ(older, 0);
    EXPECT_EQ(newer, 1);
}

TEST_F(WinScreenTest, CallbackThatShowsTheScreenAgainKeepsItsNewCallbackPending) {
    Engine::LogCapture log;
    int second = 0;
    // The callback shows the screen again while the press is still being handled. The old callback
    // must therefore leave the pending slot before it runs; cleared afterwards, the slot would
    // lose the new one, and not cleared at all, it would log the error.
    winScreen->ShowWinScreenForLevel({0, 0, 1}, [&] {
        winScreen->ShowWinScreenForLevel({0, 0, 2}, [&] { ++second; });
    });
    world.Step();
    PressNext();
    EXPECT_FALSE(log.Contains("Multiple pendings are not supported")) << log.Dump();
    ASSERT_TRUE(winScreen->PendingOnCompleted);
    world.StepSeconds(0.6);
    // Activates the screen without another show call, so the press can only reach the callback
    // that was stored from inside the first one.
    screen->SetActive(true);
    PressNext();
    EXPECT_EQ(second, 1);
}

TEST_F(WinScreenTest, WithoutAnApplicationObjectThereIsNoPromptAndWithoutAnimationNextHidesAtOnce) {
    // Removed at once rather than at the next step, so the application is already gone when the
    // screen looks for its level setting.
    world.DestroyImmediate(&app->gameObject());
    winScreen->fadeOutDirector = nullptr;
    Show({0, 0, 5});
    EXPECT_FALSE(rate->activeSelf());
    PressNext();
    EXPECT_EQ(completed, 1);
    // No time is stepped after the press, so hiding must happen within the click itself.
    EXPECT_FALSE(screen->activeSelf());
}

}  // namespace
