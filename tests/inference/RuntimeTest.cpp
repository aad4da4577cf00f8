// The C interface: which files become models, which models become interpreters, and the
// contracts of resize, allocate, copy and invoke.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/core/Log.h"
#include "inference/CApi.h"
#include "inference/Interpreter.h"
#include "tests/inference/support/Harness.h"
#include "tests/inference/support/RandomGraph.h"
#include "tools/tflite/ModelWriter.h"

namespace {

using namespace Inference;
using TfliteWriter::ModelWriter;

// A small classifier-shaped graph: conv, pool, dense, softmax over 3 classes.
std::vector<uint8_t> SmallClassifier() {
    // Tests in this file that need a working model start from these bytes. The sizes have to fit
    // together: the convolution keeps 4 x 4 with 2 channels, the pool halves that to 2 x 2 x 2,
    // and the reshape to {1, 8} takes exactly those 8 values. The fixed 1 in that reshape is what
    // later makes a batch of two fail.
    ModelWriter w;
    int in = w.Input("image", {1, 4, 4, 1});
    Conv2DOptions conv;
    conv.activation = Activation::relu;
    // 18 weights are 2 outputs * 3 * 3 taps * 1 input channel.
    int c = w.Conv2D(in, w.Constant("k", {2, 3, 3, 1}, std::vector<float>(18, 0.1f)),
                     w.Constant("kb", {2}, {0, 0.5f}), conv);
    Pool2DOptions pool;
    pool.filterH = pool.filterW = pool.strideH = pool.strideW = 2;
    int p = w.MaxPool2D(c, pool);
    int flat = w.Reshape(p, {1, 8});
    std::vector<float> weights(24);
    // The weights cycle through seven values from -0.1 to 0.2, so the three classes get different
    // rows and a mixed-up weight layout can show in the scores.
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.05f * static_cast<float>(i % 7) - 0.1f;
    int d = w.FullyConnected(flat, w.Constant("w", {3, 8}, weights),
                             w.Constant("b", {3}, {0, 0.1f, 0.2f}));
    w.Output(w.Softmax(d));
    return w.Finish();
}

// Lets unique_ptr free a model through the C interface, so an assertion that leaves a test early
// does not leak the handle.
struct ModelDeleter {
    void operator()(TfLiteModel* m) const { TfLiteModelDelete(m); }
};
// The same for interpreters. Where a test holds both, the interpreter is declared after the model
// and so is destroyed first.
struct InterpreterDeleter {
    void operator()(TfLiteInterpreter* i) const { TfLiteInterpreterDelete(i); }
};
using ModelPtr = std::unique_ptr<TfLiteModel, ModelDeleter>;
using InterpreterPtr = std::unique_ptr<TfLiteInterpreter, InterpreterDeleter>;

// Returns null when the bytes are refused. The callers here keep the vector alive for as long as
// they use the model.
ModelPtr Load(const std::vector<uint8_t>& bytes) {
    return ModelPtr(TfLiteModelCreate(bytes.data(), bytes.size()));
}

TEST(ModelCreate, ReadsAWrittenModel) {
    auto bytes = SmallClassifier();
    auto model = Load(bytes);
    ASSERT_NE(model, nullptr);
    // Null options ask for the defaults.
    InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), nullptr));
    ASSERT_NE(interpreter, nullptr);
    EXPECT_EQ(TfLiteInterpreterGetInputTensorCount(interpreter.get()), 1);
    EXPECT_EQ(TfLiteInterpreterGetOutputTensorCount(interpreter.get()), 1);
    const TfLiteTensor* input = TfLiteInterpreterGetInputTensor(interpreter.get(), 0);
    EXPECT_STREQ(TfLiteTensorName(input), "image");
    EXPECT_EQ(TfLiteTensorType(input), kTfLiteFloat32);
    ASSERT_EQ(TfLiteTensorNumDims(input), 4);
    EXPECT_EQ(TfLiteTensorDim(input, 1), 4);
    // Valid dimension indexes are 0 to 3; one past the end answers -1.
    EXPECT_EQ(TfLiteTensorDim(input, 4), -1);
    // 1 * 4 * 4 * 1 floats of 4 bytes each.
    EXPECT_EQ(TfLiteTensorByteSize(input), 64u);
    // The memory exists straight after creation, with no call to allocate the tensors first.
    EXPECT_NE(TfLiteTensorData(input), nullptr);
    // An index outside the range, above or below, gives null.
    EXPECT_EQ(TfLiteInterpreterGetInputTensor(interpreter.get(), 1), nullptr);
    EXPECT_EQ(TfLiteInterpreterGetOutputTensor(interpreter.get(), -1), nullptr);
}

