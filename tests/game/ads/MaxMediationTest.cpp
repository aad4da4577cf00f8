/*
 * Checks how requests and callbacks are settled when no ad network has been set up. The world is
 * never stepped, so each expected callback has to run inside the call that causes it. Showing ads
 * are imitated by setting the public flags by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/ads/MaxMediation.h"

using Korvane::MaxMediation;

namespace {

class MaxMediationTest : public ::testing::Test {
protected:
    // Declared before ads, whose initialiser creates a game object and so needs the world to
    // exist.
    Engine::World world;
    MaxMediation* ads = Engine::GameObject::Create("Ads")->AddComponent<MaxMediation>();
};

TEST_F(MaxMediationTest, InterstitialWithoutSetUpCallsBackOnceBeforeReturning) {
    int closed = 0;
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    ads->ShowInterstitial(nullptr);  // an absent callback is fine
}

TEST_F(MaxMediationTest, RequestWhileAnInterstitialShowsIsDropped) {
    ads->isShowingInterstitial = true;
    int closed = 0;
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 0);
}

TEST_F(MaxMediationTest, RewardedWithNothingReadyOnlyCloses) {
    int closed = 0, rewarded = 0;
    ads->ShowRewardedVideo([&](bool) { ++rewarded; }, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewarded, 0);
    // With a rewarded ad marked as showing, a second request is dropped: its close callback does
    // not run and the count stays at 1.
    ads->isRewardedVideoShowing = true;
    ads->ShowRewardedVideo([&](bool) { ++rewarded; }, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
}

TEST_F(MaxMediationTest, LoadedCallbacksAreKeptOnce) {
    int calls = 0;
    int receiver = 0;
    ads->RegisterRewardedLoadedCallback(&receiver, "loaded", [&] { ++calls; });
    // Receiver and name together identify a callback, so the second registration adds nothing, and
    // removing an unknown name leaves the first in place.
    ads->RegisterRewardedLoadedCallback(&receiver, "loaded", [&] { ++calls; });
    ads->UnRegisterRewardedLoadedCallback(&receiver, "never registered");
    ads->rewardedVideoLoadedCallback.Raise();
    EXPECT_EQ(calls, 1);
    ads->UnRegisterRewardedLoadedCallback(&receiver, "loaded");
    ads->rewardedVideoLoadedCallback.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(MaxMediationFrontTest, WithoutAnAdsObjectRequestsStillComplete) {
    Engine::World world;
    int closed = 0;
    // Front still gives a usable mediation when no ads component exists in the world.
    MaxMediation::Front().ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1);
}

}  // namespace
