/*
 * Checks who hears a raised event channel, in what order, and what happens when listeners come or
 * go while a raise is being delivered. The first tests register Probe objects directly; they write
 * name and value into one log, so a single comparison covers order and arguments. The later tests
 * reach the channels through the listener and dispatcher components inside an Engine::World.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/events/EventChannels.h"
#include "tests/support/Construction.h"

using namespace Events;
using ::testing::ElementsAre;

namespace {

// A listener whose response is a plain callback, so tests can see the order of calls.
class Probe : public EventReceiver<int> {
public:
    Probe(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::function<void()> onRaised;
    void OnEventRaised(int value) override {
        // Written before the callback runs, so the log keeps the order of delivery even when the
        // callback changes the channel.
        log_.push_back(name_ + std::to_string(value));
        if (onRaised) onRaised();
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(EventChannelTest, MostRecentListenerHearsFirstAndDuplicatesAreKeptOut) {
    std::vector<std::string> log;
    IntEvent channel;
    channel.Raise(0);  // nobody listens: nothing happens
    Probe a(log, "A"), b(log, "B"), c(log, "C");
    channel.RegisterListener(&a);
    channel.RegisterListener(&b);
    channel.RegisterListener(&c);
    // A is already registered: it gains no second entry and does not move to the front, so A1
    // still comes last.
    channel.RegisterListener(&a);
    channel.Raise(1);
    EXPECT_THAT(log, ElementsAre("C1", "B1", "A1"));
}

TEST(EventChannelTest, ChangesDuringARaise) {
    std::vector<std::string> log;
    IntEvent channel;
    Probe a(log, "A"), b(log, "B"), c(log, "C"), late(log, "late");
    channel.RegisterListener(&a);
    channel.RegisterListener(&b);
    channel.RegisterListener(&c);
    // C leaves by itself and lets a new listener in; B takes A out before A's turn.
    c.onRaised = [&] {
        channel.UnregisterListener(&c);
        channel.RegisterListener(&late);
    };
    b.onRaised = [&] { channel.UnregisterListener(&a); };
    channel.Raise(1);
    EXPECT_THAT(log, ElementsAre("C1", "B1")) << "each listener at most once; removed ones are skipped";
    log.clear();
    // With B's callback gone, the second raise only shows the membership the first one left: late,
    // which joined last, and then B.
    b.onRaised = nullptr;
    channel.Raise(2);
    EXPECT_THAT(log, ElementsAre("late2", "B2"));
}

TEST(EventChannelTest, ListenersFollowTheirEnabledState) {
    Engine::World world;
    auto channel = std::make_shared<BoolEvent>();
    TestSupport::Construction building(world);
    auto* g = Engine::GameObject::Create("Listener");
    auto* listener = g->AddComponent<BoolEventListener>();
    listener->Event = channel;
    std::vector<bool> heard;
    listener->Response.AddListener(&heard, "record", [&](bool v) { heard.push_back(v); });
    building.End();
    // Off and on again must leave exactly one registration; two would record the value twice, none
    // would leave the list empty.
    listener->SetEnabled(false);
    listener->SetEnabled(true);
    channel->Raise(true);
    EXPECT_EQ(heard, std::vector<bool>{true}) << "re-enabled listener is registered once";
    // Silences the listener through its object, while its own enabled flag stays set.
    g->SetActive(false);
    channel->Raise(false);
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(EventChannelTest, DispatcherRaisesItsChannelOrNothing) {
    Engine::World world;
    auto* dispatcher = Engine::GameObject::Create("D")->AddComponent<FloatEventDispatcher>();
    dispatcher->OnTriggerEvent(1.5f);  // no channel: ignored
    dispatcher->RaiseEvent = std::make_shared<FloatEvent>();
    std::vector<std::string> log;
    struct FloatProbe : EventReceiver<float> {
        std::vector<std::string>* log;
        void OnEventRaised(float v) override { log->push_back(std::to_string(v)); }
    } probe;
    probe.log = &log;
    dispatcher->RaiseEvent->RegisterListener(&probe);
    dispatcher->OnTriggerEvent(2.5f);
    // std::to_string prints six decimals, and the single entry shows that the earlier 1.5 was
    // dropped, not kept for later.
    EXPECT_THAT(log, ElementsAre("2.500000"));
}

}  // namespace
