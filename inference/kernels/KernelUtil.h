#pragma once
// Checks and arithmetic shared by the kernels' Prepare steps.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "inference/kernels/Kernel.h"

namespace Inference {

// Clamp bounds of a fused activation.
inline void ActivationRange(Activation activation, float& lo, float& hi) {
    lo = -std::numeric_limits<float>::infinity();
    hi = std::numeric_limits<float>::infinity();
    switch (activation) {
        case Activation::none:
            break;
        case Activation::relu:
            lo = 0.0f;
            break;
        case Activation::relu6:
            lo = 0.0f, hi = 6.0f;
            break;
        case Activation::reluN1To1:
            lo = -1.0f, hi = 1.0f;
            break;
    }
}

inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

std::string ShapeText(const std::vector<int32_t>& dims);

// Input and output counts: `minInputs` to `maxInputs` inputs, exactly `outputs` outputs, and
// every input below `minInputs` present.
bool CheckArity(const Node& node, size_t minInputs, size_t maxInputs, size_t outputs,
                std::string& error);
bool CheckType(const Tensor& tensor, TfLiteType type, const char* role, std::string& error);
bool CheckRank(const Tensor& tensor, int32_t rank, const char* role, std::string& error);
bool CheckRankBetween(const Tensor& tensor, int32_t lo, int32_t hi, const char* role,
                      std::string& error);
// One input of `inputType`, one float32 output of the same shape.
bool PrepareSameShape(const Node& node, TfLiteType inputType, std::string& error);
// A constant input the kernel reads while preparing (shapes, axes, paddings).
bool CheckConstant(const Tensor& tensor, const char* role, std::string& error);

// Sets an output's shape, refusing shapes past the element limit.
bool SetShape(Tensor& tensor, std::vector<int32_t> dims, std::string& error);

// Output size and leading padding of one spatial dimension under the format's padding rule.
bool ComputeWindow(Padding padding, int32_t in, int32_t filter, int32_t stride, int32_t dilation,
                   int32_t& out, int32_t& padBefore, std::string& error);

// Reads an int32 or int64 constant as 64-bit values.
bool ReadIntegers(const Tensor& tensor, const char* role, std::vector<int64_t>& values,
                  std::string& error);

}  // namespace Inference
