/*
 * Shows the game's world in an SDL window, feeds the window's input to it and plays its sound.
 * Open builds the window, renderer and audio device into one State object, and the host counts as
 * open while that object exists. Each Frame drains SDL's events, steps the world, draws its
 * picture and sleeps until the next deadline. Close hands the world back to silent audio before it
 * releases the SDL objects, so the world must still exist when an open host is closed or
 * destroyed.
 */
#include "host/inkstory/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/PixelView.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace Host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AUDIO_RATE = 48000;
constexpr int AUDIO_CHANNELS = 2;
// Sound kept queued ahead of the device: a device buffer (1024 frames) and a frame and a half
// more, so a slow frame does not starve it; little enough to keep effects in step with the picture.
constexpr double AHEAD_SECONDS = 0.07;

std::string SdlError() {
    return SDL_GetError();
}

// Letters and digits are mapped by their distance from the first one, so KeyCode must keep a to z
// and alpha0 to alpha9 consecutive: SDLK_c is 2 past SDLK_a and becomes KeyCode::a + 2. A key not
// listed gives nullopt, and Handle drops it.
std::optional<Engine::KeyCode> KeyOf(SDL_Keycode key) {
    using Engine::KeyCode;
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::a) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_UP:
            return KeyCode::upArrow;
        case SDLK_DOWN:
            return KeyCode::downArrow;
        case SDLK_LEFT:
            return KeyCode::leftArrow;
        case SDLK_RIGHT:
            return KeyCode::rightArrow;
        case SDLK_SPACE:
            return KeyCode::space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::enter;
        case SDLK_ESCAPE:
            return KeyCode::escape;
        case SDLK_BACKSPACE:
            return KeyCode::backspace;
        case SDLK_TAB:
            return KeyCode::tab;
        case SDLK_LSHIFT:
            return KeyCode::leftShift;
        case SDLK_RSHIFT:
            return KeyCode::rightShift;
        case SDLK_LCTRL:
            return KeyCode::leftControl;
        case SDLK_RCTRL:
            return KeyCode::rightControl;
        case SDLK_BACKQUOTE:
            return KeyCode::backQuote;
        case SDLK_MINUS:
            return KeyCode::minus;
        case SDLK_PERIOD:
            return KeyCode::period;
        default:
            return std::nullopt;
    }
}