TEST(ModelCreate, RefusesEmptyAndForeignBuffers) {
    Engine::LogCapture log;
    EXPECT_EQ(TfLiteModelCreate(nullptr, 0), nullptr);
    // Large enough not to be refused for its length alone; the root offset read from it is zero.
    std::vector<uint8_t> zeros(4096, 0);
    EXPECT_EQ(TfLiteModelCreate(zeros.data(), zeros.size()), nullptr);
    std::vector<uint8_t> text(256, 'x');
    EXPECT_EQ(TfLiteModelCreate(text.data(), text.size()), nullptr);
    auto bytes = SmallClassifier();
    // A flatbuffer keeps its four-character identifier in bytes 4 to 7, right after the root
    // offset, so this spoils one letter and leaves the rest intact.
    bytes[4] = 'X';  // the file identifier
    EXPECT_EQ(Load(bytes), nullptr);
    // One capture spans all four refusals, so this proves that at least one of them logged the
    // text.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "model refused")) << log.Dump();
}

TEST(ModelCreate, EveryTruncationIsRefused) {
    Engine::LogCapture log;
    auto bytes = SmallClassifier();
    // Starts at zero bytes and stops one short of the full file, since the complete file is valid.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // A fresh copy of exactly `size` bytes, so reading past it is an error the sanitizers see.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(Load(cut), nullptr) << "truncated to " << size << " of " << bytes.size();
    }
}

TEST(ModelCreate, SingleByteCorruptionsNeverCrash) {
    Engine::LogCapture log;
    auto bytes = SmallClassifier();
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        auto bad = bytes;
        // The random byte may equal the old one, or land in a weight, so some rounds load and run
        // normally.
        bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        auto model = Load(bad);
        if (!model) continue;
        InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), nullptr));
        // The status is ignored on purpose: a refusal and a finished run are both fine, and just a
        // crash or a sanitizer report fails the test.
        if (interpreter) TfLiteInterpreterInvoke(interpreter.get());
    }
}

// A model built to fail, and the text its refusal must log.
struct BadModel {
    // Becomes part of the test name, so it has to be unique within its table and use just letters,
    // digits and underscores.
    const char* name;
    std::function<void(ModelWriter&)> build;
    // A piece of the expected message, not the whole line.
    const char* logged;
};

void PrintTo(const BadModel& c, std::ostream* os) {
    *os << c.name;
}

// Files whose every byte is well-formed flatbuffer but whose contents contradict themselves.

