// The gesture creatures, their spawner, the answer and the feedback on a small scene made here:
// words are handed to the spawner through the recogniser's own event, so the routing, the walk,
// the dying sequence and the judging are seen without the classifier (GestureDrawTest draws).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/AssetLibrary.h"
#include "game/doodle/DrawingAI.h"
#include "game/minigames/gesture/Gestures.h"
#include "game/sequences/CommonSteps.h"
#include "game/sequences/Sequencer.h"
#include "tests/support/Construction.h"

using namespace InGame::Gestures;
using namespace Engine;
namespace Steps = Halvorn::Sequences::Detail;

namespace {

std::shared_ptr<GestureData> Type(std::vector<std::string> words, float speed = 1, Vec3 target = {0, -4, 0},
                                  Vec3 spawn = {0, 4, 0}) {
    auto d = std::make_shared<GestureData>();
    d->correctGestureWords = std::move(words);
    d->gestureItemSpeed = speed;
    d->customTargetPosition = target;
    d->customSpawnPosition = spawn;
    return d;
}

class GestureTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    DrawAI::DrawingAI* ai = nullptr;
    GestureSpawnManager* manager = nullptr;
    GestureFeedback* feedback = nullptr;
    GameObject* inky = nullptr;
    std::vector<std::string> died;

    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // The spawner with a creature template (a puff of `puffSeconds`), the recogniser without a
    // canvas and the feedback; nothing spawns until the test says so.
    void Build(std::vector<std::shared_ptr<GestureData>> types, float puffSeconds = 0.5f) {
        TestSupport::Construction scene(world);
        ai = GameObject::Create("Recogniser")->AddComponent<DrawAI::DrawingAI>();
        inky = GameObject::Create("Inky");
        inky->transform().SetPosition({0, -4, 0});
        auto* creature = GameObject::Create("Smudge");
        auto* item = creature->AddComponent<GestureGameItem>();
        auto* sequencer = creature->AddComponent<Steps::Sequencer>();
        auto* puff = creature->AddComponent<Steps::DelayStep>();
        puff->delay = puffSeconds;
        sequencer->steps.emplace_back(puff);
        item->secuencer = sequencer;
        creature->SetActive(false);
        manager = GameObject::Create("Spawner")->AddComponent<GestureSpawnManager>();
        manager->drawingAI = ai;
        manager->gestureItemTemplate = ObjectTemplate::Of(creature);
        manager->gestureItemDataList = std::move(types);
        manager->setCustomSpawnPoint = true;
        feedback = GameObject::Create("Feedback")->AddComponent<GestureFeedback>();
        feedback->spawnManager = manager;
        scene.End();
        world.Step();
    }

    GestureGameItem* Spawn() {
        GestureGameItem* item = manager->SpawnGestureItem();
        if (item) item->OnGestureDied.Add(this, "died", [this](GestureGameItem* g) { died.push_back(g->gameObject().name); });
        return item;
    }
    void Word(const std::string& w) { ai->OnWordGuessed.Raise(w); }
};

// A word defeats every living creature whose list holds it, and only those; the board is wiped
// after every word, hit or miss, and the label says which it was.
TEST_F(GestureTest, AWordDefeatsEveryCreatureThatCarriesItAndTheBoardIsWipedEachTime) {
    Build({Type({"circle"})});
    GestureGameItem* a = Spawn();
    GestureGameItem* b = Spawn();
    manager->gestureItemDataList = {Type({"triangle"})};
    GestureGameItem* c = Spawn();
    ai->bounds.Update({1, 1});
    Word("circle");
    EXPECT_TRUE(a->Matched());
    EXPECT_TRUE(b->Matched());
    EXPECT_FALSE(c->Matched());
    EXPECT_EQ(manager->defeatedCount, 2);
    EXPECT_FALSE(ai->bounds.HasDrawing()) << "the board is wiped for the next sign";
    EXPECT_EQ(feedback->shownText, "circle!");

    ai->bounds.Update({1, 1});
    Word("zigzag");
    EXPECT_FALSE(c->Matched());
    EXPECT_EQ(manager->defeatedCount, 2);
    EXPECT_FALSE(ai->bounds.HasDrawing()) << "a miss wipes the board too";
    EXPECT_EQ(feedback->shownText, "Nobody carries zigzag");
    EXPECT_TRUE(c->Alive());
}

