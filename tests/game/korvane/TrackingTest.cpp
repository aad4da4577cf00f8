// Event tracking over real HTTP: batching, the journal that survives kills, ids the backend
// keeps once, impressions.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/ServiceSdks.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/korvane/SdkFixture.h"

using namespace Korvane;
using namespace Korvane::SDK;
using DevBackend::Fault;

namespace {

// Each test runs one tracking component in a world of its own. Restart replaces the world but not
// the backend, so request counts and stored ids carry on across it.
class TrackingTest : public KorvaneTest::BackendTest {
protected:
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    // Owned by the world through its game object; Restart destroys the old component, so a copy of
    // this pointer must not be kept across that call.
    TrackingManager* tracking = nullptr;

    void SetUp() override {
        BackendTest::SetUp();
        Start();
    }
    // A new tracking component, as at a process start.
    void Start() {
        tracking = Engine::GameObject::Create("TrackingManager")->AddComponent<TrackingManager>();
        tracking->Initialize(info);
        world->Step();
    }
    void Restart() {
        // The old world goes first, because GameObject::Create is given no world and two must not
        // be alive together. Nothing is flushed by hand here: what the next component finds is
        // what was already on disk.
        world.reset();
        world = std::make_unique<Engine::World>();
        Start();
    }
    // Counts the distinct ids the backend has kept. EventReceipts counts arrivals instead, so a
    // batch delivered twice raises that number and leaves this one alone.
    size_t Received() { return backend->EventIds().size(); }
    // Waits for both sides: the backend holds a batch before its answer is back, so the count
    // alone could leave a request in flight. The count must match exactly; too many events never
    // settle.
    bool Settle(size_t expected) {
        return StepUntil(*world, [&] { return Received() == expected && !tracking->IsSending(); });
    }
};

TEST_F(TrackingTest, FewEventsWaitTenSecondsAndTheFifthSendsAtOnce) {
    tracking->SetKVUID("kv-1");
    for (int i = 0; i < 4; ++i) tracking->SendEvent("e" + std::to_string(i));
    // Half a second short of the count-down, with four events against a batch size of five, so
    // neither reason to send applies yet.
    world->StepSeconds(9.5);
    EXPECT_EQ(backend->Requests("tracking"), 0);
    ASSERT_TRUE(Settle(4));
    EXPECT_EQ(backend->Requests("tracking"), 1) << "the four went together";
    for (int i = 0; i < 5; ++i) tracking->SendEvent("f" + std::to_string(i));
    // Asked for within a frame, not after a count-down; when it arrives depends on the
    // machine's load, so that is not what is checked.
    world->Step();
    // Either the request is still in flight, or it has already arrived and the total is 4 + 5 = 9.
    EXPECT_TRUE(tracking->IsSending() || Received() == 9) << "the fifth event sent the batch without the count-down";
    ASSERT_TRUE(StepUntil(*world, [&] { return Received() == 9; }, 5));
}

TEST_F(TrackingTest, TwelveEventsGoAsFiveFiveAndTwoOneSecondApart) {
    for (int i = 0; i < 12; ++i) tracking->SendEvent("e" + std::to_string(i), "2.5");
    world->Step(5);
    EXPECT_EQ(backend->Requests("tracking"), 0) << "nothing is sent without a player id";
    DeviceInfo::Instance().kvUID = "kv-1";
    // This call is what opens sending; the twelve events queued until now leave in batches of at
    // most five.
    tracking->SetKVUID("kv-1");
    ASSERT_TRUE(Settle(12));
    auto bodies = backend->Bodies("tracking");
    ASSERT_EQ(bodies.size(), 3u);
    std::vector<size_t> sizes;
    for (auto& b : bodies) sizes.push_back(Engine::Json::parse(b)["subMessages"].size());
    EXPECT_EQ(sizes, (std::vector<size_t>{5, 5, 2}));
    auto first = Engine::Json::parse(bodies[0]);
    EXPECT_EQ(first["kvUid"], "kv-1");
    EXPECT_EQ(first["kvSdkVersion"], "0.1.4");
    EXPECT_EQ(first["subMessages"][0]["appVersion"], "0.3.0-41");
    EXPECT_EQ(first["subMessages"][0]["cfgId"], "localConfig");
}

TEST_F(TrackingTest, AnEmptyPlayerIdKeepsSendingBlocked) {
    tracking->SendEvent("a");
    tracking->SetKVUID("");
    // Longer than the ten-second count-down, so a send that ignored the empty id would have
    // happened by now.
    world->StepSeconds(12);
    EXPECT_EQ(backend->Requests("tracking"), 0);
    EXPECT_EQ(tracking->GetQueue().size(), 1u);
}

TEST_F(TrackingTest, QueuedEventsSurviveARestartAndAFailingBackendRetriesWithoutDuplicates) {
    tracking->SendEvent("a");
    tracking->SendEvent("b");
    Restart();  // no pause in between: the journal already has them
    EXPECT_EQ(tracking->GetQueue().size(), 2u);

    backend->SetFault("tracking", Fault::serverError);
    tracking->SetKVUID("kv-1");
    // A second request can only be a retry of the first, and a server error stores nothing, so no
    // id is kept.
    ASSERT_TRUE(StepUntil(*world, [&] { return backend->Requests("tracking") >= 2; })) << "a failing batch is retried";
    EXPECT_EQ(Received(), 0u);

    // The backend stores a batch but the answer is lost (a truncated body): the events are sent
    // again with the same ids and kept once.
    backend->SetFault("tracking", Fault::truncated);
    // Two events arriving twice make 4 receipts, which shows the batch was repeated after the
    // backend had stored it.
    ASSERT_TRUE(StepUntil(*world, [&] { return backend->EventReceipts() >= 4; }));
    EXPECT_EQ(Received(), 2u);
    backend->SetFault("tracking", Fault::none);
    ASSERT_TRUE(StepUntil(*world, [&] { return tracking->GetQueue().empty() && !tracking->IsSending(); }));
    EXPECT_EQ(Received(), 2u);
    EXPECT_GT(backend->EventReceipts(), 2) << "some arrived more than once and were kept once";
    // Reading the journal afresh shows that the removal reached the disk and not just the queue in
    // memory.
    Restart();
    EXPECT_TRUE(tracking->GetQueue().empty()) << "acknowledged events leave the journal";
}

TEST_F(TrackingTest, TheOldestEventGivesWayBeyondTheLimit) {
    // One event too many: e0 is dropped to make room, which leaves e1 at the front.
    for (size_t i = 0; i < TrackingManager::MAX_QUEUE + 1; ++i) tracking->SendEvent("e" + std::to_string(i));
    ASSERT_EQ(tracking->GetQueue().size(), TrackingManager::MAX_QUEUE);
    EXPECT_EQ(tracking->GetQueue().front().event.eventName, "e1");
    Restart();
    EXPECT_EQ(tracking->GetQueue().size(), TrackingManager::MAX_QUEUE);
}

TEST_F(TrackingTest, TheSessionIdIsRenewedOnlyAfterAMinuteAway) {
    std::string id = tracking->id;
    EXPECT_EQ(id.size(), 36u);
    // The pause start is moved back instead of waiting. 59 and 61 seconds lie on either side of
    // the one-minute limit.
    tracking->startPauseTime = std::chrono::system_clock::now() - std::chrono::seconds(59);
    tracking->GenerateUID();
    EXPECT_EQ(tracking->id, id);
    tracking->startPauseTime = std::chrono::system_clock::now() - std::chrono::seconds(61);
    tracking->GenerateUID();
    EXPECT_NE(tracking->id, id);
}

TEST_F(TrackingTest, AnOlderBuildsTrackingFileJoinsTheJournalOnce) {
    TrackingEvent old{"legacy", "", 1, "s", "c", "0.2.0-40", ""};
    // Written while a component is already running, so it is the Restart below that finds the file
    // and takes it in.
    ASSERT_TRUE(Utils::SaveFile(Engine::Json::array({old.ToJson()}), "TrackingEvents", "tracking.bin"));
    Restart();
    ASSERT_EQ(tracking->GetQueue().size(), 1u);
    EXPECT_EQ(tracking->GetQueue().front().event.eventName, "legacy");
    EXPECT_FALSE(tracking->GetQueue().front().event.eventId.empty());
    // The file is removed once its events are in the journal; left in place, the next start would
    // add them again.
    EXPECT_FALSE(Utils::IsSaveFileExist("tracking.bin"));
}

TEST_F(TrackingTest, ImpressionsAreTriedThreeTimesAtMost) {
    backend->SetFault("impression", Fault::serverError);
    tracking->SendImpressionData(TrackingImpressionEvent{});
    ASSERT_TRUE(StepUntil(*world, [&] { return backend->Requests("impression") == 3; }));
    // Further frames give a fourth try the chance to show up.
    world->Step(60);
    EXPECT_EQ(backend->Requests("impression"), 3);
}

TEST_F(TrackingTest, NumericValuesAreSummedByTheSocialSdk) {
    auto social = std::make_unique<Engine::DesktopSocialAppEvents>();
    // Install takes over the ownership, so this plain pointer is kept for the checks; it must not
    // be used once the object is replaced at the end.
    auto* desktop = social.get();
    Engine::SocialAppEvents::Install(std::move(social));
    tracking->FBAppActive({});
    tracking->SendEvent("paid", "2.5");
    tracking->SendEvent("named", "abc");
    ASSERT_EQ(desktop->logged.size(), 2u);
    EXPECT_EQ(desktop->logged[0].second, std::optional<float>(2.5f));
    EXPECT_EQ(desktop->logged[1].second, std::nullopt);
    Engine::SocialAppEvents::Install(nullptr);
}

}  // namespace
