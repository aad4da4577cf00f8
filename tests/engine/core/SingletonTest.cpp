/*
 * Checks the singleton bases: a plain one that lives as long as the process, and component ones
 * tied to a world or a scene. The component kinds register an object as it wakes, and a later
 * duplicate is destroyed at the end of the frame. Tests create their own World where one is
 * needed, so registrations from one world must not show up in the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

struct Counter : Singleton<Counter> {
    int value = 0;
};

struct Music : SingletonPersistent<Music> {};
// The tag is put directly in front of the message with no space added, as the expected log text
// below shows.
struct TestTag {
    static constexpr const char* logTag = "[Tests]";
};
struct Tracker : SingletonPersistentAutoCreate<Tracker, TestTag> {};
struct HubOnly : SingletonScene<HubOnly> {};

TEST(SingletonTest, PlainSingletonIsOneObjectForTheProcess) {
    // Sets the value first, so the result does not depend on what earlier code in the process left
    // there.
    Counter::Instance().value = 41;
    Counter::Instance().value++;
    EXPECT_EQ(Counter::Instance().value, 42);
    EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
}

TEST(SingletonTest, PersistentKeepsTheFirstAndDestroysLaterObjects) {
    World world;
    auto* holder = GameObject::Create("Holder");
    // Placed under a parent on purpose: on registering, the object is detached and moved to the
    // persistent scene, which lets it outlive its holder's scene.
    auto* first = GameObject::Create("First", &holder->transform())->AddComponent<Music>();
    EXPECT_EQ(Music::Instance(), first);
    EXPECT_EQ(first->transform().parent(), nullptr) << "detached from its parent";
    EXPECT_EQ(first->gameObject().scene(), &world.PersistentScene());

    // Held by Ref because the object is destroyed during the step and a raw pointer could not be
    // asked afterwards.
    Ref<GameObject> second = GameObject::Create("Second");
    second->AddComponent<Music>();
    world.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(Music::Instance(), first);

    world.UnloadSceneNow(*world.ActiveScene());
    EXPECT_EQ(Music::Instance(), first);
}

TEST(SingletonTest, AutoCreateFindsOrCreatesAndComplainsAboutDuplicates) {
    {
        World world;
        Tracker* created = Tracker::Instance();
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->gameObject().name, "Tracker");
        EXPECT_EQ(Tracker::Instance(), created);
    }
    {
        World world;
        EXPECT_EQ(Tracker::Instance() != nullptr, true);  // a new world: created afresh
    }
    {
        World world;
        // Two placed in a scene, woken while another was registered: the search sees both.
        auto* a = GameObject::Create("A");
        auto* b = GameObject::Create("B");
        // Inactive objects do not wake, so neither Tracker registers itself. Instance has to
        // search the scene, finds both, returns the one on A and logs the duplicate.
        a->SetActive(false);
        b->SetActive(false);
        a->AddComponent<Tracker>();
        b->AddComponent<Tracker>();
        LogCapture log;
        Log::SetConsoleEnabled(false);
        Tracker* found = Tracker::Instance();
        Log::SetConsoleEnabled(true);
        EXPECT_EQ(&found->gameObject(), a);
        EXPECT_TRUE(log.Contains(LogLevel::error, "[Tests]There is more than one Tracker in the scene."))
            << log.Dump();
    }
}

TEST(SingletonTest, SceneSingletonEndsWithItsScene) {
    World world;
    Scene& hub = world.CreateScene("Hub");
    world.SetActiveScene(&hub);
    auto* first = GameObject::Create("First")->AddComponent<HubOnly>();
    Ref<GameObject> second = GameObject::Create("Second");
    second->AddComponent<HubOnly>();
    world.Step();
    EXPECT_EQ(HubOnly::Instance(), first);
    EXPECT_FALSE(second);
    // A scene singleton is not moved to the persistent scene, so it goes with Hub, and Instance
    // then gives null without creating a new one.
    world.UnloadSceneNow(hub);
    EXPECT_EQ(HubOnly::Instance(), nullptr);
}

}  // namespace
