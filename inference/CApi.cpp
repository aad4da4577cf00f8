// The C interface over Inference::Interpreter. Every entry point tolerates null handles and
// out-of-range indices by failing rather than crashing.
#include "inference/CApi.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "inference/Interpreter.h"

// Holds one shared reference to the loaded model. Creating an interpreter copies that reference,
// so deleting this handle frees the LoadedModel only when no interpreter still holds it.
struct TfLiteModel {
    std::shared_ptr<const Inference::LoadedModel> model;
};

// The settings are copied out when an interpreter is created, so later changes to this handle, or
// its deletion, do not reach existing interpreters.
struct TfLiteInterpreterOptions {
    Inference::InterpreterOptions options;
};

// impl is non-null in every handle, because TfLiteInterpreterCreate returns null instead of
// wrapping a failed build. That is why the functions below check only the handle itself.
struct TfLiteInterpreter {
    std::unique_ptr<Inference::Interpreter> impl;
};

namespace {

// Last step of both ways to create a model. `data` must point into the caller's buffer or into the
// ownedBytes of this same `loaded`; passing the unique_ptr along does not move those bytes, so the
// pointer stays valid. When the model is refused, `loaded` and its bytes are freed on return.
TfLiteModel* MakeModel(std::unique_ptr<Inference::LoadedModel> loaded, const void* data,
                       size_t size) {
    std::string error;
    loaded->def = Inference::ReadModel(data, size, error);
    if (loaded->def == nullptr) {
        Engine::Log::Error("Inference: model refused: " + error);
        return nullptr;
    }
    return new TfLiteModel{std::move(loaded)};
}

}  // namespace

