// The inference binding: fixed messages, dispose order, borrowed buffers, and its calls as the
// runtime sees them (a recording stand-in for the native table) and on the real runtime.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/doodle/Interpreter.h"
#include "tools/tflite/ModelWriter.h"

namespace {

using TensorFlowLite::Array2D;
using TensorFlowLite::Interpreter;
using TensorFlowLite::NativeApi;
using TensorFlowLite::TensorFlowLiteException;

// What the recording stand-in saw, and what it answers.
struct Recording {
    std::vector<std::string> calls;
    const void* modelData = nullptr;
    int32_t modelSize = 0;
    // Copied while the model is being deleted, because the original buffer may be gone by the time
    // a test looks.
    std::vector<uint8_t> bytesAtModelDelete;
    std::vector<int32_t> dims;
    const void* copyAddress = nullptr;
    int32_t copySize = 0;
    // These make the matching creation call return null, which is how the native side reports that
    // it could not create something.
    bool failModel = false, failInterpreter = false;
    // Returned by the resize, allocate, invoke and copy entries. Zero means success and other
    // values make the binding throw.
    int32_t status = 0;
};
// The table holds lambdas without captures, so they cannot carry a recording themselves and reach
// the current one through this pointer. It is null outside a Binding test.
Recording* rec = nullptr;

TfLiteModel* const FAKE_MODEL = reinterpret_cast<TfLiteModel*>(0x1000);
TfLiteInterpreter* const FAKE_INTERPRETER = reinterpret_cast<TfLiteInterpreter*>(0x2000);
TfLiteTensor* const FAKE_TENSOR = reinterpret_cast<TfLiteTensor*>(0x3000);

// The entries are matched to the table by position, so their order matters. The two count entries
// record nothing and answer 3 for inputs and 4 for outputs, so mixing them up would show.
const NativeApi RECORDING = {
    [](const void* data, int32_t size) -> TfLiteModel* {
        rec->calls.push_back("NewModel");
        // Only the address is kept, not the bytes, so that DeleteModel can find out whether the
        // binding still holds them.
        rec->modelData = data, rec->modelSize = size;
        return rec->failModel ? nullptr : FAKE_MODEL;
    },
    [](TfLiteModel*) {
        rec->calls.push_back("DeleteModel");
        // Reading the bytes here is an error under the sanitizers if they were released first.
        auto* p = static_cast<const uint8_t*>(rec->modelData);
        rec->bytesAtModelDelete.assign(p, p + rec->modelSize);
    },
    [](const TfLiteModel* m, const TfLiteInterpreterOptions* options) -> TfLiteInterpreter* {
        // The options pointer is turned into text, so comparing the call list also proves that
        // null options were passed.
        rec->calls.push_back(options == nullptr ? "NewInterpreter(default options)"
                                                : "NewInterpreter(options)");
        return rec->failInterpreter ? nullptr : FAKE_INTERPRETER;
    },
    [](TfLiteInterpreter*) { rec->calls.push_back("DeleteInterpreter"); },
    [](const TfLiteInterpreter*) { return int32_t{3}; },
    [](const TfLiteInterpreter*, int32_t index) {
        rec->calls.push_back("GetInputTensor " + std::to_string(index));
        return FAKE_TENSOR;
    },
    [](TfLiteInterpreter*, int32_t index, const int32_t* dims, int32_t rank) {
        rec->calls.push_back("Resize " + std::to_string(index));
        // The dimensions are copied at once, as the caller's array need only live as long as the
        // call.
        rec->dims.assign(dims, dims + rank);
        return rec->status;
    },
    [](TfLiteInterpreter*) {
        rec->calls.push_back("Allocate");
        return rec->status;
    },
    [](TfLiteInterpreter*) {
        rec->calls.push_back("Invoke");
        return rec->status;
    },
    [](const TfLiteInterpreter*) { return int32_t{4}; },
    [](const TfLiteInterpreter*, int32_t index) -> const TfLiteTensor* {
        rec->calls.push_back("GetOutputTensor " + std::to_string(index));
        return FAKE_TENSOR;
    },
    [](TfLiteTensor*, const void* data, int32_t size) {
        rec->calls.push_back("CopyFrom");
        // Address and size are noted but no data moves, so a test can compare the address with its
        // own buffer.
        rec->copyAddress = data, rec->copySize = size;
        return rec->status;
    },
    [](const TfLiteTensor*, void* data, int32_t size) {
        rec->calls.push_back("CopyTo");
        rec->copyAddress = data, rec->copySize = size;
        return rec->status;
    },
};

// Gives each test a new recording. Interpreters local to a test body are destroyed before TearDown
// clears the pointer, so their delete calls still have somewhere to go.
class Binding : public ::testing::Test {
protected:
    void SetUp() override { rec = &recording; }
    void TearDown() override { rec = nullptr; }
    Recording recording;
};

// Passes only if the action throws the binding's own exception with exactly this message. An
// exception of another type is not caught here and fails the test through the framework.
void ExpectThrows(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const TensorFlowLiteException& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST_F(Binding, ConstructorBuildsModelThenDefaultInterpreterAndNothingElse) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    Interpreter interpreter(bytes, RECORDING);
    // The whole list is compared, so an early allocation or resize in the constructor would fail
    // too. The interpreter is still alive here, hence no delete calls.
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"NewModel", "NewInterpreter(default options)"}));
    EXPECT_EQ(recording.modelSize, 5);
}

