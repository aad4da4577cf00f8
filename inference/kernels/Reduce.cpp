// MEAN over constant axes, with or without keeping the reduced dimensions.
#include <array>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

constexpr int32_t MAX_DIMS = 6;

// Prepare turns the axes into a table of output strides, and Invoke then runs one fixed loop nest
// for any rank up to MAX_DIMS. Reduced axes need no branch there, because their stride of 0 sends
// successive inputs to the same output element.
class Mean final : public Kernel {
public:
    explicit Mean(const ReducerOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 2, 2, 1, error)) return false;
        const Tensor& input = *node.inputs[0];
        if (!CheckType(input, kTfLiteFloat32, "input", error) ||
            !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error)) {
            return false;
        }
        if (!CheckRankBetween(input, 1, MAX_DIMS, "input", error)) return false;
        int32_t rank = input.Rank();
        std::vector<int64_t> axes;
        if (!ReadIntegers(*node.inputs[1], "axes", axes, error)) return false;
        // One flag per axis, so an axis listed twice, or once as 3 and once as -1 in rank 4, is
        // reduced and counted once.
        std::array<bool, MAX_DIMS> reduced{};
        for (int64_t axis : axes) {
            // Must come before the flag is set, since the axis becomes an array index.
            if (axis < -rank || axis >= rank) {
                error =
                    "axis " + std::to_string(axis) + " is outside input " + ShapeText(input.dims);
                return false;
            }
            reduced[axis < 0 ? axis + rank : axis] = true;
        }
        std::vector<int32_t> dims;
        count_ = 1;
        // Input dims padded in front to MAX_DIMS; the output stride is 0 along reduced axes.
        int32_t lead = MAX_DIMS - rank;
        int64_t stride = 1;
        // Runs from the innermost dimension outwards, as each stride is the product of the kept
        // sizes inside it. Input 2x3x4 reduced over axis 1 gives inDims_ 1,1,1,2,3,4, strides
        // 4,0,1 for the last three, count_ 3 and 8 output elements.
        for (int32_t i = MAX_DIMS - 1; i >= 0; --i) {
            int32_t d = i >= lead ? input.dims[i - lead] : 1;
            inDims_[i] = d;
            bool r = i >= lead && reduced[i - lead];
            outStride_[i] = r ? 0 : stride;
            if (r) {
                count_ *= d;
            } else {
                stride *= d;
            }
        }
        // The same example yields 2x1x4 with keepDims and 2x4 without. The strides fit both,
        // because a dimension of size 1 does not move any element.
        for (int32_t i = 0; i < rank; ++i) {
            if (!reduced[i]) {
                dims.push_back(input.dims[i]);
            } else if (o_.keepDims) {
                dims.push_back(1);
            }
        }
        // Reducing every axis without keeping them leaves a scalar.
        outElements_ = static_cast<size_t>(stride);
        if (!dims.empty()) return SetShape(*node.outputs[0], std::move(dims), error);
        node.outputs[0]->dims.clear();
        return true;
    }

    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        // The loops below add into the output, so it must start from zero on each run.
        for (size_t i = 0; i < outElements_; ++i) out[i] = 0.0f;
        const auto& d = inDims_;
        const auto& s = outStride_;
        size_t k = 0;
        for (int32_t i0 = 0; i0 < d[0]; ++i0)
            for (int32_t i1 = 0; i1 < d[1]; ++i1)
                for (int32_t i2 = 0; i2 < d[2]; ++i2)
                    for (int32_t i3 = 0; i3 < d[3]; ++i3)
                        for (int32_t i4 = 0; i4 < d[4]; ++i4) {
                            float* o =
                                out + (i0 * s[0] + i1 * s[1] + i2 * s[2] + i3 * s[3] + i4 * s[4]);
                            // k steps through the input in memory order, which matches the loop
                            // nesting. When the last axis is reduced, s[5] is 0 and the whole row
                            // adds into o[0].
                            for (int32_t i5 = 0; i5 < d[5]; ++i5) o[i5 * s[5]] += in[k++];
                        }
        // One factor serves the whole output, since each output element has gathered exactly
        // count_ inputs.
        float scale = 1.0f / static_cast<float>(count_);
        for (size_t i = 0; i < outElements_; ++i) out[i] *= scale;
    }

    uint64_t Operations(const Node& node) const override { return node.inputs[0]->Elements(); }

private:
    ReducerOptions o_;
    std::array<int32_t, MAX_DIMS> inDims_{};
    std::array<int64_t, MAX_DIMS> outStride_{};
    int64_t count_ = 1;
    size_t outElements_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeMean(const OperatorDef& def) {
    return std::make_unique<Mean>(std::get<ReducerOptions>(def.options));
}

}  // namespace Inference
