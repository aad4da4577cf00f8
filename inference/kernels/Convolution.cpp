// CONV_2D and DEPTHWISE_CONV_2D over NHWC tensors. Filters use the model format's layouts:
// convolution [out, height, width, in / groups], depthwise [1, height, width, in * multiplier].
// A convolution whose filter takes a divisor of the input channels is grouped: each group of
// output channels reads its own slice of the input channels.
#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Geometry that Prepare works out once and Invoke reads for every pixel. PrepareWindow fills all
// of it except outC, which each operator sets itself because the two filter layouts keep the
// output channels in different dimensions.
struct Window {
    int32_t batches = 0, inH = 0, inW = 0, inC = 0;
    int32_t outH = 0, outW = 0, outC = 0;
    int32_t kH = 0, kW = 0;
    int32_t strideH = 1, strideW = 1, dilationH = 1, dilationW = 1;
    int32_t padTop = 0, padLeft = 0;
    float lo = 0, hi = 0;
};

// Shared checks of both operators: input, filter and bias types and ranks, the spatial window.
template <class Options>
bool PrepareWindow(const Node& node, const Options& o, Window& w, std::string& error) {
    Padding padding = o.padding;
    int32_t strideH = o.strideH, strideW = o.strideW, dilationH = o.dilationH,
            dilationW = o.dilationW;
    // Must come first: the lines below dereference inputs 0 and 1 and output 0, which this call
    // proves present. The third input, the bias, may be absent or null at this point.
    if (!CheckArity(node, 2, 3, 1, error)) return false;
    const Tensor& input = *node.inputs[0];
    const Tensor& filter = *node.inputs[1];
    if (!CheckType(input, kTfLiteFloat32, "input", error) ||
        !CheckType(filter, kTfLiteFloat32, "filter", error) ||
        !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error) ||
        !CheckRank(input, 4, "input", error) || !CheckRank(filter, 4, "filter", error)) {
        return false;
    }
    w.batches = input.dims[0], w.inH = input.dims[1], w.inW = input.dims[2], w.inC = input.dims[3];
    // Both filter layouts hold height and width at indexes 1 and 2, so this is the part of the
    // filter shape that can be read without knowing the operator.
    w.kH = filter.dims[1], w.kW = filter.dims[2];
    w.strideH = strideH, w.strideW = strideW, w.dilationH = dilationH, w.dilationW = dilationW;
    // Each axis is solved on its own. With same padding, an input of 224, a filter of 3 and a
    // stride of 2 give 112 outputs and one padding row in total; the leading share is 1 / 2 = 0,
    // so the odd row falls at the end.
    if (!ComputeWindow(padding, w.inH, w.kH, strideH, dilationH, w.outH, w.padTop, error) ||
        !ComputeWindow(padding, w.inW, w.kW, strideW, dilationW, w.outW, w.padLeft, error)) {
        return false;
    }
    ActivationRange(o.activation, w.lo, w.hi);
    return true;
}

// Accepts an omitted bias, so an operator that insists on one has to test for it separately.
// `channels` is the output channel count, which means outC must be set before the call.
bool PrepareBias(const Node& node, int32_t channels, std::string& error) {
    if (node.inputs.size() < 3 || node.inputs[2] == nullptr) return true;
    const Tensor& bias = *node.inputs[2];
    if (!CheckType(bias, kTfLiteFloat32, "bias", error) || !CheckRank(bias, 1, "bias", error))
        return false;
    if (bias.dims[0] != channels) {
        error = "bias has " + std::to_string(bias.dims[0]) + " values for " +
                std::to_string(channels) + " channels";
        return false;
    }
    return true;
}

