// The house ads as a player sees them, from the shipped screen templates: the countdown, the
// close key and the reward mark as the ad plays, and the close key closing it.
#include <gtest/gtest.h>

#include "engine/ads/AdScreenView.h"
#include "engine/ui/Text.h"
#include "tests/game/ads/AdsFixture.h"

using Engine::AdKind;

namespace {

// The base fixture's network plays ads unseen. Here it gets a screen template for each ad kind, so
// the tests can read and press what a player would.
class AdScreenTest : public AdsTest::MediationTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because it creates the network whose settings are changed
        // below.
        MediationTest::SetUp();
        network->settings.interstitialScreen = "templates/AdInterstitial.json";
        network->settings.rewardedScreen = "templates/AdRewarded.json";
        network->settings.bannerScreen = "templates/AdBanner.json";
    }
    std::string Seconds() {
        Engine::AdScreenView* view = network->ShowingView();
        // A missing view or countdown gives "(none)", so a comparison fails with readable text
        // instead of following a null pointer.
        return view && view->countdown ? view->countdown->text : "(none)";
    }
};

TEST_F(AdScreenTest, AnInterstitialCountsDownThenOffersItsCloseKey) {
    Start();
    // 95 s is past the 90 s after set-up in which no interstitial shows.
    StepUntilReal(95);
    int closed = 0;
    ads->ShowInterstitial([&] { ++closed; });
    world->Step(2);
    Engine::AdScreenView* view = network->ShowingView();
    ASSERT_NE(view, nullptr) << "the screen was made from its template";
    EXPECT_EQ(Seconds(), "5");
    EXPECT_FALSE(view->CloseShown());
    EXPECT_TRUE(view->timer->activeSelf());
    // The countdown rounds up: with about 2.5 s left of 5 it reads "3". The next 3 s take it past
    // zero.
    StepUntilReal(Now() + 2.5);
    EXPECT_EQ(Seconds(), "3");
    StepUntilReal(Now() + 3);
    EXPECT_TRUE(view->CloseShown());
    EXPECT_FALSE(view->timer->activeSelf());
    EXPECT_EQ(closed, 0) << "nobody has closed it yet";
    view->Close();  // what the close key's click does
    world->Step(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(network->ShowingView(), nullptr);
}

TEST_F(AdScreenTest, ARewardedAdCanBeClosedAtOnceAndMarksItsReward) {
    Start();
    // Kept empty until the callback runs, so an answer of false can be told from no answer.
    std::optional<bool> earned;
    ads->ShowRewardedVideo([&](bool e) { earned = e; }, nullptr);
    world->Step(2);
    Engine::AdScreenView* view = network->ShowingView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->CloseShown()) << "closing early is the player's choice";
    EXPECT_FALSE(view->rewardEarned->activeSelf());
    StepUntilReal(Now() + 15.2);
    EXPECT_TRUE(view->rewardEarned->activeSelf());
    view->Click();
    world->Step(2);
    EXPECT_EQ(Events("clicked_rewarded_video"), 1);
    view->Close();
    world->Step(2);
    // A true result arrives within two frames of the close; a false one takes about 3 s.
    ASSERT_TRUE(earned.has_value());
    EXPECT_TRUE(*earned);
}

TEST_F(AdScreenTest, AnUnattendedAdClosesItselfWhenToldTo) {
    network->settings.closeUnattendedAfter = 10;
    Start();
    int closed = 0;
    StepUntilReal(95);
    ads->ShowInterstitial([&] { ++closed; });
    // The 5 s countdown and 10 s unattended make about 15 s, which the checks at 14 s and 16 s
    // enclose.
    StepUntilReal(Now() + 14);
    EXPECT_EQ(closed, 0);
    StepUntilReal(Now() + 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdScreenTest, TheBannerShowsAtTheBottomAndCountsItsClicks) {
    Start();
    // At 6 s a request no longer has to wait out the banner's delay, so three frames are enough.
    StepUntilReal(6);
    ads->ShowBanner();
    world->Step(3);
    ASSERT_TRUE(network->BannerVisible());
    auto banners = world->FindObjectsOfType<Engine::AdScreenView>();
    ASSERT_EQ(banners.size(), 1u);
    ASSERT_TRUE(banners[0]->IsBanner());
    banners[0]->Click();
    world->Step(2);
    EXPECT_EQ(Events("clicked_banner"), 1);
    ads->HideBanner();
    world->Step(2);
    EXPECT_TRUE(world->FindObjectsOfType<Engine::AdScreenView>().empty());
}

}  // namespace
