#pragma once
// The one place where the game talks to the on-device inference runtime: an owning wrapper of
// one model and one interpreter over the runtime's C interface. Every failing status becomes a
// TensorFlowLiteException with a fixed message.
//
// Ownership: the object owns both native handles and the model's bytes. The runtime reads the
// bytes in place, so they stay at one address until the model is deleted, and are released
// only after it. Buffers handed to the copy operations are borrowed for that one call: their
// address goes straight to the runtime, with no staging copy.
//
// Calling order: construct, ResizeInputTensor, AllocateTensors, then SetInputTensorData,
// Invoke, GetOutputTensorData any number of times, and finally Dispose. Only Dispose is valid
// after Dispose.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "inference/TfLite.h"

namespace TensorFlowLite {

// The native library the runtime lives in, where it is a library of its own.
inline constexpr const char* TensorFlowLibrary = "tensorflowlite_c";

class TensorFlowLiteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The runtime's entry points as the binding calls them. The default table is the linked
// runtime; tests hand in their own to watch the calls.
struct NativeApi {
    TfLiteModel* (*TFL_NewModel)(const void* model_data, int32_t model_size);
    void (*TFL_DeleteModel)(TfLiteModel* model);
    TfLiteInterpreter* (*TFL_NewInterpreter)(const TfLiteModel* model,
                                             const TfLiteInterpreterOptions* optional_options);
    void (*TFL_DeleteInterpreter)(TfLiteInterpreter* interpreter);
    int32_t (*TFL_InterpreterGetInputTensorCount)(const TfLiteInterpreter* interpreter);
    TfLiteTensor* (*TFL_InterpreterGetInputTensor)(const TfLiteInterpreter* interpreter,
                                                   int32_t input_index);
    int32_t (*TFL_InterpreterResizeInputTensor)(TfLiteInterpreter* interpreter, int32_t input_index,
                                                const int32_t* input_dims, int32_t input_dims_size);
    int32_t (*TFL_InterpreterAllocateTensors)(TfLiteInterpreter* interpreter);
    int32_t (*TFL_InterpreterInvoke)(TfLiteInterpreter* interpreter);
    int32_t (*TFL_InterpreterGetOutputTensorCount)(const TfLiteInterpreter* interpreter);
    const TfLiteTensor* (*TFL_InterpreterGetOutputTensor)(const TfLiteInterpreter* interpreter,
                                                          int32_t output_index);
    int32_t (*TFL_TensorCopyFromBuffer)(TfLiteTensor* tensor, const void* input_data,
                                        int32_t input_data_size);
    int32_t (*TFL_TensorCopyToBuffer)(const TfLiteTensor* tensor, void* output_data,
                                      int32_t output_data_size);

    static const NativeApi& Linked();
};

// A block of plain numbers with a row-major shape: the arrays the game hands to the runtime.
template <class T>
struct Array2D {
    static_assert(std::is_arithmetic_v<T>);
    int rows = 0, columns = 0;
    std::vector<T> values;

    Array2D() = default;
    Array2D(int r, int c) : rows(r), columns(c), values(static_cast<size_t>(r) * c) {}
    T& operator()(int r, int c) { return values[static_cast<size_t>(r) * columns + c]; }
    const T& operator()(int r, int c) const { return values[static_cast<size_t>(r) * columns + c]; }
};

class Interpreter {
public:
    // Takes the model's bytes. Throws "Failed to create TensorFlowLite Model" or "Failed to
    // create TensorFlowLite Interpreter" (having released the model); neither resizes nor
    // allocates tensors.
    explicit Interpreter(std::vector<uint8_t> modelData,
                         const NativeApi& api = NativeApi::Linked());
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Deletes the interpreter, then the model, then drops the model's bytes. A second call
    // does nothing.
    void Dispose();

    void Invoke();
    int GetInputTensorCount();
    int GetOutputTensorCount();
    void ResizeInputTensor(int inputTensorIndex, std::span<const int32_t> inputTensorShape);
    void AllocateTensors();

    // The whole array's bytes (element count times element size) go to or from the tensor; a
    // count other than the tensor's byte size fails and leaves the array as it was.
    template <class T>
    void SetInputTensorData(int inputTensorIndex, std::span<const T> inputTensorData) {
        static_assert(std::is_arithmetic_v<T>);
        CopyIn(inputTensorIndex, inputTensorData.data(), inputTensorData.size_bytes());
    }
    template <class T>
    void SetInputTensorData(int inputTensorIndex, const std::vector<T>& inputTensorData) {
        SetInputTensorData(inputTensorIndex, std::span<const T>(inputTensorData));
    }
    template <class T>
    void SetInputTensorData(int inputTensorIndex, const Array2D<T>& inputTensorData) {
        SetInputTensorData(inputTensorIndex, std::span<const T>(inputTensorData.values));
    }
    template <class T>
    void GetOutputTensorData(int outputTensorIndex, std::span<T> outputTensorData) {
        static_assert(std::is_arithmetic_v<T>);
        CopyOut(outputTensorIndex, outputTensorData.data(), outputTensorData.size_bytes());
    }
    template <class T>
    void GetOutputTensorData(int outputTensorIndex, std::vector<T>& outputTensorData) {
        GetOutputTensorData(outputTensorIndex, std::span<T>(outputTensorData));
    }
    template <class T>
    void GetOutputTensorData(int outputTensorIndex, Array2D<T>& outputTensorData) {
        GetOutputTensorData(outputTensorIndex, std::span<T>(outputTensorData.values));
    }

    // Raises "TensorFlowLite operation failed." for any result code but 0.
    static void ThrowIfError(int resultCode);

    bool IsDisposed() const { return model == nullptr && interpreter == nullptr; }

private:
    void CopyIn(int inputTensorIndex, const void* data, size_t bytes);
    void CopyOut(int outputTensorIndex, void* data, size_t bytes);

    const NativeApi& api_;
    std::vector<uint8_t> modelData_;
    TfLiteModel* model = nullptr;
    TfLiteInterpreter* interpreter = nullptr;
};

}  // namespace TensorFlowLite