extern "C" {

const char* TfLiteVersion(void) {
    return "2.x (Inkstory inference runtime)";
}

TfLiteModel* TfLiteModelCreate(const void* model_data, size_t model_size) {
    auto loaded = std::make_unique<Inference::LoadedModel>();
    // The flatbuffer accessors read 8-byte fields in place: a buffer at an odd address is
    // copied once into memory the model owns rather than read misaligned.
    if (model_data != nullptr && reinterpret_cast<uintptr_t>(model_data) % alignof(uint64_t) != 0) {
        const auto* bytes = static_cast<const uint8_t*>(model_data);
        loaded->ownedBytes.assign(bytes, bytes + model_size);
        // From here only the copy is read. Its storage comes from operator new, which is aligned
        // for uint64_t.
        model_data = loaded->ownedBytes.data();
    }
    return MakeModel(std::move(loaded), model_data, model_size);
}

TfLiteModel* TfLiteModelCreateFromFile(const char* model_path) {
    if (model_path == nullptr) return nullptr;
    std::ifstream file(model_path, std::ios::binary);
    if (!file) {
        Engine::Log::Error(std::string("Inference: cannot open model file ") + model_path);
        return nullptr;
    }
    auto loaded = std::make_unique<Inference::LoadedModel>();
    loaded->ownedBytes.assign(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
    // Taken only after the bytes are in place, since filling the vector reallocates its storage.
    const void* data = loaded->ownedBytes.data();
    size_t size = loaded->ownedBytes.size();
    return MakeModel(std::move(loaded), data, size);
}

void TfLiteModelDelete(TfLiteModel* model) {
    // Deleting null does nothing, so this and the other delete functions need no check.
    delete model;
}

TfLiteInterpreterOptions* TfLiteInterpreterOptionsCreate(void) {
    return new TfLiteInterpreterOptions{};
}

void TfLiteInterpreterOptionsDelete(TfLiteInterpreterOptions* options) {
    delete options;
}

void TfLiteInterpreterOptionsSetNumThreads(TfLiteInterpreterOptions* options, int32_t num_threads) {
    // Stored without a range check. The interpreter passes the number to the XNNPACK build, while
    // its own kernel loop runs the nodes one after another.
    if (options) options->options.numThreads = num_threads;
}

TfLiteInterpreter* TfLiteInterpreterCreate(const TfLiteModel* model,
                                           const TfLiteInterpreterOptions* optional_options) {
    if (model == nullptr) return nullptr;
    // Null options thus behave like a freshly created options object.
    Inference::InterpreterOptions options;
    if (optional_options) options = optional_options->options;
    // Create has already allocated the tensors when it succeeds, so a non-null handle can be
    // filled and invoked without calling TfLiteInterpreterAllocateTensors first.
    auto impl = Inference::Interpreter::Create(model->model, options);
    if (impl == nullptr) return nullptr;
    return new TfLiteInterpreter{std::move(impl)};
}

void TfLiteInterpreterDelete(TfLiteInterpreter* interpreter) {
    delete interpreter;
}

int32_t TfLiteInterpreterGetInputTensorCount(const TfLiteInterpreter* interpreter) {
    return interpreter ? interpreter->impl->InputCount() : 0;
}

TfLiteTensor* TfLiteInterpreterGetInputTensor(const TfLiteInterpreter* interpreter,
                                              int32_t input_index) {
    // The handle points into the interpreter's tensor list, which is sized once, so it survives a
    // resize; only the shape, byte size and data pointer behind it change.
    return interpreter ? interpreter->impl->Input(input_index) : nullptr;
}

int32_t TfLiteInterpreterGetOutputTensorCount(const TfLiteInterpreter* interpreter) {
    return interpreter ? interpreter->impl->OutputCount() : 0;
}

const TfLiteTensor* TfLiteInterpreterGetOutputTensor(const TfLiteInterpreter* interpreter,
                                                     int32_t output_index) {
    return interpreter ? interpreter->impl->Output(output_index) : nullptr;
}

TfLiteStatus TfLiteInterpreterResizeInputTensor(TfLiteInterpreter* interpreter, int32_t input_index,
                                                const int* input_dims, int32_t input_dims_size) {
    if (interpreter == nullptr) return kTfLiteError;
    return interpreter->impl->ResizeInput(input_index, input_dims, input_dims_size);
}

TfLiteStatus TfLiteInterpreterAllocateTensors(TfLiteInterpreter* interpreter) {
    return interpreter ? interpreter->impl->AllocateTensors() : kTfLiteError;
}

TfLiteStatus TfLiteInterpreterInvoke(TfLiteInterpreter* interpreter) {
    return interpreter ? interpreter->impl->Invoke() : kTfLiteError;
}

TfLiteType TfLiteTensorType(const TfLiteTensor* tensor) {
    return tensor ? tensor->type : kTfLiteNoType;
}

int32_t TfLiteTensorNumDims(const TfLiteTensor* tensor) {
    // Null gives -1 rather than 0, because 0 is the rank of a scalar.
    return tensor ? tensor->Rank() : -1;
}

int32_t TfLiteTensorDim(const TfLiteTensor* tensor, int32_t dim_index) {
    // Negative indices do not count from the end: for shape {1, 28}, index 1 gives 28, while 2 and
    // -1 both give -1.
    if (tensor == nullptr || dim_index < 0 || dim_index >= tensor->Rank()) return -1;
    return tensor->dims[dim_index];
}

size_t TfLiteTensorByteSize(const TfLiteTensor* tensor) {
    return tensor ? tensor->bytes : 0;
}

void* TfLiteTensorData(const TfLiteTensor* tensor) {
    // Fetch this pointer again after each allocation, since the arena may be replaced or the
    // tensor's offset in it may shift.
    return tensor ? tensor->data : nullptr;
}

const char* TfLiteTensorName(const TfLiteTensor* tensor) {
    return tensor ? tensor->name.c_str() : nullptr;
}

TfLiteStatus TfLiteTensorCopyFromBuffer(TfLiteTensor* tensor, const void* input_data,
                                        size_t input_data_size) {
    // Constants are refused because their data can lie inside the model's buffer, which other
    // interpreters may share. The size must match exactly: a float32 tensor of four elements takes
    // 16 bytes, and both 12 and 20 fail. Data is null between a resize and the next allocation.
    if (tensor == nullptr || tensor->constant || tensor->data == nullptr || input_data == nullptr ||
        input_data_size != tensor->bytes) {
        return kTfLiteError;
    }
    std::memcpy(tensor->data, input_data, input_data_size);
    return kTfLiteOk;
}

TfLiteStatus TfLiteTensorCopyToBuffer(const TfLiteTensor* output_tensor, void* output_data,
                                      size_t output_data_size) {
    // Constant tensors are accepted here, unlike in the copy above, as reading does not alter
    // them; a graph output may itself be a constant.
    if (output_tensor == nullptr || output_tensor->data == nullptr || output_data == nullptr ||
        output_data_size != output_tensor->bytes) {
        return kTfLiteError;
    }
    std::memcpy(output_data, output_tensor->data, output_data_size);
    return kTfLiteOk;
}

}  // extern "C"

namespace Inference {

// Has to be called before the interpreter is created, because the options are copied at that
// point.
void SetBackend(TfLiteInterpreterOptions* options, Backend backend) {
    if (options) options->options.backend = backend;
}

bool UsesXnnpack(const TfLiteInterpreter* interpreter) {
    return interpreter != nullptr && interpreter->impl->UsesXnnpack();
}

uint64_t OperationsPerRun(const TfLiteInterpreter* interpreter) {
    return interpreter ? interpreter->impl->OperationsPerRun() : 0;
}

}  // namespace Inference
