// SOFTMAX along the last dimension: exp(beta * (x - max)) normalised to sum 1.
#include <cmath>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

class Softmax final : public Kernel {
public:
    explicit Softmax(const SoftmaxOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!PrepareSameShape(node, kTfLiteFloat32, error)) return false;
        const Tensor& input = *node.inputs[0];
        if (!CheckRankBetween(input, 1, 8, "input", error)) return false;
        // The last dimension is contiguous in memory, so the tensor is handled as rows_
        // independent runs of depth_ values.
        depth_ = static_cast<size_t>(input.dims.back());
        rows_ = input.Elements() / depth_;
        return true;
    }

    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        for (size_t r = 0; r < rows_; ++r) {
            const float* x = in + r * depth_;
            float* y = out + r * depth_;
            // The maximum is subtracted before exp so that, with a positive beta, no exponent
            // exceeds 0 and large inputs cannot overflow. For 1000 and 1001 with beta 1 the terms
            // are 0.368 and 1, the sum is 1.368 and the results are about 0.269 and 0.731.
            float max = x[0];
            for (size_t i = 1; i < depth_; ++i) max = std::max(max, x[i]);
            float sum = 0.0f;
            for (size_t i = 0; i < depth_; ++i) {
                // The maximum is already known and x[i] is read before y[i] is written, so this
                // loop does not depend on separate buffers.
                y[i] = std::exp((x[i] - max) * o_.beta);
                sum += y[i];
            }
            float scale = 1.0f / sum;
            for (size_t i = 0; i < depth_; ++i) y[i] *= scale;
        }
    }

private:
    SoftmaxOptions o_;
    size_t depth_ = 1, rows_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeSoftmax(const OperatorDef& def) {
    return std::make_unique<Softmax>(std::get<SoftmaxOptions>(def.options));
}

}  // namespace Inference