// SDL numbers the middle button before the right one, while the game's order is left 0, right 1,
// middle 2, so the number cannot simply be shifted. Other buttons give -1, which the caller must
// filter out.
int MouseButtonOf(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// Exists only between a successful Open and Close. The world is borrowed; the window, renderer,
// texture and audio device are released by Close.
struct DesktopHost::State {
    Engine::World* world = nullptr;
    DesktopOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    SDL_AudioDeviceID audio = 0;
    // While set, Frame neither steps nor draws the world.
    bool minimised = false;
    bool closed = false;
    // The moment the next frame is due; Pace moves it on by one period at a time.
    Clock::time_point nextFrame = Clock::now();

    // Keeps one streaming texture and rebuilds it only when the picture's size changes. The
    // renderer's logical size is set along with it, since letterboxing and the mapping of input
    // positions depend on that size. After a failure the texture is null, so the next call tries
    // again.
    bool EnsureTexture(int width, int height) {
        if (texture && width == textureWidth && height == textureHeight) return true;
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        textureWidth = width;
        textureHeight = height;
        if (!texture) Engine::Log::Error("The window cannot show frames: " + SdlError());
        SDL_RenderSetLogicalSize(renderer, width, height);
        return texture != nullptr;
    }

    // A failure here is not fatal: audio stays 0, the world keeps the audio backend it had, and
    // CloseAudio has nothing to do.
    void OpenAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Engine::Log::Warning("No sound: the audio system cannot start (" + SdlError() +
                                 "); the game plays silently");
            return;
        }
        SDL_AudioSpec want{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_F32SYS;
        want.channels = AUDIO_CHANNELS;
        want.samples = 1024;
        SDL_AudioSpec have{};
        // Allowing no changes (the last 0) makes SDL convert to whatever the hardware needs, so
        // the rate and channel count given to the mixer below stay true.
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio) {
            Engine::Log::Warning("No sound: no audio device opens (" + SdlError() +
                                 "); the game plays silently");
            return;
        }
        // Copied so that the callbacks hold the device id itself and not a pointer to this State.
        // The queue is measured in bytes and reported in frames: two float channels take 8 bytes,
        // so 0.07 s at 48000 Hz is 3360 frames, or 26880 bytes.
        const SDL_AudioDeviceID device = audio;
        // The device's clock paces the mix: every frame tops its queue up, never dropping what
        // was rendered, so the sound stays one unbroken wave.
        Engine::AudioSystem::Of(*world).SetBackend(std::make_unique<Engine::MixingAudioBackend>(
            AUDIO_RATE, AUDIO_CHANNELS,
            [device](std::span<const float> frames) {
                SDL_QueueAudio(device, frames.data(), static_cast<Uint32>(frames.size_bytes()));
            },
            [device] { return SDL_GetQueuedAudioSize(device) / (AUDIO_CHANNELS * sizeof(float)); },
            AHEAD_SECONDS));
        // SDL opens a device paused; playback starts only once the mixer that feeds it is in
        // place.
        SDL_PauseAudioDevice(audio, 0);
    }

    void CloseAudio() {
        if (!audio) return;
        // The sink refers to the device: the game goes back to silent playback first.
        if (world)
            Engine::AudioSystem::Of(*world).SetBackend(
                std::make_unique<Engine::SilentAudioBackend>());
        SDL_CloseAudioDevice(audio);
        audio = 0;
    }

    // Window input goes to the event queue the host installed; when other code has given
    // Input another backend since (the autoplay bot's script), the window's input is left out.
    void Push(const Engine::InputEvent& event) {
        // The backend is looked up for each event, so a replacement made in the middle of a run
        // takes effect at once. The cast gives null for any other kind of backend and the event is
        // dropped.
        auto* queue =
            dynamic_cast<Engine::EventQueueBackend*>(world->Subsystem<Engine::Input>().backend());
        if (queue) queue->Push(event);
    }

    void Handle(const SDL_Event& e) {
        using Engine::InputEvent;
        using Engine::InputEventKind;
        switch (e.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised = true;
                        Engine::Application::ReportPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // A window being shown for the first time also comes through here, so the
                        // game can be told it resumed without having been paused before.
                        minimised = false;
                        Engine::Application::ReportPause(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Losing focus is reported both as an input event and to the application,
                        // but unlike minimising it does not stop the world from stepping.
                        Push(InputEvent::Of(InputEventKind::focusLost));
                        Engine::Application::ReportFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Push(InputEvent::Of(InputEventKind::focusGained));
                        Engine::Application::ReportFocus(true);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        closed = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // A touch screen's fingers come as finger events; SDL's copies as mouse are
                // dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int button = MouseButtonOf(e.button.button);
                if (button < 0) break;
                // Logical coordinates already: the renderer's logical size maps mouse positions.
                const Engine::Vec2 p = Engine::ScreenFromTopLeft(
                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                    static_cast<float>(Engine::Screen::height()));
                Push(InputEvent::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::mouseDown
                                                                     : InputEventKind::mouseUp,
                                       button, p));
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                const Engine::Vec2 p = Engine::ScreenFromTopLeft(
                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                    static_cast<float>(Engine::Screen::height()));
                // A move belongs to no button; the 0 only fills the argument.
                Push(InputEvent::Mouse(InputEventKind::mouseMove, 0, p));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The renderer's logical size has already mapped the finger through the
                // letterbox: its coordinates are fractions of the screen picture.
                const Engine::Vec2 p = Engine::ScreenFromTopLeft(
                    {e.tfinger.x * Engine::Screen::width(), e.tfinger.y * Engine::Screen::height()},
                    static_cast<float>(Engine::Screen::height()));
                // Joins device and finger into one id that stays the same from touch down to touch
                // up, so the events of one finger can be matched. Device 1 with finger 3 gives
                // 1048576 ^ 3 = 1048579, while device 2 with finger 3 gives 2097155.
                const int64_t id = (static_cast<int64_t>(e.tfinger.touchId) << 20) ^
                                   static_cast<int64_t>(e.tfinger.fingerId);
                const InputEventKind kind = e.type == SDL_FINGERDOWN     ? InputEventKind::touchDown
                                            : e.type == SDL_FINGERMOTION ? InputEventKind::touchMove
                                                                         : InputEventKind::touchUp;
                Push(InputEvent::Touch(kind, id, p));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key gives one keyDown and later one keyUp.
                if (e.key.repeat) break;
                if (auto key = KeyOf(e.key.keysym.sym))
                    Push(InputEvent::Key(
                        e.type == SDL_KEYDOWN ? InputEventKind::keyDown : InputEventKind::keyUp,
                        *key));
                break;
            }
            default:
                break;
        }
    }

    void Present() {
        const Engine::Picture& screen = Engine::RenderSystem::Of(*world).screen();
        const Engine::PixelView pixels = Engine::ViewPixels(screen);
        // The clear colour fills the letterbox bars, and the whole window when there is no picture
        // to draw.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (pixels && EnsureTexture(pixels.width, pixels.height)) {
            // The pixels must match the texture's ARGB8888 layout. SDL takes the stride as bytes
            // per row, so rows may be padded.
            SDL_UpdateTexture(texture, nullptr, pixels.data, pixels.stride);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer);
    }

    // Adding a fixed period to the last deadline, not to the present time, keeps small oversleeps
    // from piling up. At 60 frames per second the period is about 16.7 ms: a frame 30 ms late goes
    // on without sleeping and catches up, while one more than about 67 ms late drops the backlog.
    // A rate of 0 or less is treated as 1.
    void Pace() {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, options.framesPerSecond)));
        nextFrame += period;
        const auto now = Clock::now();
        if (nextFrame > now) {
            std::this_thread::sleep_until(nextFrame);
        } else if (now - nextFrame > period * 4) {
            nextFrame = now;  // far behind (a stall): start counting again rather than rush
        }
    }
};

