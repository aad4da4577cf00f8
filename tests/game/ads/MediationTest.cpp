// The mediation over the desktop ad network, on the virtual clock: the interval between
// interstitials, rewarded flows, retries, the banner's delay, revenue totals and tracking, and
// every ad flow ending whatever the network does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ServiceSdks.h"
#include "game/ads/MaxMediation.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/ads/AdsFixture.h"

using Engine::AdFault;
using Engine::AdKind;
using Korvane::MaxMediation;

namespace {

using AdsTest::MediationTest;

// Follows one interval from set-up and a second from the first ad's close. A refused request calls
// back before returning, a shown one calls back at its close, and one made during an ad never
// calls back.
TEST_F(MediationTest, AnInterstitialWithinTheIntervalShowsNothingAndOneAfterItClosesOnce) {
    Start();
    int closed = 0;
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "within 90 s of the setup nothing shows";
    EXPECT_FALSE(network->Showing());

    // Set-up happens at about 0.3 s, so its 90 s are over at about 90.3 s.
    StepUntilReal(91);
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "shown: the callback waits for the close";
    world->Step();
    EXPECT_TRUE(network->Showing());
    EXPECT_EQ(Engine::Time::timeScale(), 0) << "the ad covers the game";
    int dropped = 0;
    ads->ShowInterstitial([&] { ++dropped; });
    // The ad sets the time scale to 0, so waiting has to go by unscaled time, as StepUntilReal
    // does; scaled time would stand still. Six seconds outlast the ad, which closes by itself.
    StepUntilReal(Now() + 6);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(dropped, 0) << "a request while one shows is dropped";
    EXPECT_EQ(Engine::Time::timeScale(), 1);
    EXPECT_EQ(Events("impression_interstitial"), 2) << "displayed and paid";
    EXPECT_EQ(Events("closed_interstitial"), 1);

    // The next one is allowed 90 s after the close, not after the show.
    const double closedAt = ads->InterSeenTime;
    // The request at 89 s is refused and calls back at once, making closed 3. It must not restart
    // the interval, or the request at 91 s would be refused too. That one shows, so closed stays 3
    // while the ad is up.
    StepUntilReal(closedAt + 89);
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 3);
    StepUntilReal(closedAt + 91);
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 3);
    EXPECT_TRUE(ads->isShowingInterstitial);
}

TEST_F(MediationTest, OneInterstitialIsSkippedAfterARewardedAdAndTheNextCanShow) {
    Start();
    StepUntilReal(100);
    int closed = 0, rewarded = 0;
    // Adding the bool counts granted rewards only; an answer of false adds 0.
    ads->ShowRewardedVideo([&](bool earned) { rewarded += earned; }, [&] { ++closed; });
    StepUntilReal(Now() + 17.5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewarded, 1);
    int interstitials = 0;
    // By now about 117 s have passed, so the interval cannot be the cause of this skip. The first
    // request uses the skip up, and the second, made right after it, shows.
    ads->ShowInterstitial([&] { ++interstitials; });
    EXPECT_EQ(interstitials, 1) << "skipped after the rewarded ad, though the interval has passed";
    ads->ShowInterstitial([&] { ++interstitials; });
    EXPECT_EQ(interstitials, 1) << "this one shows";
    EXPECT_TRUE(ads->isShowingInterstitial);
}

TEST_F(MediationTest, WithAdsOffInterstitialsCallBackAtOnceButRewardedAdsStillShow) {
    Start();
    ads->TurnOffAds();
    // 100 s is past the first interval, so the immediate callback below comes from the ads being
    // off and not from the interval.
    StepUntilReal(100);
    int closed = 0;
    ads->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    std::vector<std::string> order;
    ads->ShowRewardedVideo([&](bool earned) { order.push_back(earned ? "rewarded" : "declined"); },
                           [&] { order.push_back("closed"); });
    world->Step();
    EXPECT_TRUE(network->Showing());
    StepUntilReal(Now() + 16.2);
    // The game hears of the close first and of the reward after it, each once.
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "rewarded"}));
    EXPECT_EQ(Events("video_reward_received"), 1);
}

// Every flow with every way the network can fail: the game gets its time back and the right
// callbacks run once, and the ads work again once the network does.
struct FaultCase {
    const char* name;
    AdKind kind;
    AdFault fault;
    bool beforeLoad;  // the fault is there from the first load, else only from the show on
    // Expected number of close callbacks: 1 in each row, since a flow has to end exactly once
    // whatever the fault.
    int closed;
    // Expected numbers of true and false results. Both are 0 for interstitials, and for a rewarded
    // request made with no ad ready, which only closes.
    int rewardedTrue, rewardedFalse;
};

class MediationFaultTest : public MediationTest, public ::testing::WithParamInterface<FaultCase> {};

