// Model files from outside: read, build an interpreter on both backends, run it. Any input
// must end in a refusal or a finished run, never a crash, leak or out-of-bounds access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "inference/CApi.h"
#include "inference/Interpreter.h"

constexpr uint64_t MAX_FUZZ_OPERATIONS = uint64_t{1} << 24;
constexpr size_t MAX_FUZZ_TENSOR_BYTES = size_t{16} << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    TfLiteModel* model = TfLiteModelCreate(data, size);
    if (model == nullptr) return 0;
    for (Inference::Backend backend :
         {Inference::Backend::reference, Inference::Backend::automatic}) {
        TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
        Inference::SetBackend(options, backend);
        TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, options);
        TfLiteInterpreterOptionsDelete(options);
        if (interpreter == nullptr) continue;
        // Huge but legal graphs and tensors only cost time (filling a 500 MB input byte by byte
        // under the sanitizers takes minutes); the reading and preparing above is what is under
        // test for them.
        bool run = Inference::OperationsPerRun(interpreter) <= MAX_FUZZ_OPERATIONS;
        for (int32_t i = 0; run && i < TfLiteInterpreterGetInputTensorCount(interpreter); ++i) {
            TfLiteTensor* input = TfLiteInterpreterGetInputTensor(interpreter, i);
            if (TfLiteTensorByteSize(input) > MAX_FUZZ_TENSOR_BYTES) {
                run = false;
                break;
            }
            std::vector<uint8_t> bytes(TfLiteTensorByteSize(input));
            for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b * 37 + i);
            TfLiteTensorCopyFromBuffer(input, bytes.data(), bytes.size());
        }
        if (run) TfLiteInterpreterInvoke(interpreter);
        for (int32_t i = 0; i < TfLiteInterpreterGetOutputTensorCount(interpreter); ++i) {
            const TfLiteTensor* output = TfLiteInterpreterGetOutputTensor(interpreter, i);
            if (TfLiteTensorByteSize(output) > MAX_FUZZ_TENSOR_BYTES) continue;
            std::vector<uint8_t> bytes(TfLiteTensorByteSize(output));
            TfLiteTensorCopyToBuffer(output, bytes.data(), bytes.size());
        }
        TfLiteInterpreterDelete(interpreter);
    }
    TfLiteModelDelete(model);
    return 0;
}
