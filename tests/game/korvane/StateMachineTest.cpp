// The stack of screens: which steps each operation runs on which state, and in what order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/korvane/StateMachine.h"

using namespace Korvane::Utilities;

namespace {

// Shared by all screens, so that steps of different states land in one list in the order they
// happen. SetUp() empties it because it outlives each test.
std::vector<std::string> steps;

// Writes down each step, then does what the base does (shows or hides its screen).
class Screen : public IState {
public:
    void onSuspend() override { Note("suspend"), IState::onSuspend(); }
    void onResume() override { Note("resume"), IState::onResume(); }
    void onEnter() override { Note("enter"), IState::onEnter(); }
    void onExit() override { Note("exit"), IState::onExit(); }

private:
    // Entries read "<object name> <step>", for example "A enter", which is the form the
    // expectations compare with.
    void Note(const char* step) { steps.push_back(gameObject().name + " " + step); }
};

class StateMachineTest : public ::testing::Test {
protected:
    Engine::World world;
    StateMachine* machine = nullptr;
    void SetUp() override {
        steps.clear();
        machine = Engine::GameObject::Create("States")->AddComponent<StateMachine>();
    }
    // The screen's GUI is an object of its own and starts hidden, so finding it active later
    // proves that the base step showed it.
    Screen* Make(const std::string& name) {
        auto* screen = Engine::GameObject::Create(name)->AddComponent<Screen>();
        screen->guiMain = Engine::GameObject::Create(name + "Gui");
        screen->guiMain->SetActive(false);
        return screen;
    }
    // Hands over the steps and leaves the list empty, so each expectation sees only what happened
    // since the previous call.
    std::vector<std::string> Taken() { return std::exchange(steps, {}); }
};

TEST_F(StateMachineTest, EachOperationRunsItsStepsInOrder) {
    Screen* a = Make("A");
    Screen* b = Make("B");
    Screen* c = Make("C");
    Screen* d = Make("D");
    using Steps = std::vector<std::string>;

    machine->PushState(a, true);  // nothing below to suspend
    machine->PushState(b, true);
    EXPECT_EQ(Taken(), (Steps{"A enter", "A suspend", "B enter"}));
    EXPECT_FALSE(a->guiMain->activeSelf());
    EXPECT_TRUE(b->guiMain->activeSelf());
    machine->PushState(c, false);  // B stays as it is under C
    EXPECT_EQ(Taken(), (Steps{"C enter"}));
    EXPECT_EQ(machine->Count(), 3);
    EXPECT_EQ(machine->CurrentState(), c);

    // B is resumed although it was not suspended when C was pushed: popping does not depend on how
    // the push was made.
    machine->PopState();
    EXPECT_EQ(Taken(), (Steps{"C exit", "B resume"}));
    machine->ReplaceState(d);  // only the top one leaves
    EXPECT_EQ(Taken(), (Steps{"B suspend", "B exit", "D enter"}));
    EXPECT_EQ(machine->Count(), 2);

    machine->SwitchState(c, true);  // every one leaves, top first
    EXPECT_EQ(Taken(), (Steps{"D suspend", "D exit", "A suspend", "A exit", "C enter"}));
    EXPECT_EQ(machine->Count(), 1);

    machine->PushState(b, false);
    // The steps of this push are thrown away; it only puts B above C so that the next call has two
    // states to leave.
    Taken();
    // Also clears the whole stack from the top down, but unlike SwitchState() with true it runs
    // "exit" alone on each state.
    machine->RefreshWithState(a);  // left without being suspended
    EXPECT_EQ(Taken(), (Steps{"B exit", "C exit", "A enter"}));
    EXPECT_EQ(machine->Count(), 1);
    EXPECT_TRUE(a->guiMain->activeSelf());
    EXPECT_FALSE(b->guiMain->activeSelf());
    EXPECT_FALSE(c->guiMain->activeSelf());

    machine->PopState();
    EXPECT_EQ(Taken(), (Steps{"A exit"}));
    EXPECT_EQ(machine->CurrentState(), nullptr);
    machine->PopState();  // an empty stack: nothing
    EXPECT_TRUE(Taken().empty());
}

TEST_F(StateMachineTest, AStateDestroyedOnTheStackIsPassedOver) {
    Screen* a = Make("A");
    Screen* b = Make("B");
    machine->PushState(a, false);
    machine->PushState(b, true);
    // The destroyed screen keeps its place on the stack. The top therefore reads null until
    // PopState() removes the empty place and resumes A, which was suspended under it.
    world.DestroyImmediate(&b->gameObject());
    Taken();
    EXPECT_EQ(machine->CurrentState(), nullptr) << "the top reads empty, never dangling";
    machine->PopState();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"A resume"}));
    EXPECT_EQ(machine->CurrentState(), a);
    // Even with true, A must not be suspended, or it would stay hidden with nothing above it.
    machine->PushState(nullptr, true);
    EXPECT_EQ(machine->Count(), 1) << "no state pushed for nothing";
    EXPECT_TRUE(Taken().empty());
}

TEST_F(StateMachineTest, OneMachinePerScene) {
    // A Ref and not a plain pointer, because it reads empty once the component is destroyed; that
    // is what the last check relies on.
    Engine::Ref<StateMachine> second = Engine::GameObject::Create("More States")->AddComponent<StateMachine>();
    world.Step();
    EXPECT_EQ(StateMachine::Instance(), machine);
    EXPECT_FALSE(second) << "a second machine in the scene removes itself";
}

}  // namespace