// Walks every output position and every filter tap that lands inside the input. `tap` adds one
// tap's contribution to the output channels `o` from the input pixel `i`; the output starts at
// the bias and ends clamped to the activation.
template <class Tap>
void Convolve(const Window& w, const Node& node, Tap tap) {
    const float* in = node.inputs[0]->Data<float>();
    // A null bias is carried into the loop, where it stands for zeros.
    const float* bias =
        node.inputs.size() > 2 && node.inputs[2] ? node.inputs[2]->Data<float>() : nullptr;
    float* out = node.outputs[0]->Data<float>();
    for (int32_t b = 0; b < w.batches; ++b) {
        for (int32_t oy = 0; oy < w.outH; ++oy) {
            for (int32_t ox = 0; ox < w.outW; ++ox) {
                // Start of the outC values of one output pixel. The cast on the first factor makes
                // the whole index computation run in size_t rather than in 32 bits.
                float* o = out + ((static_cast<size_t>(b) * w.outH + oy) * w.outW + ox) * w.outC;
                // Every channel has to be initialised before the taps, since they only add to what
                // is there and the output buffer may hold values from an earlier run.
                for (int32_t oc = 0; oc < w.outC; ++oc) o[oc] = bias ? bias[oc] : 0.0f;
                for (int32_t ky = 0; ky < w.kH; ++ky) {
                    // Input row under this tap; it can lie outside the input. With stride 2,
                    // padTop 1 and dilation 1, output row 0 has tap 0 at row -1, which is skipped,
                    // and tap 1 at row 0.
                    int32_t iy = oy * w.strideH - w.padTop + ky * w.dilationH;
                    // Leaving out a tap gives the same sum as reading a zero there, so padding
                    // needs no padded copy of the input.
                    if (iy < 0 || iy >= w.inH) continue;
                    for (int32_t kx = 0; kx < w.kW; ++kx) {
                        int32_t ix = ox * w.strideW - w.padLeft + kx * w.dilationW;
                        if (ix < 0 || ix >= w.inW) continue;
                        tap(o, in + ((static_cast<size_t>(b) * w.inH + iy) * w.inW + ix) * w.inC,
                            ky, kx);
                    }
                }
                // Clamping waits until all taps are summed. Limiting partial sums would change the
                // result, because a later negative tap could still bring a large sum back into
                // range.
                for (int32_t oc = 0; oc < w.outC; ++oc) o[oc] = Clamp(o[oc], w.lo, w.hi);
            }
        }
    }
}

// Full or grouped convolution. Prepare derives the group sizes from the filter shape alone, and
// Invoke supplies Convolve with a tap that computes one dot product per output channel.
class Conv2D final : public Kernel {
public:
    explicit Conv2D(const Conv2DOptions& options) : options_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!PrepareWindow(node, options_, w_, error)) return false;
        const Tensor& filter = *node.inputs[1];
        const int32_t groupIn = filter.dims[3];
        w_.outC = filter.dims[0];
        // The group count is inC / groupIn, and it must divide the output channels too. The test
        // for a positive groupIn stands first so that the remainder after it never divides by
        // zero.
        if (groupIn <= 0 || w_.inC % groupIn != 0 || w_.outC % (w_.inC / groupIn) != 0) {
            error = "filter " + ShapeText(filter.dims) + " does not take the " +
                    std::to_string(w_.inC) + " input channels";
            return false;
        }
        groupIn_ = groupIn;
        // With 32 input channels and a filter depth of 8 there are 4 groups; 64 output channels
        // then give 16 per group.
        groupOut_ = w_.outC / (w_.inC / groupIn);
        // As in the standard runtime, a convolution (unlike a depthwise one) needs its bias.
        if (node.inputs.size() < 3 || node.inputs[2] == nullptr) {
            error = "has no bias; CONV_2D needs one";
            return false;
        }
        if (!PrepareBias(node, w_.outC, error)) return false;
        return SetShape(*node.outputs[0], {w_.batches, w_.outH, w_.outW, w_.outC}, error);
    }

    void Invoke(const Node& node) override {
        const float* filter = node.inputs[1]->Data<float>();
        const Window& w = w_;
        const int32_t groupIn = groupIn_, groupOut = groupOut_;
        Convolve(w, node, [&](float* o, const float* i, int32_t ky, int32_t kx) {
            for (int32_t oc = 0; oc < w.outC; ++oc) {
                // Weights of output channel oc at tap (ky, kx): groupIn consecutive values,
                // following the [out, height, width, in / groups] order.
                const float* f =
                    filter + ((static_cast<size_t>(oc) * w.kH + ky) * w.kW + kx) * groupIn;
                // oc / groupOut is the group's index. With 16 outputs and 8 inputs per group,
                // output channel 20 belongs to group 1 and reads input channels 8 to 15. A plain
                // convolution has one group, so the offset stays 0.
                const float* slice = i + static_cast<size_t>(oc / groupOut) * groupIn;
                float sum = 0.0f;
                for (int32_t ic = 0; ic < groupIn; ++ic) sum += slice[ic] * f[ic];
                o[oc] += sum;
            }
        });
    }

    // Each output element costs kH * kW * groupIn multiply-adds. Taps that fall in the padding are
    // counted although Convolve skips them, so this is an upper bound. It reads the output shape
    // and group size that Prepare sets.
    uint64_t Operations(const Node& node) const override {
        return node.outputs[0]->Elements() * static_cast<uint64_t>(w_.kH) * w_.kW * groupIn_;
    }

