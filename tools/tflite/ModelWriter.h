#pragma once
// Builds .tflite model files in memory: tensors, constants (float32, or float16 with the
// DEQUANTIZE that a converter adds), and operators with the model format's options and weight
// layouts (convolution [out, h, w, in], depthwise [1, h, w, channels], fully connected
// [out, in]). The layer helpers compute each output's shape the way the runtime does, so the
// file is what a converter would write. The raw calls write exactly what they are given, which
// is how tests make broken files.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "inference/Model.h"

namespace TfliteWriter {

using Inference::Activation;
using Inference::BuiltinOperator;
using Inference::Padding;

class ModelWriter {
public:
    ModelWriter();

    // A graph input, float32 unless said otherwise.
    int32_t Input(const std::string& name, std::vector<int32_t> shape,
                  TfLiteType type = kTfLiteFloat32);
    // A computed tensor of any type, for operators added with Operator().
    int32_t Tensor(const std::string& name, std::vector<int32_t> shape,
                   TfLiteType type = kTfLiteFloat32);
    int32_t Constant(const std::string& name, std::vector<int32_t> shape,
                     const std::vector<float>& values);
    // Stores float16 values and returns the float32 tensor that a DEQUANTIZE makes of them.
    int32_t HalfConstant(const std::string& name, std::vector<int32_t> shape,
                         const std::vector<float>& values);
    int32_t Int32Constant(const std::string& name, std::vector<int32_t> shape,
                          const std::vector<int32_t>& values);
    // Raw bytes for a tensor of any type; no check that the size fits the shape.
    int32_t RawConstant(const std::string& name, std::vector<int32_t> shape, TfLiteType type,
                        std::vector<uint8_t> bytes);

    // Any operator, builtin or custom (code 32 with `customCode`). Options are written as the
    // variant holds them; std::monostate writes none.
    void Operator(int32_t builtinCode, std::vector<int32_t> inputs, std::vector<int32_t> outputs,
                  const Inference::OperatorOptions& options = {}, int32_t version = 1,
                  const std::string& customCode = {});
    void Output(int32_t tensor);
    void SetVersion(uint32_t version) { version_ = version; }

    // What a standard converter adds beside the graph: empty quantization tables, shape
    // signatures with a free batch dimension, a metadata buffer, a signature definition, and
    // codes in both operator-code fields. With `externalBuffers`, constants are stored after
    // the flatbuffer and addressed by offset and size, as converters do for large models.
    struct ConverterStyle {
        bool extras = false;
        bool externalBuffers = false;
    };
    void SetConverterStyle(ConverterStyle style) { style_ = style; }

    // Layers: each adds its operator and returns the new output tensor. `bias` -1 omits it.
    int32_t Conv2D(int32_t input, int32_t filter, int32_t bias,
                   const Inference::Conv2DOptions& options);
    int32_t DepthwiseConv2D(int32_t input, int32_t filter, int32_t bias,
                            const Inference::DepthwiseConv2DOptions& options);
    int32_t FullyConnected(int32_t input, int32_t weights, int32_t bias,
                           const Inference::FullyConnectedOptions& options = {});
    int32_t MaxPool2D(int32_t input, const Inference::Pool2DOptions& options);
    int32_t AveragePool2D(int32_t input, const Inference::Pool2DOptions& options);
    int32_t Mean(int32_t input, const std::vector<int32_t>& axes, bool keepDims);
    int32_t Add(int32_t a, int32_t b, Activation activation = Activation::none);
    int32_t Mul(int32_t a, int32_t b, Activation activation = Activation::none);
    int32_t Reshape(int32_t input, const std::vector<int32_t>& shape);
    int32_t Softmax(int32_t input, float beta = 1.0f);
    int32_t Pad(int32_t input, const std::vector<std::pair<int32_t, int32_t>>& paddings);
    int32_t Concatenation(const std::vector<int32_t>& inputs, int32_t axis,
                          Activation activation = Activation::none);
    // RELU, RELU6, RELU_N1_TO_1 or LOGISTIC.
    int32_t Unary(BuiltinOperator code, int32_t input);

    const std::vector<int32_t>& Shape(int32_t tensor) const { return tensors_[tensor].shape; }

    // The finished file.
    std::vector<uint8_t> Finish() const;

private:
    struct TensorRecord {
        std::string name;
        TfLiteType type;
        std::vector<int32_t> shape;
        int32_t buffer = 0;
    };
    struct OperatorRecord {
        int32_t code;
        int32_t version;
        std::string customCode;
        std::vector<int32_t> inputs, outputs;
        Inference::OperatorOptions options;
    };
    int32_t AddTensor(const std::string& name, std::vector<int32_t> shape, TfLiteType type,
                      std::vector<uint8_t> data);
    int32_t Pool(BuiltinOperator code, int32_t input, const Inference::Pool2DOptions& options);
    int32_t Binary(BuiltinOperator code, int32_t a, int32_t b, Activation activation);
    std::string NextName(const char* stem);
    // The file, with external buffers placed from `externalStart` on when the style asks.
    std::vector<uint8_t> Build(uint64_t externalStart) const;

    std::vector<TensorRecord> tensors_;
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<OperatorRecord> operators_;
    std::vector<int32_t> inputs_, outputs_;
    uint32_t version_ = 3;
    ConverterStyle style_;
    int32_t counter_ = 0;
};

// Output size of one spatial dimension under the format's padding rule.
int32_t WindowOutput(Padding padding, int32_t in, int32_t filter, int32_t stride, int32_t dilation);

}  // namespace TfliteWriter