TEST_F(Binding, DisposeDeletesInterpreterThenModelThenTheBytesOnce) {
    {
        // The inner scope ends before the checks, so three releases are tried: two calls to
        // Dispose and the destructor. Each delete may still appear only once.
        Interpreter interpreter({9, 8, 7}, RECORDING);
        interpreter.Dispose();
        EXPECT_TRUE(interpreter.IsDisposed());
        interpreter.Dispose();
    }
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"NewModel", "NewInterpreter(default options)",
                                        "DeleteInterpreter", "DeleteModel"}));
    EXPECT_EQ(recording.bytesAtModelDelete, (std::vector<uint8_t>{9, 8, 7}))
        << "the model's bytes must still be there when the model is deleted";
}

TEST_F(Binding, DestroyingWithoutDisposeDisposes) {
    { Interpreter interpreter({1}, RECORDING); }
    EXPECT_EQ(recording.calls.back(), "DeleteModel");
    EXPECT_EQ(recording.calls[recording.calls.size() - 2], "DeleteInterpreter");
}

TEST_F(Binding, FailedModelThrowsAndKeepsNoHandle) {
    recording.failModel = true;
    ExpectThrows(
        [] {
            Interpreter interpreter({1, 2}, RECORDING);
        },
        "Failed to create TensorFlowLite Model");
    // With no model there is nothing to build an interpreter from and nothing to delete, so the
    // list stops after the first call.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"NewModel"});
}

TEST_F(Binding, FailedInterpreterThrowsAndReleasesTheModel) {
    recording.failInterpreter = true;
    ExpectThrows(
        [] {
            Interpreter interpreter({1, 2}, RECORDING);
        },
        "Failed to create TensorFlowLite Interpreter");
    // The constructor throws, so no destructor will run for the object; the model made just before
    // has to be released on the way out. DeleteInterpreter is absent because there was no handle.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{
                                   "NewModel", "NewInterpreter(default options)", "DeleteModel"}));
    EXPECT_EQ(recording.bytesAtModelDelete, (std::vector<uint8_t>{1, 2}));
}

TEST_F(Binding, ShapeReachesTheRuntimeAsFourDimensionsInOrder) {
    Interpreter interpreter({1}, RECORDING);
    const std::array<int32_t, 4> shape = {1, 64, 64, 1};
    interpreter.ResizeInputTensor(0, shape);
    EXPECT_EQ(recording.dims, (std::vector<int32_t>{1, 64, 64, 1}));
}

TEST_F(Binding, CopiesHandTheCallersOwnStorageToTheRuntime) {
    Interpreter interpreter({1}, RECORDING);
    // The size is passed in bytes, not elements: 64 * 64 = 4096 floats of 4 bytes give 16384, and
    // the 340 scores below give 1360.
    std::vector<float> picture(64 * 64);
    interpreter.SetInputTensorData(0, picture);
    EXPECT_EQ(recording.copyAddress, picture.data()) << "no staging copy";
    EXPECT_EQ(recording.copySize, 16384);
    Array2D<float> scores(1, 340);
    interpreter.GetOutputTensorData(0, scores);
    EXPECT_EQ(recording.copyAddress, scores.values.data());
    EXPECT_EQ(recording.copySize, 1360);
}

