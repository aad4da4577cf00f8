// Whole frames through the render system at the phone's 720x1280: the slice's busiest screen
// (a minigame over its HUB, as the game shows it) and a scene of 1,000 sprites, still and
// turning. A frame must stay well under 8 ms on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Svg.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"

namespace Engine {
namespace {

// The running game once "Wake the Lamp" is up over the village HUB: backdrop, characters,
// title, shade, lamp, hint, all through one camera.
// The running game's world over a fresh save, so the story starts at its first level.
struct GameWorld {
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("inkstory-bench-" + std::to_string(getpid()));
    World world;
    GameWorld() {
        Log::SetConsoleEnabled(false);
        std::filesystem::remove_all(data);
        Paths::SetPersistentDataFolder(data);
        world.Subsystem<Injector>();
        world.Subsystem<Input>();
        world.Subsystem<EventSystem>();
    }
    ~GameWorld() {
        Paths::SetPersistentDataFolder({});
        std::filesystem::remove_all(data);
        Log::SetConsoleEnabled(true);
    }
};

void BM_RenderBusiestSliceScreen(benchmark::State& state) {
    GameWorld game;
    World& world = game.world;
    auto& scenes = SceneManager::Of(world);
    scenes.LoadScene(0);
    world.Step();
    // The bot plays through the cut scene as a player would; the game's own host does the same.
    GameObject* bot = GameObject::Create("Autoplay");
    world.DontDestroyOnLoad(*bot);
    bot->AddComponent<::Utility::Autoplay>();
    // Until the minigame has been added and its cover has lifted.
    int frames = 0;
    while (!scenes.GetSceneByName("Mini_TapLamp") && frames < 3000) world.Step(), ++frames;
    world.Step(60);
    RenderSystem& render = RenderSystem::Of(world);
    render.Render();
    const int drawn = render.lastFrame().drawn;
    if (drawn < 5)
        state.SkipWithError("the slice's minigame screen did not come up (content changed?)");
    for (auto _ : state) {
        render.Render();
        benchmark::DoNotOptimize(render.screen().GetPixel(0, 0));
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_RenderBusiestSliceScreen)->Unit(benchmark::kMillisecond);

// A minigame over its HUB as the game shows it (the playground's dunk over the playground):
// the HUB's backdrop and figures lie under the minigame's opaque court. The busiest kind of
// frame of a whole run.
void BM_RenderMinigameOverItsHub(benchmark::State& state) {
    GameWorld game;
    World& world = game.world;
    auto& scenes = SceneManager::Of(world);
    scenes.LoadScene("Hub_1_3");
    world.Step(2);
    scenes.LoadScene("Mini_PlaygroundDunk", LoadSceneMode::additive);
    // Vector art rendered at its sizes, large pictures' prepared renders taken.
    world.Step(SPRITE_PREPARE_ASKS + 30);
    RenderSystem& render = RenderSystem::Of(world);
    render.Render();
    const int drawn = render.lastFrame().drawn;
    if (!scenes.GetSceneByName("Mini_PlaygroundDunk") || drawn < 10)
        state.SkipWithError("the playground's minigame did not come up (content changed?)");
    for (auto _ : state) {
        render.Render();
        benchmark::DoNotOptimize(render.screen().GetPixel(0, 0));
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_RenderMinigameOverItsHub)->Unit(benchmark::kMillisecond);

// A cut scene's dialogue screen (docs/gallery/scenes/hub.json): the world under a UI canvas
// with a speech bubble, a wrapped line of text and two buttons.
void BM_RenderDialogueScreen(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    const auto scene = Paths::AssetsFolder().parent_path() / "docs/gallery/scenes/hub.json";
    SceneLoadOptions options;
    if (!LoadSceneFile(*world.ActiveScene(), scene, options).ok())
        state.SkipWithError("cannot load the dialogue scene");
    world.Step(3);
    RenderSystem& render = RenderSystem::Of(world);
    for (auto _ : state) {
        render.Render();
        benchmark::DoNotOptimize(render.screen().GetPixel(0, 0));
    }
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_RenderDialogueScreen)->Unit(benchmark::kMillisecond);

// 1,000 sprites of the slice's art (about 40 to 70 pixels each) over a backdrop. Range 0: the
// sprites stand still (they land on whole pixels); 1: every sprite turns a little every frame.
// `bandRows`: the height of the bands the screen is drawn in (0: each picture at once).
void RenderThousandSprites(benchmark::State& state, bool turn, int bandRows) {
    Log::SetConsoleEnabled(false);
    World world;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5;
    GameObject* backdrop = GameObject::Create("Backdrop");
    auto* back = backdrop->AddComponent<SpriteRenderer>();
    back->sprite = Sprite::Load("art/hub_orchard.svg");
    back->size = {5.625f, 10};
    back->sortingOrder = -10;
    const char* art[] = {"art/star.svg", "art/apple.svg", "art/cloud.svg", "art/inky.svg",
                         "art/moon.svg"};
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const char* a : art) sprites.push_back(Sprite::Load(a));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-2.8f, 2.8f), y(-5, 5), size(0.32f, 0.55f),
        angle(0, 360);
    std::vector<Transform*> turning;
    double spritePixels = 0;  // the area the sprites cover, overlaps counted
    for (int i = 0; i < 1000; ++i) {
        GameObject* g = GameObject::Create("Sprite");
        g->transform().SetPosition({x(random), y(random), 0});
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = sprites[static_cast<size_t>(i) % sprites.size()];
        // Sized the way a designer sizes art: keeping its shape.
        const Vec2 natural = r->sprite->pixelSize();
        const float s = size(random);
        r->size = {s * natural.x / natural.y, s};
        spritePixels += r->size.x * r->size.y * 128.0 * 128.0;
        r->sortingOrder = i % 3;
        turning.push_back(&g->transform());
    }
    RenderSystem& render = RenderSystem::Of(world);
    render.SetBandRows(bandRows);
    // Vector art rendered at its sizes once, the backdrop's prepared render taken.
    for (int i = 0; i < SPRITE_PREPARE_ASKS + 2; ++i) render.Render();
    float degrees = 0;
    for (auto _ : state) {
        if (turn) {
            degrees += 1.5f;
            for (Transform* t : turning) t->SetEulerAngles({0, 0, degrees});
        }
        render.Render();
        benchmark::DoNotOptimize(render.screen().GetPixel(0, 0));
    }
    state.SetLabel(std::string(turn ? "turning" : "still") + ", bands of " +
                   std::to_string(render.bandRows()) + " rows");
    state.counters["spritePixels"] = spritePixels;
    Log::SetConsoleEnabled(true);
}

void BM_Render1000Sprites(benchmark::State& state) {
    RenderThousandSprites(state, state.range(0) != 0, DEFAULT_BAND_ROWS);
}
BENCHMARK(BM_Render1000Sprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frames against the height of the bands: (still or turning, rows a band).
void BM_Render1000SpritesInBands(benchmark::State& state) {
    RenderThousandSprites(state, state.range(0) != 0, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_Render1000SpritesInBands)
    ->ArgsProduct({{0, 1}, {0, 16, 32, 64, 128, 256}})
    ->Unit(benchmark::kMillisecond);

// What the frame of a scene entry pays for the first drawing of a HUB backdrop (720x1280
// vector art). 0: rendered whole in the frame, as it was; 1: through the sprite, which draws
// a quarter-size stand-in and prepares the whole picture on the preparing thread; 2: readied
// at its size while the scene was prepared, so the frame takes the finished picture.
void BM_SceneEntryFirstDraw(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const std::string path = (Paths::AssetsFolder() / "art/hub_village.svg").string();
    const bool prepared = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sprite = Sprite::FromSvg(SvgArt::LoadFile(path));
        const SvgArt art = SvgArt::LoadFile(path);
        if (state.range(0) == 2) {
            sprite->PrepareAhead(720, 1280);
            // The splash or an intro plays for far longer than the render takes.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        state.ResumeTiming();
        if (prepared)
            benchmark::DoNotOptimize(sprite->RasterFor(720, 1280).picture);
        else
            benchmark::DoNotOptimize(art.Render(720, 1280).Width());
        state.PauseTiming();
        for (int i = 0; i < SPRITE_PREPARE_ASKS; ++i) sprite->RasterFor(720, 1280);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 2 ? "readied while the scene was prepared"
                   : prepared          ? "stand-in, prepared off the frame"
                                       : "rendered in the frame");
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_SceneEntryFirstDraw)->Arg(0)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Engine
