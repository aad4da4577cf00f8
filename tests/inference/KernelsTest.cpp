// Golden tables for single operators, each run on the reference kernels and on XNNPACK.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "inference/Float16.h"
#include "tests/inference/support/Harness.h"
#include "tools/tflite/ModelWriter.h"

namespace {

using namespace Inference;
using TfliteWriter::ModelWriter;

// Runs small operator graphs against tables of expected outputs, then checks the float16
// conversions and DEQUANTIZE. A row's build function writes a graph into a ModelWriter; the
// parameterised test finishes that into model bytes, runs them with the row's input on the
// reference backend and then on the automatic one, and compares shape, values and whether XNNPACK
// was used. The float16 tests call HalfToFloat and FloatToHalf directly, while the DEQUANTIZE test
// drives the C interface by hand, because its input is not float32.
struct Golden {
    const char* name;
    // Builds the graph on a writer with one input and marks its output.
    std::function<void(ModelWriter&)> build;
    // Flat values, last dimension varying fastest. Their count has to equal the element count of
    // the shape that build passes to Input.
    std::vector<float> input;
    // Shape of the output, not of the input; the input's shape is stated inside build.
    std::vector<int32_t> shape;
    // Compared with a relative tolerance of 1e-5, so constants such as 0.09003057f need about
    // float precision.
    std::vector<float> expected;
    // False for operators XNNPACK has no node for: that case must fall back.
    bool xnnpack = true;
};

// Counts up from start in steps of one: Iota(9) is 1 to 9 and Iota(16, -2) is -2 to 13. Whole
// numbers this small are exact in a float, so the tables built on them carry no rounding of their
// own.
std::vector<float> Iota(int n, float start = 1.0f) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = start + static_cast<float>(i);
    return v;
}

// One stride and one dilation serve both axes, so rows built with this helper are square in both;
// uneven strides need the options filled in directly.
Conv2DOptions Conv(Padding p, int stride = 1, Activation a = Activation::none, int dilation = 1) {
    Conv2DOptions o;
    o.padding = p, o.strideH = o.strideW = stride, o.activation = a,
    o.dilationH = o.dilationW = dilation;
    return o;
}

// The filter size and the stride are single numbers used for height and width alike.
Pool2DOptions Pool(Padding p, int filter, int stride, Activation a = Activation::none) {
    Pool2DOptions o;
    o.padding = p, o.filterH = o.filterW = filter, o.strideH = o.strideW = stride, o.activation = a;
    return o;
}