// clang-format off
const std::vector<BadModel> INCONSISTENT = {
    {"wrong_format_version", [](ModelWriter& w) {
        w.Output(w.Unary(BuiltinOperator::relu, w.Input("in", {2})));
        // Set after the graph is complete; nothing else about the file is wrong.
        w.SetVersion(2);
     }, "version 2"},
    {"operator_input_out_of_range", [](ModelWriter& w) {
        int in = w.Input("in", {2});
        int out = w.Tensor("out", {2});
        // The input is tensor 0, so in + 40 is index 40 in a model of two tensors. The message
        // shows that operator code 19 is named RELU.
        w.Operator(19, {in + 40}, {out});
        w.Output(out);
     }, "operator 0 (RELU) inputs name tensor 40"},
    {"graph_output_out_of_range", [](ModelWriter& w) {
        w.Input("in", {2});
        // The model has one tensor, so index 7 names nothing.
        w.Output(7);
     }, "subgraph outputs name tensor 7"},
    {"constant_of_the_wrong_size", [](ModelWriter& w) {
        int in = w.Input("in", {2});
        // Shape {3} needs 3 * 4 = 12 bytes, while two floats fill 8.
        int c = w.Constant("c", {3}, {1, 2});
        w.Output(w.Add(in, c));
     }, "holds 8 bytes of data but its shape needs 12"},
    {"negative_dimension", [](ModelWriter& w) {
        int in = w.Input("in", {2, -3});
        w.Output(w.Unary(BuiltinOperator::relu, in));
     }, "negative or oversized shape"},
    {"oversized_shape", [](ModelWriter& w) {
        // 65536 cubed is 2^48 elements. Each dimension fits an int32 by itself; it is the product
        // that goes over the limit.
        int in = w.Input("in", {65536, 65536, 65536});
        w.Output(in);
     }, "negative or oversized shape"},
    {"convolution_stride_zero", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 1});
        Conv2DOptions o;
        // The output size is found by dividing by the stride, so a zero must be refused before any
        // shape is computed.
        o.strideH = 0;
        int out = w.Tensor("out", {1, 2, 2, 1});
        // Code 3 is CONV_2D, written with a hand-declared output tensor. The -1 stands for an
        // absent bias.
        w.Operator(3, {in, w.Constant("f", {1, 1, 1, 1}, {1}), -1}, {out}, o);
        w.Output(out);
     }, "stride below 1"},
    {"pool_filter_zero", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 1});
        Pool2DOptions o;
        // Just the width is zero, so checking the height alone would let this through.
        o.filterW = 0;
        int out = w.Tensor("out", {1, 2, 2, 1});
        w.Operator(17, {in}, {out}, o);
        w.Output(out);
     }, "filter size below 1"},
    // The name is written out with its NUL, not cut short at it.
    {"tensor_name_holding_a_nul_byte", [](ModelWriter& w) {
        // The explicit length 6 keeps the NUL and what follows it; a plain literal would end at
        // "in". The dimension -3 provokes the refusal that prints the name.
        int in = w.Input(std::string("in\0put", 6), {2, -3});
        w.Output(w.Unary(BuiltinOperator::relu, in));
     }, "tensor 0 'in\\x00put' has an empty, negative or oversized shape"},
    {"options_of_another_operator", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 1});
        int out = w.Tensor("out", {1, 2, 2, 1});
        // A convolution carrying pool options: the options' type tag disagrees with the operator
        // code, and reading them as convolution options would misread the fields.
        w.Operator(3, {in, w.Constant("f", {1, 1, 1, 1}, {1})}, {out}, Pool2DOptions{});
        w.Output(out);
     }, "carries options of kind 5 instead of kind 1"},
};
// clang-format on

class InconsistentModel : public ::testing::TestWithParam<BadModel> {};

TEST_P(InconsistentModel, IsRefusedWithAReason) {
    ModelWriter w;
    GetParam().build(w);
    auto bytes = w.Finish();
    // Capturing starts before loading, because these files may be refused either as models or
    // later as interpreters, and the reason may be logged at either stage.
    Engine::LogCapture log;
    auto model = Load(bytes);
    // A model that loads is fine as long as no interpreter comes of it.
    if (model) {
        InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), nullptr));
        EXPECT_EQ(interpreter, nullptr);
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, GetParam().logged)) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Files, InconsistentModel, ::testing::ValuesIn(INCONSISTENT),
                         [](const auto& info) { return std::string(info.param.name); });

