#pragma once
// A model as the runtime keeps it after reading: plain records with every index checked and
// every operator option validated, so kernels and backends never see the file format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "inference/TfLite.h"

namespace Inference {

// Builtin operator codes of the model format.
enum class BuiltinOperator : int32_t {
    add = 0,
    averagePool2d = 1,
    concatenation = 2,
    conv2d = 3,
    depthwiseConv2d = 4,
    dequantize = 6,
    fullyConnected = 9,
    logistic = 14,
    maxPool2d = 17,
    mul = 18,
    relu = 19,
    reluN1To1 = 20,
    relu6 = 21,
    reshape = 22,
    softmax = 25,
    pad = 34,
    mean = 40,
};

// The operator's name in the model format ("CONV_2D"), or "BUILTIN_<code>" for codes past the
// known table.
std::string BuiltinOperatorName(int32_t code);

enum class Padding { same, valid };
enum class Activation { none, relu, reluN1To1, relu6 };

struct Conv2DOptions {
    Padding padding = Padding::same;
    int32_t strideW = 1, strideH = 1;
    int32_t dilationW = 1, dilationH = 1;
    Activation activation = Activation::none;
};

struct DepthwiseConv2DOptions {
    Padding padding = Padding::same;
    int32_t strideW = 1, strideH = 1;
    int32_t dilationW = 1, dilationH = 1;
    // As written in the file; the kernels derive the multiplier from the shapes, and a written
    // value of 0 (older converters) is accepted.
    int32_t depthMultiplier = 0;
    Activation activation = Activation::none;
};

struct Pool2DOptions {
    Padding padding = Padding::same;
    int32_t strideW = 1, strideH = 1;
    int32_t filterW = 1, filterH = 1;
    Activation activation = Activation::none;
};

struct FullyConnectedOptions {
    Activation activation = Activation::none;
    bool keepNumDims = false;
};

struct SoftmaxOptions {
    float beta = 1.0f;
};

struct ConcatenationOptions {
    int32_t axis = 0;
    Activation activation = Activation::none;
};

// ADD and MUL.
struct ElementwiseOptions {
    Activation activation = Activation::none;
};

struct ReshapeOptions {
    bool hasNewShape = false;
    std::vector<int32_t> newShape;
};

struct ReducerOptions {
    bool keepDims = false;
};

using OperatorOptions =
    std::variant<std::monostate, Conv2DOptions, DepthwiseConv2DOptions, Pool2DOptions,
                 FullyConnectedOptions, SoftmaxOptions, ConcatenationOptions, ElementwiseOptions,
                 ReshapeOptions, ReducerOptions>;

struct TensorDef {
    std::string name;
    TfLiteType type = kTfLiteNoType;
    std::vector<int32_t> shape;
    // Constant contents inside the caller's model buffer, or null for a tensor computed at run
    // time. Size equals the element count times the element size.
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
};

struct OperatorDef {
    int32_t builtinCode = 0;
    int32_t version = 1;
    // Empty for builtin operators.
    std::string customCode;
    // False when the runtime has no kernel for the code: the options were not interpreted.
    bool supported = false;
    // Set when a supported operator uses a variant the kernels lack ("fused activation TANH").
    std::string unsupportedReason;
    // Tensor indices; -1 marks an omitted optional input.
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
    OperatorOptions options;

    BuiltinOperator Code() const { return static_cast<BuiltinOperator>(builtinCode); }
    // "CONV_2D", or "custom operator 'Name'".
    std::string DisplayName() const;
};

struct ModelDef {
    std::vector<TensorDef> tensors;
    std::vector<OperatorDef> operators;
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
};

// A tensor or operator name between single quotes for an error line, control bytes (a NUL
// among them) written as \xNN so that no log sink cuts or garbles the line.
std::string QuotedName(const std::string& name);

// Size in bytes of one element, 0 for types without a fixed size.
size_t ElementSize(TfLiteType type);

// Product of the dimensions with overflow checks; false when a dimension is negative or the
// product would not fit `limit` elements.
bool ElementCount(const std::vector<int32_t>& dims, size_t limit, size_t& count);

// The largest element count any tensor may have.
inline constexpr size_t MAX_TENSOR_ELEMENTS = size_t{1} << 28;

// Verifies and reads a model. On failure returns null and sets `error` to one line that says
// what was wrong, naming the tensor or operator.
std::unique_ptr<ModelDef> ReadModel(const void* data, size_t size, std::string& error);

}  // namespace Inference
