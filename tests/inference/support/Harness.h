#pragma once
// Runs a model file through the C interface on a chosen backend: the kernel harness of the
// inference tests. Every failure is reported as text so a test prints what went wrong.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "inference/CApi.h"
#include "inference/Interpreter.h"

namespace InferenceTest {

struct Output {
    std::vector<int32_t> shape;
    std::vector<float> values;
};

struct RunResult {
    // Empty on success.
    std::string error;
    bool usedXnnpack = false;
    std::vector<Output> outputs;
};

// Creates an interpreter with `backend`, optionally resizes the inputs first, copies
// `inputs` (one vector per graph input) in, invokes and reads every output.
RunResult Run(const std::vector<uint8_t>& model, const std::vector<std::vector<float>>& inputs,
              Inference::Backend backend, const std::vector<std::vector<int32_t>>& resize = {});

// The largest absolute difference between two equally long vectors, scaled by max(1, |b|).
float MaxRelativeError(const std::vector<float>& a, const std::vector<float>& b);

std::vector<float> RandomValues(std::mt19937& rng, size_t count, float lo = -1.0f, float hi = 1.0f);

std::string Describe(const std::vector<float>& values);

}  // namespace InferenceTest
