// The game loop of self-driven minigames: run states, hooks only while running, and the item
// list that is begun, updated and compacted in one pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/minigame/BaseGame.h"

using ::testing::ElementsAre;

namespace {

// The two test classes count the hook calls they receive, and the tests step a World and then read
// those counters, the run state and a shared log of object names. Items are created before the
// first step, because that step starts the game, lists the active items and runs the first update
// pass. Items can also act on the game from inside their own update, by deleting themselves or
// adding another item, and later steps show when that takes effect.
class TestGame;

class TestItem : public BaseGame::GameItem<TestGame, TestItem> {
public:
    std::vector<std::string>* log = nullptr;
    // Marks itself deleted on this update (0: never).
    int deleteOnUpdate = 0;
    // Adds `spawn` to the game on its first update.
    TestItem* spawn = nullptr;
    int updates = 0, begins = 0, ends = 0, fixed = 0, late = 0;

    void BeginGame() override {
        GameItem::BeginGame();
        ++begins;
    }
    void EndGame() override { ++ends; }
    void UpdateGame(float) override;
    void FixedUpdateGame(float) override { ++fixed; }
    void LateUpdateGame(float) override { ++late; }
};

class TestGame : public BaseGame::Game<TestGame, TestItem> {
public:
    int cleanups = 0, updates = 0;
    void UpdateGame(float dt) override {
        ++updates;
        Game::UpdateGame(dt);
    }
    void Cleanup() override {
        ++cleanups;
        Game::Cleanup();
    }
};

// Defined after TestGame because AddObject needs the complete game type. The counter goes up
// before the checks, so a deleteOnUpdate of 1 matches during the very first update.
void TestItem::UpdateGame(float) {
    ++updates;
    if (log) log->push_back(gameObject().name);
    if (deleteOnUpdate && updates == deleteOnUpdate) Delete();
    if (spawn && updates == 1) game->AddObject(spawn);
}

class BaseGameTest : public ::testing::Test {
protected:
    Engine::World world;
    // Items made through Item() all write here, so the order of names is the update order across
    // items. Clearing it between steps isolates a single pass.
    std::vector<std::string> log;

    TestItem* Item(const char* name) {
        auto* item = Engine::GameObject::Create(name)->AddComponent<TestItem>();
        item->log = &log;
        return item;
    }
    TestGame* Game() {
        auto* g = Engine::GameObject::Create("Game");
        return g->AddComponent<TestGame>();
    }
};

TEST_F(BaseGameTest, StartsRunningAndAddsEveryActiveItemOnce) {
    TestItem* a = Item("A");
    TestItem* b = Item("B");
    Item("Off")->gameObject().SetActive(false);
    TestGame* game = Game();
    EXPECT_EQ(game->runState, BaseGame::RunState::IDLE);
    EXPECT_FALSE(game->HasEnd());
    world.Step();
    EXPECT_EQ(game->runState, BaseGame::RunState::RUNNING);
    EXPECT_FALSE(game->HasEnd());
    ASSERT_EQ(game->gameItems.size(), 2u);
    EXPECT_EQ(a->game.Get(), game);
    game->AddObject(b);
    // The first begin came from the game's start in the step above, the second from the explicit
    // AddObject.
    EXPECT_EQ(b->begins, 2) << "an item added twice is begun twice";
    EXPECT_EQ(game->gameItems.size(), 2u) << "and listed once";
}

TEST_F(BaseGameTest, TheFirstEndingStaysAndCleansUpOnce) {
    struct Case {
        const char* name;
        bool winFirst;
    };
    for (const Case& c : {Case{"win then lose", true}, Case{"lose then win", false}}) {
        SCOPED_TRACE(c.name);
        TestGame* game = Game();
        world.Step();
        if (c.winFirst) {
            game->SetWin();
            game->SetLose();
        } else {
            game->SetLose();
            game->SetWin();
        }
        EXPECT_EQ(game->HasWon(), c.winFirst);
        EXPECT_EQ(game->HasLost(), !c.winFirst);
        EXPECT_TRUE(game->HasEnd());
        EXPECT_EQ(game->cleanups, 1);
        // Both cases share one world, so the finished game is removed before the next case creates
        // its own.
        Engine::Destroy(&game->gameObject());
        world.Step();
    }
}

TEST_F(BaseGameTest, AnEndingBeforeTheGameRunsDoesNothing) {
    TestGame* game = Game();
    game->SetWin();
    EXPECT_EQ(game->runState, BaseGame::RunState::IDLE);
    EXPECT_EQ(game->cleanups, 0);
}

TEST_F(BaseGameTest, ItemsAreUpdatedOnlyWhileTheGameRuns) {
    TestItem* a = Item("A");
    TestGame* game = Game();
    world.Step();  // start, then the first update
    world.Step();
    // Taken after two steps, so the three steps that follow the win must leave both the item's and
    // the game's counters at 2.
    const int updates = a->updates;
    EXPECT_EQ(updates, 2);
    EXPECT_GT(a->late, 0) << "the frame end reaches items too";
    a->SetWin();  // an item ends its game
    EXPECT_TRUE(game->HasWon());
    world.Step(3);
    EXPECT_EQ(a->updates, updates);
    EXPECT_EQ(game->updates, updates);
}

TEST_F(BaseGameTest, ADeletedItemIsEndedAndRemovedInTheNextPassAndNeverUpdatedAgain) {
    TestItem* a = Item("A");
    TestItem* b = Item("B");
    b->deleteOnUpdate = 1;
    Item("C");
    TestGame* game = Game();
    // B marks itself in this pass, yet C after it is still updated. The second step ends B and
    // drops it from the list, and after the third only A and C are found.
    world.Step();
    EXPECT_THAT(log, ElementsAre("A", "B", "C"));
    EXPECT_EQ(b->ends, 0) << "marked, not yet ended";
    log.clear();
    world.Step();
    EXPECT_THAT(log, ElementsAre("A", "C"));
    ASSERT_EQ(game->gameItems.size(), 2u);
    EXPECT_EQ(game->gameItems[0].Get(), a);
    world.Step();
    EXPECT_TRUE(world.FindObjectsOfType<TestItem>().size() == 2u) << "its object is destroyed";
}

TEST_F(BaseGameTest, AnItemAddedDuringThePassIsFirstUpdatedNextFrame) {
    TestItem* a = Item("A");
    TestItem* late = Item("Late");
    // If it were active, the game would list it at the start and the later AddObject would begin
    // it a second time.
    late->gameObject().SetActive(false);  // not found when the game begins
    a->spawn = late;
    TestGame* game = Game();
    world.Step();
    EXPECT_THAT(log, ElementsAre("A"));
    EXPECT_EQ(game->gameItems.size(), 2u);
    EXPECT_EQ(late->begins, 1);
    log.clear();
    world.Step();
    EXPECT_THAT(log, ElementsAre("A", "Late"));
}

TEST_F(BaseGameTest, CleanupDestroysTheItemsMarkedDeleted) {
    TestItem* a = Item("A");
    TestGame* game = Game();
    world.Step();
    a->Delete();
    game->SetLose();
    // Read before the next step, since the item is destroyed by then and the pointer must not be
    // used.
    EXPECT_EQ(a->ends, 0) << "the ended game runs no more update passes";
    world.Step();
    EXPECT_TRUE(world.FindObjectsOfType<TestItem>().empty());
}

}  // namespace
