// The desktop host on a real X display (a private Xvfb when none is set): the window's shape,
// mouse, fingers and keys reaching Input, pause and focus reaching Application, sound mixed to
// the device, closing; and the headless pieces: screenshots and single scene files.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "host/inkstory/Desktop.h"
#include "host/inkstory/Screenshot.h"

namespace {

// Starts Xvfb for the whole test program when there is no display, and stops it at the end.
class VirtualDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        // The disk driver writes what the device plays to a file, so a test can listen.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", AudioFile().c_str(), 1);
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return;
        // Another X server starting at the same moment can take the number Xvfb picked; it
        // then fails at once, and a second try picks another.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string number = StartXvfb();
            if (!number.empty()) {
                setenv("DISPLAY", (":" + number).c_str(), 1);
                return;
            }
            usleep(200 * 1000);
        }
        FAIL() << "Xvfb did not start (is the xvfb package installed?)";
    }
    // The display number Xvfb chose, or empty when it could not start.
    std::string StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return {};
        pid_ = fork();
        if (pid_ < 0) return {};
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number arrives as a line once the server is up; a read cut short by a signal or
        // a line in two pieces is read on, and a server that never tells is killed, never
        // waited on while it runs (a run once hung here with the server up and silent).
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{fds[0], POLLIN, 0};
            if (poll(&waiting, 1, 200) <= 0) continue;
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n == 0) break;
            if (n > 0) line.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        const size_t end = line.find('\n');
        if (end != std::string::npos && end > 0) return line.substr(0, end);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return {};
    }
    static std::string AudioFile() {
        return (std::filesystem::temp_directory_path() /
                ("inkstory-sound-" + std::to_string(getpid()) + ".raw"))
            .string();
    }
    void TearDown() override {
        std::filesystem::remove(AudioFile());
        if (pid_ <= 0) return;
        // A terminate that lands while the server is still setting up can be forgotten by it:
        // give it five seconds, then kill it, so a run never waits on it for ever.
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(100 * 1000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

[[maybe_unused]] ::testing::Environment* const display =
    ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        console_ = Engine::Log::SetConsoleEnabled(false);
        world = std::make_unique<Engine::World>();
        Engine::GameObject* g = Engine::GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform().SetPosition({0, 0, -10});
        g->AddComponent<Engine::Camera>()->backgroundColor = {1, 0, 0, 1};
        ASSERT_TRUE(host.Open(*world, {"Inkstory test", true, 1000}))
            << "a window on " << std::getenv("DISPLAY");
    }
    void TearDown() override {
        host.Close();
        world.reset();
        Engine::Application::ReportPause(false);
        Engine::Application::ReportFocus(true);
        Engine::Log::SetConsoleEnabled(console_);
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    Engine::Input& input() { return world->Subsystem<Engine::Input>(); }
    // Runs frames until the display has applied the window's size (it does so in its own time).
    bool SettlesAt(int width, int height) {
        for (int i = 0; i < 100; ++i) {
            if (!host.Frame()) return false;
            int w = 0, h = 0;
            host.WindowSize(w, h);
            if (w == width && h == height) return true;
        }
        return false;
    }

    std::unique_ptr<Engine::World> world;
    Host::DesktopHost host;

private:
    bool console_ = true;
};

TEST_F(DesktopTest, OpensAPortraitWindowAndShowsTheFrames) {
    int w = 0, h = 0;
    host.WindowSize(w, h);
    EXPECT_GT(h, w);
    EXPECT_NEAR(static_cast<double>(h) / w, 1280.0 / 720.0, 0.02);
    ASSERT_TRUE(host.Frame());
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(world->time().frameCount, 2u);
    const Engine::Picture& screen = Engine::RenderSystem::Of(*world).screen();
    ASSERT_FALSE(screen.isEmpty()) << "the window turns the screen's rendering on";
    EXPECT_EQ(screen.GetPixel(10, 10), (Engine::Color{1, 0, 0, 1}));
}

TEST_F(DesktopTest, TheMouseIsTheFirstTouchAndThePrimaryPointer) {
    ASSERT_TRUE(host.Frame());
    // The window shows the 720x1280 screen at 1:1 on this display; window y counts down.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 300));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).fingerId, 0);
    EXPECT_EQ(input().GetTouch(0).position, Engine::Vec2(100, 980));
    EXPECT_TRUE(input().GetPointerDown());
    EXPECT_EQ(input().pointerPosition(), Engine::Vec2(100, 980));
    Push(Mouse(SDL_MOUSEBUTTONUP, 100, 300));
    ASSERT_TRUE(host.Frame());
    EXPECT_TRUE(input().GetPointerUp());
}

TEST_F(DesktopTest, AScriptThatTakesTheInputOverLeavesTheWindowsInputOut) {
    ASSERT_TRUE(host.Frame());
    // The autoplay bot does this: its script becomes the input, the window's queue goes away.
    Engine::ScriptedInput& script = input().UseScript();
    script.TouchDown(world->time().frameCount + 1, 0, {10, 20});
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 600, 100));
    Push(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).position, Engine::Vec2(10, 20));
}

