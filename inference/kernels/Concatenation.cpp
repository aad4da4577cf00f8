// CONCATENATION of inputs that agree on every dimension but the axis.
#include <cstring>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Joins float tensors along one axis by copying blocks of memory. Prepare checks the inputs, sets
// the output shape and works out how many elements each input supplies per step. Invoke relies on
// those numbers, takes a block from each input in turn for every outer index, and clamps the
// finished output if there is an activation.
class Concatenation final : public Kernel {
public:
    explicit Concatenation(const ConcatenationOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (node.inputs.empty() || node.outputs.size() != 1) {
            error = "takes one or more inputs and one output";
            return false;
        }
        for (size_t i = 0; i < node.inputs.size(); ++i) {
            if (node.inputs[i] == nullptr) {
                error = "input " + std::to_string(i) + " is omitted";
                return false;
            }
            if (!CheckType(*node.inputs[i], kTfLiteFloat32, "input", error)) return false;
        }
        if (!CheckType(*node.outputs[0], kTfLiteFloat32, "output", error)) return false;
        const Tensor& first = *node.inputs[0];
        int32_t rank = first.Rank();
        // A scalar has rank 0, for which no axis passes this test.
        if (o_.axis < -rank || o_.axis >= rank) {
            error =
                "axis " + std::to_string(o_.axis) + " is outside input " + ShapeText(first.dims);
            return false;
        }
        // A negative axis counts from the end: -1 with rank 4 is 3.
        axis_ = o_.axis < 0 ? o_.axis + rank : o_.axis;
        std::vector<int32_t> dims = first.dims;
        int64_t total = 0;
        // Prepare may run again, and old sizes must not remain in front of the new ones.
        slices_.clear();
        for (const Tensor* t : node.inputs) {
            bool fits = t->Rank() == rank;
            for (int32_t d = 0; fits && d < rank; ++d)
                fits = d == axis_ || t->dims[d] == first.dims[d];
            if (!fits) {
                error = "input " + ShapeText(t->dims) + " does not fit " + ShapeText(first.dims) +
                        " along axis " + std::to_string(axis_);
                return false;
            }
            total += t->dims[axis_];
            // Checked after each addition, so the sum fits the narrowing cast below.
            if (total > static_cast<int64_t>(MAX_TENSOR_ELEMENTS)) {
                error = "output would be too large";
                return false;
            }
        }
        dims[axis_] = static_cast<int32_t>(total);
        if (!SetShape(*node.outputs[0], dims, error)) return false;
        // Inputs [2, 3] and [2, 5] on axis 1 give two outer steps, an inner size of 1, slices of 3
        // and 5 and the output [2, 8].
        outer_ = 1;
        for (int32_t d = 0; d < axis_; ++d) outer_ *= static_cast<size_t>(dims[d]);
        size_t inner = 1;
        for (int32_t d = axis_ + 1; d < rank; ++d) inner *= static_cast<size_t>(dims[d]);
        for (const Tensor* t : node.inputs)
            slices_.push_back(static_cast<size_t>(t->dims[axis_]) * inner);
        ActivationRange(o_.activation, lo_, hi_);
        return true;
    }

    void Invoke(const Node& node) override {
        float* out = node.outputs[0]->Data<float>();
        float* o = out;
        for (size_t outer = 0; outer < outer_; ++outer) {
            for (size_t i = 0; i < slices_.size(); ++i) {
                // Each input is stored contiguously, so its block for this step starts after the
                // outer blocks already copied.
                const float* in = node.inputs[i]->Data<float>() + outer * slices_[i];
                std::memcpy(o, in, slices_[i] * sizeof(float));
                o += slices_[i];
            }
        }
        if (o_.activation != Activation::none) {
            // Here o is one past the last element written, which makes it the end of the output.
            for (float* p = out; p < o; ++p) *p = Clamp(*p, lo_, hi_);
        }
    }

private:
    ConcatenationOptions o_;
    int32_t axis_ = 0;
    size_t outer_ = 1;
    // Elements each input contributes per outer index. Sized in Prepare, read in Invoke.
    std::vector<size_t> slices_;
    float lo_ = 0, hi_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeConcatenation(const OperatorDef& def) {
    return std::make_unique<Concatenation>(std::get<ConcatenationOptions>(def.options));
}

}  // namespace Inference