// clang-format off
const std::vector<Golden> GOLDENS = {
    {"conv_valid_with_bias", [](ModelWriter& w) {
        // The filter picks the top left and bottom right of each 2 x 2 window, and the bias adds
        // 1: the first output is 1 + 5 + 1 = 7, the last 5 + 9 + 1 = 15.
        int in = w.Input("in", {1, 3, 3, 1});
        int f = w.Constant("f", {1, 2, 2, 1}, {1, 0, 0, 1});
        int b = w.Constant("b", {1}, {1});
        w.Output(w.Conv2D(in, f, b, Conv(Padding::valid)));
     }, Iota(9), {1, 2, 2, 1}, {7, 9, 13, 15}},
    // Six input channels in three groups of two; each pair of output channels reads its own
    // pair of inputs.
    {"conv_grouped", [](ModelWriter& w) {
        // The filter's last dimension is 2 against 6 input channels, which is what makes three
        // groups. First output: inputs 1, 2, 7, 8 with weights 0.5, -1, 1.5, -2 sum to -7, and the
        // bias 0.5 gives -6.5.
        int in = w.Input("in", {1, 2, 2, 6});
        std::vector<float> k(24);
        // Weights run 0.5, -1, 1.5, -2 and so on. No two are equal, so reading a neighbouring
        // group's weights shifts the sums.
        for (int i = 0; i < 24; ++i) k[i] = (i % 2 ? -0.5f : 0.5f) * static_cast<float>(i + 1);
        int f = w.Constant("f", {6, 1, 2, 2}, k);
        int b = w.Constant("b", {6}, {0.5f, -1, 0, 1, 2, -2});
        w.Output(w.Conv2D(in, f, b, Conv(Padding::valid)));
     }, Iota(24), {1, 2, 1, 6},
     {-6.5f, -12, -17, -20, -25, -33, -18.5f, -24, -29, -32, -37, -45}},
    {"conv_same_pads_after", [](ModelWriter& w) {
        // A 2 x 2 filter at stride 1 needs one row and one column of padding to keep 3 x 3, and
        // they go at the bottom and right. The first output is therefore 1 + 5 = 6 and the last
        // column's first is 3 + 0 = 3; padding in front would make the first output 1.
        int in = w.Input("in", {1, 3, 3, 1});
        int f = w.Constant("f", {1, 2, 2, 1}, {1, 0, 0, 1});
        w.Output(w.Conv2D(in, f, w.Constant("b", {1}, {0}), Conv(Padding::same)));
     }, Iota(9), {1, 3, 3, 1}, {6, 8, 3, 12, 14, 6, 7, 8, 9}},
    {"conv_two_channels_out_ohwi", [](ModelWriter& w) {
        // Output channel 0 sums both input channels, channel 1 takes their difference.
        int in = w.Input("in", {1, 1, 2, 2});
        // The output channel comes first in the filter shape, so the weights are {1, 1} for output
        // 0 and {1, -1} for output 1. The pixel (3, 5) gives 8 and -2.
        int f = w.Constant("f", {2, 1, 1, 2}, {1, 1, 1, -1});
        w.Output(w.Conv2D(in, f, w.Constant("b", {2}, {0, 0}), Conv(Padding::valid)));
     }, {1, 2, 3, 5}, {1, 1, 2, 2}, {3, -1, 8, -2}},
    {"conv_stride2_relu6", [](ModelWriter& w) {
        // With a 1 x 1 filter of weight 1, stride 2 just samples rows and columns 0 and 2: -2, 0,
        // 6 and 8. The fused relu6 clamps these to 0, 0, 6, 6, so both of its bounds are used.
        int in = w.Input("in", {1, 4, 4, 1});
        int f = w.Constant("f", {1, 1, 1, 1}, {1});
        w.Output(w.Conv2D(in, f, w.Constant("b", {1}, {0}), Conv(Padding::valid, 2, Activation::relu6)));
     }, Iota(16, -2), {1, 2, 2, 1}, {0, 0, 6, 6}},
    {"conv_dilated", [](ModelWriter& w) {
        // Dilation 2 stretches the 2 x 2 filter over (2 - 1) * 2 + 1 = 3 cells each way, leaving
        // one output that adds the four corners of the image.
        int in = w.Input("in", {1, 3, 3, 1});
        int f = w.Constant("f", {1, 2, 2, 1}, {1, 1, 1, 1});
        w.Output(w.Conv2D(in, f, w.Constant("b", {1}, {0}), Conv(Padding::valid, 1, Activation::none, 2)));
     }, Iota(9), {1, 1, 1, 1}, {1 + 3 + 7 + 9}},
    {"conv_float16_weights", [](ModelWriter& w) {
        // These weights and biases are exact in half precision, so storing them as float16 costs
        // no accuracy: 4 * 0.5 + 8 * 0.25 + 0.125 = 4.125, and 4 * -2 + 8 * 1 = 0.
        int in = w.Input("in", {1, 1, 1, 2});
        int f = w.HalfConstant("f", {2, 1, 1, 2}, {0.5f, 0.25f, -2.0f, 1.0f});
        int b = w.HalfConstant("b", {2}, {0.125f, 0});
        w.Output(w.Conv2D(in, f, b, Conv(Padding::valid)));
     }, {4, 8}, {1, 1, 1, 2}, {4.125f, 0}},
    {"depthwise_multiplier2", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 2});
        // [1, h, w, in * multiplier]: channel 0 feeds outputs 0 and 1, channel 1 outputs 2 and 3.
        int f = w.Constant("f", {1, 2, 2, 4}, {1, 0, 1, 0,  1, 0, 0, 1,  1, 1, 1, 0,  1, 0, 0, 1});
        // The bias on output 3 alone shows that biases go by output channel, not input channel:
        // channel 1 contributes 20 + 40, and 100 more makes 160.
        int b = w.Constant("b", {4}, {0, 0, 0, 100});
        DepthwiseConv2DOptions o;
        o.padding = Padding::valid, o.depthMultiplier = 2;
        w.Output(w.DepthwiseConv2D(in, f, b, o));
     }, {1, 10, 2, 20, 3, 30, 4, 40}, {1, 1, 1, 4}, {10, 3, 40, 160}},
    {"depthwise_same_relu", [](ModelWriter& w) {
        // Just the centre tap is set, to -1, so the graph negates its input and relu then drops
        // the negatives: 1, -2, 3, -4 becomes 0, 2, 0, 4. A wrong padding offset would move the
        // centre onto another pixel.
        int in = w.Input("in", {1, 2, 2, 1});
        int f = w.Constant("f", {1, 3, 3, 1}, {0, 0, 0, 0, -1, 0, 0, 0, 0});
        DepthwiseConv2DOptions o;
        o.padding = Padding::same, o.activation = Activation::relu;
        // The -1 in place of a tensor index means no bias. The depthwise and fully connected
        // kernels accept that, whereas CONV_2D without a bias is refused.
        w.Output(w.DepthwiseConv2D(in, f, -1, o));
     }, {1, -2, 3, -4}, {1, 2, 2, 1}, {0, 2, 0, 4}},
    {"fully_connected_rows_bias", [](ModelWriter& w) {
        // Weights are laid out one row per output: for the input row (1, 2, 3), 1 - 3 + 0.5 = -1.5
        // and 1 + 2 + 3 - 0.5 = 5.5.
        int in = w.Input("in", {2, 3});
        int wt = w.Constant("w", {2, 3}, {1, 0, -1, 1, 1, 1});
        int b = w.Constant("b", {2}, {0.5f, -0.5f});
        w.Output(w.FullyConnected(in, wt, b));
     }, {1, 2, 3, 4, 5, 6}, {2, 2}, {-1.5f, 5.5f, -1.5f, 14.5f}},
    {"fully_connected_flattens_4d", [](ModelWriter& w) {
        // The weights take 4 values, so the whole 1 x 2 x 1 x 2 input becomes one row: 1 + 2 + 3 -
        // 8 = -2, which relu turns into 0.
        int in = w.Input("in", {1, 2, 1, 2});
        int wt = w.Constant("w", {1, 4}, {1, 2, 3, 4});
        FullyConnectedOptions o;
        o.activation = Activation::relu;
        w.Output(w.FullyConnected(in, wt, -1, o));
     }, {1, 1, 1, -2}, {1, 1}, {0}},
    {"fully_connected_keep_dims", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2});
        int wt = w.Constant("w", {3, 2}, {1, 0, 0, 1, 1, 1});
        FullyConnectedOptions o;
        // Keeps the leading dimensions 1 and 2 and replaces just the last one, 2 by 3. The first
        // two weight rows copy the inputs and the third adds them: (3, 4) gives 3, 4, 7.
        o.keepNumDims = true;
        w.Output(w.FullyConnected(in, wt, -1, o));
     }, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3, 3, 4, 7}},
    {"max_pool_2x2_stride2", [](ModelWriter& w) {
        int in = w.Input("in", {1, 4, 4, 1});
        w.Output(w.MaxPool2D(in, Pool(Padding::valid, 2, 2)));
     }, Iota(16), {1, 2, 2, 1}, {6, 8, 14, 16}},
    {"max_pool_same_ignores_padding", [](ModelWriter& w) {
        // The inputs are all negative, so a padding cell counted as zero would win the maximum.
        // The right window holds just -7 and -4 and has to answer -4, not 0.
        int in = w.Input("in", {1, 3, 3, 1});
        w.Output(w.MaxPool2D(in, Pool(Padding::same, 2, 2)));
     }, Iota(9, -9), {1, 2, 2, 1}, {-5, -4, -2, -1}},
    {"average_pool_same_counts_valid_cells", [](ModelWriter& w) {
        // The divisor is the number of real cells under the window: (3 + 6) / 2 = 4.5 on the right
        // edge and 9 / 1 in the corner. Dividing by the full window of 4 would give 2.25 in both
        // places.
        int in = w.Input("in", {1, 3, 3, 1});
        w.Output(w.AveragePool2D(in, Pool(Padding::same, 2, 2)));
     }, Iota(9), {1, 2, 2, 1}, {3, 4.5f, 7.5f, 9}},
    {"average_pool_channels_relu", [](ModelWriter& w) {
        // Channels are averaged apart, 2.5 and -2.5, and relu acts on the averages.
        int in = w.Input("in", {1, 2, 2, 2});
        w.Output(w.AveragePool2D(in, Pool(Padding::valid, 2, 1, Activation::relu)));
     }, {1, -1, 2, -2, 3, -3, 4, -4}, {1, 1, 1, 2}, {2.5f, 0}},
    {"mean_spatial_keep_dims", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2, 2, 2});
        w.Output(w.Mean(in, {1, 2}, true));
     }, Iota(8), {1, 1, 1, 2}, {4, 5}},
    {"mean_spatial_drop_dims", [](ModelWriter& w) {
        // The axes are given in descending order; the result has to match the ascending row above,
        // except that the two reduced dimensions vanish from the shape.
        int in = w.Input("in", {1, 2, 2, 2});
        w.Output(w.Mean(in, {2, 1}, false));
     }, Iota(8), {1, 2}, {4, 5}},
    {"mean_last_axis", [](ModelWriter& w) {
        // A negative axis counts from the end, so -1 is the axis of length 3 here: (1 + 2 + 3) / 3
        // = 2.
        int in = w.Input("in", {2, 3});
        w.Output(w.Mean(in, {-1}, false));
     }, Iota(6), {2}, {2, 5}, false},
    {"add_broadcast_row", [](ModelWriter& w) {
        // A shape of fewer dimensions is aligned from the right, so the three constants repeat for
        // both rows.
        int in = w.Input("in", {2, 3});
        int c = w.Constant("c", {3}, {10, 20, 30});
        w.Output(w.Add(in, c));
     }, Iota(6), {2, 3}, {11, 22, 33, 14, 25, 36}},
    {"add_same_shape_relu", [](ModelWriter& w) {
        // The same tensor serves as both operands, which doubles it before relu: -1 gives -2 and
        // then 0, 4 gives 8.
        int in = w.Input("in", {4});
        w.Output(w.Add(in, in, Activation::relu));
     }, {-1, 2, -3, 4}, {4}, {0, 4, 0, 8}},
    {"mul_broadcast_column_relu_n1_to_1", [](ModelWriter& w) {
        // The {2, 1} constant stretches along the columns: row 0 is halved and row 1 negated. The
        // fused activation clamps 4 * 0.5 = 2 to 1.
        int in = w.Input("in", {2, 2});
        int c = w.Constant("c", {2, 1}, {0.5f, -1});
        w.Output(w.Mul(in, c, Activation::reluN1To1));
     }, {1, 4, 0.5f, -0.25f}, {2, 2}, {0.5f, 1, -0.5f, 0.25f}},
    {"reshape_infers_dimension", [](ModelWriter& w) {
        // The -1 is worked out from the element count: 6 / 2 = 3.
        int in = w.Input("in", {1, 2, 3});
        w.Output(w.Reshape(in, {-1, 2}));
     }, Iota(6), {3, 2}, Iota(6)},
    {"softmax_rows", [](ModelWriter& w) {
        // Each row is normalised by itself, so the row of zeros gives thirds whatever the first
        // row holds.
        int in = w.Input("in", {2, 3});
        w.Output(w.Softmax(in));
     }, {1, 2, 3, 0, 0, 0}, {2, 3},
     {0.09003057f, 0.24472847f, 0.66524096f, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
    {"softmax_beta", [](ModelWriter& w) {
        // Beta scales the logits before the exponential: 0 and 2 become 0 and 1, and e / (1 + e)
        // is 0.731.
        int in = w.Input("in", {1, 2});
        w.Output(w.Softmax(in, 0.5f));
     }, {0, 2}, {1, 2}, {0.26894142f, 0.73105858f}},
    {"softmax_negative_beta_rows", [](ModelWriter& w) {
        // A negative beta reverses the ranking, so the first row is the softmax_rows answer read
        // backwards.
        int in = w.Input("in", {2, 3});
        w.Output(w.Softmax(in, -1.0f));
     }, {1, 2, 3, 0, 0, 0}, {2, 3},
     {0.66524096f, 0.24472847f, 0.09003057f, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
    // Logits times beta pass the float range: the largest logit still takes it all.
    {"softmax_beta_past_the_float_range", [](ModelWriter& w) {
        // 4 * 1e38 is above the largest float, about 3.4e38, so a plain product becomes infinity,
        // and infinity minus infinity is NaN.
        int in = w.Input("in", {1, 3});
        w.Output(w.Softmax(in, 1e38f));
     }, {1, 4, -4}, {1, 3}, {0, 1, 0}},
    // The beta softmax after a convolution: the whole graph stays on XNNPACK.
    {"conv_then_softmax_beta", [](ModelWriter& w) {
        // The convolution turns x into the pair (x, -x). For x = 2, beta 0.5 leaves 1 and -1, and
        // 1 / (1 + e^-2) is 0.8808.
        int in = w.Input("in", {1, 1, 2, 1});
        int f = w.Constant("f", {2, 1, 1, 1}, {1, -1});
        int x = w.Conv2D(in, f, w.Constant("b", {2}, {0, 0}), Conv(Padding::valid));
        w.Output(w.Softmax(w.Reshape(x, {2, 2}), 0.5f));
     }, {0, 2}, {2, 2}, {0.5f, 0.5f, 0.88079708f, 0.11920292f}},
    {"pad_spatial", [](ModelWriter& w) {
        // Pairs are (before, after) for each dimension: one row of zeros above and one column to
        // the right.
        int in = w.Input("in", {1, 2, 2, 1});
        w.Output(w.Pad(in, {{0, 0}, {1, 0}, {0, 1}, {0, 0}}));
     }, {1, 2, 3, 4}, {1, 3, 3, 1}, {0, 0, 0, 1, 2, 0, 3, 4, 0}},
    {"concatenation_channels", [](ModelWriter& w) {
        // Joining on the last axis interleaves the operands pixel by pixel: 1 is followed by -1
        // and 5, then -2 by 6 and -7.
        int in = w.Input("in", {1, 2, 1});
        int c = w.Constant("c", {1, 2, 2}, {-1, 5, 6, -7});
        w.Output(w.Concatenation({in, c}, -1));
     }, {1, -2}, {1, 2, 3}, {1, -1, 5, -2, 6, -7}, false},
    {"concatenation_rows", [](ModelWriter& w) {
        int in = w.Input("in", {1, 2});
        int c = w.Constant("c", {2, 2}, {3, 4, 5, 6});
        w.Output(w.Concatenation({in, c}, 0));
     }, {1, 2}, {3, 2}, Iota(6), false},
    {"relu", [](ModelWriter& w) {
        w.Output(w.Unary(BuiltinOperator::relu, w.Input("in", {3})));
     }, {-1, 0, 2}, {3}, {0, 0, 2}},
    {"relu6", [](ModelWriter& w) {
        w.Output(w.Unary(BuiltinOperator::relu6, w.Input("in", {3})));
     }, {-1, 3, 7}, {3}, {0, 3, 6}},
    {"logistic", [](ModelWriter& w) {
        w.Output(w.Unary(BuiltinOperator::logistic, w.Input("in", {3})));
     }, {0, 2, -2}, {3}, {0.5f, 0.88079708f, 0.11920292f}},
};
// clang-format on

void PrintTo(const Golden& g, std::ostream* os) {
    *os << g.name;
}

class KernelGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(KernelGolden, BothBackendsMatchTheTable) {
    const Golden& g = GetParam();
    ModelWriter writer;
    g.build(writer);
    std::vector<uint8_t> model = writer.Finish();
    Engine::LogCapture log;
    // The reference backend goes first; if it reports an error, the assertion ends the test before
    // XNNPACK is tried.
    for (Backend backend : {Backend::reference, Backend::automatic}) {
        auto result = InferenceTest::Run(model, {g.input}, backend);
        const char* which = backend == Backend::reference ? "reference" : "XNNPACK";
        ASSERT_EQ(result.error, "") << which << "\n" << log.Dump();
        ASSERT_EQ(result.outputs.size(), 1u);
        EXPECT_EQ(result.outputs[0].shape, g.shape) << which;
        EXPECT_LE(InferenceTest::MaxRelativeError(result.outputs[0].values, g.expected), 1e-5f)
            << which << " gave " << InferenceTest::Describe(result.outputs[0].values)
            << " expected " << InferenceTest::Describe(g.expected);
        if (backend == Backend::automatic) {
            // Checked in both directions: a supported operator that falls back fails here, and so
            // does a row marked false that XNNPACK starts to accept.
            EXPECT_EQ(result.usedXnnpack, g.xnnpack) << log.Dump();
        }
    }
}

// Row names become test names, so they have to be unique and hold just letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Goldens, KernelGolden, ::testing::ValuesIn(GOLDENS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A float represents each half exactly, so converting there and back must return the same 16 bits,
// including the sign of zero. The counter is 32 bits wide because a 16-bit one would wrap at
// 0xffff and loop forever.
TEST(Float16, EveryHalfSurvivesARoundTrip) {
    for (uint32_t h = 0; h <= 0xffff; ++h) {
        float f = Inference::HalfToFloat(static_cast<uint16_t>(h));
        // NaN compares unequal to itself and its payload bits may change on the way, so these
        // patterns need only come back as some NaN.
        if (std::isnan(f)) {
            EXPECT_TRUE(std::isnan(Inference::HalfToFloat(Inference::FloatToHalf(f)))) << h;
            continue;
        }
        ASSERT_EQ(Inference::FloatToHalf(f), h) << "half " << h << " read as " << f;
    }
}

// Ties go to the neighbour whose last bit is zero. 65520 lies halfway between 65504, the largest
// finite half, and 65536, which a half cannot hold, so it becomes infinity, 0x7c00.
TEST(Float16, RoundsToNearestEvenAndSaturatesToInfinity) {
    // clang-format off
    const std::pair<float, uint16_t> cases[] = {
        {1.0f, 0x3c00}, {-2.0f, 0xc000}, {65504.0f, 0x7bff}, {65520.0f, 0x7c00}, {1e10f, 0x7c00},
        {1.0f + 1.0f / 2048, 0x3c00},        // halfway between 1 and the next half: even
        {1.0f + 3.0f / 2048, 0x3c02},        // halfway, rounds up to even
        {5.9604645e-8f, 0x0001},             // smallest subnormal
        {2.9802322e-8f, 0x0000},             // half of it: even, zero
        {1e-12f, 0x0000}, {-0.0f, 0x8000},
    };
    // clang-format on
    for (auto [f, h] : cases) EXPECT_EQ(Inference::FloatToHalf(f), h) << f;
}

// DEQUANTIZE of a float16 tensor computed at run time (a graph input) runs on the reference
// kernel whichever backend was asked: XNNPACK only takes constant float16 weights.
TEST(Dequantize, ConvertsAFloat16InputOnBothBackends) {
    ModelWriter w;
    int in = w.Input("halves", {4}, kTfLiteFloat16);
    int out = w.Tensor("floats", {4});
    // Code 6 is DEQUANTIZE. Its output tensor is declared by hand above, with the float type and
    // the same shape as the input.
    w.Operator(6, {in}, {out});
    w.Output(out);
    auto bytes = w.Finish();
    const uint16_t halves[4] = {0x3c00, 0xc000, 0x0001, 0x7bff};
    for (Backend backend : {Backend::reference, Backend::automatic}) {
        Engine::LogCapture log;
        TfLiteModel* model = TfLiteModelCreate(bytes.data(), bytes.size());
        ASSERT_NE(model, nullptr);
        TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
        SetBackend(options, backend);
        TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, options);
        // The options are needed just for the create call; the interpreter goes on being used
        // after they are deleted.
        TfLiteInterpreterOptionsDelete(options);
        ASSERT_NE(interpreter, nullptr) << log.Dump();
        EXPECT_FALSE(UsesXnnpack(interpreter));
        ASSERT_EQ(
            TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter, 0), halves, 8),
            kTfLiteOk);
        ASSERT_EQ(TfLiteInterpreterInvoke(interpreter), kTfLiteOk);
        float floats[4];
        ASSERT_EQ(
            TfLiteTensorCopyToBuffer(TfLiteInterpreterGetOutputTensor(interpreter, 0), floats, 16),
            kTfLiteOk);
        // Exact comparison is right here, since widening a half to a float never rounds, not even
        // for the subnormal.
        EXPECT_EQ(floats[0], 1.0f);
        EXPECT_EQ(floats[1], -2.0f);
        EXPECT_EQ(floats[2], 5.9604645e-8f);
        EXPECT_EQ(floats[3], 65504.0f);
        TfLiteInterpreterDelete(interpreter);
        TfLiteModelDelete(model);
    }
}

}  // namespace
