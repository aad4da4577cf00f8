#include "game/doodle/Interpreter.h"

#include <limits>

namespace TensorFlowLite {
namespace {

// The binding declares 32-bit sizes and statuses; these adapt the runtime's own signatures.
TfLiteModel* NewModel(const void* data, int32_t size) {
    return TfLiteModelCreate(data, static_cast<size_t>(size < 0 ? 0 : size));
}
int32_t ResizeInput(TfLiteInterpreter* interpreter, int32_t index, const int32_t* dims,
                    int32_t rank) {
    return TfLiteInterpreterResizeInputTensor(interpreter, index, dims, rank);
}
int32_t Allocate(TfLiteInterpreter* interpreter) {
    return TfLiteInterpreterAllocateTensors(interpreter);
}
int32_t InvokeNative(TfLiteInterpreter* interpreter) {
    return TfLiteInterpreterInvoke(interpreter);
}
int32_t CopyFrom(TfLiteTensor* tensor, const void* data, int32_t size) {
    return TfLiteTensorCopyFromBuffer(tensor, data, static_cast<size_t>(size < 0 ? 0 : size));
}
int32_t CopyTo(const TfLiteTensor* tensor, void* data, int32_t size) {
    return TfLiteTensorCopyToBuffer(tensor, data, static_cast<size_t>(size < 0 ? 0 : size));
}

// A byte count the 32-bit copy functions cannot express fails like a wrong size.
int32_t ByteCount(size_t bytes) {
    return bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max())
               ? -1
               : static_cast<int32_t>(bytes);
}

// The classifier runs inside a frame, on the game's thread: for one 64 by 64 picture a pool of
// helper threads costs more to wake than it saves, and on a busy device the frame then waits
// on whichever helper is descheduled (30 ms and more). Options given by a caller stand.
TfLiteInterpreter* NewInterpreter(const TfLiteModel* model, const TfLiteInterpreterOptions* options) {
    if (options) return TfLiteInterpreterCreate(model, options);
    TfLiteInterpreterOptions* oneThread = TfLiteInterpreterOptionsCreate();
    if (!oneThread) return nullptr;
    TfLiteInterpreterOptionsSetNumThreads(oneThread, 1);
    TfLiteInterpreter* interpreter = TfLiteInterpreterCreate(model, oneThread);
    TfLiteInterpreterOptionsDelete(oneThread);
    return interpreter;
}

}  // namespace

const NativeApi& NativeApi::Linked() {
    static const NativeApi api = {
        NewModel,
        TfLiteModelDelete,
        NewInterpreter,
        TfLiteInterpreterDelete,
        TfLiteInterpreterGetInputTensorCount,
        TfLiteInterpreterGetInputTensor,
        ResizeInput,
        Allocate,
        InvokeNative,
        TfLiteInterpreterGetOutputTensorCount,
        TfLiteInterpreterGetOutputTensor,
        CopyFrom,
        CopyTo,
    };
    return api;
}

Interpreter::Interpreter(std::vector<uint8_t> modelData, const NativeApi& api)
    : api_(api), modelData_(std::move(modelData)) {
    int32_t size = ByteCount(modelData_.size());
    model = size < 0 ? nullptr : api_.TFL_NewModel(modelData_.data(), size);
    if (model == nullptr) {
        modelData_ = {};
        throw TensorFlowLiteException("Failed to create TensorFlowLite Model");
    }
    interpreter = api_.TFL_NewInterpreter(model, nullptr);
    if (interpreter == nullptr) {
        Dispose();
        throw TensorFlowLiteException("Failed to create TensorFlowLite Interpreter");
    }
}

Interpreter::~Interpreter() {
    Dispose();
}

void Interpreter::Dispose() {
    if (interpreter != nullptr) api_.TFL_DeleteInterpreter(interpreter);
    interpreter = nullptr;
    if (model != nullptr) api_.TFL_DeleteModel(model);
    model = nullptr;
    // Only now may the bytes the model read in place go.
    modelData_ = {};
}

void Interpreter::Invoke() {
    ThrowIfError(api_.TFL_InterpreterInvoke(interpreter));
}

int Interpreter::GetInputTensorCount() {
    return api_.TFL_InterpreterGetInputTensorCount(interpreter);
}

int Interpreter::GetOutputTensorCount() {
    return api_.TFL_InterpreterGetOutputTensorCount(interpreter);
}

void Interpreter::ResizeInputTensor(int inputTensorIndex,
                                    std::span<const int32_t> inputTensorShape) {
    ThrowIfError(api_.TFL_InterpreterResizeInputTensor(
        interpreter, inputTensorIndex, inputTensorShape.data(),
        static_cast<int32_t>(inputTensorShape.size())));
}

void Interpreter::AllocateTensors() {
    ThrowIfError(api_.TFL_InterpreterAllocateTensors(interpreter));
}

void Interpreter::CopyIn(int inputTensorIndex, const void* data, size_t bytes) {
    TfLiteTensor* tensor = api_.TFL_InterpreterGetInputTensor(interpreter, inputTensorIndex);
    ThrowIfError(api_.TFL_TensorCopyFromBuffer(tensor, data, ByteCount(bytes)));
}

void Interpreter::CopyOut(int outputTensorIndex, void* data, size_t bytes) {
    const TfLiteTensor* tensor =
        api_.TFL_InterpreterGetOutputTensor(interpreter, outputTensorIndex);
    ThrowIfError(api_.TFL_TensorCopyToBuffer(tensor, data, ByteCount(bytes)));
}

void Interpreter::ThrowIfError(int resultCode) {
    if (resultCode != 0) throw TensorFlowLiteException("TensorFlowLite operation failed.");
}

}  // namespace TensorFlowLite
