/*
 * Checks that HUBEventsManager passes a submitted event to its listeners first and then confirms
 * it to the submitter with true, even when nobody listens.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/hub/HUBEvents.h"

using namespace InGame::HUB;

namespace {

TEST(HUBEventsTest, SubmitWithoutListenersStillConfirms) {
    Engine::World world;
    auto* hub = Engine::GameObject::Create("Hub")->AddComponent<HUBEventsManager>();
    std::vector<bool> confirmed;
    hub->SubmitHUBEvent(HUBEventSubmissionInfo(HUBEventType::sceneStart, [&](bool ok) { confirmed.push_back(ok); }));
    EXPECT_EQ(confirmed, std::vector<bool>{true});
}

TEST(HUBEventsTest, ListenersHearEveryKindThenTheSubmitterIsConfirmed) {
    Engine::World world;
    auto* hub = Engine::GameObject::Create("Hub")->AddComponent<HUBEventsManager>();
    // The component is used through its raising interface here and its submitting interface below;
    // both must lead to the same list of listeners.
    IHUBEventRaiser& raiser = *hub;
    std::vector<std::string> log;
    // Logs the event type as its number, so "heard 1" below depends on sceneEnd having the value
    // 1.
    auto listen = [&](const HUBEventInfo& info) { log.push_back("heard " + std::to_string(static_cast<int>(info.EventType))); };
    raiser.OnHUBEventRaised().Add(&log, "a", listen);
    raiser.OnHUBEventRaised().Add(&log, "a", listen);  // the same listener twice hears twice
    IHUBEventsSubmitter& submitter = *hub;
    submitter.SubmitHUBEvent(HUBEventSubmissionInfo(HUBEventType::sceneEnd, [&](bool) { log.push_back("confirmed"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"heard 1", "heard 1", "confirmed"}));
}

}  // namespace
