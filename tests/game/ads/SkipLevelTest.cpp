// The skip-level button over the desktop ad network: enabled by a ready rewarded ad, a granted
// reward wins the minigame, a declined one leaves it running until the next ad loads; debug
// mode skips at once; the offer shows only after a loss.
#include <gtest/gtest.h>

#include "engine/input/PointerEvents.h"
#include "game/app/GameApplication.h"
#include "game/minigame/AnalyticsManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/story/ProgressionManager.h"
#include "game/ui/SkipLevelButton.h"
#include "tests/game/ads/AdsFixture.h"
#include "tests/support/Construction.h"

using Engine::AdFault;
using Engine::AdKind;

namespace {

class SkipLevelTest : public AdsTest::MediationTest {
protected:
    // Made by the first MakeButton call and shared by later buttons, so the listener that counts
    // wins is added only once.
    InGame::MiniGameManager* minigame = nullptr;
    int won = 0;

    UI::SkipLevelButton* MakeButton() {
        if (!minigame) {
            minigame = Engine::GameObject::Create("Minigame")->AddComponent<InGame::MiniGameManager>();
            minigame->OnLevelCompleted.Add(this, "won", [this] { ++won; });
        }
        auto* button = Engine::GameObject::Create("Skip")->AddComponent<UI::SkipLevelButton>();
        button->minigameManager = minigame;
        // The step runs the button's start, where it checks for a ready ad and registers for later
        // loads. The manager is assigned before it.
        world->Step();
        return button;
    }
    static void Click(UI::ButtonBase& b) {
        Engine::PointerEventData data(nullptr);
        // Goes through the button's own click handler, so a click on a button that is not
        // interactable is ignored as in the game.
        b.OnPointerClick(data);
    }
};

TEST_F(SkipLevelTest, AGrantedRewardWinsTheMinigameOnce) {
    Start();
    auto* skip = MakeButton();
    ASSERT_TRUE(skip->interactable) << "a rewarded ad was ready when the button started";
    Click(*skip);
    EXPECT_FALSE(skip->interactable);
    world->Step();
    EXPECT_TRUE(network->Showing());
    Click(*skip);  // not interactable: nothing
    StepUntilReal(Now() + 14);
    EXPECT_EQ(won, 0) << "the ad is still on screen";
    // The two checks, 14 s and 16 s after the click, enclose the end of the ad; the win comes only
    // after it.
    StepUntilReal(Now() + 2);  // unseen, it closes itself once watched
    EXPECT_EQ(won, 1);
    EXPECT_TRUE(minigame->IsFinished());
}

TEST_F(SkipLevelTest, ADeclinedRewardLeavesTheMinigameRunningUntilTheNextAdLoads) {
    Start();
    auto* skip = MakeButton();
    // Set once the first ad has loaded, so the button starts enabled and only the show is cut
    // short.
    network->SetFault(AdKind::rewarded, AdFault::closeEarly);
    Click(*skip);
    // The false result comes about 3 s after the early close, so it is in by 4.6 s, while the next
    // ad has not loaded yet. One second later it has.
    StepUntilReal(Now() + 4.6);
    EXPECT_EQ(won, 0);
    EXPECT_FALSE(minigame->IsFinished());
    EXPECT_FALSE(skip->interactable) << "declined: waiting for the next ad";
    StepUntilReal(Now() + 1);
    EXPECT_TRUE(skip->interactable) << "the next rewarded ad loaded";
}

TEST_F(SkipLevelTest, WithoutAReadyAdTheButtonWaitsForOne) {
    // Set before Start so that the first load fails and the button starts without an ad.
    network->SetFault(AdKind::rewarded, AdFault::failLoad);
    Start();
    auto* skip = MakeButton();
    EXPECT_FALSE(skip->interactable);
    network->SetFault(AdKind::rewarded, AdFault::none);
    // 30 s cover the retry delay and the load; the loaded callback then enables the button.
    StepUntilReal(Now() + 30);
    EXPECT_TRUE(skip->interactable);
}

TEST_F(SkipLevelTest, InDebugModeAClickWinsAtOnceWithoutAnAd) {
    Start();
    auto* app = Engine::GameObject::Create("App")->AddComponent<Korvane::GameApplication>();
    // Set before MakeButton, whose step starts the button.
    app->isDebugMode = true;
    network->SetFault(AdKind::rewarded, AdFault::failLoad);
    auto* skip = MakeButton();
    EXPECT_TRUE(skip->interactable);
    Click(*skip);
    // Read without stepping the world: the win happens inside the click. The step after it would
    // let an ad appear if one had been requested.
    EXPECT_EQ(won, 1);
    world->Step();
    EXPECT_FALSE(network->Showing());
}

TEST_F(SkipLevelTest, ALevelTheStoryCannotFindStillSkipsWithoutItsAnalyticsLine) {
    Start();
    TestSupport::Construction building(*world);
    auto* progression = Engine::GameObject::Create("Progression")->AddComponent<Data::ProgressionManager>();
    // An empty script, so looking up the current level finds nothing.
    progression->storyScript = std::make_shared<Data::StoryProgressionScript>();
    auto* analytics = Engine::GameObject::Create("Analytics")->AddComponent<Backend::AnalyticsManager>();
    building.End();
    auto* skip = MakeButton();
    skip->progressionManager = progression;
    skip->analyticsManager = analytics;
    // Hands the button a granted reward directly, with no ad played. The win must not depend on
    // the level lookup.
    skip->OnRewardedVideoCompleted(true);
    EXPECT_EQ(won, 1);
}

TEST_F(SkipLevelTest, ADestroyedButtonIsNotCalledByLaterLoads) {
    Start();
    auto* skip = MakeButton();
    EXPECT_EQ(ads->rewardedVideoLoadedCallback.Count(), 1u);
    world->Destroy(&skip->gameObject());
    // Destroy takes effect during the step. The button must then have removed its callback, or the
    // next load would call a destroyed object.
    world->Step();
    EXPECT_EQ(ads->rewardedVideoLoadedCallback.Count(), 0u);
    auto* other = MakeButton();
    ads->ShowRewardedVideo(nullptr, nullptr);
    StepUntilReal(Now() + 20);  // the ad closes by itself, the next one loads
    EXPECT_TRUE(other->interactable);
}

TEST_F(SkipLevelTest, TheOfferShowsAfterALossAndAWinForgetsIt) {
    Start();
    struct Round {
        const char* what;
        bool lose, win;
        bool offered;  // in the next try
    };
    auto* offerObject = Engine::GameObject::Create("Offer");
    // The rounds depend on their order: a loss is remembered from one round to the next until a
    // win clears it.
    for (Round r : {Round{"a first try", false, false, false}, Round{"after a loss", true, false, true},
                    Round{"after another loss", true, false, true}, Round{"after the win", false, true, false}}) {
        // Each try is a new minigame scene object set, as a reload makes it.
        auto* manager = Engine::GameObject::Create("Minigame")->AddComponent<InGame::MiniGameManager>();
        auto* offer = Engine::GameObject::Create("SkipUI")->AddComponent<UI::SkipLevelOffer>();
        offer->minigameManager = manager;
        offer->offer = offerObject;
        world->Step();
        if (r.lose) manager->Lose();
        if (r.win) manager->Win();
        // This offer has no minigame manager, so what it shows can come only from the outcome
        // remembered outside the scene objects. Its start, run by the step, switches the shared
        // offer object on or off.
        auto* next = Engine::GameObject::Create("SkipUI")->AddComponent<UI::SkipLevelOffer>();
        next->offer = offerObject;
        world->Step();
        EXPECT_EQ(offerObject->activeSelf(), r.offered) << r.what;
        // All three go before the next round, so no old manager or offer takes part in it. The
        // offer object itself stays.
        world->Destroy(&manager->gameObject());
        world->Destroy(&offer->gameObject());
        world->Destroy(&next->gameObject());
        world->Step();
    }
}

}  // namespace
