// One prediction of the shipped doodle model: copy in, invoke, copy out; with the runtime's own
// choice of threads (argument 0) and on the one thread the game's classifier uses (1). The CPU
// column counts only the calling thread, the time column what a frame waits.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "game/doodle/StrokeCapture.h"
#include "inference/TfLite.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

void BM_ModelPredict(benchmark::State& state) {
    std::ifstream f("content/models/model_middle.tflite", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    TfLiteModel* model = TfLiteModelCreate(bytes.data(), bytes.size());
    TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
    if (state.range(0) > 0) TfLiteInterpreterOptionsSetNumThreads(options, static_cast<int32_t>(state.range(0)));
    TfLiteInterpreter* interpreter = model ? TfLiteInterpreterCreate(model, options) : nullptr;
    TfLiteInterpreterOptionsDelete(options);
    const int dims[4] = {1, 64, 64, 1};
    if (!interpreter || TfLiteInterpreterResizeInputTensor(interpreter, 0, dims, 4) != kTfLiteOk ||
        TfLiteInterpreterAllocateTensors(interpreter) != kTfLiteOk) {
        state.SkipWithError(
            "cannot load content/models/model_middle.tflite (run from the repository root)");
        if (interpreter) TfLiteInterpreterDelete(interpreter);
        if (model) TfLiteModelDelete(model);
        return;
    }
    const std::vector<float> input =
        DrawAI::ModelInput(DoodleGen::CaptureDoodle(DoodleGen::GenerateDoodle(9, 42)));
    std::vector<float> scores(340);
    for (auto _ : state) {
        TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter, 0), input.data(),
                                   input.size() * sizeof(float));
        TfLiteInterpreterInvoke(interpreter);
        TfLiteTensorCopyToBuffer(TfLiteInterpreterGetOutputTensor(interpreter, 0), scores.data(),
                                 scores.size() * sizeof(float));
        benchmark::DoNotOptimize(scores.data());
    }
    TfLiteInterpreterDelete(interpreter);
    TfLiteModelDelete(model);
}
BENCHMARK(BM_ModelPredict)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
