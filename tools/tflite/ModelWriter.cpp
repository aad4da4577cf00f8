/*
 * Collects tensors, constant bytes and operators in lists, then turns the lists into a TensorFlow
 * Lite flatbuffer. A layer helper reads the shapes of its inputs, works out the output shape,
 * appends a tensor and an operator, and returns the tensor's index for the caller to pass to the
 * next layer. Tensors, buffers and operators refer to each other by position, so entries are
 * appended and not moved or removed. Operators are written in call order, which the format takes
 * as execution order, so a producer has to be added before its consumers. Serialization waits
 * until Finish, which has Build walk the lists.
 */
#include "tools/tflite/ModelWriter.h"

#include <flatbuffers/flatbuffers.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include "inference/Float16.h"
#include "inference/schema/tflite_generated.h"

namespace TfliteWriter {
namespace {

// Build calls this for each tensor, so an unsupported type throws from Finish and not from the
// call that added the tensor.
tflite::TensorType FileType(TfLiteType type) {
    switch (type) {
        case kTfLiteFloat32:
            return tflite::TensorType_FLOAT32;
        case kTfLiteFloat16:
            return tflite::TensorType_FLOAT16;
        case kTfLiteInt32:
            return tflite::TensorType_INT32;
        case kTfLiteUInt8:
            return tflite::TensorType_UINT8;
        case kTfLiteInt64:
            return tflite::TensorType_INT64;
        case kTfLiteString:
            return tflite::TensorType_STRING;
        case kTfLiteBool:
            return tflite::TensorType_BOOL;
        case kTfLiteInt16:
            return tflite::TensorType_INT16;
        case kTfLiteInt8:
            return tflite::TensorType_INT8;
        case kTfLiteFloat64:
            return tflite::TensorType_FLOAT64;
        default:
            throw std::invalid_argument("the writer has no file type for this tensor type");
    }
}

tflite::ActivationFunctionType FileActivation(Activation a) {
    switch (a) {
        case Activation::none:
            return tflite::ActivationFunctionType_NONE;
        case Activation::relu:
            return tflite::ActivationFunctionType_RELU;
        case Activation::reluN1To1:
            return tflite::ActivationFunctionType_RELU_N1_TO_1;
        case Activation::relu6:
            return tflite::ActivationFunctionType_RELU6;
    }
    // Reached only by a value outside the enumerators; it is written as no activation.
    return tflite::ActivationFunctionType_NONE;
}

tflite::Padding FilePadding(Padding p) {
    return p == Padding::same ? tflite::Padding_SAME : tflite::Padding_VALID;
}

// Copies the values' memory as it stands, so the result has the host's byte order and T has to be
// a plain number type.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Options table of an operator, with its union tag.
std::pair<tflite::BuiltinOptions, flatbuffers::Offset<void>> WriteOptions(
    flatbuffers::FlatBufferBuilder& fbb, int32_t code, const Inference::OperatorOptions& options) {
    using namespace Inference;
    // get_if gives null when the variant holds another alternative, so the chain falls through to
    // the one that is held. The operator code is consulted only where the held type does not
    // settle the table.
    if (auto* o = std::get_if<Conv2DOptions>(&options)) {
        return {
            tflite::BuiltinOptions_Conv2DOptions,
            tflite::CreateConv2DOptions(fbb, FilePadding(o->padding), o->strideW, o->strideH,
                                        FileActivation(o->activation), o->dilationW, o->dilationH)
                .Union()};
    }
    if (auto* o = std::get_if<DepthwiseConv2DOptions>(&options)) {
        return {tflite::BuiltinOptions_DepthwiseConv2DOptions,
                tflite::CreateDepthwiseConv2DOptions(
                    fbb, FilePadding(o->padding), o->strideW, o->strideH, o->depthMultiplier,
                    FileActivation(o->activation), o->dilationW, o->dilationH)
                    .Union()};
    }
    if (auto* o = std::get_if<Pool2DOptions>(&options)) {
        return {tflite::BuiltinOptions_Pool2DOptions,
                tflite::CreatePool2DOptions(fbb, FilePadding(o->padding), o->strideW, o->strideH,
                                            o->filterW, o->filterH, FileActivation(o->activation))
                    .Union()};
    }
    if (auto* o = std::get_if<FullyConnectedOptions>(&options)) {
        return {tflite::BuiltinOptions_FullyConnectedOptions,
                tflite::CreateFullyConnectedOptions(
                    fbb, FileActivation(o->activation),
                    tflite::FullyConnectedOptionsWeightsFormat_DEFAULT, o->keepNumDims)
                    .Union()};
    }
    if (auto* o = std::get_if<SoftmaxOptions>(&options)) {
        return {tflite::BuiltinOptions_SoftmaxOptions,
                tflite::CreateSoftmaxOptions(fbb, o->beta).Union()};
    }
    if (auto* o = std::get_if<ConcatenationOptions>(&options)) {
        return {tflite::BuiltinOptions_ConcatenationOptions,
                tflite::CreateConcatenationOptions(fbb, o->axis, FileActivation(o->activation))
                    .Union()};
    }
    if (auto* o = std::get_if<ElementwiseOptions>(&options)) {
        // Add and mul share one options struct but have separate tables in the schema, so the code
        // decides. Codes other than mul get the add table.
        if (code == static_cast<int32_t>(BuiltinOperator::mul)) {
            return {tflite::BuiltinOptions_MulOptions,
                    tflite::CreateMulOptions(fbb, FileActivation(o->activation)).Union()};
        }
        return {tflite::BuiltinOptions_AddOptions,
                tflite::CreateAddOptions(fbb, FileActivation(o->activation)).Union()};
    }
    if (auto* o = std::get_if<ReshapeOptions>(&options)) {
        // The vector is written before the table that refers to it, because FlatBuffers cannot
        // nest one inside a table under construction. A zero offset leaves the field out.
        auto shape = o->hasNewShape ? fbb.CreateVector(o->newShape) : 0;
        return {tflite::BuiltinOptions_ReshapeOptions,
                tflite::CreateReshapeOptions(fbb, shape).Union()};
    }
    if (auto* o = std::get_if<ReducerOptions>(&options)) {
        return {tflite::BuiltinOptions_ReducerOptions,
                tflite::CreateReducerOptions(fbb, o->keepDims).Union()};
    }
    // Pad and dequantize are recorded here with default options, so none of the tests above match
    // and the code alone selects their empty tables.
    if (code == static_cast<int32_t>(BuiltinOperator::pad)) {
        return {tflite::BuiltinOptions_PadOptions, tflite::CreatePadOptions(fbb).Union()};
    }
    if (code == static_cast<int32_t>(BuiltinOperator::dequantize)) {
        return {tflite::BuiltinOptions_DequantizeOptions,
                tflite::CreateDequantizeOptions(fbb).Union()};
    }
    // Operators without options, such as those added by Unary with an activation code, end here
    // with the NONE tag and no table.
    return {tflite::BuiltinOptions_NONE, 0};
}

// Without a bias the input list ends at the weights, as a converter writes it: the standard
// runtime refuses a convolution whose third input is the omitted marker -1.
std::vector<int32_t> WithBias(std::vector<int32_t> inputs, int32_t bias) {
    // Zero is a valid tensor index, so only negative values count as no bias.
    if (bias >= 0) inputs.push_back(bias);
    return inputs;
}

}  // namespace

// Integer division does the rounding: up for same padding, and down to the last window that fits
// for valid. With in 10, filter 3, stride 2 and dilation 1, same gives (10 + 1) / 2 = 5 and valid
// gives (10 - 3 + 2) / 2 = 4. Dilation 2 spreads the filter over 5 positions, so valid drops to
// (10 - 5 + 2) / 2 = 3, while same does not depend on the filter. The stride must not be zero.
int32_t WindowOutput(Padding padding, int32_t in, int32_t filter, int32_t stride,
                     int32_t dilation) {
    int32_t effective = (filter - 1) * dilation + 1;
    if (padding == Padding::same) return (in + stride - 1) / stride;
    return (in - effective + stride) / stride;
}

// This has to come before any tensor is added: AddTensor leaves the index at 0 for tensors without
// data, and Build reads 0 as "computed". Without the placeholder the first constant would take
// that index.
ModelWriter::ModelWriter() {
    // Buffer 0 is the empty buffer that computed tensors point at.
    buffers_.emplace_back();
}

// One counter serves all stems, so generated names run like conv_0, pool_1, conv_2 and do not
// repeat among themselves. Names passed in by the caller are not compared with them.
std::string ModelWriter::NextName(const char* stem) {
    return std::string(stem) + "_" + std::to_string(counter_++);
}

// Returns the tensor's position in tensors_, the number that operators, inputs and outputs use.
// Appending may reallocate tensors_, so a reference obtained from Shape() must not be used after
// this call.
int32_t ModelWriter::AddTensor(const std::string& name, std::vector<int32_t> shape, TfLiteType type,
                               std::vector<uint8_t> data) {
    TensorRecord record{name, type, std::move(shape), 0};
    // Constants each get a buffer of their own, even when their bytes are equal. Empty data keeps
    // index 0, so a constant with no elements looks the same as a computed tensor.
    if (!data.empty()) {
        // The index is taken before the push, while size() is still the position the new buffer
        // will occupy.
        record.buffer = static_cast<int32_t>(buffers_.size());
        buffers_.push_back(std::move(data));
    }
    tensors_.push_back(std::move(record));
    return static_cast<int32_t>(tensors_.size() - 1);
}

// The order of calls is the order of the graph's inputs in the file.
int32_t ModelWriter::Input(const std::string& name, std::vector<int32_t> shape, TfLiteType type) {
    int32_t index = AddTensor(name, std::move(shape), type, {});
    inputs_.push_back(index);
    return index;
}

int32_t ModelWriter::Tensor(const std::string& name, std::vector<int32_t> shape, TfLiteType type) {
    return AddTensor(name, std::move(shape), type, {});
}

int32_t ModelWriter::Constant(const std::string& name, std::vector<int32_t> shape,
                              const std::vector<float>& values) {
    return AddTensor(name, std::move(shape), kTfLiteFloat32, Bytes(values));
}

// Adds two tensors and one operator: the stored halves under the name with "_fp16" appended, and
// the float32 result under the plain name. The dequantize is recorded at once, so it precedes any
// layer that uses the returned index.
int32_t ModelWriter::HalfConstant(const std::string& name, std::vector<int32_t> shape,
                                  const std::vector<float>& values) {
    std::vector<uint16_t> halves;
    halves.reserve(values.size());
    for (float v : values) halves.push_back(Inference::FloatToHalf(v));
    // The shape is copied here and not moved, because the second tensor needs it too.
    int32_t stored = AddTensor(name + "_fp16", shape, kTfLiteFloat16, Bytes(halves));
    int32_t dequantized = AddTensor(name, shape, kTfLiteFloat32, {});
    Operator(static_cast<int32_t>(BuiltinOperator::dequantize), {stored}, {dequantized});
    return dequantized;
}

int32_t ModelWriter::Int32Constant(const std::string& name, std::vector<int32_t> shape,
                                   const std::vector<int32_t>& values) {
    return AddTensor(name, std::move(shape), kTfLiteInt32, Bytes(values));
}

int32_t ModelWriter::RawConstant(const std::string& name, std::vector<int32_t> shape,
                                 TfLiteType type, std::vector<uint8_t> bytes) {
    return AddTensor(name, std::move(shape), type, std::move(bytes));
}

// Only records the operator. Indices, shapes and options are not checked against the tensor list,
// and the code and version are resolved to an operator-code entry later, in Build.
void ModelWriter::Operator(int32_t builtinCode, std::vector<int32_t> inputs,
                           std::vector<int32_t> outputs, const Inference::OperatorOptions& options,
                           int32_t version, const std::string& customCode) {
    operators_.push_back(
        {builtinCode, version, customCode, std::move(inputs), std::move(outputs), options});
}

// Marks an existing tensor as a graph output. Calls are not deduplicated, and their order is the
// order in the file.
void ModelWriter::Output(int32_t tensor) {
    outputs_.push_back(tensor);
}

// The filter's dimension 0 gives the output channels, and 1 and 2 give its height and width. Input
// [1, 28, 28, 1] with filter [8, 3, 3, 1], same padding and stride 2 gives (28 + 1) / 2 = 14 per
// side, so [1, 14, 14, 8].
int32_t ModelWriter::Conv2D(int32_t input, int32_t filter, int32_t bias,
                            const Inference::Conv2DOptions& o) {
    // Both references point into tensors_, so they are read in full before Tensor() appends and
    // may move the records.
    const auto& in = Shape(input);
    const auto& f = Shape(filter);
    std::vector<int32_t> shape = {
        in[0], WindowOutput(o.padding, in[1], f[1], o.strideH, o.dilationH),
        WindowOutput(o.padding, in[2], f[2], o.strideW, o.dilationW), f[0]};
    int32_t out = Tensor(NextName("conv"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::conv2d), WithBias({input, filter}, bias), {out},
             o);
    return out;
}

int32_t ModelWriter::DepthwiseConv2D(int32_t input, int32_t filter, int32_t bias,
                                     const Inference::DepthwiseConv2DOptions& o) {
    const auto& in = Shape(input);
    const auto& f = Shape(filter);
    // Here the channel count comes from the filter's last dimension, which already includes the
    // depth multiplier: 16 input channels with multiplier 2 need a filter ending in 32.
    std::vector<int32_t> shape = {
        in[0], WindowOutput(o.padding, in[1], f[1], o.strideH, o.dilationH),
        WindowOutput(o.padding, in[2], f[2], o.strideW, o.dilationW), f[3]};
    int32_t out = Tensor(NextName("depthwise"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::depthwiseConv2d), {input, filter, bias}, {out},
             o);
    return out;
}

// Without keepNumDims the input is flattened into rows as long as the weights' second dimension:
// [2, 3, 4] has 24 elements, so weights [5, 12] give [24 / 12, 5] = [2, 5]. With keepNumDims only
// the last dimension changes: the same input with weights [5, 4] gives [2, 3, 5]. The weights need
// two dimensions, and the second must not be zero.
int32_t ModelWriter::FullyConnected(int32_t input, int32_t weights, int32_t bias,
                                    const Inference::FullyConnectedOptions& o) {
    std::vector<int32_t> in = Shape(input);
    int32_t units = Shape(weights)[0], depth = Shape(weights)[1];
    // The product is kept in 64 bits, since multiplying 32-bit dimensions could overflow before
    // the division brings it down.
    int64_t elements = 1;
    for (int32_t d : in) elements *= d;
    std::vector<int32_t> shape;
    if (o.keepNumDims) {
        shape = in;
        shape.back() = units;
    } else {
        shape = {static_cast<int32_t>(elements / depth), units};
    }
    int32_t out = Tensor(NextName("dense"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::fullyConnected),
             WithBias({input, weights}, bias), {out}, o);
    return out;
}

// Shared by both pooling layers. Dilation is fixed at 1, so the window covers exactly the filter
// size, and the channel count passes through unchanged.
int32_t ModelWriter::Pool(BuiltinOperator code, int32_t input, const Inference::Pool2DOptions& o) {
    const auto& in = Shape(input);
    std::vector<int32_t> shape = {in[0], WindowOutput(o.padding, in[1], o.filterH, o.strideH, 1),
                                  WindowOutput(o.padding, in[2], o.filterW, o.strideW, 1), in[3]};
    int32_t out = Tensor(NextName("pool"), shape);
    Operator(static_cast<int32_t>(code), {input}, {out}, o);
    return out;
}

int32_t ModelWriter::MaxPool2D(int32_t input, const Inference::Pool2DOptions& o) {
    return Pool(BuiltinOperator::maxPool2d, input, o);
}

int32_t ModelWriter::AveragePool2D(int32_t input, const Inference::Pool2DOptions& o) {
    return Pool(BuiltinOperator::averagePool2d, input, o);
}

// Input [2, 7, 7, 64] with axes {1, 2} gives [2, 1, 1, 64] when keepDims is set and [2, 64]
// otherwise.
int32_t ModelWriter::Mean(int32_t input, const std::vector<int32_t>& axes, bool keepDims) {
    const auto& in = Shape(input);
    int32_t rank = static_cast<int32_t>(in.size());
    std::vector<bool> reduced(in.size(), false);
    // A negative axis counts from the end, so -1 with rank 4 marks dimension 3. Each axis must lie
    // from -rank to rank - 1. A repeated axis sets the same flag again and does not change the
    // shape.
    for (int32_t a : axes) reduced[a < 0 ? a + rank : a] = true;
    std::vector<int32_t> shape;
    for (size_t i = 0; i < in.size(); ++i) {
        if (!reduced[i]) {
            shape.push_back(in[i]);
        } else if (keepDims) {
            shape.push_back(1);
        }
    }
    // The axes go into the file as the caller gave them, negative ones included; only the shape
    // calculation uses normalized values.
    int32_t axesTensor = Int32Constant(NextName("axes"), {static_cast<int32_t>(axes.size())}, axes);
    int32_t out = Tensor(NextName("mean"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::mean), {input, axesTensor}, {out},
             Inference::ReducerOptions{keepDims});
    return out;
}

// Computes the broadcast shape by aligning dimensions at the right: [2, 8, 8, 16] with [16] treats
// the latter as [1, 1, 1, 16] and gives [2, 8, 8, 16]. Paired dimensions are expected to be equal
// or to include a 1, since the larger one is taken without a check.
int32_t ModelWriter::Binary(BuiltinOperator code, int32_t a, int32_t b, Activation activation) {
    // These are copies because the shorter one is padded below, which must not alter the shape
    // stored for the tensor.
    std::vector<int32_t> sa = Shape(a), sb = Shape(b);
    size_t rank = std::max(sa.size(), sb.size());
    sa.insert(sa.begin(), rank - sa.size(), 1);
    sb.insert(sb.begin(), rank - sb.size(), 1);
    std::vector<int32_t> shape(rank);
    for (size_t i = 0; i < rank; ++i) shape[i] = std::max(sa[i], sb[i]);
    int32_t out = Tensor(NextName(code == BuiltinOperator::add ? "add" : "mul"), shape);
    Operator(static_cast<int32_t>(code), {a, b}, {out}, Inference::ElementwiseOptions{activation});
    return out;
}

int32_t ModelWriter::Add(int32_t a, int32_t b, Activation activation) {
    return Binary(BuiltinOperator::add, a, b, activation);
}

int32_t ModelWriter::Mul(int32_t a, int32_t b, Activation activation) {
    return Binary(BuiltinOperator::mul, a, b, activation);
}

// Resolves a -1 from the element count: input [2, 3, 4] with shape {2, -1} has 24 elements and a
// known product of 2, so the result is [2, 12]. There should be at most one -1, and with it the
// other dimensions must not multiply to zero.
int32_t ModelWriter::Reshape(int32_t input, const std::vector<int32_t>& shape) {
    int64_t elements = 1, known = 1;
    for (int32_t d : Shape(input)) elements *= d;
    // Counting -1 as 1 leaves the product of the given dimensions alone.
    for (int32_t d : shape) known *= d == -1 ? 1 : d;
    std::vector<int32_t> resolved = shape;
    for (int32_t& d : resolved) {
        if (d == -1) d = static_cast<int32_t>(elements / known);
    }
    // The shape tensor keeps the requested values, including -1, while the options and the output
    // tensor carry the resolved ones.
    int32_t shapeTensor =
        Int32Constant(NextName("shape"), {static_cast<int32_t>(shape.size())}, shape);
    int32_t out = Tensor(NextName("reshape"), resolved);
    Inference::ReshapeOptions options;
    options.hasNewShape = true;
    options.newShape = resolved;
    Operator(static_cast<int32_t>(BuiltinOperator::reshape), {input, shapeTensor}, {out}, options);
    return out;
}

int32_t ModelWriter::Softmax(int32_t input, float beta) {
    // Tensor takes the shape by value, so the copy is complete before tensors_ grows.
    int32_t out = Tensor(NextName("softmax"), Shape(input));
    Operator(static_cast<int32_t>(BuiltinOperator::softmax), {input}, {out},
             Inference::SoftmaxOptions{beta});
    return out;
}

// Expects one (before, after) pair per dimension, starting at dimension 0, and no more pairs than
// the input has dimensions. Input [1, 5, 5, 3] with {0,0}, {1,1}, {2,2}, {0,0} becomes [1, 7, 9,
// 3].
int32_t ModelWriter::Pad(int32_t input, const std::vector<std::pair<int32_t, int32_t>>& paddings) {
    std::vector<int32_t> shape = Shape(input), flat;
    for (size_t i = 0; i < paddings.size(); ++i) {
        shape[i] += paddings[i].first + paddings[i].second;
        // The pairs are laid out row by row, which matches the [pairs, 2] shape given to the
        // constant below.
        flat.push_back(paddings[i].first);
        flat.push_back(paddings[i].second);
    }
    int32_t padTensor =
        Int32Constant(NextName("paddings"), {static_cast<int32_t>(paddings.size()), 2}, flat);
    int32_t out = Tensor(NextName("pad"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::pad), {input, padTensor}, {out});
    return out;
}

// Needs at least one input. The other dimensions are taken from the first input and not compared
// with the rest.
int32_t ModelWriter::Concatenation(const std::vector<int32_t>& inputs, int32_t axis,
                                   Activation activation) {
    std::vector<int32_t> shape = Shape(inputs[0]);
    int32_t rank = static_cast<int32_t>(shape.size());
    int32_t a = axis < 0 ? axis + rank : axis;
    // Cleared because the loop adds every input, the first included. Joining [1, 8, 8, 16] and [1,
    // 8, 8, 32] on axis -1 resolves to dimension 3 and sums to 48. The options keep the axis as
    // given.
    shape[a] = 0;
    for (int32_t t : inputs) shape[a] += Shape(t)[a];
    int32_t out = Tensor(NextName("concat"), shape);
    Operator(static_cast<int32_t>(BuiltinOperator::concatenation), inputs, {out},
             Inference::ConcatenationOptions{axis, activation});
    return out;
}

// For elementwise operators only: the output takes the input's shape unchanged.
int32_t ModelWriter::Unary(BuiltinOperator code, int32_t input) {
    int32_t out = Tensor(NextName("unary"), Shape(input));
    Operator(static_cast<int32_t>(code), {input}, {out});
    return out;
}

// Leaves the writer unchanged, so it can be called again, also after more layers are added.
// External constants need two passes, since their offsets depend on the length of the flatbuffer
// that holds those offsets. The first pass uses 16 and not 0, because FlatBuffers omits a scalar
// equal to its default and the size would then differ.
std::vector<uint8_t> ModelWriter::Finish() const {
    if (!style_.externalBuffers) return Build(0);
    // The offsets do not change the flatbuffer's size, so a first pass tells where it ends.
    size_t size = Build(16).size();
    // Rounds up to a multiple of 16: a flatbuffer of 1000 bytes puts the first constant at 1008.
    uint64_t start = (size + 15) / 16 * 16;
    std::vector<uint8_t> file = Build(start);
    file.resize(start, 0);
    // Has to follow the same order, skipping and rounding as the offset calculation in Build, or
    // the recorded offsets would point at the wrong bytes. A 20-byte constant at 1008 ends at
    // 1028, and the next starts at 1040 in both places.
    for (const auto& data : buffers_) {
        if (data.empty()) continue;
        file.insert(file.end(), data.begin(), data.end());
        file.resize((file.size() + 15) / 16 * 16, 0);
    }
    return file;
}

// Writes bottom-up, as FlatBuffers requires: strings, vectors and child tables are finished before
// the table that holds their offsets. Only external buffers use externalStart.
std::vector<uint8_t> ModelWriter::Build(uint64_t externalStart) const {
    flatbuffers::FlatBufferBuilder fbb;
    // Operators share an entry when code, version and custom name all agree. The sequence conv,
    // relu, conv, each at version 1, gets the indices 0, 1, 0, while a conv at version 2 would get
    // an entry of its own.
    std::map<std::tuple<int32_t, int32_t, std::string>, uint32_t> codeIndex;
    std::vector<flatbuffers::Offset<tflite::OperatorCode>> codes;
    std::vector<flatbuffers::Offset<tflite::Operator>> ops;
    for (const OperatorRecord& op : operators_) {
        auto key = std::make_tuple(op.code, op.version, op.customCode);
        auto found = codeIndex.find(key);
        uint32_t index;
        if (found == codeIndex.end()) {
            index = static_cast<uint32_t>(codes.size());
            codeIndex.emplace(key, index);
            auto custom = op.customCode.empty() ? 0 : fbb.CreateString(op.customCode);
            // Codes past 127 only fit the 32-bit field; the 8-bit one then holds 127.
            codes.push_back(tflite::CreateOperatorCode(
                fbb, static_cast<int8_t>(std::min(op.code, 127)), custom, op.version,
                static_cast<tflite::BuiltinOperator>(op.code)));
        } else {
            index = found->second;
        }
        auto [type, options] = WriteOptions(fbb, op.code, op.options);
        ops.push_back(tflite::CreateOperator(fbb, index, fbb.CreateVector(op.inputs),
                                             fbb.CreateVector(op.outputs), type, options));
    }
    std::vector<flatbuffers::Offset<tflite::Tensor>> tensors;
    for (const TensorRecord& t : tensors_) {
        flatbuffers::Offset<tflite::QuantizationParameters> quantization = 0;
        flatbuffers::Offset<flatbuffers::Vector<int32_t>> signature = 0;
        if (style_.extras) {
            quantization = tflite::CreateQuantizationParameters(fbb);
            std::vector<int32_t> free = t.shape;
            // Only tensors without data get the free first dimension, so a computed [1, 28, 28, 3]
            // has the signature [-1, 28, 28, 3] and a constant repeats its shape. The check for an
            // empty shape protects scalars, which have no first dimension.
            if (t.buffer == 0 && !free.empty()) free[0] = -1;
            signature = fbb.CreateVector(free);
        }
        tensors.push_back(tflite::CreateTensor(
            fbb, fbb.CreateVector(t.shape), FileType(t.type), static_cast<uint32_t>(t.buffer),
            fbb.CreateString(t.name), quantization, false, 0, signature));
    }
    // Entries follow buffers_ one for one, empty ones included, because the tensors above already
    // hold indices into that list.
    std::vector<flatbuffers::Offset<tflite::Buffer>> buffers;
    uint64_t external = externalStart;
    for (const auto& data : buffers_) {
        if (data.empty()) {
            buffers.push_back(tflite::CreateBuffer(fbb));
        } else if (style_.externalBuffers) {
            // The data vector is left out; the offset counts from the start of the file, and the
            // next one is rounded up to 16.
            buffers.push_back(tflite::CreateBuffer(fbb, 0, external, data.size()));
            external = (external + data.size() + 15) / 16 * 16;
        } else {
            // Has to come directly before the vector it applies to, with the same length, so that
            // the constant's first byte lands on a 16-byte boundary.
            fbb.ForceVectorAlignment(data.size(), 1, 16);
            buffers.push_back(tflite::CreateBuffer(fbb, fbb.CreateVector(data)));
        }
    }
    // Offsets left at zero make CreateModel omit both fields, which is what the plain style
    // writes.
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<tflite::Metadata>>> metadata = 0;
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<tflite::SignatureDef>>> signatures =
        0;
    if (style_.extras) {
        // The converter's "min_runtime_version" entry: a string in a buffer of its own.
        std::string version = "1.14.0";
        auto bytes =
            fbb.CreateVector(reinterpret_cast<const uint8_t*>(version.data()), version.size());
        // Appended after all constants so that no tensor's buffer index shifts. It stays inside
        // the flatbuffer even when constants are external, and Finish does not append it, as it is
        // not in buffers_.
        buffers.push_back(tflite::CreateBuffer(fbb, bytes));
        metadata = fbb.CreateVector(std::vector<flatbuffers::Offset<tflite::Metadata>>{
            tflite::CreateMetadata(fbb, fbb.CreateString("min_runtime_version"),
                                   static_cast<uint32_t>(buffers.size() - 1))});
        // The signature reuses the tensor names as its argument names and refers to subgraph 0,
        // the only one written.
        std::vector<flatbuffers::Offset<tflite::TensorMap>> ins, outs;
        for (int32_t i : inputs_) {
            ins.push_back(tflite::CreateTensorMap(fbb, fbb.CreateString(tensors_[i].name),
                                                  static_cast<uint32_t>(i)));
        }
        for (int32_t o : outputs_) {
            outs.push_back(tflite::CreateTensorMap(fbb, fbb.CreateString(tensors_[o].name),
                                                   static_cast<uint32_t>(o)));
        }
        signatures = fbb.CreateVector(std::vector<flatbuffers::Offset<tflite::SignatureDef>>{
            tflite::CreateSignatureDef(fbb, fbb.CreateVector(ins), fbb.CreateVector(outs),
                                       fbb.CreateString("serving_default"), 0)});
    }
    auto subgraph = tflite::CreateSubGraph(fbb, fbb.CreateVector(tensors),
                                           fbb.CreateVector(inputs_), fbb.CreateVector(outputs_),
                                           fbb.CreateVector(ops), fbb.CreateString("main"));
    auto model = tflite::CreateModel(
        fbb, version_, fbb.CreateVector(codes),
        fbb.CreateVector(std::vector<flatbuffers::Offset<tflite::SubGraph>>{subgraph}),
        fbb.CreateString("written by the Inkstory model writer"), fbb.CreateVector(buffers), 0,
        metadata, signatures);
    // The buffer pointer and size are valid only once the buffer is finished. The bytes are then
    // copied out because the builder frees its memory on return.
    tflite::FinishModelBuffer(fbb, model);
    return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

}  // namespace TfliteWriter
