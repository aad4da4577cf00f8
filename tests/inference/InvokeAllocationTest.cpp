// Invoke only computes: once tensors are allocated, a run of the reference kernels or of the
// XNNPACK runtime makes no C++ allocation (counted by replacing the global operator new).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/inference/support/Harness.h"
#include "tools/tflite/ModelWriter.h"

namespace {
// Counts for the whole program and is never reset, so a measurement is the difference of two
// readings. It is constant-initialised, so allocations made by other static initialisers find it
// ready.
std::atomic<long> allocations{0};
}  // namespace

// The default array and nothrow forms of new call this one, so they are counted too. Direct malloc
// calls are not.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc may return null for zero bytes, which would look like exhausted memory here, so one
    // byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both deletes must hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Inference;
using TfliteWriter::ModelWriter;

// Every operator family in one graph.
std::vector<uint8_t> EveryOperator() {
    ModelWriter w;
    int in = w.Input("in", {1, 6, 6, 2});
    int x = w.Pad(in, {{0, 0}, {1, 1}, {1, 1}, {0, 0}});
    Conv2DOptions conv;
    conv.activation = Activation::relu;
    // Three 3x3 filters over two input channels need 3 x 3 x 3 x 2 = 54 weights, and three
    // channels come out.
    x = w.Conv2D(x, w.HalfConstant("k", {3, 3, 3, 2}, std::vector<float>(54, 0.1f)),
                 w.Constant("b", {3}, {0, 1, 2}), conv);
    DepthwiseConv2DOptions dw;
    x = w.DepthwiseConv2D(x, w.Constant("d", {1, 3, 3, 3}, std::vector<float>(27, 0.2f)), -1, dw);
    Pool2DOptions pool;
    pool.filterH = pool.filterW = pool.strideH = pool.strideW = 2;
    x = w.MaxPool2D(x, pool);
    x = w.AveragePool2D(w.Add(x, w.Constant("c", {3}, {1, 2, 3})), pool);
    x = w.Mul(x, x, Activation::relu6);
    // Joining the tensor to itself on the channel axis turns 3 channels into 6, the input width
    // that the 4x6 weights below need.
    x = w.Concatenation({x, x}, 3);
    // The mean removes the spatial extent but keeps its axes, so the reshape's -1 resolves to 6.
    x = w.Unary(BuiltinOperator::logistic, w.Mean(x, {1, 2}, true));
    x = w.FullyConnected(w.Reshape(x, {1, -1}),
                         w.Constant("w", {4, 6}, std::vector<float>(24, 0.3f)), -1);
    w.Output(w.Softmax(x, 0.5f));
    return w.Finish();
}

std::vector<uint8_t> XnnpackGraph() {
    ModelWriter w;
    int in = w.Input("in", {1, 8, 8, 1});
    Conv2DOptions conv;
    int x = w.Conv2D(in, w.Constant("k", {4, 3, 3, 1}, std::vector<float>(36, 0.1f)),
                     w.Constant("b", {4}, {0, 0, 0, 0}), conv);
    // Without kept axes the mean is already 1x4, which fits the 3x4 weights with no reshape.
    x = w.Mean(x, {1, 2}, false);
    w.Output(
        w.Softmax(w.FullyConnected(x, w.Constant("w", {3, 4}, std::vector<float>(12, 0.2f)), -1)));
    return w.Finish();
}

// Gives -1 when the interpreter cannot be created or the measured run fails, so a failure cannot
// pass for zero allocations. The backend flag is written only once an interpreter exists.
long AllocationsOfOneInvoke(const std::vector<uint8_t>& bytes, Backend backend, bool& xnnpack) {
    TfLiteModel* model = TfLiteModelCreate(bytes.data(), bytes.size());
    TfLiteInterpreterOptions* options = TfLiteInterpreterOptionsCreate();
    SetBackend(options, backend);
    TfLiteInterpreterOptionsSetNumThreads(options, 1);
    TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, options);
    TfLiteInterpreterOptionsDelete(options);
    if (interpreter == nullptr) return -1;
    xnnpack = UsesXnnpack(interpreter);
    TfLiteInterpreterInvoke(interpreter);  // a first run may warm caches
    long before = allocations.load();
    TfLiteStatus status = TfLiteInterpreterInvoke(interpreter);
    // Read before the deletes below, so that only the second run lies between the two readings.
    long made = allocations.load() - before;
    TfLiteInterpreterDelete(interpreter);
    TfLiteModelDelete(model);
    return status == kTfLiteOk ? made : -1;
}

TEST(Invoke, AllocatesNothingOnTheReferenceKernels) {
    // Starts at the opposite of the expected value, so the check holds only if the helper really
    // wrote it.
    bool xnnpack = true;
    EXPECT_EQ(AllocationsOfOneInvoke(EveryOperator(), Backend::reference, xnnpack), 0);
    EXPECT_FALSE(xnnpack);
}

TEST(Invoke, AllocatesNothingOnXnnpack) {
    bool xnnpack = false;
    EXPECT_EQ(AllocationsOfOneInvoke(XnnpackGraph(), Backend::automatic, xnnpack), 0);
    // Without this, an automatic choice that fell back to the reference kernels could pass
    // unnoticed.
    EXPECT_TRUE(xnnpack);
}

}  // namespace
