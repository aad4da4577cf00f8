#pragma once
// A tensor of a running interpreter. The C interface hands these out as TfLiteTensor handles;
// they live exactly as long as their interpreter and never move.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inference/CApi.h"

struct TfLiteTensor {
    std::string name;
    TfLiteType type = kTfLiteNoType;
    std::vector<int32_t> dims;
    size_t bytes = 0;
    // Arena memory for computed tensors, model (or interpreter-owned) memory for constants;
    // null while the interpreter is not allocated.
    uint8_t* data = nullptr;
    bool constant = false;

    template <class T>
    T* Data() const {
        return reinterpret_cast<T*>(data);
    }
    size_t Elements() const {
        size_t n = 1;
        for (int32_t d : dims) n *= static_cast<size_t>(d);
        return n;
    }
    int32_t Rank() const { return static_cast<int32_t>(dims.size()); }
};

namespace Inference {
using Tensor = TfLiteTensor;
}  // namespace Inference
