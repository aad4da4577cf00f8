/*
 * Grows a graph as a chain: each step draws a layer, appends it to the shared `writer_` and hands
 * back the tensor index that the next step reads. Shapes are read back from the writer as the
 * chain grows, so kernels and weights fit what earlier layers left. The random choices all come
 * from the one `rng_`, so adding or moving a draw can change everything drawn after it for a given
 * seed.
 */
#include "tests/inference/support/RandomGraph.h"

#include "tests/inference/support/Harness.h"

namespace InferenceTest {

using namespace Inference;

std::vector<uint8_t> RandomGraph::Build(std::vector<int32_t>& inputShape,
                                        std::string& description) {
    int32_t h = Pick(3, 12), w = Pick(3, 12), c = Pick(1, 4);
    inputShape = {1, h, w, c};
    int32_t x = writer_.Input("image", inputShape);
    int32_t layers = Pick(1, 5);
    // Layer reads height, width and channels from dimensions 1 to 3, so the heads that flatten or
    // reduce come after this loop.
    for (int32_t i = 0; i < layers; ++i) x = Layer(x, description);
    switch (Pick(0, 2)) {
        case 0: {
            // Flatten, dense, softmax: the classifier head.
            int32_t flat = writer_.Reshape(x, {1, -1});
            // An `x` of {1, 4, 4, 3} flattens to {1, 48}, so the weights become {units, 48}.
            int32_t depth = writer_.Shape(flat)[1], units = Pick(2, 6);
            // About half of these heads pass -1 in place of a bias tensor.
            x = writer_.FullyConnected(flat, Weights({units, depth}),
                                       Pick(0, 1) ? Weights({units}) : -1,
                                       FullyConnectedOptions{RandomActivation(), false});
            x = writer_.Softmax(x);
            description += " dense softmax";
            break;
        }
        case 1:
            // Axes 1 and 2 are height and width, which leaves one average per channel.
            x = writer_.Mean(x, {1, 2}, Pick(0, 1) == 1);
            description += " mean";
            break;
        default:
            break;
    }
    writer_.Output(x);
    return writer_.Finish();
}

// Both ends are included, so Pick(0, 3) == 0 holds one time in four.
int32_t RandomGraph::Pick(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
}

Activation RandomGraph::RandomActivation() {
    static const Activation all[] = {Activation::none, Activation::relu, Activation::relu6,
                                     Activation::reluN1To1};
    // The upper bound must follow the length of `all`.
    return all[Pick(0, 3)];
}

// Float32 or float16 weights, at random.
int32_t RandomGraph::Weights(std::vector<int32_t> shape) {
    // The element count is the product of the dimensions: {2, 3, 3, 4} needs 72 values.
    size_t n = 1;
    for (int32_t d : shape) n *= static_cast<size_t>(d);
    auto values = InferenceTest::RandomValues(rng_, n, -0.5f, 0.5f);
    // The running counter gives each constant its own name: w0, w1 and so on.
    std::string name = "w" + std::to_string(counter_++);
    return Pick(0, 3) == 0 ? writer_.HalfConstant(name, shape, values)
                           : writer_.Constant(name, shape, values);
}

int32_t RandomGraph::Layer(int32_t x, std::string& description) {
    const auto& s = writer_.Shape(x);
    int32_t h = s[1], w = s[2], c = s[3];
    Padding padding = Pick(0, 1) ? Padding::same : Padding::valid;
    // Convolution and pooling own two of the eight numbers each, so they are drawn twice as often
    // as the other layers.
    switch (Pick(0, 7)) {
        case 0:
        case 1: {
            Conv2DOptions o;
            int32_t k = Pick(1, 3);
            o.padding = padding, o.activation = RandomActivation();
            o.strideH = Pick(1, 2), o.strideW = Pick(1, 2);
            if (Pick(0, 3) == 0) o.dilationH = o.dilationW = 2;
            // A dilated kernel spans (k - 1) * dilation + 1 pixels: 3 with dilation 2 spans 5. On
            // a height of 4 valid padding would leave no output, so it falls back to same.
            if (padding == Padding::valid &&
                (h < (k - 1) * o.dilationH + 1 || w < (k - 1) * o.dilationW + 1))
                o.padding = Padding::same;
            int32_t out = Pick(1, 6);
            description += " conv" + std::to_string(k);
            return writer_.Conv2D(x, Weights({out, k, k, c}), Weights({out}), o);
        }
        case 2: {
            DepthwiseConv2DOptions o;
            int32_t k = Pick(1, 3), m = Pick(1, 2);
            // Earlier layers can shrink the image below the kernel: a height of 3 after a valid
            // 3x3 convolution is 1. Pooling below guards against the same case.
            o.padding = k > std::min(h, w) ? Padding::same : padding;
            o.activation = RandomActivation(), o.depthMultiplier = m;
            o.strideH = o.strideW = Pick(1, 2);
            description += " depthwise" + std::to_string(k);
            return writer_.DepthwiseConv2D(x, Weights({1, k, k, c * m}), Weights({c * m}), o);
        }
        case 3:
        case 4: {
            Pool2DOptions o;
            o.filterH = o.filterW = Pick(2, 3);
            o.strideH = o.strideW = Pick(1, 2);
            o.padding = o.filterH > std::min(h, w) ? Padding::same : padding;
            o.activation = RandomActivation();
            bool max = Pick(0, 1) == 1;
            description += max ? " maxpool" : " avgpool";
            return max ? writer_.MaxPool2D(x, o) : writer_.AveragePool2D(x, o);
        }
        case 5:
            description += " pad";
            // Only height and width grow, by up to 2 on each side; batch and channels keep their
            // size.
            return writer_.Pad(
                x, {{0, 0}, {Pick(0, 2), Pick(0, 2)}, {Pick(0, 2), Pick(0, 2)}, {0, 0}});
        case 6: {
            description += " add";
            // Either a constant of one value per channel, broadcast over the image, or `x` added
            // to itself.
            int32_t other = Pick(0, 1) ? Weights({c}) : x;
            return writer_.Add(x, other, RandomActivation());
        }
        default: {
            // The text also decides the graph: the final 'c' of "mul-logistic" is what appends the
            // logistic below, so rewording it can change the layers built.
            description += Pick(0, 1) ? " mul" : " mul-logistic";
            int32_t y = writer_.Mul(x, Weights({1, 1, 1, c}), RandomActivation());
            return description.back() == 'c' ? writer_.Unary(BuiltinOperator::logistic, y) : y;
        }
    }
}

}  // namespace InferenceTest
