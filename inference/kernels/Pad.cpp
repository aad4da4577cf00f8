// PAD with zeros; the paddings are a constant [rank, 2] tensor of (before, after) pairs.
#include <array>
#include <cstring>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Matches the six loops and written-out indexes of Invoke, which must change together with it.
constexpr int32_t MAX_DIMS = 6;

// Prepare turns the padding pairs into six-dimensional offsets and strides; Invoke then clears the
// output and copies the input into it one innermost row at a time.
class Pad final : public Kernel {
public:
    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 2, 2, 1, error)) return false;
        const Tensor& input = *node.inputs[0];
        const Tensor& paddings = *node.inputs[1];
        if (!CheckType(input, kTfLiteFloat32, "input", error) ||
            !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error)) {
            return false;
        }
        if (!CheckRankBetween(input, 1, MAX_DIMS, "input", error)) return false;
        int32_t rank = input.Rank();
        // This also guarantees 2 * rank values, which the indexing in the loop below depends on.
        if (paddings.Rank() != 2 || paddings.dims[0] != rank || paddings.dims[1] != 2) {
            error = "paddings " + ShapeText(paddings.dims) + " must be [" + std::to_string(rank) +
                    ", 2]";
            return false;
        }
        std::vector<int64_t> values;
        // The output shape depends on the padding values, so they have to be readable now and
        // cannot come from another operator's result.
        if (!ReadIntegers(paddings, "paddings", values, error)) return false;
        std::vector<int32_t> dims(rank);
        int32_t lead = MAX_DIMS - rank;
        for (int32_t i = 0; i < MAX_DIMS; ++i) {
            // Leading dimensions that the input lacks count as size 1 without padding. For rank 4,
            // lead is 2, so entries 0 and 1 keep these defaults.
            int64_t before = 0, after = 0, in = 1;
            if (i >= lead) {
                before = values[2 * (i - lead)], after = values[2 * (i - lead) + 1],
                in = input.dims[i - lead];
            }
            // Tested on the 64-bit values before they are narrowed below. Negative paddings, which
            // would crop the input, are refused.
            if (before < 0 || after < 0 ||
                in + before + after > static_cast<int64_t>(MAX_TENSOR_ELEMENTS)) {
                error = "padding (" + std::to_string(before) + ", " + std::to_string(after) +
                        ") is not usable";
                return false;
            }
            inDims_[i] = static_cast<int32_t>(in);
            before_[i] = static_cast<int32_t>(before);
            outDims_[i] = static_cast<int32_t>(in + before + after);
            if (i >= lead) dims[i - lead] = outDims_[i];
        }
        // Each dimension was bounded separately above; this bounds their product before the
        // strides are built from it.
        if (!SetShape(*node.outputs[0], std::move(dims), error)) return false;
        int64_t stride = 1;
        // An input of [2, 3] with paddings (1, 1) and (2, 0) gives an output of [4, 5] and final
        // strides 5 and 1. After the loop, stride holds the element count, here 20.
        for (int32_t i = MAX_DIMS - 1; i >= 0; --i) {
            outStride_[i] = stride;
            stride *= outDims_[i];
        }
        outElements_ = static_cast<size_t>(stride);
        return true;
    }

    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        // All-zero bytes are 0.0f in IEEE floats. Clearing everything first means the borders need
        // no loops of their own.
        std::memset(out, 0, outElements_ * sizeof(float));
        const auto& d = inDims_;
        const auto& s = outStride_;
        size_t row = static_cast<size_t>(d[5]);
        for (int32_t i0 = 0; i0 < d[0]; ++i0)
            for (int32_t i1 = 0; i1 < d[1]; ++i1)
                for (int32_t i2 = 0; i2 < d[2]; ++i2)
                    for (int32_t i3 = 0; i3 < d[3]; ++i3)
                        for (int32_t i4 = 0; i4 < d[4]; ++i4) {
                            // Start of this row in the output, shifted by the leading padding of
                            // every dimension. In the [2, 3] example the first row starts at 1 * 5
                            // + 2 = 7 and the second at 12.
                            int64_t o = (i0 + before_[0]) * s[0] + (i1 + before_[1]) * s[1] +
                                        (i2 + before_[2]) * s[2] + (i3 + before_[3]) * s[3] +
                                        (i4 + before_[4]) * s[4] + before_[5];
                            // Input rows are contiguous and visited in storage order, so `in`
                            // simply advances by one row and needs no strides.
                            std::memcpy(out + o, in, row * sizeof(float));
                            in += row;
                        }
    }

private:
    // Trailing paddings are not stored; they are already contained in outDims_ and therefore in
    // the strides.
    std::array<int32_t, MAX_DIMS> inDims_{}, outDims_{}, before_{};
    std::array<int64_t, MAX_DIMS> outStride_{};
    size_t outElements_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakePad(const OperatorDef&) {
    return std::make_unique<Pad>();
}

}  // namespace Inference
