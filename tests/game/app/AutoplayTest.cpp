// The autoplay bot learns each minigame from the solvers its components register.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "game/app/Autoplay.h"
#include "game/minigame/BotSolver.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/ScenePlay.h"

using namespace InGame;
using InGame::SequencePuzzle::SequencedPuzzleManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An answer whose solver gives it at once, and whose mistake submits it wrong.
class EagerAnswer : public PuzzleAnswer {
public:
    // Points at the fixture's list, so the moves of several answers form one sequence. Answer()
    // sets it, and both moves below use it without a null check.
    std::vector<std::string>* moves = nullptr;
};
INKSTORY_BOT_SOLVER(EagerAnswer) {
    solver
        .Solve([](EagerAnswer& a, BotHand& hand) {
            // The tap goes through the hand so that it also leaves a trace in the scripted input.
            // The mistake below leaves its hand unused and only submits.
            hand.Tap(TouchPoint(a), a.gameObject().name);
            a.moves->push_back("solve " + a.gameObject().name);
            a.SubmitAnswer(true);
            return true;
        })
        .Mistake([](EagerAnswer& a, BotHand&) {
            a.moves->push_back("err " + a.gameObject().name);
            a.SubmitAnswer(false);
            return true;
        });
}

// A wrong answer that can be given only every few frames (a throw while the hand is empty).
class LateWrongAnswer : public PuzzleAnswer {
public:
    std::vector<std::string>* moves = nullptr;
    int framesBetween = 5;
    // Zero lets the first request through at once. A move at frame 10 with framesBetween 20 sets
    // this to 30, so requests at frames 11 to 29 return false and change nothing.
    uint64_t readyAt = 0;
};
INKSTORY_BOT_SOLVER(LateWrongAnswer) {
    // One function serves as both the solving move and the mistake, so a mistake is noted as
    // "solve W" too. Returning false before any side effect means a refused request leaves no
    // entry and submits nothing.
    auto give = [](LateWrongAnswer& a, BotHand&) {
        uint64_t now = a.world().time().frameCount;
        if (now < a.readyAt) return false;
        a.readyAt = now + static_cast<uint64_t>(a.framesBetween);
        a.moves->push_back("solve " + a.gameObject().name);
        a.SubmitAnswer(false);
        return true;
    };
    solver.Solve(give).MistakeWhenItComes(give);
}

// An answer that only watches; a separate piece of the minigame (a launcher) makes it happen.
class WatchingAnswer : public PuzzleAnswer {};
// Not a PuzzleAnswer, so it cannot stand in the puzzle's answer lists; the bot can only come to it
// through the solver registered for it.
class Launcher : public Engine::Component {
public:
    Engine::Ref<WatchingAnswer> target;
    int launches = 0;
};
INKSTORY_BOT_SOLVER(Launcher) {
    solver.Solve([](Launcher& l, BotHand& hand) {
        // The last argument is the label that the bot's log line carries, "drag launcher", which a
        // test below looks for.
        hand.Drag({l.transform().position(), Engine::Vec3(1, 1, 0)}, 3, "launcher");
        ++l.launches;
        // The answer is submitted from here, not by a solver of its own. Without a target the
        // launch is still counted.
        if (l.target) l.target->SubmitAnswer(true);
        return true;
    });
}

// A minigame in miniature: a puzzle manager, its answers and the bot.
class AutoplayTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can drop the world and build a fresh one for each of its
    // cases.
    std::unique_ptr<Engine::World> ownWorld = std::make_unique<Engine::World>();
    Engine::LogCapture log;
    std::vector<std::string> moves;
    SequencedPuzzleManager* puzzle = nullptr;
    Utility::Autoplay* bot = nullptr;

    template <class T>
    T* Answer(const char* name) {
        auto* a = Engine::GameObject::Create(name)->AddComponent<T>();
        // WatchingAnswer has no moves member, so this must be decided at compile time; an ordinary
        // if would not compile for it.
        if constexpr (std::is_same_v<T, EagerAnswer> || std::is_same_v<T, LateWrongAnswer>) a->moves = &moves;
        return a;
    }
    // Builds the puzzle and the bot and fills their fields inside one construction scope, which
    // closes on return. No frame is stepped here, so a test can still change further fields, such
    // as mustAnswerInOrder or stallSeconds, before it calls Play or Step.
    void Begin(std::vector<Engine::Ref<PuzzleAnswer>> answers, std::vector<Engine::Ref<PuzzleAnswer>> wrong = {},
               int mistakes = 0) {
        Engine::ConstructionScope scope(*ownWorld);
        puzzle = Engine::GameObject::Create("Puzzle")->AddComponent<SequencedPuzzleManager>();
        puzzle->sequencedAnswers = std::move(answers);
        puzzle->wrongAnswers = std::move(wrong);
        bot = Engine::GameObject::Create("Bot")->AddComponent<Utility::Autoplay>();
        // A short pace, so that a whole puzzle fits into the few frames the tests step.
        bot->framesBetweenTaps = 2;
        bot->mistakesPerMinigame = mistakes;
    }
    void Play(int frames = 60) { ownWorld->Step(frames); }
};