// The dying sequence plays out before the creature leaves: it is switched off, not destroyed,
// and out of the list; a second word during the puff changes nothing.
TEST_F(GestureTest, ADefeatedCreatureStopsPuffsOnceAndIsSwitchedOff) {
    Build({Type({"circle"})}, 0.5f);
    GestureGameItem* a = Spawn();
    world.StepSeconds(1);
    const Vec3 stoppedAt = a->transform().position();
    Word("circle");
    Word("circle");
    EXPECT_EQ(manager->defeatedCount, 1) << "a dying creature is not defeated again";
    EXPECT_EQ(a->State(), GestureState::dying);
    world.StepSeconds(0.3);
    EXPECT_EQ(a->transform().position(), stoppedAt) << "it vanishes where it stood";
    EXPECT_TRUE(died.empty());
    world.StepSeconds(0.4);
    ASSERT_EQ(died.size(), 1u);
    ASSERT_TRUE(Ref<GestureGameItem>(a)) << "deactivated, not destroyed";
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(manager->spawnedGestureItems.empty());
    EXPECT_EQ(manager->arrivedCount, 0) << "a defeated creature never reaches its target";
}

// Distance over speed: 5 units at 1 a second arrive after 5 seconds, not before, and the arrival
// dies through the same sequence.
TEST_F(GestureTest, ACreatureFiveUnitsAwayAtSpeedOneArrivesAfterFiveSeconds) {
    Build({Type({"circle"}, 1, {0, -1, 0}, {0, 4, 0})}, 0.25f);
    int arrived = 0;
    manager->OnGestureArrived.Add(this, "arrived", [&](GestureGameItem*) { ++arrived; });
    GestureGameItem* a = Spawn();
    world.StepSeconds(4.9);
    EXPECT_EQ(arrived, 0);
    EXPECT_GT(a->transform().position().y, -1.0f);
    world.StepSeconds(0.2);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(a->Arrived());
    EXPECT_FALSE(a->Matched());
    EXPECT_NEAR(a->transform().position().y, -1.0f, 1e-4f);
    world.StepSeconds(0.3);
    EXPECT_EQ(died.size(), 1u);
    Word("circle");
    EXPECT_EQ(manager->defeatedCount, 0) << "nothing left to defeat";
}

// The spawn loop with the defaults: the first at once, then one a second, exactly as many as
// asked; the target is the spawner's when it gives one, else the type's.
TEST_F(GestureTest, AFixedNumberSpawnsExactlyThatManyOneSecondApart) {
    Build({Type({"circle"}, 0.01f)});
    manager->fixedNumberItemsToSpawn = true;
    manager->numItemsToSpawn = 10;
    manager->pursuitSingleTarget = true;
    manager->target = &inky->transform();
    inky->transform().SetPosition({2, -3, 0});
    manager->StartGestureItemSpawn();
    manager->StartGestureItemSpawn();  // already running: no second loop
    world.Step();
    EXPECT_EQ(manager->currentTotalSpawned, 1);
    world.StepSeconds(0.95);
    EXPECT_EQ(manager->currentTotalSpawned, 1);
    world.StepSeconds(0.1);
    EXPECT_EQ(manager->currentTotalSpawned, 2);
    world.StepSeconds(20);
    EXPECT_EQ(manager->currentTotalSpawned, 10);
    EXPECT_EQ(manager->spawnedGestureItems.size(), 10u);
    EXPECT_FALSE(manager->IsSpawning());
    for (const auto& g : manager->spawnedGestureItems) EXPECT_EQ(g->target, (Vec3{2, -3, 0}));

    manager->ClearSpawnedGestureItems();
    EXPECT_TRUE(manager->spawnedGestureItems.empty());
    world.Step();
    EXPECT_TRUE(world.FindObjectsOfType<GestureGameItem>().size() <= 1u) << "only the switched-off template is left";
}

