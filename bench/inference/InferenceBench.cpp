// The doodle model's run on both backends and one whole prediction. Each benchmark reports the
// model's floating-point operations per run (2 per multiply-add) and the rate achieved, to set
// beside this machine's peak: AVX2 with two FMA units gives 32 single-precision FLOP per cycle
// per core.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <fstream>
#include <iterator>
#include <random>

#include "engine/core/Log.h"
#include "game/doodle/TensorModel.h"
#include "inference/CApi.h"
#include "inference/Interpreter.h"
#include "tools/tflite/ModelWriter.h"

namespace {

// The shipped model, or a stand-in of the same shape when the trainer has not delivered it.
std::vector<uint8_t> DoodleModel() {
    // The path is relative, so the working directory decides whether the shipped model is found;
    // if it does not open, the model built below is used.
    std::ifstream file("content/models/model_middle.tflite", std::ios::binary);
    if (file) return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), {});
    using namespace Inference;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.1f, 0.1f);
    auto values = [&](size_t n) {
        std::vector<float> v(n);
        for (float& x : v) x = dist(rng);
        return v;
    };
    TfliteWriter::ModelWriter w;
    int x = w.Input("input", {1, 64, 64, 1});
    int channels = 1;
    // Each stage's output count becomes the next stage's input depth, so the kernels chain: {16,
    // 3, 3, 1} holds 16 * 9 * 1 = 144 values, the next {32, 3, 3, 16} holds 4608. Changing the
    // list also means changing the two 96s below.
    for (int out : {16, 32, 64, 96}) {
        Conv2DOptions conv;
        conv.activation = Activation::relu;
        x = w.Conv2D(x, w.Constant("k", {out, 3, 3, channels}, values(out * 9 * channels)),
                     w.Constant("b", {out}, values(out)), conv);
        channels = out;
        // A 2x2 window with stride 2 halves height and width after the first three stages; the
        // last stage keeps its grid for the mean.
        if (out != 96) {
            Pool2DOptions pool;
            pool.padding = Padding::valid;
            pool.filterH = pool.filterW = pool.strideH = pool.strideW = 2;
            x = w.MaxPool2D(x, pool);
        }
    }
    // Averaging over height and width without keeping those axes leaves {1, 96} whatever grid
    // remains, which is what the 340x96 weights need.
    x = w.Mean(x, {1, 2}, false);
    x = w.FullyConnected(x, w.Constant("w", {340, 96}, values(340 * 96)),
                         w.Constant("fb", {340}, values(340)));
    w.Output(w.Softmax(x));
    return w.Finish();
}

// Takes the multiply-adds of one run. With 5,000,000 of them it reports 10 MFLOP per run, and
// 1,000 runs in one second give 10 GFLOP/s, as kIsRate divides the total by the measured time.
void Report(benchmark::State& state, uint64_t operations) {
    double flops = 2.0 * static_cast<double>(operations);
    state.counters["MFLOP_per_run"] = flops / 1e6;
    state.counters["GFLOP/s"] = benchmark::Counter(
        flops * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}

void Invoke(benchmark::State& state, Inference::Backend backend, int threads) {
    Engine::Log::SetConsoleEnabled(false);
    // The TensorFlow Lite C API leaves the model buffer with the caller, so these bytes have to
    // outlive the model and stay in scope to the end of the function.
    auto bytes = DoodleModel();
    TfLiteModel* model = TfLiteModelCreate(bytes.data(), bytes.size());
    TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
    Inference::SetBackend(options, backend);
    TfLiteInterpreterOptionsSetNumThreads(options, threads);
    TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, options);
    TfLiteInterpreterOptionsDelete(options);
    const int dims[4] = {1, 64, 64, 1};
    // The order matters: the null test guards the two calls after it, and the input gets its shape
    // before allocation, which lays out memory from the tensor shapes.
    if (!interpreter || TfLiteInterpreterResizeInputTensor(interpreter, 0, dims, 4) != kTfLiteOk ||
        TfLiteInterpreterAllocateTensors(interpreter) != kTfLiteOk) {
        state.SkipWithError("the model does not load");
        return;
    }
    // Both sides are true for a proper automatic run and both false for a proper reference run. A
    // mismatch, such as automatic without XNNPACK, is skipped so that no time is reported under
    // the wrong backend's name.
    if ((backend == Inference::Backend::automatic) != Inference::UsesXnnpack(interpreter)) {
        state.SkipWithError("the interpreter is not on the asked backend");
        return;
    }
    std::vector<float> input(64 * 64, -1.0f);
    // Draws both diagonals as 0 on a background of -1: row 10 sets cells 650 and 693.
    for (int i = 0; i < 64; ++i) input[i * 64 + i] = input[i * 64 + 63 - i] = 0.0f;
    TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter, 0), input.data(),
                               input.size() * 4);
    // The input was copied in once above, so the loop times the run alone. ClobberMemory makes the
    // compiler treat memory as used after each run.
    for (auto _ : state) {
        TfLiteInterpreterInvoke(interpreter);
        benchmark::ClobberMemory();
    }
    // The count is read from the interpreter, so this has to come before the interpreter is
    // deleted.
    Report(state, Inference::OperationsPerRun(interpreter));
    TfLiteInterpreterDelete(interpreter);
    TfLiteModelDelete(model);
}