TEST_F(AutoplayTest, SolvesEachAnswerInTurnThroughItsSolver) {
    auto *a = Answer<EagerAnswer>("A"), *b = Answer<EagerAnswer>("B");
    Begin({a, b});
    Play();
    EXPECT_THAT(moves, ElementsAre("solve A", "solve B"));
    EXPECT_TRUE(puzzle->IsFinished());
    EXPECT_EQ(bot->TapsMade(), 2);
    // The list of moves only shows that the solvers ran. The entries of the input backend show
    // that the taps arrived there as well: two answers with two entries each make 4.
    auto* script = dynamic_cast<Engine::ScriptedInput*>(ownWorld->Subsystem<Engine::Input>().backend());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->entries().size(), 4u) << "each solve taps: a finger down and up";
}

TEST_F(AutoplayTest, MistakesComeFromWrongAnswersThenOrderThenTheAnswersOwnSolver) {
    struct Case {
        const char* name;
        bool listedWrong;
        bool inOrder;
        std::vector<std::string> expected;
    };
    // The first case allows both a listed wrong answer and a wrong order, and W is picked, so the
    // list goes before the order. In the second, B is given twice while A is due, then once more
    // in its turn. With neither available, A's own Mistake move runs twice.
    auto cases = std::vector<Case>{
             {"a listed wrong answer is picked", true, true, {"solve W", "solve W", "solve A", "solve B"}},
             {"an answer out of order", false, true, {"solve B", "solve B", "solve A", "solve B"}},
             {"the answer's own mistake", false, false, {"err A", "err A", "solve A", "solve B"}},
    };
    for (const Case& c : cases) {
        // Reset first, so the old world is gone before the new one is constructed; assigning
        // directly would have both alive for a moment.
        ownWorld.reset();
        ownWorld = std::make_unique<Engine::World>();
        moves.clear();
        auto *a = Answer<EagerAnswer>("A"), *b = Answer<EagerAnswer>("B"), *w = Answer<EagerAnswer>("W");
        Begin({a, b}, c.listedWrong ? std::vector<Engine::Ref<PuzzleAnswer>>{w} : std::vector<Engine::Ref<PuzzleAnswer>>{}, 2);
        puzzle->mustAnswerInOrder = c.inOrder;
        ownWorld->Step(80);
        EXPECT_EQ(moves, c.expected) << c.name;
        // B notes "solve B" whether it comes too early or in its turn, so only this count shows
        // that the first two were taken as wrong.
        EXPECT_EQ(puzzle->wrongCount, 2) << c.name;
        EXPECT_TRUE(puzzle->IsFinished()) << c.name;
    }
}

// A listed wrong answer that is not ready when asked keeps its mistake: the bot waits for it
// instead of solving, so every mistake still comes first.
TEST_F(AutoplayTest, AListedWrongAnswerThatComesOnlyAtMomentsIsWaitedFor) {
    auto *a = Answer<EagerAnswer>("A"), *b = Answer<EagerAnswer>("B");
    auto* w = Answer<LateWrongAnswer>("W");
    // Far longer than the bot's pace of 2 frames, so W refuses between its moves. The third
    // mistake comes at least 40 frames after the first, well within the 200 stepped.
    w->framesBetween = 20;
    Begin({a, b}, {w}, 3);
    // Losing is switched on below, so the limit is set above the 3 mistakes asked for.
    puzzle->acceptedWrongCount = 5;
    puzzle->canLose = true;
    ownWorld->Step(200);
    EXPECT_THAT(moves, ElementsAre("solve W", "solve W", "solve W", "solve A", "solve B"));
    EXPECT_EQ(puzzle->wrongCount, 3);
    EXPECT_TRUE(puzzle->IsFinished());
}