TEST_F(DesktopTest, FingersOfATouchScreenAreSeveralTouches) {
    ASSERT_TRUE(SettlesAt(720, 1280));
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    Push(Finger(SDL_FINGERDOWN, 9, 0.75f, 0.25f));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).position, Engine::Vec2(180, 640));
    EXPECT_EQ(input().GetTouch(1).position, Engine::Vec2(540, 960));
    EXPECT_NE(input().GetTouch(0).fingerId, input().GetTouch(1).fingerId);
    Push(Finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 2) << "a lifted finger is listed in the frame it ends";
    EXPECT_EQ(input().GetTouch(1).position, Engine::Vec2(360, 640));
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(input().touchCount(), 1);
}

TEST_F(DesktopTest, AResizedWindowLetterboxesTheScreenAndTouchesFollowIt) {
    host.SetWindowSize(360, 1280);  // half as wide: the screen shows at 360x640, centred
    ASSERT_TRUE(SettlesAt(360, 1280));
    // The top-left corner of the picture is 320 points down the window.
    Push(Finger(SDL_FINGERDOWN, 1, 0.0f, 320.0f / 1280.0f));
    Push(Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_NEAR(input().GetTouch(0).position.x, 0, 0.5f);
    EXPECT_NEAR(input().GetTouch(0).position.y, 1280, 0.5f);
    EXPECT_NEAR(input().GetTouch(1).position.x, 360, 0.5f);
    EXPECT_NEAR(input().GetTouch(1).position.y, 640, 0.5f);
}

TEST_F(DesktopTest, ArrowAndActionKeysArrive) {
    struct Case {
        SDL_Keycode sdl;
        Engine::KeyCode key;
    };
    for (const Case& c :
         {Case{SDLK_LEFT, Engine::KeyCode::leftArrow}, Case{SDLK_SPACE, Engine::KeyCode::space},
          Case{SDLK_RETURN, Engine::KeyCode::enter}, Case{SDLK_a, Engine::KeyCode::a}}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.sdl;
        Push(e);
        ASSERT_TRUE(host.Frame());
        EXPECT_TRUE(input().GetKeyDown(c.key)) << Engine::KeyName(c.key);
        e.type = SDL_KEYUP;
        Push(e);
        ASSERT_TRUE(host.Frame());
        EXPECT_TRUE(input().GetKeyUp(c.key)) << Engine::KeyName(c.key);
    }
    ASSERT_TRUE(host.Frame());
    SDL_Event left{};
    left.type = SDL_KEYDOWN;
    left.key.keysym.sym = SDLK_LEFT;
    Push(left);
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(input().GetAxisRaw(Engine::InputAxis::horizontal), -1.0f);
}

TEST_F(DesktopTest, MinimisingPausesAndFocusIsReported) {
    std::string heard;
    struct Listener {
        std::string* heard;
        void Pause(bool p) { *heard += p ? "pause " : "resume "; }
        void Focus(bool f) { *heard += f ? "focus " : "blur "; }
    } listener{&heard};
    // The display's own events about a new window (shown, exposed, focus) come first, in
    // their own time: let them pass before the test's events.
    ASSERT_TRUE(SettlesAt(720, 1280));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) ASSERT_TRUE(host.Frame());
    Engine::Application::OnPause().Add(&listener, &Listener::Pause);
    Engine::Application::OnFocus().Add(&listener, &Listener::Focus);
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
    ASSERT_TRUE(host.Frame());
    ASSERT_EQ(input().touchCount(), 1);

    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(host.Frame());
    EXPECT_FALSE(input().hasFocus());
    EXPECT_TRUE(input().touches().empty() ||
                input().GetTouch(0).phase == Engine::TouchPhase::canceled)
        << "lost focus lifts the finger";
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    const uint64_t before = world->time().frameCount;
    ASSERT_TRUE(host.Frame());
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(world->time().frameCount, before) << "a minimised game does not step";
    EXPECT_TRUE(Engine::Application::isPaused());
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(world->time().frameCount, before + 1);
    EXPECT_TRUE(input().hasFocus());
    EXPECT_EQ(heard, "blur pause resume focus ");
    Engine::Application::OnPause().Remove(&listener, &Listener::Pause);
    Engine::Application::OnFocus().Remove(&listener, &Listener::Focus);
}

