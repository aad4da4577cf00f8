// FULLY_CONNECTED: weights [out, in]; the input is read as rows of `in` values. The output is
// [rows, out], or the input's shape with its last dimension replaced when keep_num_dims is set.
#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Multiplies each input row by the weight matrix. Prepare reduces whatever shape the input has to
// `rows_` rows of `depth_` values, and Invoke works from those counts alone.
class FullyConnected final : public Kernel {
public:
    explicit FullyConnected(const FullyConnectedOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 2, 3, 1, error)) return false;
        const Tensor& input = *node.inputs[0];
        const Tensor& weights = *node.inputs[1];
        if (!CheckType(input, kTfLiteFloat32, "input", error) ||
            !CheckType(weights, kTfLiteFloat32, "weights", error) ||
            !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error) ||
            !CheckRank(weights, 2, "weights", error)) {
            return false;
        }
        units_ = weights.dims[0];
        depth_ = weights.dims[1];
        size_t elements = input.Elements();
        // Only the total has to divide by the depth, so dimensions may be merged: [2, 7, 7, 64]
        // holds 6272 values, which makes 2 rows at a depth of 3136. Requiring rank 1 or more also
        // keeps the later dims.back() valid.
        if (input.Rank() < 1 || elements % static_cast<size_t>(depth_) != 0) {
            error = "input " + ShapeText(input.dims) + " is not made of rows of " +
                    std::to_string(depth_);
            return false;
        }
        rows_ = static_cast<int32_t>(elements / static_cast<size_t>(depth_));
        // The bias is matched by element count and not by rank, so a [1, units] bias passes here,
        // unlike in the convolutions.
        if (node.inputs.size() > 2 && node.inputs[2]) {
            const Tensor& bias = *node.inputs[2];
            if (!CheckType(bias, kTfLiteFloat32, "bias", error)) return false;
            if (bias.Elements() != static_cast<size_t>(units_)) {
                error = "bias " + ShapeText(bias.dims) + " does not match " +
                        std::to_string(units_) + " units";
                return false;
            }
        }
        ActivationRange(o_.activation, lo_, hi_);
        std::vector<int32_t> dims;
        if (o_.keepNumDims) {
            // Divisibility is not enough in this mode. A [4, 4] input at a depth of 8 forms 2
            // rows, but they cut across its last dimension, so no shape could be kept.
            if (input.dims.back() != depth_) {
                error = "input " + ShapeText(input.dims) + " must end in " +
                        std::to_string(depth_) + " to keep its dimensions";
                return false;
            }
            // An input of [2, 5, 8] with weights [16, 8] becomes [2, 5, 16]. Its 10 rows are
            // stored in the same order as in the two-dimensional form, so Invoke needs no separate
            // case.
            dims = input.dims;
            dims.back() = units_;
        } else {
            dims = {rows_, units_};
        }
        return SetShape(*node.outputs[0], std::move(dims), error);
    }

    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        const float* weights = node.inputs[1]->Data<float>();
        const float* bias =
            node.inputs.size() > 2 && node.inputs[2] ? node.inputs[2]->Data<float>() : nullptr;
        float* out = node.outputs[0]->Data<float>();
        for (int32_t r = 0; r < rows_; ++r) {
            const float* x = in + static_cast<size_t>(r) * depth_;
            for (int32_t u = 0; u < units_; ++u) {
                // Weights of one unit are contiguous, so the inner loop walks both the row and the
                // weights with step 1.
                const float* w = weights + static_cast<size_t>(u) * depth_;
                float sum = bias ? bias[u] : 0.0f;
                for (int32_t k = 0; k < depth_; ++k) sum += x[k] * w[k];
                // The activation applies to the finished sum, bias included.
                out[static_cast<size_t>(r) * units_ + u] = Clamp(sum, lo_, hi_);
            }
        }
    }

    uint64_t Operations(const Node&) const override {
        // The cast comes first so that the whole product is computed in 64 bits.
        return static_cast<uint64_t>(rows_) * units_ * depth_;
    }

private:
    FullyConnectedOptions o_;
    // Set by Prepare, and read by both Invoke and Operations.
    int32_t units_ = 0, depth_ = 0, rows_ = 0;
    float lo_ = 0, hi_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeFullyConnected(const OperatorDef& def) {
    return std::make_unique<FullyConnected>(std::get<FullyConnectedOptions>(def.options));
}

}  // namespace Inference
