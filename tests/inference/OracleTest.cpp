// The same .tflite files and inputs through the standard runtime (compiled to WebAssembly, run by
// node) and through ours, on both of our backends: the outputs must agree closely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "tests/inference/support/Harness.h"
#include "tests/inference/support/RandomGraph.h"

namespace {

using namespace Inference;
using TfliteWriter::ModelWriter;
namespace fs = std::filesystem;

// Compares this runtime with the standard TensorFlow Lite runtime on the same models and inputs.
// Cases are gathered first (hand-made graphs, seeded random graphs, the shipped model when
// present) and written to a temporary directory as model and input files. One node process then
// handles the whole directory, leaving an output, a shape or an error file per case, and the test
// reads those back and runs each case on both backends. A single random generator feeds the
// inputs, so adding or moving a case changes the numbers drawn by the ones after it.
constexpr float TOLERANCE = 1e-4f;

// One model with one input. The description appears just in failure messages.
struct Case {
    std::vector<uint8_t> model;
    std::vector<float> input;
    std::string description;
};

template <class T>
void WriteFile(const fs::path& path, const std::vector<T>& data) {
    // Writes the elements as raw bytes in the machine's own order. The stream is a temporary, so
    // the file is flushed and closed when this statement ends, before node starts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size() * sizeof(T)));
}

// A file that cannot be opened gives an empty vector rather than an error. The test relies on that
// for the shipped model and for the .error files, where empty means there is nothing to report.
std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), {});
}

// Operators outside the random chains: the reference-only ones and a few option variants.
std::vector<Case> HandMadeCases(std::mt19937& rng) {
    std::vector<Case> cases;
    // Finishes the graph and draws its input from the shared generator. The count has to equal the
    // elements of the declared input, such as 1 * 3 * 2 * 2 = 12 for the first case.
    auto add = [&](const char* what, ModelWriter& w, size_t inputs) {
        cases.push_back({w.Finish(), InferenceTest::RandomValues(rng, inputs, -3.0f, 3.0f), what});
    };
    {
        ModelWriter w;
        int in = w.Input("in", {1, 3, 2, 2});
        int c = w.Constant("c", {1, 3, 2, 1}, {1, 2, 3, 4, 5, 6});
        // The input appears twice around a constant, so the channels add up to 2 + 1 + 2 = 5 over
        // 6 pixels, and the reshape yields a row of 30.
        int x = w.Concatenation({in, c, in}, 3);
        w.Output(w.Softmax(w.Reshape(x, {1, -1}), 0.25f));
        add("concatenation, softmax beta 0.25", w, 12);
    }
    {
        ModelWriter w;
        int in = w.Input("in", {2, 3, 4});
        // Mixes a negative and a positive axis, out of order: {2, 3, 4} loses its last and first
        // dimension and leaves {3}.
        int x = w.Mean(in, {-1, 0}, false);
        x = w.Unary(BuiltinOperator::relu, w.Unary(BuiltinOperator::logistic, x));
        w.Output(w.Mul(x, w.Constant("s", {1}, {2}), Activation::reluN1To1));
        add("mean over the last and first axes, logistic, relu, mul", w, 24);
    }
    {
        ModelWriter w;
        int in = w.Input("in", {1, 5, 5, 3});
        Conv2DOptions conv;
        conv.strideH = 2, conv.padding = Padding::same, conv.activation = Activation::relu;
        std::vector<float> k = InferenceTest::RandomValues(rng, 4 * 3 * 3 * 3);
        int x = w.Conv2D(in, w.HalfConstant("k", {4, 3, 3, 3}, k),
                         w.HalfConstant("b", {4}, {0.1f, 0, -0.1f, 0.2f}), conv);
        // Padding the channels by (1, 1) turns 4 into 6, so the mean that follows gives zero for
        // the first and the last channel.
        x = w.Pad(x, {{0, 0}, {2, 0}, {0, 1}, {1, 1}});
        w.Output(w.Mean(x, {1, 2}, true));
        add("float16 conv with asymmetric stride, pad on channels, mean", w, 75);
    }
    {
        ModelWriter w;
        int in = w.Input("in", {1, 4, 4, 6});
        Conv2DOptions conv;
        conv.padding = Padding::same, conv.activation = Activation::relu6;
        int x = w.Conv2D(in, w.Constant("k", {4, 3, 3, 3}, InferenceTest::RandomValues(rng, 4 * 9 * 3)),
                         w.Constant("b", {4}, {0.1f, 0, -0.1f, 0.2f}), conv);
        // Same padding keeps 4 x 4 pixels of 4 channels, 64 values, which the reshape splits into
        // 4 rows of 16.
        w.Output(w.Softmax(w.Reshape(x, {4, 16}), -0.75f));
        add("grouped conv (two groups of three channels), softmax beta -0.75", w, 96);
    }
    return cases;
}

