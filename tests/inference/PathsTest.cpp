// XNNPACK against the reference kernels: random small graphs of the operators a doodle
// classifier uses, random inputs, and the shipped model when it is present.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "tests/inference/support/Harness.h"
#include "tests/inference/support/RandomGraph.h"

namespace {

using namespace Inference;

// Checks that XNNPACK and the reference kernels give the same answers, without any outside source
// of truth. Each test builds or loads one model, runs it with identical input on both backends
// through InferenceTest::Run, and compares the outputs within this tolerance. The graphs and
// inputs come from fixed seeds, so a failing seed can be replayed.
constexpr float TOLERANCE = 1e-4f;

TEST(Paths, RandomGraphsAgreeOnRandomInputs) {
    Engine::LogCapture log;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::vector<int32_t> shape;
        std::string description;
        InferenceTest::RandomGraph graph(seed);
        auto model = graph.Build(shape, description);
        // The input has a generator of its own per seed, so one seed can be rerun alone and see
        // the same numbers.
        std::mt19937 rng(seed * 7919u);
        size_t count = static_cast<size_t>(shape[1] * shape[2] * shape[3]);
        auto input = InferenceTest::RandomValues(rng, count, -2.0f, 2.0f);
        auto reference = InferenceTest::Run(model, {input}, Backend::reference);
        auto fast = InferenceTest::Run(model, {input}, Backend::automatic);
        // The trace is set before the first assertion, so a failure names the seed and the
        // operators of its graph.
        SCOPED_TRACE("seed " + std::to_string(seed) + ":" + description);
        ASSERT_EQ(reference.error, "") << log.Dump();
        ASSERT_EQ(fast.error, "") << log.Dump();
        // Without this a silent fallback would compare the reference kernels with themselves and
        // pass.
        EXPECT_TRUE(fast.usedXnnpack) << log.Dump();
        EXPECT_EQ(fast.outputs[0].shape, reference.outputs[0].shape);
        EXPECT_LE(
            InferenceTest::MaxRelativeError(fast.outputs[0].values, reference.outputs[0].values),
            TOLERANCE)
            << "XNNPACK " << InferenceTest::Describe(fast.outputs[0].values) << "\nreference "
            << InferenceTest::Describe(reference.outputs[0].values);
    }
}

TEST(Paths, BatchResizeAgrees) {
    InferenceTest::RandomGraph graph(11);
    std::vector<int32_t> shape;
    std::string description;
    auto model = graph.Build(shape, description);
    std::vector<int32_t> batched = shape;
    // Just the batch grows, from the shape the graph was built with, and the input below holds
    // three images to match.
    batched[0] = 3;
    std::mt19937 rng(3);
    auto input =
        InferenceTest::RandomValues(rng, 3 * static_cast<size_t>(shape[1] * shape[2] * shape[3]));
    Engine::LogCapture log;
    auto reference = InferenceTest::Run(model, {input}, Backend::reference, {batched});
    auto fast = InferenceTest::Run(model, {input}, Backend::automatic, {batched});
    // The head reshapes to [1, -1], which folds the batch: both paths must agree either way.
    ASSERT_EQ(reference.error, fast.error) << log.Dump();
    // Reaching this line means both backends gave the same error text, which counts as agreement;
    // there are no outputs to compare.
    if (!reference.error.empty()) return;
    EXPECT_LE(InferenceTest::MaxRelativeError(fast.outputs[0].values, reference.outputs[0].values),
              TOLERANCE);
}

// The model the game ships, when the trainer has produced it.
TEST(Paths, ShippedModelAgreesOnRandomDrawings) {
    // The path is relative, so the test has to start from a directory that contains content/.
    std::ifstream file("content/models/model_middle.tflite", std::ios::binary);
    if (!file) GTEST_SKIP() << "content/models/model_middle.tflite is not there";
    std::vector<uint8_t> model((std::istreambuf_iterator<char>(file)), {});
    std::mt19937 rng(17);
    Engine::LogCapture log;
    for (int round = 0; round < 5; ++round) {
        // Ink (0) on background (-1), as the game encodes a drawing.
        std::vector<float> input(64 * 64);
        // About one pixel in nine becomes ink.
        for (float& v : input) v = (rng() % 9 == 0) ? 0.0f : -1.0f;
        // The last argument resizes the input before the run; 1 * 64 * 64 * 1 matches the 4096
        // values drawn above.
        auto reference = InferenceTest::Run(model, {input}, Backend::reference, {{1, 64, 64, 1}});
        auto fast = InferenceTest::Run(model, {input}, Backend::automatic, {{1, 64, 64, 1}});
        ASSERT_EQ(reference.error, "") << log.Dump();
        ASSERT_EQ(fast.error, "") << log.Dump();
        EXPECT_TRUE(fast.usedXnnpack) << log.Dump();
        // Pins the number of outputs, so a shipped model with a different count has to change this
        // line too.
        ASSERT_EQ(fast.outputs[0].values.size(), 340u);
        EXPECT_LE(
            InferenceTest::MaxRelativeError(fast.outputs[0].values, reference.outputs[0].values),
            TOLERANCE);
    }
}

}  // namespace