private:
    Conv2DOptions options_;
    // Valid only after a successful Prepare, and rewritten by each one, so a resized input needs
    // Prepare again before Invoke.
    Window w_;
    // Input and output channels of one group; a plain convolution is one group.
    int32_t groupIn_ = 1, groupOut_ = 1;
};

// Convolution in which each input channel feeds only its own `multiplier_` output channels. It
// shares the window walk with Conv2D but differs in filter layout, and its bias is optional.
class DepthwiseConv2D final : public Kernel {
public:
    explicit DepthwiseConv2D(const DepthwiseConv2DOptions& options) : options_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        const auto& o = options_;
        if (!PrepareWindow(node, o, w_, error)) return false;
        const Tensor& filter = *node.inputs[1];
        w_.outC = filter.dims[3];
        // The filter's last dimension must split evenly over the input channels, or some channels
        // would get more outputs than others.
        if (filter.dims[0] != 1 || w_.outC % w_.inC != 0) {
            error = "depthwise filter " + ShapeText(filter.dims) + " does not fit " +
                    std::to_string(w_.inC) + " input channels";
            return false;
        }
        multiplier_ = w_.outC / w_.inC;
        // The filter shape decides the multiplier: 32 input channels and a last dimension of 64
        // give 2. A stored option of 0 is accepted as unspecified, while another value has to
        // agree.
        if (o.depthMultiplier != 0 && o.depthMultiplier != multiplier_) {
            error = "depth multiplier " + std::to_string(o.depthMultiplier) +
                    " disagrees with the filter's " + std::to_string(multiplier_);
            return false;
        }
        if (!PrepareBias(node, w_.outC, error)) return false;
        return SetShape(*node.outputs[0], {w_.batches, w_.outH, w_.outW, w_.outC}, error);
    }

    void Invoke(const Node& node) override {
        const float* filter = node.inputs[1]->Data<float>();
        const Window& w = w_;
        int32_t multiplier = multiplier_;
        Convolve(w, node, [&](float* o, const float* i, int32_t ky, int32_t kx) {
            // One tap owns outC consecutive weights, so the output channel number also indexes the
            // weight.
            const float* f = filter + (static_cast<size_t>(ky) * w.kW + kx) * w.outC;
            for (int32_t ic = 0; ic < w.inC; ++ic) {
                for (int32_t m = 0; m < multiplier; ++m) {
                    // Outputs of one input channel are adjacent: with a multiplier of 2, input
                    // channel 3 writes output channels 6 and 7.
                    int32_t oc = ic * multiplier + m;
                    o[oc] += i[ic] * f[oc];
                }
            }
        });
    }

    // No factor for input channels here, since an output channel reads exactly one of them.
    uint64_t Operations(const Node& node) const override {
        return node.outputs[0]->Elements() * static_cast<uint64_t>(w_.kH) * w_.kW;
    }

private:
    DepthwiseConv2DOptions options_;
    Window w_;
    int32_t multiplier_ = 1;
};

}  // namespace

std::unique_ptr<Kernel> MakeConv2D(const OperatorDef& def) {
    return std::make_unique<Conv2D>(std::get<Conv2DOptions>(def.options));
}

std::unique_ptr<Kernel> MakeDepthwiseConv2D(const OperatorDef& def) {
    return std::make_unique<DepthwiseConv2D>(std::get<DepthwiseConv2DOptions>(def.options));
}

}  // namespace Inference