// Runs one request under one fault and records two sequences: flow holds covering, uncovering and
// the close, order holds the close and the reward result. Then it mends the network and waits for
// a new ad to load.
TEST_P(MediationFaultTest, TheGameResumesAndTheRightCallbackRunsOnce) {
    const FaultCase& c = GetParam();
    // Set before Start, the fault stops any ad from becoming ready. Set after 100 s, it meets an
    // ad that has already loaded and spoils only the show.
    if (c.beforeLoad) network->SetFault(c.kind, c.fault);
    Start();
    StepUntilReal(100);
    if (!c.beforeLoad) network->SetFault(c.kind, c.fault);
    int closed = 0, yes = 0, no = 0;
    std::vector<std::string> order, flow;
    ads->FullScreenAdEvent = std::make_shared<Events::BoolEvent>();
    // A local struct cannot use the test's local variables, so it gets a pointer to flow, which
    // must be set before the listener is registered.
    struct Cover : Events::EventReceiver<bool> {
        std::vector<std::string>* flow;
        void OnEventRaised(bool covering) override { flow->push_back(covering ? "covered" : "uncovered"); }
    } cover;
    cover.flow = &flow;
    ads->FullScreenAdEvent->RegisterListener(&cover);
    if (c.kind == AdKind::interstitial) {
        ads->ShowInterstitial([&] {
            ++closed;
            flow.push_back("closed");
        });
    } else {
        ads->ShowRewardedVideo(
            [&](bool earned) {
                (earned ? yes : no)++;
                // Results go into order only, so flow has the same expected content for
                // interstitial and rewarded rows.
                order.push_back("rewarded");
            },
            [&] {
                ++closed;
                order.push_back("closed");
                flow.push_back("closed");
            });
    }
    // 34 s leave room for a show that never answers to time out, and for the roughly 3 s before a
    // false result.
    StepUntilReal(Now() + 34);
    // The game's music waits under an ad that shows, and is back before the game goes on.
    const std::vector<std::string> shown{"covered", "uncovered", "closed"}, never{"closed"};
    // With no ad loaded nothing ever covers the game, so the close stands alone. In the other rows
    // the game is uncovered before the close callback runs, even when the display fails.
    EXPECT_EQ(flow, c.beforeLoad ? never : shown);
    EXPECT_FALSE(ads->IsFullScreenAdShowing());
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(yes, c.rewardedTrue);
    EXPECT_EQ(no, c.rewardedFalse);
    // The condition also guards front(), which needs a non-empty vector: order stays empty for
    // interstitials.
    if (yes + no) EXPECT_EQ(order.front(), "closed") << "closed comes before the result";
    EXPECT_FALSE(network->Showing());
    EXPECT_FALSE(ads->isShowingInterstitial);
    EXPECT_FALSE(ads->isRewardedVideoShowing);
    EXPECT_EQ(Engine::Time::timeScale(), 1);

    // Mended, the network fills again through the retries and the time-outs.
    network->SetFault(c.kind, AdFault::none);
    StepUntilReal(Now() + 90);
    if (c.kind == AdKind::rewarded) {
        EXPECT_TRUE(ads->IsRewardedVideoReady());
    } else {
        EXPECT_TRUE(ads->isInterstitialLoaded);
    }
    // The listener lives on this function's stack while ads lives until TearDown, so it has to be
    // taken off before the function returns.
    ads->FullScreenAdEvent->UnregisterListener(&cover);
}