namespace {

// Only the display the environment names will do: SDL would otherwise fall back to its
// off-screen driver and "open" a window nobody sees. SDL_VIDEODRIVER, when set, still wins.
void AskForTheDesktopsDisplay() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, as in HasDisplay. With Wayland named, X11 remains the
    // second choice.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
}

}  // namespace

// Tests the display by really starting SDL's video system, not just by reading the environment,
// because a variable can name a display that does not answer.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    AskForTheDesktopsDisplay();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Engine::Log::Warning(std::string("The display named by the environment cannot be used (") +
                             SDL_GetError() + "); running headless");
        return false;
    }
    // Left running for Open: a probe that disconnects can make an X server reset (the last
    // client left), and a window asked for during the reset is refused.
    return true;
}

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() {
    Close();
}

// Builds everything in a local State and stores it only at the end, so a failed attempt leaves the
// host closed and free to try again. When already open it returns true and ignores the new
// arguments.
bool DesktopHost::Open(Engine::World& world, const DesktopOptions& options) {
    if (state_) return true;
    // Fingers arrive as finger events; mouse copies of them are filtered, and a mouse never
    // poses as a finger (Input already treats the left button as the first touch).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    AskForTheDesktopsDisplay();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Engine::Log::Error("No window: the video system cannot start (" + SdlError() + ")");
        return false;
    }
    auto state = std::make_unique<State>();
    state->world = &world;
    state->options = options;
    // The phone's portrait shape at the largest size that fits the desktop, up to 1:1.
    const int logicalW = Engine::Screen::width(), logicalH = Engine::Screen::height();
    SDL_Rect usable{0, 0, logicalW, logicalH};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, logicalW, logicalH};
    // The smallest ratio wins, so both sides fit with some desktop left over. For a 1080x1920
    // screen on a usable area of 1920x1040, the height limits it: 0.92 * 1040 / 1920 is about
    // 0.498, which gives a window of 538x956.
    const float scale = std::min({1.0f, 0.92f * usable.w / logicalW, 0.92f * usable.h / logicalH});
    const int w = std::max(90, static_cast<int>(logicalW * scale)),
              h = std::max(160, static_cast<int>(logicalH * scale));
    state->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) {
        Engine::Log::Error("No window: " + SdlError());
        // Gives back the start made above, as the renderer's failure path does too, since Close
        // returns at once when no State was stored.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_SetWindowMinimumSize(state->window, 90, 160);
    state->renderer =
        SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the window still works through software drawing; Pace then
    // sets the speed without help from vertical sync.
    if (!state->renderer)
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    if (!state->renderer) {
        Engine::Log::Error("No window: no renderer for it (" + SdlError() + ")");
        SDL_DestroyWindow(state->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // The world is changed only from here on, once nothing can fail any more. Push needs this
    // event queue to be Input's backend, or the window's input goes nowhere.
    world.Subsystem<Engine::Input>().UseEventQueue();
    Engine::RenderSystem::Of(world).SetScreenRendering(true);
    if (options.audio) state->OpenAudio();
    // Setting up the window and audio may take a while; starting the clock afterwards keeps that
    // time from counting as lateness.
    state->nextFrame = Clock::now();
    state_ = std::move(state);
    Engine::Log::Info("Window open: " + std::to_string(w) + "x" + std::to_string(h) + " showing " +
                      std::to_string(logicalW) + "x" + std::to_string(logicalH));
    return true;
}

bool DesktopHost::Frame() {
    if (!state_ || state_->closed) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) state_->Handle(e);
    // Tested before the step so that a close request just read from the events does not run one
    // more frame; the return at the end catches a quit asked for during the step itself.
    if (state_->closed || state_->world->quitRequested()) return false;
    // A minimised window still has its events read and is still paced, so it can be restored and
    // the loop does not spin.
    if (!state_->minimised) {
        state_->world->Step();
        state_->Present();
    }
    state_->Pace();
    return !state_->world->quitRequested();
}

// The order matters: the world must let go of the audio device before it closes, and the texture
// goes before its renderer and the renderer before its window. A second call finds no State and
// returns, which the destructor relies on.
void DesktopHost::Close() {
    if (!state_) return;
    state_->CloseAudio();
    if (state_->texture) SDL_DestroyTexture(state_->texture);
    if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
    if (state_->window) SDL_DestroyWindow(state_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO);
    state_.reset();
    // SDL counts the starts of each subsystem, and HasDisplay may have added one that is still
    // held; this shuts everything down whatever the count.
    SDL_Quit();
}

void DesktopHost::SetWindowSize(int width, int height) {
    if (state_ && state_->window) SDL_SetWindowSize(state_->window, width, height);
}

// Turns false as soon as the user closes the window, although its resources are held until Close.
bool DesktopHost::isOpen() const {
    return state_ && !state_->closed;
}

// Both sizes are 0 when there is no window. Otherwise they are the window's own size, not that of
// the game's screen.
void DesktopHost::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (state_ && state_->window) SDL_GetWindowSize(state_->window, &width, &height);
}

}  // namespace Host