// Well-formed models the interpreter refuses: what the runtime has no kernel for, graphs that
// read undefined tensors, shapes the operators cannot take.
// clang-format off
const std::vector<BadModel> UNSUPPORTED = {
    {"builtin", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 1});
        int out = w.Tensor("out", {1, 4, 4, 1});
        // A valid MIRROR_PAD: padding by one on each side turns 2 x 2 into the declared 4 x 4, so
        // the missing kernel is the reason for the refusal, not the shapes.
        w.Operator(100, {in, w.Int32Constant("p", {4, 2}, {0, 0, 1, 1, 1, 1, 0, 0})}, {out});
        w.Output(out);
     }, "operator 0 (MIRROR_PAD, version 1) is not supported"},
    {"builtin_past_the_name_table", [](ModelWriter& w) {
        int in = w.Input("in", {2});
        int out = w.Tensor("out", {2});
        // A code beyond the known names is printed as BUILTIN_400. The final 2 is the operator
        // version, which the message has to repeat.
        w.Operator(400, {in}, {out}, {}, 2);
        w.Output(out);
     }, "operator 0 (BUILTIN_400, version 2) is not supported"},
    {"custom", [](ModelWriter& w) {
        int in = w.Input("in", {2});
        int out = w.Tensor("out", {2});
        // Code 32 marks a custom operator, identified by its name string instead of its number.
        w.Operator(32, {in}, {out}, {}, 1, "Sparkle");
        w.Output(out);
     }, "operator 0 (custom operator 'Sparkle', version 1) is not supported"},
    {"fused_activation_on_concatenation", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2});
        // Without the relu this graph runs, as the fallback test further down shows.
        w.Output(w.Concatenation({in, in}, 1, Activation::relu));
     }, "operator 0 (CONCATENATION, version 1) with a fused activation is not supported"},
    {"reads_a_tensor_no_operator_wrote", [](ModelWriter& w) {
        int in = w.Input("in", {2});
        // The orphan tensor has neither constant data nor an operator that writes it, so its
        // contents would be undefined when ADD reads them.
        w.Output(w.Add(in, w.Tensor("orphan", {2})));
     }, "operator 0 (ADD) reads tensor 1 before any operator writes it"},
    {"shapes_the_operator_cannot_take", [](ModelWriter& w) {
        // The filter expects 2 input channels, the image has 3.
        int in = w.Input("in", {1, 4, 4, 3});
        // 3 input channels are not a multiple of the filter's 2, so reading this as a grouped
        // convolution fails too.
        w.Output(w.Conv2D(in, w.Constant("f", {1, 1, 1, 2}, {1, 1}), w.Constant("b", {1}, {0}), {}));
     }, "operator 0 (CONV_2D): filter [1, 1, 1, 2]"},
    {"grouped_filter_that_splits_no_output_evenly", [](ModelWriter& w) {
        // Two groups of two input channels cannot share three outputs.
        int in = w.Input("in", {1, 2, 2, 4});
        // The 4 input channels divide into groups of 2, so the input side is fine; it is the 3
        // outputs that two groups cannot share.
        w.Output(w.Conv2D(in, w.Constant("f", {3, 1, 1, 2}, std::vector<float>(6, 1.0f)),
                          w.Constant("b", {3}, {0, 0, 0}), {}));
     }, "operator 0 (CONV_2D): filter [3, 1, 1, 2] does not take the 4 input channels"},
    {"convolution_without_bias", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 1});
        w.Output(w.Conv2D(in, w.Constant("f", {1, 1, 1, 1}, {1}), -1, {}));
     }, "operator 0 (CONV_2D): has no bias"},
    {"runs_that_would_take_too_long", [](ModelWriter& w) {
        // 128 x 128 x 256 outputs of 3 x 3 x 64 taps: 2.4 billion multiply-adds per run.
        int in = w.Input("in", {1, 128, 128, 64});
        int f = w.Constant("f", {256, 3, 3, 64}, std::vector<float>(256 * 9 * 64, 0.0f));
        // 128 * 128 * 256 * 576 is 2,415,919,104, just above the limit of 2^31 = 2,147,483,648.
        // The weights are all zero, since the refusal comes from the shapes before anything runs.
        w.Output(w.Conv2D(in, f, w.Constant("b", {256}, std::vector<float>(256, 0.0f)), {}));
     }, "one run of the model would take more than 2147483648 operations"},
    {"quantized_input_to_a_float_kernel", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2});
        int q = w.RawConstant("q", {2, 2}, kTfLiteInt8, {1, 2, 3, 4});
        int out = w.Tensor("out", {1, 2});
        // Code 9 is FULLY_CONNECTED. Its int8 weights hold four bytes for their 2 x 2 shape, so
        // the file is consistent and it is the element type that gets refused.
        w.Operator(9, {in, q}, {out}, FullyConnectedOptions{});
        w.Output(out);
     }, "weights 'q' is int8, expected float32"},
    {"weights_named_with_a_nul_byte", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2});
        // Four characters: q, NUL, the control character 0x1f and z. Both unprintable ones have to
        // appear escaped in the message.
        int q = w.RawConstant(std::string("q\0\x1fz", 4), {2, 2}, kTfLiteInt8, {1, 2, 3, 4});
        int out = w.Tensor("out", {1, 2});
        w.Operator(9, {in, q}, {out}, FullyConnectedOptions{});
        w.Output(out);
     }, "weights 'q\\x00\\x1fz' is int8, expected float32"},
};
// clang-format on

