// RESHAPE: the new shape comes from the constant shape input, else from the options, else from
// the output tensor's own shape in the model; one -1 entry is inferred from the element count.
#include <cstring>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Prepare settles the output shape and the byte count; the elements keep their order, so Invoke
// has at most a plain copy to do.
class Reshape final : public Kernel {
public:
    explicit Reshape(const ReshapeOptions& options) : o_(options) {}

    bool Prepare(const Node& node, std::string& error) override {
        if (!CheckArity(node, 1, 2, 1, error)) return false;
        const Tensor& input = *node.inputs[0];
        Tensor& output = *node.outputs[0];
        // Invoke copies raw bytes without converting, so both types must match and have a known
        // element size.
        if (input.type != output.type || ElementSize(input.type) == 0) {
            error = "input and output must have one fixed-size element type";
            return false;
        }
        std::vector<int64_t> requested;
        // The shape input may be absent or present as a null entry; both fall through to the next
        // source.
        if (node.inputs.size() == 2 && node.inputs[1] != nullptr) {
            if (!CheckRank(*node.inputs[1], 1, "shape", error) ||
                !ReadIntegers(*node.inputs[1], "shape", requested, error)) {
                return false;
            }
        } else if (o_.hasNewShape) {
            requested.assign(o_.newShape.begin(), o_.newShape.end());
        } else {
            // Kept once because the code below writes the resolved shape into output.dims. Reading
            // it again on a later Prepare would find a fixed size where the model had -1.
            if (modelShape_.empty()) modelShape_ = output.dims;
            requested.assign(modelShape_.begin(), modelShape_.end());
        }
        // Product of the explicit entries. It starts at 1, so an empty request stands for a scalar
        // with one element.
        int64_t known = 1;
        int32_t inferred = -1;
        for (size_t i = 0; i < requested.size(); ++i) {
            // Only the first -1 is taken as the inferred entry; a second one fails the size check
            // below, as does 0.
            if (requested[i] == -1 && inferred < 0) {
                inferred = static_cast<int32_t>(i);
            } else if (requested[i] < 1 ||
                       requested[i] > static_cast<int64_t>(MAX_TENSOR_ELEMENTS)) {
                error = "shape entry " + std::to_string(requested[i]) + " is not a size";
                return false;
            } else {
                known *= requested[i];
                // Checked after each factor, so the product cannot keep growing over a long list
                // of entries.
                if (known > static_cast<int64_t>(MAX_TENSOR_ELEMENTS)) {
                    error = "requested shape is too large";
                    return false;
                }
            }
        }
        int64_t elements = static_cast<int64_t>(input.Elements());
        if (inferred >= 0) {
            // For 24 input elements, a request of 4,-1 gives 24 / 4 = 6, while 5,-1 is refused
            // because 24 % 5 is 4. known is at least 1 here, so the division is defined.
            if (elements % known != 0) {
                error = "cannot infer a dimension of " + ShapeText(input.dims) + " over " +
                        std::to_string(known);
                return false;
            }
            requested[inferred] = elements / known;
            known = elements;
        }
        if (known != elements) {
            error = "input " + ShapeText(input.dims) + " cannot be reshaped to " +
                    std::to_string(known) + " elements";
            return false;
        }
        bytes_ = input.Elements() * ElementSize(input.type);
        // Reached with an empty request only if the input holds exactly one element, as known is
        // then 1.
        if (requested.empty()) {
            output.dims.clear();
            return true;
        }
        std::vector<int32_t> dims(requested.begin(), requested.end());
        return SetShape(output, std::move(dims), error);
    }

    void Invoke(const Node& node) override {
        // Input and output may share one buffer. The data is then already in place, and memcpy
        // must not be given overlapping ranges.
        if (node.outputs[0]->data != node.inputs[0]->data) {
            std::memcpy(node.outputs[0]->data, node.inputs[0]->data, bytes_);
        }
    }

private:
    ReshapeOptions o_;
    // The output's shape as the model wrote it, kept before the first Prepare overwrites it.
    std::vector<int32_t> modelShape_;
    size_t bytes_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeReshape(const OperatorDef& def) {
    return std::make_unique<Reshape>(std::get<ReshapeOptions>(def.options));
}

}  // namespace Inference
