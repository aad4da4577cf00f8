// What the publisher SDK costs the frame loop: a frame with 50 requests in flight, and the
// start-up from launch to the first HUB frame with the backend answering at once (on the
// virtual clock, so the splash minimum and the fades cost no wall time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/WebRequest.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneManager.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "tools/devbackend/DevBackend.h"

namespace {

// Requests held by the backend (the document stalls), so they stay in flight while frames run.
void BM_FrameWith50RequestsInFlight(benchmark::State& state) {
    DevBackend::Options options;
    options.stallMilliseconds = 60000;
    DevBackend::Server backend(options);
    backend.Start();
    backend.SetFault("document", DevBackend::Fault::timeout);
    Engine::World world;
    std::vector<std::shared_ptr<Engine::WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i) {
        auto r = Engine::WebRequest::Get(backend.BaseUrl() + "config/current.json");
        r->timeout = 120;
        r->Send();
        requests.push_back(r);
    }
    // Let every connection open before measuring.
    for (int i = 0; i < 200; ++i) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The mean hides a stall; the worst frame is what a player would see. Its CPU time leaves
    // out the moments a busy machine gave the thread to someone else.
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    };
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = cpuNow();
        world.Step();
        worstCpu = std::max(worstCpu, cpuNow() - cpuBegin);
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["inFlight"] = static_cast<double>(Engine::HttpClient::Of(world).InFlight());
    state.counters["worstFrameUs"] = worst;
    state.counters["worstFrameCpuUs"] = worstCpu;
    requests.clear();
    backend.Stop();
}
BENCHMARK(BM_FrameWith50RequestsInFlight)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_StartupToFirstHubFrame(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    DevBackend::Server backend;
    backend.Start();
    Korvane::GameInfo::SetApiOverride(backend.BaseUrl());
    Engine::DesktopDeviceFacts::SetReachabilityOverride(
        [] { return Engine::NetworkReachability::reachableViaLocalAreaNetwork; });
    Engine::Paths::SetAssetsFolder(INKSTORY_CONTENT_DIR);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::filesystem::temp_directory_path() / ("inkstory-startup-bench-" + std::to_string(run++));
        std::filesystem::remove_all(data);
        Engine::Paths::SetPersistentDataFolder(data);
        Engine::PreferenceStore::CloseShared();
        Engine::AssetLibrary::Instance().Clear();
        Korvane::SDK::DeviceInfo::ResetForTesting();
        Korvane::SDK::RemoteConfig::ResetForTesting();
        state.ResumeTiming();
        {
            Engine::World world;
            world.Subsystem<Engine::Injector>();
            world.Subsystem<Engine::Input>();
            world.Subsystem<Engine::EventSystem>();
            Engine::SceneManager::Of(world).LoadScene(0);
            long frames = 0;
            while (true) {
                world.Step();
                ++frames;
                auto* scene = world.ActiveScene();
                if (scene && scene->name().rfind("Hub_", 0) == 0) break;
            }
            state.counters["frames"] = static_cast<double>(frames);
        }
        state.PauseTiming();
        Engine::PreferenceStore::CloseShared();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
    }
    Korvane::GameInfo::SetApiOverride(std::nullopt);
    backend.Stop();
}
BENCHMARK(BM_StartupToFirstHubFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