class UnsupportedModel : public ::testing::TestWithParam<BadModel> {};

TEST_P(UnsupportedModel, InterpreterIsRefusedWithOneLineNamingIt) {
    ModelWriter w;
    GetParam().build(w);
    auto bytes = w.Finish();
    auto model = Load(bytes);
    // Loading has to succeed here; this is what separates the table from the inconsistent files
    // above.
    ASSERT_NE(model, nullptr) << "an unsupported operator is still a readable model";
    // Capturing starts after the model is loaded, so the count below covers just the interpreter's
    // creation.
    Engine::LogCapture log;
    InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), nullptr));
    EXPECT_EQ(interpreter, nullptr);
    // Exactly one error line: a refusal repeated by an outer layer, or a second complaint about
    // the same graph, fails here.
    EXPECT_EQ(log.Count(Engine::LogLevel::error), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, GetParam().logged)) << log.Dump();
}

INSTANTIATE_TEST_SUITE_P(Models, UnsupportedModel, ::testing::ValuesIn(UNSUPPORTED),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives each test a fresh model and interpreter on default options. Members are destroyed in
// reverse order of declaration: interpreter, model, then the bytes the model was made from. Moving
// bytes_ below the others would free the buffer first.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = SmallClassifier();
        model_ = Load(bytes_);
        // An ASSERT in SetUp keeps the test body from running, so the tests can use both handles
        // without checking them.
        ASSERT_NE(model_, nullptr);
        interpreter_.reset(TfLiteInterpreterCreate(model_.get(), nullptr));
        ASSERT_NE(interpreter_, nullptr);
    }
    // Asks the interpreter anew on each call, so tests do not hold on to a tensor pointer across a
    // resize.
    TfLiteTensor* Input() { return TfLiteInterpreterGetInputTensor(interpreter_.get(), 0); }
    const TfLiteTensor* Output() { return TfLiteInterpreterGetOutputTensor(interpreter_.get(), 0); }

    std::vector<uint8_t> bytes_;
    ModelPtr model_;
    InterpreterPtr interpreter_;
};

TEST_F(Lifecycle, CopiesOfTheWrongSizeFailAndTouchNothing) {
    std::vector<float> image(16, 1.0f);
    // One float too few, then one too many: the size must match the tensor's 64 bytes exactly, and
    // a shorter copy is no more acceptable than a longer one.
    EXPECT_EQ(TfLiteTensorCopyFromBuffer(Input(), image.data(), 15 * sizeof(float)), kTfLiteError);
    EXPECT_EQ(TfLiteTensorCopyFromBuffer(Input(), image.data(), 17 * sizeof(float)), kTfLiteError);
    ASSERT_EQ(TfLiteTensorCopyFromBuffer(Input(), image.data(), 16 * sizeof(float)), kTfLiteOk);
    ASSERT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteOk);
    // -7 cannot come out of a softmax, so an entry that differs afterwards was written by the
    // refused copy.
    std::vector<float> scores(4, -7.0f);
    // The buffer has room for 4 floats but the output holds 3, so the refusal concerns the size
    // mismatch, not the space available.
    EXPECT_EQ(TfLiteTensorCopyToBuffer(Output(), scores.data(), 4 * sizeof(float)), kTfLiteError);
    EXPECT_EQ(scores, std::vector<float>(4, -7.0f));
    ASSERT_EQ(TfLiteTensorCopyToBuffer(Output(), scores.data(), 3 * sizeof(float)), kTfLiteOk);
    // Softmax scores add up to 1, which shows that the accepted copy delivered a real result.
    EXPECT_NEAR(scores[0] + scores[1] + scores[2], 1.0f, 1e-6f);
}

