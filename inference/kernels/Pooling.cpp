// MAX_POOL_2D and AVERAGE_POOL_2D over NHWC tensors. The window is clipped to the input: padded
// positions take no part in a maximum and are not counted in an average.
#include <limits>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

enum class PoolKind { max, average };

// Prepare works out the shapes, padding and activation range and keeps them as members. Invoke
// takes just the data pointers from the node, so it must follow a successful Prepare for the same
// shapes. KIND is a template parameter, which settles maximum or average at compile time instead
// of in the innermost loop.
template <PoolKind KIND>
class Pool2D final : public Kernel {
public:
    explicit Pool2D(const Pool2DOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 1, 1, 1, error)) return false;
        const Tensor& input = *node.inputs[0];
        if (!CheckType(input, kTfLiteFloat32, "input", error) ||
            !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error) ||
            !CheckRank(input, 4, "input", error)) {
            return false;
        }
        batches_ = input.dims[0], inH_ = input.dims[1], inW_ = input.dims[2],
        channels_ = input.dims[3];
        // Height and width are solved separately. Each call fills in the output size and the
        // leading padding that Invoke subtracts to place its windows.
        if (!ComputeWindow(o_.padding, inH_, o_.filterH, o_.strideH, 1, outH_, padTop_, error) ||
            !ComputeWindow(o_.padding, inW_, o_.filterW, o_.strideW, 1, outW_, padLeft_, error)) {
            return false;
        }
        ActivationRange(o_.activation, lo_, hi_);
        return SetShape(*node.outputs[0], {batches_, outH_, outW_, channels_}, error);
    }

    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        for (int32_t b = 0; b < batches_; ++b) {
            for (int32_t oy = 0; oy < outH_; ++oy) {
                // The window's rows are the half-open range y0 to y1, cut to the input. With
                // filter 3, stride 2 and top padding 1, output row 0 would start at -1 and end at
                // 2, so it reads rows 0 and 1.
                int32_t y0 = std::max(oy * o_.strideH - padTop_, 0);
                int32_t y1 = std::min(oy * o_.strideH - padTop_ + o_.filterH, inH_);
                for (int32_t ox = 0; ox < outW_; ++ox) {
                    int32_t x0 = std::max(ox * o_.strideW - padLeft_, 0);
                    int32_t x1 = std::min(ox * o_.strideW - padLeft_ + o_.filterW, inW_);
                    // The cast to size_t comes first so that the whole index product is computed
                    // in that type and not in int32_t.
                    float* o =
                        out + ((static_cast<size_t>(b) * outH_ + oy) * outW_ + ox) * channels_;
                    for (int32_t c = 0; c < channels_; ++c) {
                        // Negative infinity is the neutral start for a maximum: starting from 0
                        // would give a wrong result for a window of negative values.
                        float acc =
                            KIND == PoolKind::max ? -std::numeric_limits<float>::infinity() : 0.0f;
                        for (int32_t y = y0; y < y1; ++y) {
                            for (int32_t x = x0; x < x1; ++x) {
                                float v = in[((static_cast<size_t>(b) * inH_ + y) * inW_ + x) *
                                                 channels_ +
                                             c];
                                if constexpr (KIND == PoolKind::max) {
                                    acc = std::max(acc, v);
                                } else {
                                    acc += v;
                                }
                            }
                        }
                        if constexpr (KIND == PoolKind::average) {
                            // Counts the clipped window: 2 rows by 3 columns divide by 6 even when
                            // the filter is 3 by 3. An empty window gives 0 instead of a division
                            // by zero.
                            int32_t count = (y1 - y0) * (x1 - x0);
                            acc = count > 0 ? acc / static_cast<float>(count) : 0.0f;
                        }
                        // The activation range applies to the finished maximum or average, not to
                        // the single inputs.
                        o[c] = Clamp(acc, lo_, hi_);
                    }
                }
            }
        }
    }

    uint64_t Operations(const Node& node) const override {
        // Charges the full filter area for each output element, so windows clipped at the border
        // are counted as if they were whole.
        return node.outputs[0]->Elements() * static_cast<uint64_t>(o_.filterH) * o_.filterW;
    }

private:
    Pool2DOptions o_;
    int32_t batches_ = 0, inH_ = 0, inW_ = 0, channels_ = 0, outH_ = 0, outW_ = 0, padTop_ = 0,
            padLeft_ = 0;
    float lo_ = 0, hi_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeMaxPool2D(const OperatorDef& def) {
    return std::make_unique<Pool2D<PoolKind::max>>(std::get<Pool2DOptions>(def.options));
}

std::unique_ptr<Kernel> MakeAveragePool2D(const OperatorDef& def) {
    return std::make_unique<Pool2D<PoolKind::average>>(std::get<Pool2DOptions>(def.options));
}

}  // namespace Inference