// Bad input with a defined outcome: a word while nobody is on screen, a drawing that could not be
// read, a spawner with nothing to spawn, a creature that cannot walk.
TEST_F(GestureTest, WordsWithNobodyThereUnreadDrawingsAndEmptySpawnersAreSaidAndHarmless) {
    Build({Type({"circle"})});
    int hits = 0;
    manager->OnWordRouted.Add(this, "routed", [&](std::string, int defeated, int) { hits += defeated; });
    ai->bounds.Update({1, 1});
    Word("circle");
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(feedback->shownText, "Nobody is here to see circle");
    EXPECT_FALSE(ai->bounds.HasDrawing());

    ai->bounds.Update({1, 1});
    ai->OnNoWordGuessed.Raise();
    EXPECT_FALSE(ai->bounds.HasDrawing()) << "what could not be read is wiped too";
    EXPECT_EQ(feedback->shownText, "Draw a bigger sign");

    manager->gestureItemDataList = {Type({"circle"}, 0)};
    GestureGameItem* still = Spawn();
    world.StepSeconds(3);
    EXPECT_EQ(still->transform().position(), (Vec3{0, 4, 0})) << "a speed of 0 stands still";
    EXPECT_TRUE(log.Contains(LogLevel::warning, "never reaches the target"));
    Word("circle");
    EXPECT_TRUE(still->Matched()) << "and can still be defeated";

    manager->gestureItemDataList.clear();
    manager->fixedNumberItemsToSpawn = true;
    manager->StartGestureItemSpawn();
    world.StepSeconds(2);
    EXPECT_FALSE(manager->IsSpawning()) << "nothing to spawn ends the loop";
    EXPECT_TRUE(log.Contains(LogLevel::error, "gestureItemDataList names no creature type"));
}

// The answers of a level of three: each is right once its number of creatures is defeated, and
// every one not yet right is wrong when a creature reaches its target.
TEST_F(GestureTest, TheAnswersCountDefeatsAndAnArrivalIsWrong) {
    Build({Type({"circle"}, 2, {0, -1, 0}, {0, 4, 0})}, 0.1f);
    std::vector<GestureDefeatAnswer*> answers;
    std::vector<std::pair<int, bool>> submitted;
    {
        TestSupport::Construction scene(world);
        for (int i = 1; i <= 3; ++i) {
            auto* a = GameObject::Create("Answer " + std::to_string(i))->AddComponent<GestureDefeatAnswer>();
            a->spawnManager = manager;
            a->defeatsNeeded = i;
            a->OnAnswerSubmitted.Add(this, "submitted", [&submitted, i](InGame::PuzzleAnswer* p) {
                submitted.push_back({i, p->Completed()});
            });
            answers.push_back(a);
        }
    }
    world.Step();
    Spawn();
    Spawn();
    Word("circle");
    EXPECT_EQ(submitted, (std::vector<std::pair<int, bool>>{{1, true}}))
        << "the puzzle takes one answer a frame: the second defeat is answered in the next";
    world.Step();
    EXPECT_EQ(submitted, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
    Spawn();
    world.StepSeconds(3);
    EXPECT_EQ(submitted, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, false}}));
    EXPECT_FALSE(answers[2]->Completed());
}

// Creature types are data files; one no drawing could defeat is refused with its path.
TEST_F(GestureTest, ACreatureTypeFileLoadsAndOneWithoutWordsIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("gesture_types_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "gestures");
    std::ofstream(dir / "gestures/good.gesture.json")
        << R"({"comment": "a note", "correctGestureWords": ["star"], "gestureItemSpeed": 0.5, "customTargetPosition": [0, -3, 0],
              "customSpawnPosition": [1, 4, 0]})";
    std::ofstream(dir / "gestures/mute.gesture.json") << R"({"correctGestureWords": []})";
    std::ofstream(dir / "gestures/typo.gesture.json") << R"({"correctGestureWord": ["star"]})";
    Paths::SetAssetsFolder(dir);
    std::string error;
    auto good = std::static_pointer_cast<GestureData>(
        AssetLibrary::Instance().Load(typeid(GestureData), "gestures/good.gesture.json", error));
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->CorrectGestureWords(), std::vector<std::string>{"star"});
    EXPECT_FLOAT_EQ(good->GestureItemSpeed(), 0.5f);
    EXPECT_EQ(good->GestureSpawnPoint(), (Vec3{1, 4, 0}));
    EXPECT_TRUE(good->Accepts("star"));
    EXPECT_FALSE(good->Accepts("Star")) << "labels are compared exactly";
    for (const char* bad : {"gestures/mute.gesture.json", "gestures/typo.gesture.json", "gestures/none.gesture.json"}) {
        error.clear();
        EXPECT_FALSE(AssetLibrary::Instance().Load(typeid(GestureData), bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    Paths::SetAssetsFolder({});
    AssetLibrary::Instance().Clear();
    std::filesystem::remove_all(dir);
}

}  // namespace