TEST_F(DesktopTest, SoundIsMixedToTheDeviceUntilTheWindowCloses) {
    auto* mixing =
        dynamic_cast<Engine::MixingAudioBackend*>(&Engine::AudioSystem::Of(*world).backend());
    ASSERT_NE(mixing, nullptr) << "an open sound device mixes the audio players";
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.2f * std::sin(static_cast<float>(i) * 0.06f);
    Engine::GameObject* g = Engine::GameObject::Create("Speaker");
    auto* source = g->AddComponent<Engine::AudioSource>();
    source->SetClip(Engine::AudioClip::FromSamples("tone", 1, 48000, tone));
    source->Play();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(host.Frame());
    Push(SDL_Event{SDL_QUIT});
    EXPECT_FALSE(host.Frame()) << "closing the window ends the loop";
    host.Close();
    host.Close();
    EXPECT_FALSE(host.isOpen());
    EXPECT_NE(dynamic_cast<Engine::SilentAudioBackend*>(&Engine::AudioSystem::Of(*world).backend()),
              nullptr)
        << "after the device closes the game plays silently";
    world->Step();  // and goes on without the window

    // What the device played: float frames, and not silence.
    std::ifstream played(VirtualDisplay::AudioFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(played)), {});
    ASSERT_GE(bytes.size(), 4096u) << "the device received sound";
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    float loudest = 0;
    for (size_t i = 0; i < bytes.size() / sizeof(float); ++i)
        loudest = std::max(loudest, std::fabs(samples[i]));
    EXPECT_NEAR(loudest, 0.2f, 0.02f) << "the tone's peak";
}

// ---- headless ---------------------------------------------------------------------------------

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        console_ = Engine::Log::SetConsoleEnabled(false);
        dir =
            std::filesystem::temp_directory_path() / ("inkstory-host-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Engine::Log::SetConsoleEnabled(console_);
    }
    std::filesystem::path dir;

private:
    bool console_ = true;
};

TEST_F(HeadlessTest, AScreenshotIsTheLastFrameAsAPng) {
    Engine::World world;
    const std::filesystem::path scene = dir / "green.json";
    std::ofstream(scene)
        << R"({"objects": [{"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
        "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 1, 0, 1]}}]}]})";
    const auto errors = Host::LoadSceneFileAsActive(world, scene);
    ASSERT_TRUE(errors.empty()) << errors.front();
    Host::ConfigureRendering(world, false, true);
    {
        Engine::LogCapture log;
        EXPECT_FALSE(Host::WriteScreenshot(world, dir / "none.png")) << "no frame yet";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "no frame was rendered"));
    }
    world.Step(3);
    ASSERT_TRUE(Host::WriteScreenshot(world, dir / "shots" / "frame.png"));
    const Engine::Picture shot = Engine::LoadImageFile((dir / "shots" / "frame.png").string());
    ASSERT_FALSE(shot.isEmpty());
    EXPECT_EQ(shot.Width(), 720);
    EXPECT_EQ(shot.Height(), 1280);
    EXPECT_EQ(shot.GetPixel(360, 640), (Engine::Color{0, 1, 0, 1}));
}

TEST_F(HeadlessTest, NobodyLookingMeansNoScreenIsDrawn) {
    Engine::World world;
    Host::ConfigureRendering(world, false, false);
    world.Step(2);
    EXPECT_TRUE(Engine::RenderSystem::Of(world).screen().isEmpty());
}

TEST_F(HeadlessTest, SceneFilesThatCannotLoadSayWhy) {
    Engine::World world;
    Engine::LogCapture log;
    auto errors = Host::LoadSceneFileAsActive(world, dir / "missing.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "missing.json"));
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})";
    errors = Host::LoadSceneFileAsActive(world, dir / "bad.json");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("NoSuchThing"), std::string::npos) << errors.front();
}

}  // namespace
