// The burrow's dig escape played in process as a player plays it: a finger dragged through the
// ground on the virtual clock, the moles walking in the real 2D physics.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/TextLabel.h"
#include "engine/terrain/DestructibleTerrain.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/dig/DigEscape.h"
#include "tests/support/ScenePlay.h"

using namespace Engine;
using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class DigPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;
    int digSounds = 0;

    void SetUp() override {
        // Straight to the burrow, as a saved game that got this far.
        PreferenceStore::Shared().SetString("CurrentLevelId", "1_1_0");
        ASSERT_TRUE(play.Boot());
        ASSERT_TRUE(play.ToMinigame("Mini_BurrowEscape"));
    }
    InGame::DigObjectManager* Manager() { return play.Get<InGame::DigObjectManager>("Dig"); }
    // One stroke of a finger from one world point to another over `frames` frames.
    void Drag(Vec2 from, Vec2 to, int frames) {
        auto& input = play.world().Subsystem<Input>();
        auto* script = dynamic_cast<ScriptedInput*>(input.backend());
        ASSERT_NE(script, nullptr);
        Vec3 a = input.WorldToScreenPoint(from), b = input.WorldToScreenPoint(to);
        uint64_t up = script->Drag(play.world().time().frameCount + 1, 0, {a.x, a.y}, {b.x, b.y}, frames);
        auto* sound = play.Get<AudioSource>("digSoundSound");
        while (play.world().time().frameCount <= up) {
            play.Frames(1);
            if (sound && sound->isPlaying()) ++digSounds;
        }
    }
};

}  // namespace

TEST_F(DigPlayTest, AShaftDugDownToTheDoorSavesTheMolesAndTheSleeperTheyWake) {
    auto* terrain = play.Get<DestructibleTerrain>("Ground");
    ASSERT_NE(terrain, nullptr);
    auto* label = play.Get<TextLabel>("Saved");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "0/3");
    auto* sleeper = play.Get<InGame::DigObject>("Mole 3");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->CanInteract());

    Drag({1.9f, 1.7f}, {1.9f, -3.5f}, 40);
    EXPECT_GT(terrain->digCount(), 20) << "the finger dug all the way down";
    EXPECT_GT(digSounds, 0) << "digging is heard";
    auto* puff = play.Find("Dust");
    ASSERT_NE(puff, nullptr);
    EXPECT_NEAR(puff->transform().position().x, 1.9f, 0.05f) << "the soil puffs where the finger dug";

    auto* puzzle = play.Get<SequencedPuzzleManager>("Puzzle");
    ASSERT_TRUE(play.Until([&] { return Manager() && Manager()->CorrectDigObjects >= 3; }, "three moles home", 30));
    EXPECT_EQ(label->text.substr(label->text.size() - 2), "/3");
    EXPECT_EQ(Manager()->CurrentDigObjectsAlive, 4) << "nobody was lost on the way";
    EXPECT_TRUE(sleeper->CanInteract()) << "the sleeper in the shaft was woken by the first to fall";
    EXPECT_EQ(puzzle->wrongCount, 0);
    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen", 20));
}

TEST_F(DigPlayTest, AShaftDugIntoTheThornsLosesTheMolesAndTheMinigameStartsAgain) {
    auto* puzzle = play.Get<SequencedPuzzleManager>("Puzzle");
    ASSERT_NE(puzzle, nullptr);
    Drag({-1.9f, 1.7f}, {-1.9f, -3.8f}, 40);
    ASSERT_TRUE(play.Until([&] { return Manager() && Manager()->CurrentDigObjectsAlive < 3; }, "moles lost to the thorns",
                           30));
    EXPECT_EQ(Manager()->CorrectDigObjects, 0);
    bool ghost = false;
    for (int i = 0; i < 4; ++i) ghost = ghost || play.Find("Mole " + std::to_string(i) + " Ghost") != nullptr;
    EXPECT_TRUE(ghost) << "a lost mole's ghost shows";
    // The loss plays out and the minigame is loaded again, from the start. The first puzzle is
    // told by its reference, which empties when it goes: a new one may take the same address.
    Engine::Ref<SequencedPuzzleManager> first = puzzle;
    ASSERT_TRUE(play.Until([&] { return first.Get() == nullptr && play.Get<SequencedPuzzleManager>("Puzzle") != nullptr; },
                           "the minigame loaded again", 20));
    ASSERT_NE(Manager(), nullptr);
    play.Frames(2);
    EXPECT_EQ(Manager()->CurrentDigObjectsAlive, 4);
    EXPECT_EQ(play.Get<TextLabel>("Saved")->text, "0/3");
}
