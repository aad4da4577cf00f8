/*
 * Checks how a sequenced puzzle judges submitted answers and when it ends. The PuzzleTest fixture
 * writes the answers' own callbacks and the manager's events into one log, so a test can assert
 * what was raised and in which order. List contents and start-up settings go in before Begin;
 * after it, answers are submitted and the world is stepped. A wrong answer or a loss shows in the
 * log at once, while a win by answers and the move to the next index wait for the step. Tests
 * outside the fixture drive the base manager, a single answer and the progress listener directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/minigame/SequencedPuzzleManager.h"

using namespace InGame;
using InGame::SequencePuzzle::SequencedPuzzleManager;
using ::testing::ElementsAre;

namespace {

// Adds nothing to PuzzleAnswer, so the clamping, notifying and submitting seen here are the base
// class's own.
class TestAnswer : public PuzzleAnswer {};

// A minigame scene in miniature: answers A, B, C and a manager counting what it raises.
class PuzzleTest : public ::testing::Test {
protected:
    Engine::World world;
    std::vector<std::string> log;
    TestAnswer *a, *b, *c;
    SequencedPuzzleManager* manager;

    // Builds the scene but leaves it unstarted: a test can still change the manager's fields
    // before it calls Begin.
    void SetUp() override {
        auto make = [&](const char* name) {
            auto* g = Engine::GameObject::Create(name);
            auto* answer = g->AddComponent<TestAnswer>();
            // The lambda keeps the `name` pointer, not a copy of the text; that holds because make
            // is only called with string literals, which last for the whole program.
            answer->onCorrectActions.AddListener(answer, "right", [this, name] { log.push_back(std::string(name) + " right"); });
            answer->onIncorrectActions.AddListener(answer, "wrong", [this, name] { log.push_back(std::string(name) + " wrong"); });
            return answer;
        };
        a = make("A");
        b = make("B");
        c = make("C");
        auto* g = Engine::GameObject::Create("Manager");
        // Switched off before the manager is added, so the component does not start with an empty
        // answer list or with settings a test is about to replace.
        g->SetActive(false);
        manager = g->AddComponent<SequencedPuzzleManager>();
        manager->sequencedAnswers = {a, b};
        manager->OnLevelCompleted.Add(this, "won", [this] { log.push_back("won"); });
        manager->OnLevelFailed.Add(this, "lost", [this] { log.push_back("lost"); });
        manager->OnWrongAnswer.Add(this, "wrong answer", [this] { log.push_back("wrong answer"); });
    }
    void Begin() {
        manager->gameObject().SetActive(true);
        world.Step();  // Start subscribes to the answers
    }
};

TEST_F(PuzzleTest, InOrderAnswersWinAtTheFrameEndAfterTheLast) {
    Begin();
    EXPECT_EQ(manager->TargetProgress(), 2);
    a->SubmitAnswer(true);
    // The right answer counts in the frame it is given, before the index has moved: 1 of 2
    // already.
    EXPECT_FLOAT_EQ(manager->Progress(), 1.0f);
    // Without this step b would still be compared with index 0 and judged wrong.
    world.Step();
    b->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("A right", "B right"));
    world.Step();
    EXPECT_THAT(log, ElementsAre("A right", "B right", "won"));
    EXPECT_TRUE(manager->IsFinished());
}

TEST_F(PuzzleTest, OutOfOrderIsWrongUnlessOnlyTheCurrentIsHeard) {
    Begin();
    // Index 0 expects a, so b is wrong although it is in the list. The answer's own callback runs
    // before the manager's event.
    b->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("B wrong", "wrong answer"));
    EXPECT_EQ(manager->wrongCount, 1);

    log.clear();
    // Set after the start on purpose: the flag takes effect on the next submission. b is then
    // ignored altogether, with neither a callback nor a count.
    manager->listenToCurrentOnly = true;
    b->SubmitAnswer(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->wrongCount, 1);
}

TEST_F(PuzzleTest, TwoRightAnswersInOneFrameCompareAgainstTheSameIndex) {
    Begin();
    a->SubmitAnswer(true);
    b->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("A right", "B wrong", "wrong answer"));
    world.Step();
    // Only a moved the index, from 0 to 1; the rejected b leaves no trace in it.
    EXPECT_EQ(manager->currentAnswerIndex, 1);
}

TEST_F(PuzzleTest, AnyOrderCountsEachOnceAndWinsAfterTheLast) {
    manager->mustAnswerInOrder = false;
    Begin();
    b->SubmitAnswer(true);
    b->SubmitAnswer(true);  // already counted: no longer heard
    a->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("B right", "A right"));
    world.Step();
    EXPECT_THAT(log, ElementsAre("B right", "A right", "won"));
}

// The count shown ("1/3") follows the right answers in any order, in the frame they are given
// and after it; an unfinished answer's partial progress still shows on top.
TEST_F(PuzzleTest, AnyOrderProgressCountsTheRightAnswersWhicheverCameFirst) {
    manager->sequencedAnswers = {a, b, c};
    manager->mustAnswerInOrder = false;
    Begin();
    c->SubmitAnswer(true);
    EXPECT_FLOAT_EQ(manager->Progress(), 1.0f) << "the frame it is given";
    world.Step();
    // c has moved the index to 1, which is b's place in the list, so the total is 1 right answer
    // plus b's 0.5.
    b->SetNormalizedProgress(0.5f);
    EXPECT_FLOAT_EQ(manager->Progress(), 1.5f) << "the one at the index is unfinished: its half shows";
    a->SubmitAnswer(true);
    EXPECT_FLOAT_EQ(manager->Progress(), 2.5f);
    world.Step();
    // b's half is replaced by its full count, not added to it: 2.5 becomes 3.0, not 3.5.
    b->SubmitAnswer(true);
    EXPECT_FLOAT_EQ(manager->Progress(), 3.0f);
    world.Step();
    EXPECT_TRUE(manager->IsFinished());
}

TEST_F(PuzzleTest, WrongAnswersAreForgivenUpToTheAcceptedCount) {
    manager->wrongAnswers = {c};
    manager->canLose = true;
    // With 2 accepted, the first two wrong answers raise the count to 1 and 2. The third finds it
    // at the limit and loses at once, raising "lost" in place of "wrong answer".
    manager->acceptedWrongCount = 2;
    Begin();
    c->SubmitAnswer(true);
    c->SubmitAnswer(true);
    EXPECT_FALSE(manager->IsFinished());
    c->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("C wrong", "wrong answer", "C wrong", "wrong answer", "C wrong", "lost"));
    EXPECT_EQ(manager->wrongCount, 2) << "losing does not count a wrong answer";
    a->SubmitAnswer(true);
    EXPECT_EQ(log.size(), 6u) << "nothing is judged after the ending";
}

TEST_F(PuzzleTest, AnswerListedAsBothRightAndWrongIsAlwaysWrong) {
    // a is also first in sequencedAnswers, so this pits the two lists against each other: the
    // wrong list takes precedence and the index stays at 0.
    manager->wrongAnswers = {a};
    Begin();
    a->SubmitAnswer(true);
    world.Step();
    EXPECT_THAT(log, ElementsAre("A wrong", "wrong answer"));
    EXPECT_EQ(manager->currentAnswerIndex, 0);
}

TEST_F(PuzzleTest, NotCompletedSubmissionIsWrongAndPartialProgressShows) {
    Begin();
    a->SetNormalizedProgress(0.5f);
    EXPECT_FLOAT_EQ(manager->Progress(), 0.5f);
    b->SetNormalizedProgress(0.7f);
    EXPECT_FLOAT_EQ(manager->Progress(), 0.5f) << "only the current answer's progress shows";
    // a is the expected answer, yet submitting it as not completed is judged like any other wrong
    // answer.
    a->SubmitAnswer(false);
    EXPECT_THAT(log, ElementsAre("A wrong", "wrong answer"));
}

TEST_F(PuzzleTest, EmptyListNeverWinsByItselfAndSaysSoAtStart) {
    manager->sequencedAnswers.clear();
    // Hides the fixture's `log` within this test. It has to exist before Begin, because the
    // warning is written at the start.
    Engine::LogCapture log;
    bool console = Engine::Log::SetConsoleEnabled(false);
    Begin();
    // Progress and target are both 0 here, so a bare comparison of the two would win. The extra
    // frames also show that the warning is not repeated.
    world.Step(3);
    Engine::Log::SetConsoleEnabled(console);
    EXPECT_EQ(manager->TargetProgress(), 0);
    EXPECT_FALSE(manager->IsFinished());
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::warning,
                             "SequencedPuzzleManager on 'Manager' has no sequencedAnswers; no answer can win this minigame."))
        << log.Dump();
}

TEST_F(PuzzleTest, AListWithAnswersStartsWithoutAWarning) {
    Engine::LogCapture log;
    Begin();
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 0u) << log.Dump();
}

TEST_F(PuzzleTest, ForceWinRunsTheOverrideAndStopsJudging) {
    Begin();
    manager->ForceWin();
    // The second call adds no second "won", and the first one needed no step to raise it.
    manager->ForceWin();
    a->SubmitAnswer(true);
    EXPECT_THAT(log, ElementsAre("won"));
}

TEST(MiniGameManagerTest, EndingsProgressAndGoBack) {
    Engine::World world;
    auto* m = Engine::GameObject::Create("M")->AddComponent<MiniGameManager>();
    int completed = 0, failed = 0, back = 0, progressed = 0;
    m->OnLevelCompleted.Add(&completed, "c", [&] { ++completed; });
    m->OnLevelFailed.Add(&failed, "f", [&] { ++failed; });
    m->OnLevelGoBack.Add(&back, "b", [&] { ++back; });
    m->OnProgressUpdated.Add(&progressed, "p", [&] { ++progressed; });
    m->SetProgress(0.5f);
    // The manager notifies even when the value is unchanged, unlike PuzzleAnswer, which stays
    // silent.
    m->SetProgress(0.5f);
    EXPECT_EQ(progressed, 2);
    m->Win();
    m->Win();
    // The first ending stands: a loss after the win raises nothing. Going back is not held to that
    // and is raised on each call.
    m->Lose();
    m->ForceGoBack();
    m->ForceGoBack();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(back, 2);
}

TEST(PuzzleAnswerTest, ProgressIsClampedAndOnlyChangesNotify) {
    Engine::World world;
    auto* answer = Engine::GameObject::Create("A")->AddComponent<TestAnswer>();
    int notified = 0;
    answer->OnProgressed.Add(&notified, "n", [&] { ++notified; });
    answer->SetNormalizedProgress(1.4f);
    // 1.4 was stored as 1.0, so this sets an equal value and does not notify.
    answer->SetNormalizedProgress(1.0f);
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 1.0f);
    EXPECT_EQ(notified, 1);
}

TEST(LevelManagerEventListenerTest, ProgressActionsCanSkipTheWinningUpdate) {
    Engine::World world;
    auto* m = Engine::GameObject::Create("M")->AddComponent<MiniGameManager>();
    m->SetTargetProgress(2);
    auto* g = Engine::GameObject::Create("L");
    auto* listener = g->AddComponent<LevelManagerEventListener>();
    listener->gameManager = m;
    // Progress 1 of 2 is passed on; progress 2 reaches the target and is held back, leaving one
    // call.
    listener->excecuteOnProgressActionsAtWin = false;
    int progressed = 0;
    listener->OnProgressed.AddListener(&progressed, "p", [&] { ++progressed; });
    world.Step();
    m->SetProgress(1);
    m->SetProgress(2);
    EXPECT_EQ(progressed, 1);
}

// A listener in the scene subscribed to the manager's win and destroyed without unsubscribing
// (the manager outlives it): the win goes on and the freed listener is not called.
struct WinListener : Engine::Component {
    // OnWon uses this without a null check, so it must be set before the win is raised.
    std::vector<std::string>* log = nullptr;
    void OnWon() { log->push_back(gameObject().name + " heard the win"); }
};

TEST_F(PuzzleTest, AListenerDestroyedWithoutUnsubscribingIsNotCalledOnTheWin) {
    auto subscribe = [&](const char* name) {
        auto* l = Engine::GameObject::Create(name)->AddComponent<WinListener>();
        l->log = &log;
        manager->OnLevelCompleted.Add(l, &WinListener::OnWon);
        return l;
    };
    WinListener* gone = subscribe("Gone");
    subscribe("Kept");
    Begin();
    // Only marks the object; the step that follows removes it, well before the win is raised.
    Engine::Destroy(&gone->gameObject());
    world.Step();  // destroyed at the frame end
    a->SubmitAnswer(true);
    world.Step();
    b->SubmitAnswer(true);
    world.Step();
    EXPECT_THAT(log, ElementsAre("A right", "B right", "won", "Kept heard the win"));
}

}  // namespace
