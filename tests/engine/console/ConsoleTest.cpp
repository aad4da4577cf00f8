// The developer console drawn by Dear ImGui over the game and driven through the engine's input:
// it shows, a command typed and entered runs, an on-screen button runs its command.
#include <gtest/gtest.h>

#include "engine/console/DeveloperConsole.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    World world{WorldOptions{true, 1.0 / 60}};
    DeveloperConsole* console = nullptr;
    // Borrowed from the world's Input subsystem; valid while the world lives.
    EventQueueBackend* queue = nullptr;
    std::vector<std::string> ran;

    void SetUp() override {
        RenderSystem::Of(world).SetScreenRendering(true);
        queue = &world.Subsystem<Input>().UseEventQueue();
        console = GameObject::Create("Terminal")->AddComponent<DeveloperConsole>();
        // The two numbers are the fewest and most arguments. "next" takes none, so a button can
        // run it; "goto" needs at least one, so its callback can read a[0].
        console->RegisterCommand("next", 0, 0, "Go to next level", [this](const auto&) { ran.push_back("next"); });
        console->RegisterCommand("goto", 1, 2, "Go to level", [this](const auto& a) { ran.push_back("goto " + a[0]); });
    }
    // Press and release go into separate frames, so the console sees the key held for one frame
    // before it goes up.
    void Key(KeyCode key) {
        queue->Push(InputEvent::Key(InputEventKind::keyDown, key));
        world.Step();
        queue->Push(InputEvent::Key(InputEventKind::keyUp, key));
        world.Step();
    }
    // Pixels of the lower part of the screen that differ from the frame before the console opened.
    int ChangedPixels(const std::vector<Color>& before) {
        auto after = RenderSystem::Of(world).screen().GetPixels();
        int changed = 0;
        // The first quarter of the pixels is the bottom quarter of the screen, which the console
        // covers. Both pictures have to be the same size.
        for (size_t i = 0; i < after.size() / 4; ++i) changed += !(after[i] == before[i]);  // rows run bottom first
        return changed;
    }
};

TEST_F(ConsoleTest, OpenItShowsOverTheGameClosedItDrawsNothing) {
    world.Step();
    auto closed = RenderSystem::Of(world).screen().GetPixels();
    world.Step();
    // Two closed frames have to match first; otherwise the difference counted later could come
    // from the game and not the console.
    EXPECT_EQ(ChangedPixels(closed), 0);
    console->Print("a line to read");
    console->ShowSmall();
    world.Step(2);
    EXPECT_GT(ChangedPixels(closed), Screen::width() * 20) << "the console's window covers the bottom of the screen";
}

TEST_F(ConsoleTest, ControlBytesOfAPrintedLineAreShownNotObeyed) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after \0, where a plain literal would end. Control bytes, 0x7f
    // among them, become \x and two hex digits, while the UTF-8 bytes of an accented letter pass
    // unchanged.
    const struct {
        std::string printed, shown;
    } cases[] = {
        {"name 'a\0b' refused"s, "name 'a\\x00b' refused"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\tand bell\a\x7f", "tab\\x09and bell\\x07\\x7f"},
        {"plain \xc3\xa9 text", "plain \xc3\xa9 text"},
    };
    for (const auto& c : cases) {
        console->Print(c.printed);
        // A newline doesn't split the text: one Print gives one line.
        EXPECT_EQ(console->lines().back(), c.shown);
    }
}

TEST_F(ConsoleTest, ACommandTypedAndEnteredRuns) {
    console->ShowSmall();
    world.Step(2);
    // Shift tapped alone at the end types nothing, as the command expected below shows.
    for (KeyCode k : {KeyCode::g, KeyCode::o, KeyCode::t, KeyCode::o, KeyCode::space, KeyCode::alpha0, KeyCode::leftShift}) Key(k);
    // Shift is pushed by hand because Key would release it at once; it has to stay down while
    // minus is typed to give the underscore.
    queue->Push(InputEvent::Key(InputEventKind::keyDown, KeyCode::leftShift));
    world.Step();
    Key(KeyCode::minus);
    queue->Push(InputEvent::Key(InputEventKind::keyUp, KeyCode::leftShift));
    world.Step();
    Key(KeyCode::alpha1);
    Key(KeyCode::enter);
    ASSERT_EQ(ran, (std::vector<std::string>{"goto 0_1"}));
    EXPECT_EQ(console->lines().front(), "> goto 0_1");
}

TEST_F(ConsoleTest, TheOnScreenButtonOfACommandWithoutArgumentsRunsIt) {
    console->ShowSmall();
    world.Step(2);
    // The buttons stand right-aligned on the window's first row; scan the row for the one button.
    const float top = static_cast<float>(Screen::height()) * 0.32f;  // the small view's height
    bool pressed = false;
    // Goes left from the screen's edge in steps of 12 pixels, clicking at each, and stops at the
    // first click that runs a command or at the middle.
    for (float x = static_cast<float>(Screen::width()) - 10; x > Screen::width() * 0.5f && !pressed; x -= 12) {
        // Mouse y counts up from the bottom, so this is 40 pixels below the window's upper edge.
        const Vec2 at{x, top - 40};
        // Move, press and release each get their own frame, so the button is hovered before it is
        // pressed.
        queue->Push(InputEvent::Mouse(InputEventKind::mouseMove, 0, at));
        world.Step();
        queue->Push(InputEvent::Mouse(InputEventKind::mouseDown, 0, at));
        world.Step();
        queue->Push(InputEvent::Mouse(InputEventKind::mouseUp, 0, at));
        world.Step();
        pressed = !ran.empty();
    }
    ASSERT_TRUE(pressed) << "no button found on the first row";
    EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
}

}  // namespace
