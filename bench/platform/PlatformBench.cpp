// Cost of the preference store and of atomic file writes on the machine's real file system
// (a temporary folder). Sets and writes include a flush to disk, so they measure the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh folder for one benchmark. Declare it before any store that uses it: locals are
// destroyed in reverse order, so the store goes first and the folder is removed after it.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "inkstory-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        // The error_code form does not throw, so a failed removal is ignored instead of escaping
        // the destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void BM_PreferenceGetIntHit(benchmark::State& state) {
    BenchFolder folder;
    Engine::PreferenceStore store(folder.Path() / "prefs.sqlite");
    // Filled before timing starts; key 42 is among the hundred, so the -1 fallback is not what
    // gets measured.
    for (int i = 0; i < 100; ++i) store.SetInt("tries_Level " + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("tries_Level 42", -1));
}
BENCHMARK(BM_PreferenceGetIntHit);

void BM_PreferenceGetStringMiss(benchmark::State& state) {
    BenchFolder folder;
    Engine::PreferenceStore store(folder.Path() / "prefs.sqlite");
    // Nothing was stored, so each read ends in the default.
    for (auto _ : state) benchmark::DoNotOptimize(store.GetString("CurrentLevelId", "0_0_0"));
}
BENCHMARK(BM_PreferenceGetStringMiss);

void BM_PreferenceSetIntDurable(benchmark::State& state) {
    BenchFolder folder;
    Engine::PreferenceStore store(folder.Path() / "prefs.sqlite");
    int value = 0;
    // The value changes each time, so no set repeats what is already stored, and the single key
    // keeps the store from growing.
    for (auto _ : state) store.SetInt("tries_Level 1", ++value);
}
BENCHMARK(BM_PreferenceSetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_PreferenceOpen(benchmark::State& state) {
    BenchFolder folder;
    {
        Engine::PreferenceStore store(folder.Path() / "prefs.sqlite");
        for (int i = 0; i < 200; ++i)
            store.SetString("key " + std::to_string(i), std::string(64, 'x'));
    }
    for (auto _ : state) {
        // The store is destroyed at the end of each pass, so the time covers opening and closing.
        Engine::PreferenceStore store(folder.Path() / "prefs.sqlite");
        benchmark::DoNotOptimize(store.InMemory());
    }
}
BENCHMARK(BM_PreferenceOpen)->Unit(benchmark::kMicrosecond);

void BM_WriteFileAtomic(benchmark::State& state) {
    BenchFolder folder;
    const Engine::Bytes bytes(static_cast<size_t>(state.range(0)), 0x5a);
    for (auto _ : state) {
        // The path stays the same, so writes after the first replace an existing file.
        if (!Engine::WriteFileAtomic(folder.Path() / "game.bin", bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The sizes are 4096 and 1,048,576 bytes.
BENCHMARK(BM_WriteFileAtomic)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