// Each row reads name, kind, fault, fault from the first load, closes, true results, false
// results. RewardedDisplayFails, for example, loads normally, fails when shown, and expects one
// close and one false. The names become test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryFlow, MediationFaultTest,
    ::testing::Values(FaultCase{"InterstitialLoadFails", AdKind::interstitial, AdFault::failLoad, true, 1, 0, 0},
                      FaultCase{"InterstitialLoadNeverAnswers", AdKind::interstitial, AdFault::silent, true, 1, 0, 0},
                      FaultCase{"InterstitialDisplayFails", AdKind::interstitial, AdFault::failDisplay, false, 1, 0, 0},
                      FaultCase{"InterstitialShowNeverAnswers", AdKind::interstitial, AdFault::silent, false, 1, 0, 0},
                      FaultCase{"InterstitialClosedEarly", AdKind::interstitial, AdFault::closeEarly, false, 1, 0, 0},
                      FaultCase{"InterstitialWithoutReward", AdKind::interstitial, AdFault::noReward, false, 1, 0, 0},
                      FaultCase{"RewardedLoadFails", AdKind::rewarded, AdFault::failLoad, true, 1, 0, 0},
                      FaultCase{"RewardedLoadNeverAnswers", AdKind::rewarded, AdFault::silent, true, 1, 0, 0},
                      FaultCase{"RewardedDisplayFails", AdKind::rewarded, AdFault::failDisplay, false, 1, 0, 1},
                      FaultCase{"RewardedShowNeverAnswers", AdKind::rewarded, AdFault::silent, false, 1, 0, 1},
                      FaultCase{"RewardedClosedEarly", AdKind::rewarded, AdFault::closeEarly, false, 1, 0, 1},
                      FaultCase{"RewardedWithoutReward", AdKind::rewarded, AdFault::noReward, false, 1, 0, 1},
                      FaultCase{"RewardedWatched", AdKind::rewarded, AdFault::none, false, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationTest, ARewardClosedWithoutItReportsFalseAboutThreeSecondsLater) {
    network->SetFault(AdKind::rewarded, AdFault::closeEarly);
    Start();
    // Rewarded ads do not wait for the 90 s interval, so 20 s is late enough.
    StepUntilReal(20);
    int closed = 0;
    std::optional<bool> earned;
    double closedAt = 0, answeredAt = 0;
    ads->ShowRewardedVideo(
        [&](bool e) {
            earned = e;
            // Both moments are read from the scaled game clock, not the unscaled one StepUntilReal
            // follows, so the 3 s measured are game time.
            answeredAt = world->time().time;
        },
        [&] {
            ++closed;
            closedAt = world->time().time;
        });
    StepUntilReal(Now() + 10);
    ASSERT_EQ(closed, 1);
    ASSERT_TRUE(earned.has_value());
    EXPECT_FALSE(*earned);
    EXPECT_NEAR(answeredAt - closedAt, 3.0, 0.05);
}

TEST_F(MediationTest, FailedLoadsRetryWithTheConfiguredDelays) {
    Korvane::SDK::AdsFrequencyDef def;
    def.RetryTime = 1;
    def.WaitingTime = 7;
    def.NumOfRetry = 3;
    ads->SetAdsFrequency(def);
    // Banner: RetryTime while the count stays below the retries, WaitingTime at the count.
    std::vector<int> banner, others;
    // With 3 retries the banner waits 1, 1, then 7: the third failure reaches the count, takes the
    // long wait and starts the count over.
    for (int i = 0; i < 6; ++i) banner.push_back(ads->NextBannerRetryDelay());
    // The caller owns this count and each call updates it. Here three short waits come before the
    // long one, one more than for the banner.
    int count = 0;
    for (int i = 0; i < 8; ++i) others.push_back(ads->NextRetryDelay(count));
    EXPECT_EQ(banner, (std::vector<int>{1, 1, 7, 1, 1, 7}));
    EXPECT_EQ(others, (std::vector<int>{1, 1, 1, 7, 1, 1, 1, 7}));

    // Over the network: loads that fail 0.5 s after asking, retried at those delays.
    ads->bannerRetryCount = 0;
    network->SetFault(AdKind::interstitial, AdFault::failLoad);
    int failures = 0;
    // Added before Initialize so that the very first failed load is counted.
    network->interstitial.OnAdLoadFailed.Add(this, "count", [&](std::string, int) { ++failures; });
    ads->Initialize("test-key");
    // Each failure follows the last by the delay plus the 0.5 s load: 0.8 + 1 + 0.5 = 2.3, and 5.3
    // + 7 + 0.5 = 12.8. The checks at 12.6 and 13.1 lie on either side of the fifth.
    StepUntilReal(12.6);  // set up at 0.3: failures at 0.8, 2.3, 3.8, 5.3, then 7 s to 12.8
    EXPECT_EQ(failures, 4);
    StepUntilReal(13.1);
    EXPECT_EQ(failures, 5);
}

TEST_F(MediationTest, ZeroRetriesAndDelaysAreTakenAsThreeTwoAndTwo) {
    Korvane::SDK::AdsFrequencyDef def;
    def.NumOfRetry = 0;
    def.RetryTime = 0;
    def.WaitingTime = 0;
    // A value other than zero is taken as it is, and it lets the null call below show that the
    // earlier settings stay.
    def.Interstitial = 30;
    ads->SetAdsFrequency(def);
    EXPECT_EQ(ads->AdsFrequency.NumOfRetry, 3);
    EXPECT_EQ(ads->AdsFrequency.RetryTime, 2);
    EXPECT_EQ(ads->AdsFrequency.WaitingTime, 2);
    EXPECT_EQ(ads->AdsFrequency.Interstitial, 30);
    ads->SetAdsFrequency(nullptr);
    EXPECT_EQ(ads->AdsFrequency.Interstitial, 30) << "an absent configuration changes nothing";
}

TEST_F(MediationTest, ABannerAskedForBeforeItsDelayShowsWhenTheDelayIsOver) {
    Start();  // the banner was set up at 0.3 s and loaded at 0.8 s
    const double setup = ads->BannerLoadTime;
    // Asked for 2.4 s after set-up, the banner must still be hidden at 5.3 s and visible at 5.5 s,
    // without a second request.
    StepUntilReal(setup + 2.4);
    ads->ShowBanner();
    EXPECT_FALSE(network->BannerVisible());
    StepUntilReal(setup + 2.4 + 2.9);
    EXPECT_FALSE(network->BannerVisible());
    StepUntilReal(setup + 2.4 + 3.1);
    EXPECT_TRUE(network->BannerVisible());
    EXPECT_EQ(Events("loaded_banner"), 1);
    world->Step();
    EXPECT_EQ(Events("impression_banner"), 1);
    // Turning ads off hides the banner within the call. Turning them on brings it back by the next
    // frame, as the earlier request is still remembered.
    ads->TurnOffAds();
    EXPECT_FALSE(network->BannerVisible());
    ads->TurnOnAds();
    world->Step();
    EXPECT_TRUE(network->BannerVisible());
}

TEST_F(MediationTest, RevenueIsSummedAtEachImpressionAndSurvivesAKill) {
    Start();
    EXPECT_EQ(MaxMediation::GetMaxLTV(), 0);
    // Exactly the limit, which checks that the comparison leaves out 0.00001 itself and not only
    // smaller amounts.
    Engine::AdInfo tiny{"i", 0.00001, "House", "p"};
    ads->OnImpressionTrackedEvent("i", &tiny);
    EXPECT_EQ(MaxMediation::GetMaxLTV(), 0) << "0.00001 and less is not counted";
    StepUntilReal(100);
    ads->ShowInterstitial(nullptr);
    // One second after the request the revenue must already be in the total.
    StepUntilReal(Now() + 1);
    const float afterOne = MaxMediation::GetMaxLTV();
    EXPECT_NEAR(afterOne, network->settings.interstitialRevenue, 1e-6);
    // No pause, no clean exit: what the store holds is what a new process reads.
    Engine::PreferenceStore::CloseShared();
    EXPECT_NEAR(MaxMediation::GetMaxLTV(), afterOne, 1e-7);
    // This amount must be added to the total read back from the store; a total restarted at zero
    // would give 0.02 alone.
    Engine::AdInfo more{"r", 0.02, "House", "p"};
    ads->OnImpressionTrackedEvent("r", &more);
    EXPECT_NEAR(MaxMediation::GetMaxLTV(), afterOne + 0.02, 1e-6);
    EXPECT_EQ(Events("impression_rewarded_video"), 1);
    // The unit id decides which event is sent: "r" is the fixture's rewarded unit, while "unknown"
    // matches none. The null info must be tolerated as well.
    ads->OnImpressionTrackedEvent("unknown", nullptr);
    EXPECT_EQ(Events("impression_rewarded_video"), 1) << "an unknown unit sends no event";
}

// Makes a request every 20 s for an hour of virtual time and records when ads are displayed. It
// checks the gap between neighbouring shows and that no callback is lost.
TEST_F(MediationTest, TheMinimumIntervalHoldsOverAnHourOfRequests) {
    Start();
    std::vector<double> shownAt;
    int callbacks = 0, requests = 0;
    network->interstitial.OnAdDisplayed.Add(this, "shown", [&](std::string) { shownAt.push_back(Now()); });
    while (Now() < 3600) {
        // A player between levels every 20 s, sometimes skipping with a rewarded ad.
        ++requests;
        ads->ShowInterstitial([&] { ++callbacks; });
        // Each seventh request is followed by a rewarded one, which mixes the skip after a
        // rewarded ad into the run. Its null callbacks must be accepted.
        if (requests % 7 == 0) ads->ShowRewardedVideo(nullptr, nullptr);
        // 20 s outlast an interstitial, so no request finds one still showing and is dropped. That
        // is why callbacks can equal requests at the end.
        StepUntilReal(Now() + 20);
    }
    // Gives an ad shown by the last request time to close and call back.
    StepUntilReal(Now() + 10);
    // An ad closes within 6 s and 90 s must follow, so on a 20 s grid shows come at least about
    // 100 s apart, some 35 in the hour. Twenty leaves room for skips, and ensures the loop below
    // has pairs to compare.
    ASSERT_GE(shownAt.size(), 20u);
    for (size_t i = 1; i < shownAt.size(); ++i) {
        // The interval runs from the close, so from show to show the ad's own length comes on top
        // of the 90 s.
        EXPECT_GT(shownAt[i] - shownAt[i - 1], 90 + network->settings.interstitialSeconds) << "between shows " << i;
    }
    EXPECT_EQ(callbacks, requests) << "every request that was not dropped called back";
}

}  // namespace
