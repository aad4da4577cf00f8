/*
 * Takes a model from bytes to float outputs in one call: create, optionally resize and allocate,
 * fill the inputs, invoke, copy the outputs out. Once the interpreter has been requested, each
 * exit goes through one lambda that frees it and the model, so the result holds its own copies of
 * the output data. The other functions make input values, compare outputs and print them.
 */
#include "tests/inference/support/Harness.h"

#include <cmath>
#include <sstream>

namespace InferenceTest {

RunResult Run(const std::vector<uint8_t>& model, const std::vector<std::vector<float>>& inputs,
              Inference::Backend backend, const std::vector<std::vector<int32_t>>& resize) {
    RunResult result;
    TfLiteModel* m = TfLiteModelCreate(model.data(), model.size());
    if (m == nullptr) {
        result.error = "model refused";
        return result;
    }
    TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
    Inference::SetBackend(options, backend);
    TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(m, options);
    // Deleted ahead of the null check, so a refused interpreter does not leak the options.
    TfLiteInterpreterOptionsDelete(options);
    // A step added below must leave through this as well, or the interpreter and model leak. The
    // interpreter may be null here, the model not. Outputs gathered before a failure stay in the
    // result beside the error.
    auto finish = [&](std::string error) {
        result.error = std::move(error);
        if (interpreter) TfLiteInterpreterDelete(interpreter);
        TfLiteModelDelete(m);
        return result;
    };
    if (interpreter == nullptr) return finish("interpreter refused");
    if (!resize.empty()) {
        for (size_t i = 0; i < resize.size(); ++i) {
            if (TfLiteInterpreterResizeInputTensor(
                    interpreter, static_cast<int32_t>(i), resize[i].data(),
                    static_cast<int32_t>(resize[i].size())) != kTfLiteOk)
                return finish("resize failed");
        }
        if (TfLiteInterpreterAllocateTensors(interpreter) != kTfLiteOk)
            return finish("allocate failed");
    }
    // Checked before the loop so that each index fits both `inputs` and the graph.
    if (static_cast<size_t>(TfLiteInterpreterGetInputTensorCount(interpreter)) != inputs.size())
        return finish("input count differs");
    for (size_t i = 0; i < inputs.size(); ++i) {
        TfLiteTensor* t = TfLiteInterpreterGetInputTensor(interpreter, static_cast<int32_t>(i));
        if (TfLiteTensorCopyFromBuffer(t, inputs[i].data(), inputs[i].size() * sizeof(float)) !=
            kTfLiteOk)
            return finish("input " + std::to_string(i) + " copy failed: tensor holds " +
                          std::to_string(TfLiteTensorByteSize(t)) + " bytes");
    }
    if (TfLiteInterpreterInvoke(interpreter) != kTfLiteOk) return finish("invoke failed");
    result.usedXnnpack = Inference::UsesXnnpack(interpreter);
    for (int32_t i = 0; i < TfLiteInterpreterGetOutputTensorCount(interpreter); ++i) {
        const TfLiteTensor* t = TfLiteInterpreterGetOutputTensor(interpreter, i);
        Output out;
        for (int32_t d = 0; d < TfLiteTensorNumDims(t); ++d)
            out.shape.push_back(TfLiteTensorDim(t, d));
        // Outputs are taken as float32: one of shape {1, 6} has 24 bytes and gives 6 values.
        out.values.resize(TfLiteTensorByteSize(t) / sizeof(float));
        if (TfLiteTensorCopyToBuffer(t, out.values.data(), out.values.size() * sizeof(float)) !=
            kTfLiteOk)
            return finish("output copy failed");
        result.outputs.push_back(std::move(out));
    }
    return finish("");
}

float MaxRelativeError(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return INFINITY;
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        // 10.5 against 10 gives 0.05, while 0.1 against 0 gives 0.1 instead of a division by zero.
        float scale = std::max(1.0f, std::fabs(b[i]));
        float e = std::fabs(a[i] - b[i]) / scale;
        // NaN on one side only counts as infinite. With NaN on both sides `e` is NaN and
        // std::max(worst, e) keeps `worst`, so matching NaNs pass; swapping those arguments would
        // break that.
        if (std::isnan(a[i]) != std::isnan(b[i])) e = INFINITY;
        worst = std::max(worst, e);
    }
    return worst;
}

std::vector<float> RandomValues(std::mt19937& rng, size_t count, float lo, float hi) {
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(count);
    for (float& x : v) x = dist(rng);
    return v;
}

std::string Describe(const std::vector<float>& values) {
    std::ostringstream s;
    s << "[";
    // Exactly 64 values print in full; a 65th is replaced by the ellipsis.
    for (size_t i = 0; i < values.size() && i < 64; ++i) s << (i ? ", " : "") << values[i];
    if (values.size() > 64) s << ", ...";
    s << "]";
    return s.str();
}

}  // namespace InferenceTest
