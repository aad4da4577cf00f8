/*
 * Checks the order in which callbacks run, which entry a removal takes, and what becomes of
 * entries that are added, removed or destroyed around a raise. Callbacks append to a log, which is
 * then compared in exact order. An entry is matched by its receiver together with a member
 * function or a name, or by a free function alone. Raise works on the list as it stood at the
 * start, except that components destroyed meanwhile are skipped. Such entries are then dropped,
 * while those of plain receivers stay until removed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/ActionList.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

// Two handlers on one receiver let the tests tell entries apart by operation as well as by object.
// The log is borrowed and has to outlive the raises.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnA(int v) { log->push_back(name + ".A" + std::to_string(v)); }
    void OnB(int v) { log->push_back(name + ".B" + std::to_string(v)); }
};

// A free function can't capture a log, so it writes through this pointer, which has to be set
// before the first raise that reaches FreeHandler.
std::vector<std::string>* g_freeLog = nullptr;
void FreeHandler(int v) { g_freeLog->push_back("free" + std::to_string(v)); }

TEST(EventTest, RaisesInRegistrationOrderWithDuplicates) {
    std::vector<std::string> log;
    Listener x{&log, "x"}, y{&log, "y"};
    Event<int> e;
    e.Add(&x, &Listener::OnA);
    e.Add(&y, &Listener::OnA);
    e.Add(&x, &Listener::OnA);
    e.Raise(1);
    EXPECT_THAT(log, ElementsAre("x.A1", "y.A1", "x.A1"));
}

TEST(EventTest, RemoveTakesOutTheLastEqualEntryOnly) {
    std::vector<std::string> log;
    Listener x{&log, "x"}, y{&log, "y"};
    Event<int> e;
    e.Add(&x, &Listener::OnA);
    e.Add(&y, &Listener::OnA);
    e.Add(&x, &Listener::OnA);
    e.Add(&x, &Listener::OnB);
    EXPECT_FALSE(e.Remove(&y, &Listener::OnB));  // same receiver, other operation: not equal
    // Of the two equal entries the later goes. Removing the first instead would leave y.A, x.A,
    // x.B.
    EXPECT_TRUE(e.Remove(&x, &Listener::OnA));
    e.Raise(2);
    EXPECT_THAT(log, ElementsAre("x.A2", "y.A2", "x.B2"));
}

TEST(EventTest, RaiseUsesTheListAsItWasWhenItBegan) {
    std::vector<std::string> log;
    Event<int> e;
    Listener late{&log, "late"};
    struct Mutator {
        Event<int>* e;
        Listener* late;
        std::vector<std::string>* log;
        void Handle(int v) {
            log->push_back("mutator");
            // The entry after this one is still called in the same raise, so the removal doesn't
            // make the loop skip a neighbour.
            e->Remove(this, &Mutator::Handle);  // removing itself mid-raise
            e->Add(late, &Listener::OnA);       // added mid-raise: next raise only
        }
    } m{&e, &late, &log};
    Listener after{&log, "after"};
    e.Add(&m, &Mutator::Handle);
    e.Add(&after, &Listener::OnA);
    e.Raise(1);
    EXPECT_THAT(log, ElementsAre("mutator", "after.A1"));
    log.clear();
    e.Raise(2);
    EXPECT_THAT(log, ElementsAre("after.A2", "late.A2"));
}

TEST(EventTest, RemovedDuringRaiseStillCalledInThatRaise) {
    std::vector<std::string> log;
    Event<int> e;
    Listener victim{&log, "victim"};
    // Registered under the same receiver but by name, so removing OnA leaves this entry in place.
    // On the second raise its Remove finds nothing and it runs alone.
    e.Add(&victim, "killer", [&](int) { e.Remove(&victim, &Listener::OnA); log.push_back("killer"); });
    e.Add(&victim, &Listener::OnA);
    e.Raise(3);
    EXPECT_THAT(log, ElementsAre("killer", "victim.A3"));
    e.Raise(4);
    EXPECT_THAT(log, ElementsAre("killer", "victim.A3", "killer"));
}

TEST(EventTest, FreeFunctionsNamedCallbacksAndEmptyRaise) {
    std::vector<std::string> log;
    g_freeLog = &log;
    Event<int> e;
    e.Raise(0);  // nothing happens
    e.Add(&FreeHandler);
    // Serves only as a key: its address together with the name identifies the entry, so the name
    // "other" doesn't match.
    int token = 0;
    e.Add(&token, "lambda", [&](int v) { log.push_back("lambda" + std::to_string(v)); });
    e.Raise(5);
    EXPECT_TRUE(e.Remove(&token, "lambda"));
    EXPECT_FALSE(e.Remove(&token, "other"));
    EXPECT_TRUE(e.Remove(&FreeHandler));
    e.Raise(6);
    EXPECT_THAT(log, ElementsAre("free5", "lambda5"));
    EXPECT_TRUE(e.Empty());
}

TEST(ActionListTest, InvokesBoundEntriesThenListeners) {
    std::vector<std::string> log;
    ActionList<int> list;
    Listener x{&log, "x"};
    list.AddListener(&x, &Listener::OnA);
    ActionEntry entry;
    entry.operation = "Log";
    // The entry has something to call but no target. Had it run, "wired" would be in the log.
    entry.call = [&](const std::any*) { log.push_back("wired"); };
    list.entries.push_back(entry);  // no live target: skipped
    list.Invoke(7);
    EXPECT_THAT(log, ElementsAre("x.A7"));
}

// A component that subscribes to an event of a longer-lived object and is destroyed without
// unsubscribing: its entries are skipped and dropped, never called on freed memory.
struct Subscriber : Component {
    std::vector<std::string>* log = nullptr;
    void OnA(int v) { log->push_back(gameObject().name + ".A" + std::to_string(v)); }
};

TEST(EventLifetimeTest, ADestroyedReceiverIsSkippedAndDropped) {
    World world;
    std::vector<std::string> log;
    auto subscribe = [&](const char* name) {
        auto* s = GameObject::Create(name)->AddComponent<Subscriber>();
        s->log = &log;
        return s;
    };
    Subscriber* first = subscribe("first");
    Subscriber* gone = subscribe("gone");
    Subscriber* last = subscribe("last");
    Event<int> e;
    ActionList<int> list;
    e.Add(first, &Subscriber::OnA);
    e.Add(gone, &Subscriber::OnA);
    // The callback captures the component and would read freed memory if called. Passing the
    // component as receiver as well is what ties the entry to its life.
    e.Add(gone, "named", [&log, gone](int v) { log.push_back(gone->gameObject().name + ".named" + std::to_string(v)); });
    e.Add(last, &Subscriber::OnA);
    list.AddListener(gone, "listener", [&log, gone](int v) { log.push_back(gone->gameObject().name + ".listener" + std::to_string(v)); });
    list.AddListener(last, &Subscriber::OnA);
    ASSERT_EQ(e.Count(), 4u);

    // Destroyed at once, not at the end of a frame, so the raise below already meets dead entries.
    world.DestroyImmediate(&gone->gameObject());
    e.Raise(1);
    list.Invoke(2);
    EXPECT_THAT(log, ElementsAre("first.A1", "last.A1", "last.A2"));
    // Both entries of the destroyed component are gone after the raise, its method and its named
    // callback: 4 - 2 = 2.
    EXPECT_EQ(e.Count(), 2u);
    EXPECT_EQ(list.listeners.Count(), 1u);

    // The dead receiver's key no longer matches: removing with it takes out nothing live.
    EXPECT_FALSE(e.Remove(gone, &Subscriber::OnA));
    EXPECT_TRUE(e.Remove(last, &Subscriber::OnA));
    log.clear();
    e.Raise(3);
    EXPECT_THAT(log, ElementsAre("first.A3"));
}

TEST(EventLifetimeTest, AReceiverDestroyedByAnEarlierCallbackIsNotCalledInThatRaise) {
    World world;
    std::vector<std::string> log;
    auto* victim = GameObject::Create("victim")->AddComponent<Subscriber>();
    victim->log = &log;
    Event<int> e;
    int killer = 0;
    // An int has no tracked life, so this entry stays when dead ones are dropped.
    e.Add(&killer, "killer", [&](int) {
        log.push_back("killer");
        // Destroying differs from removing: a receiver merely removed during a raise is still
        // called in it, while a destroyed one is not, though it was in the list when the raise
        // began.
        world.DestroyImmediate(&victim->gameObject());
    });
    e.Add(victim, &Subscriber::OnA);
    e.Raise(1);
    EXPECT_THAT(log, ElementsAre("killer"));
    EXPECT_EQ(e.Count(), 1u) << "plain receivers are never dropped";
}

}  // namespace
