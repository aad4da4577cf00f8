// ADD and MUL with broadcasting of shapes (aligned at the last dimension, size-1 dimensions
// stretched), up to six dimensions.
#include <array>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Tied to the six nested loops in Invoke and their written-out indexes, so raising it means adding
// loops as well.
constexpr int32_t MAX_DIMS = 6;

enum class BinaryKind { add, mul };

// The operation is a template argument, so the choice in Apply is fixed for each instantiation and
// costs no test per element.
template <BinaryKind KIND>
class Binary final : public Kernel {
public:
    explicit Binary(const ElementwiseOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 2, 2, 1, error)) return false;
        const Tensor& a = *node.inputs[0];
        const Tensor& b = *node.inputs[1];
        if (!CheckType(a, kTfLiteFloat32, "first input", error) ||
            !CheckType(b, kTfLiteFloat32, "second input", error) ||
            !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error)) {
            return false;
        }
        int32_t rank = std::max(a.Rank(), b.Rank());
        // Has to precede the padding loop: a higher rank would make the shift MAX_DIMS - Rank()
        // negative and misalign the dimensions.
        if (rank > MAX_DIMS) {
            error =
                "inputs of rank " + std::to_string(rank) + " exceed the six supported dimensions";
            return false;
        }
        std::vector<int32_t> dims(rank);
        // Right-aligned shapes padded with 1 to MAX_DIMS.
        std::array<int32_t, MAX_DIMS> da{}, db{};
        // For shapes [2, 3, 4] and [4], da becomes 1, 1, 1, 2, 3, 4 and db becomes 1, 1, 1, 1, 1,
        // 4. The output takes 1, 1, 1, 2, 3, 4, of which only the last `rank` entries go into
        // dims.
        for (int32_t i = 0; i < MAX_DIMS; ++i) {
            int32_t ia = i - (MAX_DIMS - a.Rank()), ib = i - (MAX_DIMS - b.Rank());
            da[i] = ia >= 0 ? a.dims[ia] : 1;
            db[i] = ib >= 0 ? b.dims[ib] : 1;
            if (da[i] != db[i] && da[i] != 1 && db[i] != 1) {
                error = "shapes " + ShapeText(a.dims) + " and " + ShapeText(b.dims) +
                        " do not broadcast";
                return false;
            }
            outDims_[i] = std::max(da[i], db[i]);
            if (i >= MAX_DIMS - rank) dims[i - (MAX_DIMS - rank)] = outDims_[i];
        }
        // Strides are built from the last dimension backwards. A size-1 dimension gets stride 0,
        // so stepping along it rereads the same value, which is how stretching works without
        // copying. For a [3, 4] and b [3, 1], the last two strides are 4, 1 for a and 1, 0 for b:
        // each b value serves a whole row of four.
        int64_t sa = 1, sb = 1;
        for (int32_t i = MAX_DIMS - 1; i >= 0; --i) {
            strideA_[i] = da[i] == 1 ? 0 : sa;
            strideB_[i] = db[i] == 1 ? 0 : sb;
            sa *= da[i];
            sb *= db[i];
        }
        // Compares the original shapes, before padding with 1. Shapes such as [4] and [1, 4]
        // therefore take the general loop, which gives the same values.
        same_ = a.dims == b.dims;
        ActivationRange(o_.activation, lo_, hi_);
        return SetShape(*node.outputs[0], std::move(dims), error);
    }

    void Invoke(const Node& node) override {
        const float* a = node.inputs[0]->Data<float>();
        const float* b = node.inputs[1]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        // With equal shapes all three buffers share one element order, so a single flat index is
        // enough.
        if (same_) {
            size_t n = node.outputs[0]->Elements();
            for (size_t i = 0; i < n; ++i) out[i] = Apply(a[i], b[i]);
            return;
        }
        // The loops visit the output in storage order, so a running counter replaces output
        // strides.
        size_t k = 0;
        const auto& d = outDims_;
        for (int32_t i0 = 0; i0 < d[0]; ++i0)
            for (int32_t i1 = 0; i1 < d[1]; ++i1)
                for (int32_t i2 = 0; i2 < d[2]; ++i2)
                    for (int32_t i3 = 0; i3 < d[3]; ++i3)
                        for (int32_t i4 = 0; i4 < d[4]; ++i4) {
                            // The offsets of the outer five dimensions are constant over the
                            // innermost loop and are computed once per row.
                            int64_t oa = i0 * strideA_[0] + i1 * strideA_[1] + i2 * strideA_[2] +
                                         i3 * strideA_[3] + i4 * strideA_[4];
                            int64_t ob = i0 * strideB_[0] + i1 * strideB_[1] + i2 * strideB_[2] +
                                         i3 * strideB_[3] + i4 * strideB_[4];
                            for (int32_t i5 = 0; i5 < d[5]; ++i5) {
                                out[k++] =
                                    Apply(a[oa + i5 * strideA_[5]], b[ob + i5 * strideB_[5]]);
                            }
                        }
    }

private:
    float Apply(float x, float y) const {
        float v = KIND == BinaryKind::add ? x + y : x * y;
        return Clamp(v, lo_, hi_);
    }

    ElementwiseOptions o_;
    // Output shape padded to six dimensions, used as loop bounds; the strides below follow the
    // same indexing.
    std::array<int32_t, MAX_DIMS> outDims_{};
    std::array<int64_t, MAX_DIMS> strideA_{}, strideB_{};
    bool same_ = false;
    float lo_ = 0, hi_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeAdd(const OperatorDef& def) {
    return std::make_unique<Binary<BinaryKind::add>>(std::get<ElementwiseOptions>(def.options));
}

std::unique_ptr<Kernel> MakeMul(const OperatorDef& def) {
    return std::make_unique<Binary<BinaryKind::mul>>(std::get<ElementwiseOptions>(def.options));
}

}  // namespace Inference
