// Standalone RELU, RELU6, RELU_N1_TO_1 and LOGISTIC.
#include <cmath>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Applies a function to each float of one input and writes an output of the same shape. Prepare
// checks the types and shapes and stores the element count, which the Invoke of the derived
// kernels then loops over, so it has to succeed first and again after a shape change.
class Unary : public Kernel {
public:
    bool Prepare(const Node& node, std::string& error) override {
        if (!PrepareSameShape(node, kTfLiteFloat32, error)) return false;
        count_ = node.inputs[0]->Elements();
        return true;
    }

protected:
    size_t count_ = 0;
};

class ClampKernel final : public Unary {
public:
    // The bounds depend on the activation alone, so they are set once here and not in Prepare.
    explicit ClampKernel(Activation activation) { ActivationRange(activation, lo_, hi_); }
    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        for (size_t i = 0; i < count_; ++i) out[i] = Clamp(in[i], lo_, hi_);
    }

private:
    float lo_ = 0, hi_ = 0;
};

class Logistic final : public Unary {
public:
    void Invoke(const Node& node) override {
        const float* in = node.inputs[0]->Data<float>();
        float* out = node.outputs[0]->Data<float>();
        // An input of 0 gives 0.5. For -100 the exponential overflows to infinity and the quotient
        // becomes 0, not NaN.
        for (size_t i = 0; i < count_; ++i) out[i] = 1.0f / (1.0f + std::exp(-in[i]));
    }
};

}  // namespace

std::unique_ptr<Kernel> MakeRelu(const OperatorDef&) {
    return std::make_unique<ClampKernel>(Activation::relu);
}
std::unique_ptr<Kernel> MakeRelu6(const OperatorDef&) {
    return std::make_unique<ClampKernel>(Activation::relu6);
}
std::unique_ptr<Kernel> MakeReluN1To1(const OperatorDef&) {
    return std::make_unique<ClampKernel>(Activation::reluN1To1);
}
std::unique_ptr<Kernel> MakeLogistic(const OperatorDef&) {
    return std::make_unique<Logistic>();
}

}  // namespace Inference