TEST_F(AutoplayTest, AnAnswerWithoutASolverIsPlayedByAnotherPieceOfTheMinigame) {
    auto* watched = Answer<WatchingAnswer>("Goal");
    auto* launcher = Engine::GameObject::Create("Sling")->AddComponent<Launcher>();
    launcher->target = watched;
    Begin({watched});
    Play();
    EXPECT_EQ(launcher->launches, 1);
    EXPECT_TRUE(puzzle->IsFinished());
    // The move is told with the frame it was made in; its finger comes down at the next one.
    auto* script = dynamic_cast<Engine::ScriptedInput*>(ownWorld->Subsystem<Engine::Input>().backend());
    ASSERT_NE(script, nullptr);
    // Must stop the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(script->entries().empty());
    const uint64_t down = script->entries().front().frame;
    EXPECT_TRUE(log.Contains("Autoplay: drag launcher (frame " + std::to_string(down - 1) + ")")) << log.Dump();
}

TEST_F(AutoplayTest, AMinigameNoSolverKnowsIsReportedOnceAndTheBotGivesUp) {
    Begin({Answer<WatchingAnswer>("Goal")});
    // Shortened so that the bot gives up within the frames played below.
    bot->stallSeconds = 1;
    Play(120);
    // An exact count, so a report repeated on later frames would fail here.
    EXPECT_EQ(log.Count(Engine::LogLevel::error), 2u) << log.Dump();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "no bot solver knows the answer 'Goal'")) << log.Dump();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "INKSTORY_BOT_SOLVER")) << log.Dump();
    EXPECT_TRUE(bot->Stalled());
}

// The bot over the real content, in process: the story played through with mistakes, the
// same way twice.
TEST(AutoplayContentTest, PlaysTheStoryThroughWithMistakesAndRepeatsToTheFrame) {
    // Both runs store their results outside the loop, because each run's ScenePlay is destroyed at
    // the end of its pass.
    uint64_t frames[2] = {};
    std::string moves[2];
    for (int run = 0; run < 2; ++run) {
        TestPlay::ScenePlay play;
        ASSERT_TRUE(play.Boot());
        auto* botObject = Engine::GameObject::Create("Autoplay");
        // The story loads scene after scene, and the bot has to survive those loads to play on.
        play.world().DontDestroyOnLoad(*botObject);
        auto* bot = botObject->AddComponent<Utility::Autoplay>();
        bot->mistakesPerMinigame = 3;
        // A request to quit does not by itself prove that the story was completed, so the checks
        // below also ask that the bot did not stall and that the progression stands at its end.
        ASSERT_TRUE(play.Until([&] { return play.world().quitRequested(); }, "the bot finishing", 600));
        EXPECT_FALSE(bot->Stalled());
        auto progression = play.world().FindObjectsOfType<Data::ProgressionManager>();
        ASSERT_EQ(progression.size(), 1u);
        EXPECT_EQ(progression[0]->CurrentLevelIndex(), Data::LevelId::Completed());
        EXPECT_TRUE(play.log().Contains("Playing 'Mini_PickStar' again")) << "three wrong picks lose the star";
        EXPECT_EQ(play.log().Count(Engine::LogLevel::error), 0u) << play.log().Dump();
        frames[run] = play.world().time().frameCount;
        for (const auto& r : play.log().Records()) {
            // Only lines that begin with the prefix are kept. The bot's move lines name their
            // frame, so comparing the texts compares the timing of the moves too.
            if (r.text.rfind("Autoplay:", 0) == 0) moves[run] += r.text + "\n";
        }
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

TEST(BotSolversTest, OneSolverPerExactTypeAndASecondIsAProblem) {
    class Subclass : public EagerAnswer {};
    Engine::World world;
    auto* g = Engine::GameObject::Create("G");
    auto& solvers = BotSolvers::Instance();
    EXPECT_NE(solvers.Find(*g->AddComponent<EagerAnswer>()), nullptr);
    EXPECT_EQ(solvers.Find(*g->AddComponent<Subclass>()), nullptr) << "a subclass registers its own solver";

    // The registry is shared by the whole process and may already hold problems, so the new ones
    // are counted and indexed from here.
    size_t problems = solvers.Problems().size();
    BotSolver second;
    second.typeName = "EagerAnswer";
    // It has a solving move, so the only ground for refusing it is that EagerAnswer is already
    // registered.
    second.solve = [](Engine::Component&, BotHand&) { return false; };
    EXPECT_FALSE(solvers.Register(typeid(EagerAnswer), second));
    BotSolver empty;
    empty.typeName = "Launcher2";
    // int merely serves as a type without a solver, which leaves the absent Solve move as the
    // reason for refusal.
    EXPECT_FALSE(solvers.Register(typeid(int), empty));
    ASSERT_EQ(solvers.Problems().size(), problems + 2);
    EXPECT_THAT(solvers.Problems()[problems], HasSubstr("EagerAnswer has two bot solvers"));
    EXPECT_THAT(solvers.Problems()[problems + 1], HasSubstr("has no Solve move"));
}

}  // namespace