TEST_F(Lifecycle, ResizeNeedsAllocateBeforeInvoke) {
    Engine::LogCapture log;
    const int dims[4] = {2, 4, 4, 1};
    ASSERT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, dims, 4), kTfLiteOk);
    // The new shape is visible as soon as the resize returns, before any allocation.
    EXPECT_EQ(TfLiteTensorDim(Input(), 0), 2);
    // 2 * 4 * 4 * 1 floats of 4 bytes.
    EXPECT_EQ(TfLiteTensorByteSize(Input()), 128u);
    // After a change of shape, invoke has to fail until the tensors are allocated again.
    EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteError);
    EXPECT_TRUE(log.Contains("before the tensors were allocated")) << log.Dump();
    // The reshape to [1, 8] no longer fits two images: the graph refuses the new shape.
    EXPECT_EQ(TfLiteInterpreterAllocateTensors(interpreter_.get()), kTfLiteError);
    const int back[4] = {1, 4, 4, 1};
    // A failed allocation does not spoil the interpreter: restoring the old shape and allocating
    // again makes it usable.
    ASSERT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, back, 4), kTfLiteOk);
    ASSERT_EQ(TfLiteInterpreterAllocateTensors(interpreter_.get()), kTfLiteOk);
    std::vector<float> image(16, 0.5f);
    // The input is filled after allocating, because the allocation may give the tensor new memory.
    ASSERT_EQ(TfLiteTensorCopyFromBuffer(Input(), image.data(), 64), kTfLiteOk);
    EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteOk);
}

TEST_F(Lifecycle, ResizeToTheSameShapeKeepsTheAllocation) {
    const int dims[4] = {1, 4, 4, 1};
    void* before = TfLiteTensorData(Input());
    ASSERT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, dims, 4), kTfLiteOk);
    // The same address shows that nothing was reallocated.
    EXPECT_EQ(TfLiteTensorData(Input()), before);
    // Invoking works here without another allocate call, unlike after a real change of shape.
    EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteOk);
}

TEST_F(Lifecycle, BadResizesAreRefused) {
    const int negative[4] = {1, -4, 4, 1};
    // 0 * 16 has no elements; a dimension of zero is refused just like a negative one.
    const int zero[2] = {0, 16};
    const int fine[4] = {1, 4, 4, 1};
    EXPECT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, negative, 4), kTfLiteError);
    EXPECT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, zero, 2), kTfLiteError);
    // The shape is good, but the model has one input, so index 1 does not exist.
    EXPECT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 1, fine, 4), kTfLiteError);
    // A null pointer together with a count of 4 has to be caught before the dimensions are read.
    EXPECT_EQ(TfLiteInterpreterResizeInputTensor(interpreter_.get(), 0, nullptr, 4), kTfLiteError);
    // A refused resize must not mark the tensors as unallocated, or this invoke would fail.
    EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteOk)
        << "refused resizes change nothing";
}

TEST_F(Lifecycle, TheModelHandleMayGoBeforeTheInterpreter) {
    // Deletes the model handle while bytes_ stays alive, so the test covers the handle's lifetime
    // and says nothing about freeing the buffer early.
    model_.reset();
    std::vector<float> image(16, 1.0f);
    ASSERT_EQ(TfLiteTensorCopyFromBuffer(Input(), image.data(), 64), kTfLiteOk);
    EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_.get()), kTfLiteOk);
}

