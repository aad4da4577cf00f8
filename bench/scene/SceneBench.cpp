// Scene loading: 1,000 objects with three components each, from text (parse, compile,
// create, and the plan dropped again), the first load of a file, a load from the compiled
// cache (what a scene loaded again costs), through the scene manager, and run-time copies.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/JsonReader.h"
#include "engine/scene/SceneCompiler.h"

using namespace Engine;

namespace {

// Three ordinary components: a few fields each, one reference, an Awake.
struct Mover : Component {
    float speed = 1;
    Vec3 direction;
    Ref<GameObject> target;
    void Awake() override { direction = direction.Normalized(); }
};
struct Health : Component {
    int hp = 10;
    int max = 10;
    std::string label;
};
struct Tint : Component {
    Color color;
    bool visible = true;
};

}  // namespace

INKSTORY_COMPONENT(Mover, "BenchMover") {
    type.Field("speed", &Mover::speed).Field("direction", &Mover::direction).Field("target", &Mover::target);
}
INKSTORY_COMPONENT(Health, "BenchHealth") {
    type.Field("hp", &Health::hp).Field("max", &Health::max).Field("label", &Health::label);
}
INKSTORY_COMPONENT(Tint, "BenchTint") { type.Field("color", &Tint::color).Field("visible", &Tint::visible); }

namespace {

constexpr int OBJECTS = 1000;
constexpr int PER_ROOT = 10;  // 100 roots with 9 children each

std::string Object(int i, bool root) {
    std::string n = std::to_string(i);
    std::string o = R"({"id": "o)" + n + R"(", "name": "Object )" + n +
                    R"(", "transform": {"position": [)" + n + R"(, 1, 0], "rotation": [0, 0, 45]}, "components": [)"
                    R"({"type": "BenchMover", "fields": {"speed": 2.5, "direction": [1, 1, 0], "target": {"ref": "o)" +
                    std::to_string(i - i % PER_ROOT) + R"("}}},)"
                    R"({"type": "BenchHealth", "fields": {"hp": 7, "max": 12, "label": "enemy"}},)"
                    R"({"type": "BenchTint", "fields": {"color": [1, 0.5, 0.25, 1], "visible": true}}])";
    if (!root) return o + "}";
    std::string children;
    for (int c = 1; c < PER_ROOT; ++c) children += (c > 1 ? ", " : "") + Object(i + c, false);
    return o + R"(, "children": [)" + children + "]}";
}

std::string SceneText() {
    std::string objects;
    for (int i = 0; i < OBJECTS; i += PER_ROOT) objects += (i ? ",\n" : "") + Object(i, true);
    return R"({"objects": [)" + objects + "]}";
}

struct Content {
    Content() {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-scene-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder / "scenes");
        std::ofstream(folder / "scenes/big.json") << SceneText();
        std::ofstream(folder / "build.json") << R"({"scenes": ["scenes/big.json"]})";
    }
    ~Content() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

void Unload(World& world, Scene& scene) {
    world.UnloadSceneNow(scene);
}

void BM_LoadScene1000Objects3Components_FromText(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    std::string text = SceneText();
    for (auto _ : state) {
        Scene& scene = world.CreateScene("Big");
        auto result = LoadSceneText(scene, text);
        if (!result.ok()) state.SkipWithError(result.errors[0].c_str());
        state.PauseTiming();
        Unload(world, scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadScene1000Objects3Components_FromText)->Unit(benchmark::kMicrosecond);

// The first load of a scene file: read, parse, compile, create. The compiled plan stays cached
// (as it does in the game), so dropping it is not counted.
void BM_LoadScene1000Objects3Components_FirstLoadOfFile(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Content content;
    World world;
    SceneLoadOptions options{content.folder, "scenes/big.json"};
    std::filesystem::path file = content.folder / "scenes/big.json";
    for (auto _ : state) {
        Scene& scene = world.CreateScene("Big");
        auto result = LoadSceneFile(scene, file, options);
        if (!result.ok()) state.SkipWithError(result.errors[0].c_str());
        state.PauseTiming();
        Unload(world, scene);
        ClearSceneCache();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_LoadScene1000Objects3Components_FirstLoadOfFile)->Unit(benchmark::kMicrosecond);

// The steps of a load from text alone: the fast parse, and the parse with the compile (the
// plan built and dropped), so the rest of a load is what instantiating costs.
void BM_ParseSceneText(benchmark::State& state) {
    std::string text = SceneText();
    for (auto _ : state) {
        Engine::detail::FastDocument document(text, MAX_JSON_DEPTH);
        if (!document.ok()) state.SkipWithError("the text did not parse");
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSceneText)->Unit(benchmark::kMicrosecond);

void BM_CompileSceneText(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    std::string text = SceneText();
    for (auto _ : state) {
        auto compiled = Engine::detail::CompileText(text, "big", Engine::detail::FileKind::scene, {});
        if (!compiled.plan) state.SkipWithError(compiled.errors[0].c_str());
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_CompileSceneText)->Unit(benchmark::kMicrosecond);

// The JSON parse alone with nlohmann, for comparison with the reader the loader uses.
void BM_ParseJsonOf1000ObjectScene(benchmark::State& state) {
    std::string text = SceneText();
    for (auto _ : state) {
        Json document = Json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonOf1000ObjectScene)->Unit(benchmark::kMicrosecond);

void BM_LoadScene1000Objects3Components_Compiled(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Content content;
    World world;
    SceneLoadOptions options{content.folder, "scenes/big.json"};
    std::filesystem::path file = content.folder / "scenes/big.json";
    {
        Scene& warm = world.CreateScene("Warm");
        LoadSceneFile(warm, file, options);
        Unload(world, warm);
    }
    for (auto _ : state) {
        Scene& scene = world.CreateScene("Big");
        auto result = LoadSceneFile(scene, file, options);
        if (!result.ok()) state.SkipWithError(result.errors[0].c_str());
        state.PauseTiming();
        Unload(world, scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_LoadScene1000Objects3Components_Compiled)->Unit(benchmark::kMicrosecond);

// Through the scene manager: a single load at the next frame, replacing the previous copy.
void BM_SceneManagerSingleLoad1000Objects(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Content content;
    World world;
    auto& scenes = SceneManager::Of(world);
    scenes.SetContentFolder(content.folder);
    for (auto _ : state) {
        auto op = scenes.LoadScene("big");
        world.Step();
        if (!op->succeeded()) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SceneManagerSingleLoad1000Objects)->Unit(benchmark::kMicrosecond);

// Copying a live tree of 10 objects (serialise through the registry, compile, create).
void BM_InstantiateLiveTree10Objects(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    auto result = LoadSceneText(*world.ActiveScene(), R"({"objects": [)" + Object(0, true) + "]}");
    GameObject* original = result.roots.at(0);
    for (auto _ : state) {
        GameObject* copy = Instantiate(*original);
        state.PauseTiming();
        world.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PER_ROOT);
}
BENCHMARK(BM_InstantiateLiveTree10Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
