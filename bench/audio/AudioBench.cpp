// Cost of mixing: one 10 ms buffer (480 stereo frames at 48 kHz) of N playing sources, each a
// looping mono clip at 22050 Hz (so every source is resampled). Items are output frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

void BM_Audio_Mix10ms(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int sources = static_cast<int>(state.range(0));
    World world;
    std::vector<float> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
    auto clip = AudioClip::FromSamples("tone", 1, 22050, tone);
    for (int i = 0; i < sources; ++i) {
        auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(true);
        s->Play();
    }
    std::vector<float> out(480 * 2);
    AudioSystem& system = AudioSystem::Of(world);
    for (auto _ : state) {
        system.Mix(out.data(), 480, 2, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    if (system.PlayingCount() != static_cast<size_t>(sources)) state.SkipWithError("a source stopped");
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Audio_Mix10ms)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
}  // namespace Engine