TEST(Handles, NullHandlesFailQuietly) {
    EXPECT_EQ(TfLiteInterpreterCreate(nullptr, nullptr), nullptr);
    EXPECT_EQ(TfLiteInterpreterGetInputTensorCount(nullptr), 0);
    EXPECT_EQ(TfLiteInterpreterGetInputTensor(nullptr, 0), nullptr);
    EXPECT_EQ(TfLiteInterpreterAllocateTensors(nullptr), kTfLiteError);
    EXPECT_EQ(TfLiteInterpreterInvoke(nullptr), kTfLiteError);
    EXPECT_EQ(TfLiteTensorCopyFromBuffer(nullptr, nullptr, 0), kTfLiteError);
    EXPECT_EQ(TfLiteTensorCopyToBuffer(nullptr, nullptr, 0), kTfLiteError);
    // The answer is -1, since 0 is the dimension count of a scalar.
    EXPECT_EQ(TfLiteTensorNumDims(nullptr), -1);
    // Both deletes accept null and do nothing; the test passes by getting past them.
    TfLiteModelDelete(nullptr);
    TfLiteInterpreterDelete(nullptr);
}

TEST(ModelBuffer, IsReadAtAnyAlignment) {
    auto bytes = SmallClassifier();
    // One byte in: the file and every constant in it land at odd addresses.
    std::vector<uint8_t> shifted(bytes.size() + 1);
    std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    // The buffer starts one byte into the vector, so a kernel that read constants through a plain
    // float pointer would make misaligned accesses.
    ModelPtr model(TfLiteModelCreate(shifted.data() + 1, bytes.size()));
    ASSERT_NE(model, nullptr);
    std::vector<float> image(16, 1.0f);
    // The expected scores come from the original buffer on the reference kernels.
    auto expected = InferenceTest::Run(bytes, {image}, Backend::reference);
    ASSERT_EQ(expected.error, "");
    // The single entry is null, so the body runs once, with default options. Another configuration
    // could be added to the list.
    for (TfLiteInterpreterOptions* options : {static_cast<TfLiteInterpreterOptions*>(nullptr)}) {
        InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), options));
        ASSERT_NE(interpreter, nullptr);
        TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter.get(), 0),
                                   image.data(), 64);
        ASSERT_EQ(TfLiteInterpreterInvoke(interpreter.get()), kTfLiteOk);
        std::vector<float> scores(3);
        TfLiteTensorCopyToBuffer(TfLiteInterpreterGetOutputTensor(interpreter.get(), 0),
                                 scores.data(), 12);
        // The two runs may use different backends, hence a tolerance instead of equality.
        EXPECT_LE(InferenceTest::MaxRelativeError(scores, expected.outputs[0].values), 1e-5f);
    }
}

TEST(ConverterLayout, ExternalBuffersAndExtrasRunLikeTheInlineFile) {
    std::mt19937 rng(8);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::vector<int32_t> shape;
        std::string description;
        // The same seed gives the same graph both times; just the file layout differs.
        auto plain = InferenceTest::RandomGraph(seed).Build(shape, description);
        // The second flag stores the constants after the flatbuffer, which is what the cut below
        // depends on.
        auto laidOut = InferenceTest::RandomGraph(seed, {true, true}).Build(shape, description);
        auto input =
            InferenceTest::RandomValues(rng, static_cast<size_t>(shape[1] * shape[2] * shape[3]));
        auto expected = InferenceTest::Run(plain, {input}, Backend::reference);
        // Layout and backend both differ from the expected run, so the tolerance is the wider 1e-4
        // used for comparing backends.
        auto actual = InferenceTest::Run(laidOut, {input}, Backend::automatic);
        SCOPED_TRACE("seed " + std::to_string(seed) + ":" + description);
        ASSERT_EQ(actual.error, "");
        EXPECT_LE(
            InferenceTest::MaxRelativeError(actual.outputs[0].values, expected.outputs[0].values),
            1e-4f);
        // Cutting the file inside the external data leaves constants outside it.
        Engine::LogCapture log;
        // The flatbuffer at the front stays whole and just the data after it loses its last 16
        // bytes, so the buffer ranges have to be checked against the file size.
        std::vector<uint8_t> cut(laidOut.begin(), laidOut.end() - 16);
        EXPECT_EQ(Load(cut), nullptr);
        EXPECT_TRUE(log.Contains("has contents outside the model buffer")) << log.Dump();
    }
}