TEST(Oracle, OutputsMatchTheStandardRuntime) {
    // The oracle's packages come from the npm registry; when they could not be fetched the
    // comparison cannot run, which the run reports as skipped (with the reason), not passed.
    std::ifstream unavailable(INKSTORY_ORACLE_DIR "/UNAVAILABLE");
    // The file's presence is the signal; its text is the reason shown with the skip.
    if (unavailable) {
        std::string why((std::istreambuf_iterator<char>(unavailable)), std::istreambuf_iterator<char>());
        GTEST_SKIP() << "the oracle's npm packages are not installed: " << why;
    }
    std::mt19937 rng(2024);
    std::vector<Case> cases = HandMadeCases(rng);
    auto addRandom = [&](uint32_t seed, TfliteWriter::ModelWriter::ConverterStyle style,
                         const char* kind) {
        // The graph depends on its seed alone, whereas the input below comes from the shared
        // generator.
        InferenceTest::RandomGraph graph(seed, style);
        std::vector<int32_t> shape;
        Case c;
        c.model = graph.Build(shape, c.description);
        // Leaves out shape[0], so this fits graphs with a batch of one.
        c.input = InferenceTest::RandomValues(
            rng, static_cast<size_t>(shape[1] * shape[2] * shape[3]), -2.0f, 2.0f);
        c.description = kind + std::to_string(seed) + ":" + c.description;
        cases.push_back(std::move(c));
    };
    for (uint32_t seed = 1; seed <= 80; ++seed) addRandom(seed, {}, "random graph ");
    // Files laid out as a standard converter writes them: metadata, signatures, shape
    // signatures, both operator-code fields. (This oracle's runtime does not read buffers
    // stored after the flatbuffer, so those are checked against our reference kernels only.)
    for (uint32_t seed = 101; seed <= 110; ++seed)
        addRandom(seed, {true, false}, "converter-style graph ");
    // The shipped classifier: blank paper, scattered ink and a bar of ink.
    auto shipped = ReadFile("content/models/model_middle.tflite");
    // Without the shipped file these three cases are left out and the rest still run.
    if (!shipped.empty()) {
        std::vector<uint8_t> bytes(shipped.begin(), shipped.end());
        std::vector<float> blank(4096, -1.0f), scattered(4096), bar(4096, -1.0f);
        for (float& v : scattered) v = rng() % 7 == 0 ? 0.0f : -1.0f;
        // Fills rows 28 to 35 and columns 8 to 55 with ink, 8 * 48 = 384 of the 4096 pixels.
        for (int y = 28; y < 36; ++y)
            for (int x = 8; x < 56; ++x) bar[y * 64 + x] = 0.0f;
        cases.push_back({bytes, blank, "shipped model, blank"});
        cases.push_back({bytes, scattered, "shipped model, scattered ink"});
        cases.push_back({bytes, bar, "shipped model, a bar"});
    }

    // The process id keeps test runs going on at the same time out of each other's files; ids are
    // reused, so a leftover directory is cleared first.
    fs::path dir =
        fs::path(::testing::TempDir()) / ("inference_oracle_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Zero-padded to three digits, so case 7 is case007 and the names sort in case order.
    auto name = [](size_t i) {
        std::ostringstream s;
        s << "case" << std::setw(3) << std::setfill('0') << i;
        return s.str();
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        WriteFile(dir / (name(i) + ".tflite"), cases[i].model);
        WriteFile(dir / (name(i) + ".input"), cases[i].input);
    }
    std::string command = std::string(INKSTORY_NODE) + " " INKSTORY_ORACLE_DIR "/oracle.js " +
                          dir.string() + " 2>" + (dir / "oracle.log").string();
    // A non-zero exit means the oracle run as a whole failed; trouble with a single model is
    // reported through its .error file below.
    ASSERT_EQ(std::system(command.c_str()), 0) << std::string(ReadFile(dir / "oracle.log").data());

    Engine::LogCapture log;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(name(i) + " " + cases[i].description);
        auto error = ReadFile(dir / (name(i) + ".error"));
        if (!error.empty()) {
            ADD_FAILURE() << "the standard runtime failed: "
                          << std::string(error.begin(), error.end());
            // A model the standard runtime could not run has no answer to compare with, so it
            // counts as a failure and the loop goes on.
            continue;
        }
        auto raw = ReadFile(dir / (name(i) + ".output"));
        std::vector<float> expected(raw.size() / sizeof(float));
        std::memcpy(expected.data(), raw.data(), expected.size() * sizeof(float));
        std::ifstream shapeFile(dir / (name(i) + ".shape"));
        std::vector<int32_t> shape;
        // Reads whitespace-separated dimensions until extraction fails at the end of the file.
        for (int32_t d; shapeFile >> d;) shape.push_back(d);
        for (Backend backend : {Backend::reference, Backend::automatic}) {
            auto ours = InferenceTest::Run(cases[i].model, {cases[i].input}, backend);
            ASSERT_EQ(ours.error, "") << log.Dump();
            EXPECT_EQ(ours.outputs[0].shape, shape);
            EXPECT_LE(InferenceTest::MaxRelativeError(ours.outputs[0].values, expected), TOLERANCE)
                << (backend == Backend::reference ? "reference" : "XNNPACK") << " gave "
                << InferenceTest::Describe(ours.outputs[0].values) << "\nstandard runtime gave "
                << InferenceTest::Describe(expected);
        }
    }
    // Not reached when an ASSERT above ends the test, so the case files then stay on disk to look
    // at.
    fs::remove_all(dir);
}

}  // namespace