TEST_F(Binding, EveryFailingStatusThrowsTheSameMessage) {
    Interpreter interpreter({1}, RECORDING);
    // Set only after construction, though the creation calls report failure by null and do not
    // look at the status.
    recording.status = 1;
    std::vector<float> data(4);
    const std::array<int32_t, 2> shape = {1, 4};
    ExpectThrows([&] { interpreter.ResizeInputTensor(0, shape); },
                 "TensorFlowLite operation failed.");
    ExpectThrows([&] { interpreter.AllocateTensors(); }, "TensorFlowLite operation failed.");
    ExpectThrows([&] { interpreter.SetInputTensorData(0, data); },
                 "TensorFlowLite operation failed.");
    ExpectThrows([&] { interpreter.Invoke(); }, "TensorFlowLite operation failed.");
    ExpectThrows([&] { interpreter.GetOutputTensorData(0, data); },
                 "TensorFlowLite operation failed.");
    // The counts are plain return values with no status, so they still answer while the other
    // calls fail.
    EXPECT_EQ(interpreter.GetInputTensorCount(), 3);
    EXPECT_EQ(interpreter.GetOutputTensorCount(), 4);
    EXPECT_NO_THROW(Interpreter::ThrowIfError(0));
    // Negative codes are errors as well, so the check must be for anything other than zero.
    ExpectThrows([] { Interpreter::ThrowIfError(-2); }, "TensorFlowLite operation failed.");
}

// The same binding over the linked runtime.
std::vector<uint8_t> TinyModel() {
    // Flattens a 2 by 2 picture to four values and applies relu, which makes the output easy to
    // work out by hand.
    TfliteWriter::ModelWriter w;
    int in = w.Input("in", {1, 2, 2, 1});
    w.Output(w.Unary(Inference::BuiltinOperator::relu, w.Reshape(in, {1, 4})));
    return w.Finish();
}

TEST(BindingOnRuntime, RefusesEmptyAndForeignModels) {
    Engine::LogCapture log;
    // Without a table argument the binding uses the linked runtime, so these refusals are the
    // runtime's own answers.
    ExpectThrows([] { Interpreter interpreter(std::vector<uint8_t>{}); },
                 "Failed to create TensorFlowLite Model");
    ExpectThrows([] { Interpreter interpreter(std::vector<uint8_t>(100, 7)); },
                 "Failed to create TensorFlowLite Model");
    // This model is well formed enough to load, but operator 100 cannot be resolved. The failure
    // therefore moves to the interpreter, as the different message shows.
    TfliteWriter::ModelWriter w;
    int in = w.Input("in", {2});
    int out = w.Tensor("out", {2});
    w.Operator(100, {in}, {out});
    w.Output(out);
    ExpectThrows([&] { Interpreter interpreter(w.Finish()); },
                 "Failed to create TensorFlowLite Interpreter");
}

TEST(BindingOnRuntime, RunsAndRefusesAnOutputOfTheWrongSize) {
    Interpreter interpreter(TinyModel());
    const std::array<int32_t, 4> shape = {1, 2, 2, 1};
    // The order matters to the runtime: resizing invalidates the tensor memory, allocating
    // provides it, and only then can input be copied in and the model run.
    interpreter.ResizeInputTensor(0, shape);
    interpreter.AllocateTensors();
    interpreter.SetInputTensorData(0, std::vector<float>{-1, 2, -3, 4});
    interpreter.Invoke();
    // Five floats are 20 bytes, while the output holds four, or 16. The 42s show that the refused
    // copy wrote nothing into the buffer.
    std::vector<float> wrong(5, 42.0f);
    ExpectThrows([&] { interpreter.GetOutputTensorData(0, wrong); },
                 "TensorFlowLite operation failed.");
    EXPECT_EQ(wrong, std::vector<float>(5, 42.0f));
    Array2D<float> out(1, 4);
    interpreter.GetOutputTensorData(0, out);
    // Relu turns -1 and -3 into 0 and lets 2 and 4 through. The result also shows that the refused
    // copy left the output readable.
    EXPECT_EQ(out.values, (std::vector<float>{0, 2, 0, 4}));
    interpreter.Dispose();
    interpreter.Dispose();
}

}  // namespace
