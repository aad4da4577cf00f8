// The doodle model's run on both backends and one whole prediction. Each benchmark reports the
// model's floating-point operations per run (2 per multiply-add) and the rate achieved, to set
// beside this machine's peak: AVX2 with two FMA units gives 32 single-precision FLOP per cycle
// per core.
#include <benchmark/benchmark.h>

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
    for (int out : {16, 32, 64, 96}) {
        Conv2DOptions conv;
        conv.activation = Activation::relu;
        x = w.Conv2D(x, w.Constant("k", {out, 3, 3, channels}, values(out * 9 * channels)),
                     w.Constant("b", {out}, values(out)), conv);
        channels = out;
        if (out != 96) {
            Pool2DOptions pool;
            pool.padding = Padding::valid;
            pool.filterH = pool.filterW = pool.strideH = pool.strideW = 2;
            x = w.MaxPool2D(x, pool);
        }
    }
    x = w.Mean(x, {1, 2}, false);
    x = w.FullyConnected(x, w.Constant("w", {340, 96}, values(340 * 96)),
                         w.Constant("fb", {340}, values(340)));
    w.Output(w.Softmax(x));
    return w.Finish();
}

void Report(benchmark::State& state, uint64_t operations) {
    double flops = 2.0 * static_cast<double>(operations);
    state.counters["MFLOP_per_run"] = flops / 1e6;
    state.counters["GFLOP/s"] = benchmark::Counter(
        flops * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}

void Invoke(benchmark::State& state, Inference::Backend backend, int threads) {
    Engine::Log::SetConsoleEnabled(false);
    auto bytes = DoodleModel();
    TfLiteModel* model = TfLiteModelCreate(bytes.data(), bytes.size());
    TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
    Inference::SetBackend(options, backend);
    TfLiteInterpreterOptionsSetNumThreads(options, threads);
    TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, options);
    TfLiteInterpreterOptionsDelete(options);
    const int dims[4] = {1, 64, 64, 1};
    if (!interpreter || TfLiteInterpreterResizeInputTensor(interpreter, 0, dims, 4) != kTfLiteOk ||
        TfLiteInterpreterAllocateTensors(interpreter) != kTfLiteOk) {
        state.SkipWithError("the model does not load");
        return;
    }
    if ((backend == Inference::Backend::automatic) != Inference::UsesXnnpack(interpreter)) {
        state.SkipWithError("the interpreter is not on the asked backend");
        return;
    }
    std::vector<float> input(64 * 64, -1.0f);
    for (int i = 0; i < 64; ++i) input[i * 64 + i] = input[i * 64 + 63 - i] = 0.0f;
    TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter, 0), input.data(),
                               input.size() * 4);
    for (auto _ : state) {
        TfLiteInterpreterInvoke(interpreter);
        benchmark::ClobberMemory();
    }
    Report(state, Inference::OperationsPerRun(interpreter));
    TfLiteInterpreterDelete(interpreter);
    TfLiteModelDelete(model);
}

void BM_InvokeXnnpack(benchmark::State& state) {
    Invoke(state, Inference::Backend::automatic, static_cast<int>(state.range(0)));
}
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

}  // namespace