TEST(ModelFile, IsReadIntoMemoryTheModelOwns) {
    auto bytes = SmallClassifier();
    std::string path = ::testing::TempDir() + "inference_model_file.tflite";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ModelPtr model(TfLiteModelCreateFromFile(path.c_str()));
    // The file is removed before an interpreter exists, so anything that opened it by its path
    // later on would fail.
    std::remove(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(InterpreterPtr(TfLiteInterpreterCreate(model.get(), nullptr)), nullptr);
    Engine::LogCapture log;
    // A missing file gives null, like a refused buffer.
    EXPECT_EQ(ModelPtr(TfLiteModelCreateFromFile("/nonexistent/model.tflite")), nullptr);
}

TEST(Fallback, IsLoggedOncePerInterpreter) {
    ModelWriter w;
    int in = w.Input("in", {1, 2});
    // Concatenation has a reference kernel but no XNNPACK node, so a default interpreter has to
    // fall back.
    w.Output(w.Concatenation({in, in}, 1));
    auto bytes = w.Finish();
    auto model = Load(bytes);
    // Capturing starts after loading, so the counts cover interpreters alone.
    Engine::LogCapture log;
    InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), nullptr));
    ASSERT_NE(interpreter, nullptr);
    const int dims[2] = {3, 2};
    // The resize and the allocation prepare the graph a second time, where the warning could be
    // repeated; the count below has to stay at 1.
    ASSERT_EQ(TfLiteInterpreterResizeInputTensor(interpreter.get(), 0, dims, 2), kTfLiteOk);
    ASSERT_EQ(TfLiteInterpreterAllocateTensors(interpreter.get()), kTfLiteOk);
    EXPECT_FALSE(UsesXnnpack(interpreter.get()));
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains("CONCATENATION has no XNNPACK node")) << log.Dump();
    InterpreterPtr second(TfLiteInterpreterCreate(model.get(), nullptr));
    // The capture still holds the first warning, so the second interpreter brings the total to 2.
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 2u) << "each interpreter says it once";
}

}  // namespace

namespace {

// Files the fuzzer once broke the runtime with (a crash, an abort inside XNNPACK): each must
// now end in a refusal or a finished run, on both backends.
TEST(FuzzRegressions, EveryFileIsRefusedOrRuns) {
    Engine::LogCapture log;
    size_t files = 0;
    // A relative path: the test has to start from the directory that contains fuzz/, and the
    // iterator throws when the folder is missing.
    for (const auto& entry : std::filesystem::directory_iterator("fuzz/inference/regressions")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        // Counted before loading, so refused files are included.
        ++files;
        ModelPtr model = Load(bytes);
        // Refusing the file is a valid end, and the same holds for the interpreter on either
        // backend.
        if (!model) continue;
        for (Backend backend : {Backend::reference, Backend::automatic}) {
            TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
            SetBackend(options, backend);
            InterpreterPtr interpreter(TfLiteInterpreterCreate(model.get(), options));
            TfLiteInterpreterOptionsDelete(options);
            if (!interpreter) continue;
            for (int32_t i = 0; i < TfLiteInterpreterGetInputTensorCount(interpreter.get()); ++i) {
                TfLiteTensor* input = TfLiteInterpreterGetInputTensor(interpreter.get(), i);
                // Sized from the tensor itself, since the model's input type and shape can be
                // anything. Zero bytes give every run the same defined input.
                std::vector<uint8_t> zeros(TfLiteTensorByteSize(input));
                EXPECT_EQ(TfLiteTensorCopyFromBuffer(input, zeros.data(), zeros.size()), kTfLiteOk);
            }
            // Once an interpreter exists, its run has to finish with success; an error status at
            // this point fails the test.
            EXPECT_EQ(TfLiteInterpreterInvoke(interpreter.get()), kTfLiteOk);
        }
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GE(files, 2u);
}

}  // namespace