void BM_InvokeXnnpack(benchmark::State& state) {
    Invoke(state, Inference::Backend::automatic, static_cast<int>(state.range(0)));
}
// The argument is the thread count, so the three rows show how the run scales.
BENCHMARK(BM_InvokeXnnpack)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_InvokeReference(benchmark::State& state) {
    Invoke(state, Inference::Backend::reference, 1);
}
BENCHMARK(BM_InvokeReference)->Unit(benchmark::kMicrosecond);

// One whole PredictClass: binarise the picture, copy it in, run, copy out, rank, look up.
void BM_PredictClass(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    DrawAI::TensorModel model;
    model.interpreter = std::make_unique<TensorFlowLite::Interpreter>(DoodleModel());
    const std::array<int32_t, 4> shape = {1, 64, 64, 1};
    model.interpreter->ResizeInputTensor(0, shape);
    model.interpreter->AllocateTensors();
    model.InitOutput();
    Engine::Picture picture =
        Engine::Picture::Create(64, 64, Engine::PictureFormat::r8, Engine::Color::Clear());
    // A horizontal stroke 48 pixels long, x from 8 to 55, on row 32 of an otherwise clear picture.
    for (int i = 8; i < 56; ++i) picture.SetPixel(i, 32, Engine::Color{1, 1, 1, 1});
    std::string word;
    model.OnPredictionReponseEvent.Add(&word, "keep",
                                       [&](std::string w, bool) { word = std::move(w); });
    for (auto _ : state) {
        model.PredictClass(&picture, "line");
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_PredictClass)->Unit(benchmark::kMicrosecond);

// This core's single-precision peak, measured: ten independent chains of 8-wide fused
// multiply-adds keep both FMA units busy. The invoke rates above compare against this.
__attribute__((target("avx2,fma"))) void BM_PeakFma(benchmark::State& state) {
    constexpr int CHAINS = 10, STEPS = 1000;
    // The start values differ so that the compiler cannot merge the chains into one computation.
    __m256 c0 = _mm256_set1_ps(0), c1 = _mm256_set1_ps(1), c2 = _mm256_set1_ps(2),
           c3 = _mm256_set1_ps(3), c4 = _mm256_set1_ps(4), c5 = _mm256_set1_ps(5),
           c6 = _mm256_set1_ps(6), c7 = _mm256_set1_ps(7), c8 = _mm256_set1_ps(8),
           c9 = _mm256_set1_ps(9);
    // Each chain moves towards b / (1 - a), about 0.1, from below or above, so the values neither
    // overflow nor sink into slow denormals however many iterations run.
    const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
    for (auto _ : state) {
        for (int s = 0; s < STEPS; ++s) {
            // A chain's next step waits for its last result. With a latency of 4 or 5 cycles and
            // two units, 8 to 10 operations must be in flight, which ten chains provide; with a
            // and b they take 12 of the 16 AVX2 registers.
            c0 = _mm256_fmadd_ps(c0, a, b), c1 = _mm256_fmadd_ps(c1, a, b),
            c2 = _mm256_fmadd_ps(c2, a, b);
            c3 = _mm256_fmadd_ps(c3, a, b), c4 = _mm256_fmadd_ps(c4, a, b),
            c5 = _mm256_fmadd_ps(c5, a, b);
            c6 = _mm256_fmadd_ps(c6, a, b), c7 = _mm256_fmadd_ps(c7, a, b),
            c8 = _mm256_fmadd_ps(c8, a, b);
            c9 = _mm256_fmadd_ps(c9, a, b);
        }
        // All ten results are consumed; a chain left out could be removed by the compiler while
        // still being counted below.
        benchmark::DoNotOptimize(c0), benchmark::DoNotOptimize(c1), benchmark::DoNotOptimize(c2);
        benchmark::DoNotOptimize(c3), benchmark::DoNotOptimize(c4), benchmark::DoNotOptimize(c5);
        benchmark::DoNotOptimize(c6), benchmark::DoNotOptimize(c7), benchmark::DoNotOptimize(c8);
        benchmark::DoNotOptimize(c9);
    }
    // Two operations times 8 lanes, 10 chains and 1000 steps: 160,000 per iteration.
    double flops = 2.0 * 8 * CHAINS * STEPS;
    state.counters["GFLOP/s"] = benchmark::Counter(
        flops * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakFma)->Unit(benchmark::kMicrosecond);

}  // namespace
