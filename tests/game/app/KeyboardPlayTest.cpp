// The story played with the keyboard alone: Enter through the cut scenes, the ring of the
// keyboard's finger walked with Tab and pressed with Enter or Space, and the bot's keyed play
// (every tap and drag steered by the arrows) winning tap, drag and drawing minigames. Every
// event the input ever received is checked to be a key.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "game/app/Autoplay.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/ScenePlay.h"

using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class KeyboardPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    Engine::Input& Input() { return play.world().Subsystem<Engine::Input>(); }
    Engine::ScriptedInput& Script() { return *dynamic_cast<Engine::ScriptedInput*>(Input().backend()); }
    const Engine::KeyboardFinger& Finger() { return Input().keyboardFinger(); }
    uint64_t Now() { return play.world().time().frameCount; }

    void Press(Engine::KeyCode key) {
        uint64_t up = Script().KeyPress(Now() + 1, key);
        while (Now() < up + 1) play.Frames(1);
    }
    SequencedPuzzleManager* RunningPuzzle() {
        for (auto* p : play.world().FindObjectsOfType<SequencedPuzzleManager>()) {
            if (p->hasStarted() && !p->IsFinished()) return p;
        }
        return nullptr;
    }
    // Enter, a press every half second, until a minigame waits for the player.
    ::testing::AssertionResult EnterToTheMinigame(const std::string& scene) {
        for (int i = 0; i < 240; ++i) {
            if (play.IsLoaded(scene) && RunningPuzzle()) {
                play.Seconds(1.5);  // its fade is over
                return ::testing::AssertionSuccess();
            }
            Press(Engine::KeyCode::enter);
            play.Frames(28);
        }
        return ::testing::AssertionFailure() << "Enter alone did not reach " << scene;
    }
    // Tab until the ring is on the named object; the names it passed on the way.
    ::testing::AssertionResult TabTo(const std::string& name, std::string* passed = nullptr) {
        for (int i = 0; i < 20; ++i) {
            Press(Engine::KeyCode::tab);
            Engine::GameObject* on = Finger().target();
            if (on && on->name == name) return ::testing::AssertionSuccess();
            if (passed) *passed += (on ? on->name : std::string("-")) + " ";
        }
        return ::testing::AssertionFailure() << "Tab never reached " << name;
    }
    // Every event from `from` on was a key.
    ::testing::AssertionResult OnlyKeys(size_t from = 0) {
        const auto& entries = Script().entries();
        for (size_t i = from; i < entries.size(); ++i) {
            auto kind = entries[i].event.kind;
            if (kind != Engine::InputEventKind::keyDown && kind != Engine::InputEventKind::keyUp)
                return ::testing::AssertionFailure() << "event " << i << " at frame " << entries[i].frame << " is no key";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(KeyboardPlayTest, TheFirstLevelsAreWonWithEnterAndTabAlone) {
    ASSERT_TRUE(play.Boot());
    ASSERT_TRUE(EnterToTheMinigame("Mini_TapLamp"));
    ASSERT_NE(RunningPuzzle(), nullptr);
    EXPECT_EQ(RunningPuzzle()->Progress(), 0) << "an Enter that comes as the minigame starts at most shows the ring";
    ASSERT_TRUE(TabTo("Lamp"));
    EXPECT_TRUE(Finger().visible());
    for (int i = 0; i < 3; ++i) {
        Press(Engine::KeyCode::enter);
        play.Frames(10);
    }
    ASSERT_TRUE(play.ReachLevel({0, 0, 1}));

    // The star among the sky's things: Tab passes the others, Space picks it.
    ASSERT_TRUE(EnterToTheMinigame("Mini_PickStar"));
    auto* puzzle = RunningPuzzle();
    ASSERT_NE(puzzle, nullptr);
    std::string passed;
    ASSERT_TRUE(TabTo("Star", &passed));
    EXPECT_EQ(puzzle->wrongCount, 0) << "walking to it picks nothing (passed " << passed << ")";
    Press(Engine::KeyCode::space);
    ASSERT_TRUE(play.ReachLevel({0, 1, 0}));
    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen"));
    play.Frames(30);
    EXPECT_FALSE(Finger().visible()) << "the win screen's Next took the keys from the ring";
    ASSERT_TRUE(EnterToTheMinigame("Mini_AppleRow")) << "Enter goes on from the win screen";
    EXPECT_TRUE(OnlyKeys());
}

// Levels of the drag and drawing families, each played by the bot with the keys alone from
// the minigame's start: the sling, the line painting, the drawn route and draw-and-guess.
TEST(KeyboardBotTest, DragAndDrawingMinigamesAreWonWithTheKeysAlone) {
    const char* scenes[] = {"Mini_MeadowSling", "Mini_PaintHouse", "Mini_MeadowRoute", "Mini_DrawDoor"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        TestPlay::ScenePlay level;
        ASSERT_TRUE(level.PlayLevelOf(scene));
        Data::LevelId start = level.CurrentLevel();
        auto& script = *dynamic_cast<Engine::ScriptedInput*>(level.world().Subsystem<Engine::Input>().backend());
        size_t from = script.entries().size();
        auto* g = Engine::GameObject::Create("Autoplay");
        level.world().DontDestroyOnLoad(*g);
        auto* bot = g->AddComponent<Utility::Autoplay>();
        bot->keysOnly = true;
        ASSERT_TRUE(level.Until([&] { return !(level.CurrentLevel() == start); }, "the level won", 240));
        EXPECT_FALSE(bot->Stalled());
        const auto& entries = script.entries();
        ASSERT_GT(entries.size(), from + 4);
        for (size_t i = from; i < entries.size(); ++i) {
            auto kind = entries[i].event.kind;
            ASSERT_TRUE(kind == Engine::InputEventKind::keyDown || kind == Engine::InputEventKind::keyUp)
                << "event " << i << " at frame " << entries[i].frame << " is no key";
        }
        EXPECT_TRUE(level.log().Contains("with the keys")) << level.log().Dump();
    }
}

}  // namespace
