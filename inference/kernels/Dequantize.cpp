// DEQUANTIZE of float16 tensors to float32. Constant float16 weights never reach this kernel:
// the interpreter converts them once when it is created.
#include <cstring>

#include "inference/Float16.h"
#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

class Dequantize final : public Kernel {
public:
    bool Prepare(const Node& node, std::string& error) override {
        if (!PrepareSameShape(node, kTfLiteFloat16, error)) return false;
        count_ = node.inputs[0]->Elements();
        return true;
    }

    void Invoke(const Node& node) override {
        const uint8_t* in = node.inputs[0]->data;
        float* out = node.outputs[0]->Data<float>();
        for (size_t i = 0; i < count_; ++i) {
            uint16_t h;
            std::memcpy(&h, in + 2 * i, sizeof h);
            out[i] = HalfToFloat(h);
        }
    }

private:
    size_t count_ = 0;
};

}  // namespace

std::unique_ptr<Kernel> MakeDequantize(const OperatorDef&) {
    return std::make_unique<Dequantize>();
}

}  // namespace Inference
