#pragma once
// Random small graphs of the operators a doodle classifier uses: a chain of convolutions,
// depthwise convolutions, pooling, padding and elementwise layers over an NHWC image, with
// float32 or float16 weights, ending in a classifier head, a spatial mean or nothing.
#include <random>
#include <string>
#include <vector>

#include "tools/tflite/ModelWriter.h"

namespace InferenceTest {

class RandomGraph {
public:
    explicit RandomGraph(uint32_t seed, TfliteWriter::ModelWriter::ConverterStyle style = {})
        : rng_(seed) {
        writer_.SetConverterStyle(style);
    }

    // The model file; `inputShape` and `description` (the layers, for failure messages) are set.
    std::vector<uint8_t> Build(std::vector<int32_t>& inputShape, std::string& description);

private:
    int32_t Pick(int32_t lo, int32_t hi);
    Inference::Activation RandomActivation();
    int32_t Weights(std::vector<int32_t> shape);
    int32_t Layer(int32_t x, std::string& description);

    std::mt19937 rng_;
    TfliteWriter::ModelWriter writer_;
    int32_t counter_ = 0;
};

}  // namespace InferenceTest
