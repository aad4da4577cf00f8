#ifndef INKSTORY_INFERENCE_CAPI_H
#define INKSTORY_INFERENCE_CAPI_H
// The on-device inference runtime's C interface. Names, signatures and semantics are those of
// the standard TensorFlow Lite C API, so code written against either runs on both; only the
// operations the game needs are offered. Include "inference/TfLite.h" rather than this file:
// it picks a system TensorFlow Lite library when the build found one.
//
// Lifetimes: a model reads the caller's buffer in place (unless it sits at an address that is
// not 8-byte aligned; such a buffer is copied), so the buffer must stay alive and unchanged
// until TfLiteModelDelete. An interpreter keeps its own reference to the model's
// data, but the model object must outlive every interpreter created from it. Tensor handles
// belong to their interpreter and die with it. Nothing here is thread-safe: one interpreter is
// used by one thread at a time.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum TfLiteStatus {
    kTfLiteOk = 0,
    kTfLiteError = 1,
    kTfLiteDelegateError = 2,
    kTfLiteApplicationError = 3,
    kTfLiteDelegateDataNotFound = 4,
    kTfLiteDelegateDataWriteError = 5,
    kTfLiteDelegateDataReadError = 6,
    kTfLiteUnresolvedOps = 7,
    kTfLiteCancelled = 8,
} TfLiteStatus;

typedef enum TfLiteType {
    kTfLiteNoType = 0,
    kTfLiteFloat32 = 1,
    kTfLiteInt32 = 2,
    kTfLiteUInt8 = 3,
    kTfLiteInt64 = 4,
    kTfLiteString = 5,
    kTfLiteBool = 6,
    kTfLiteInt16 = 7,
    kTfLiteComplex64 = 8,
    kTfLiteInt8 = 9,
    kTfLiteFloat16 = 10,
    kTfLiteFloat64 = 11,
    kTfLiteComplex128 = 12,
    kTfLiteUInt64 = 13,
    kTfLiteResource = 14,
    kTfLiteVariant = 15,
    kTfLiteUInt32 = 16,
    kTfLiteUInt16 = 17,
    kTfLiteInt4 = 18,
} TfLiteType;

typedef struct TfLiteModel TfLiteModel;
typedef struct TfLiteInterpreterOptions TfLiteInterpreterOptions;
typedef struct TfLiteInterpreter TfLiteInterpreter;
typedef struct TfLiteTensor TfLiteTensor;

// The runtime's version text.
const char* TfLiteVersion(void);

// Builds a model over `model_data`, which is verified whole first. Returns null for a buffer
// that is not a well-formed model (truncated, oversized, inconsistent indices or sizes).
TfLiteModel* TfLiteModelCreate(const void* model_data, size_t model_size);
// Reads a model file into memory that the model owns. Null when the file cannot be read.
TfLiteModel* TfLiteModelCreateFromFile(const char* model_path);
void TfLiteModelDelete(TfLiteModel* model);

TfLiteInterpreterOptions* TfLiteInterpreterOptionsCreate(void);
void TfLiteInterpreterOptionsDelete(TfLiteInterpreterOptions* options);
// Worker threads for the kernels; -1 (the default) lets the runtime choose.
void TfLiteInterpreterOptionsSetNumThreads(TfLiteInterpreterOptions* options, int32_t num_threads);

// Creates an interpreter with its tensors allocated at the model's own shapes. `optional_options`
// may be null for default options. Returns null (with one log line saying why) when the model
// uses an operator this runtime does not support or its shapes do not fit the operators.
TfLiteInterpreter* TfLiteInterpreterCreate(const TfLiteModel* model,
                                           const TfLiteInterpreterOptions* optional_options);
void TfLiteInterpreterDelete(TfLiteInterpreter* interpreter);

int32_t TfLiteInterpreterGetInputTensorCount(const TfLiteInterpreter* interpreter);
// Null when `input_index` is out of range.
TfLiteTensor* TfLiteInterpreterGetInputTensor(const TfLiteInterpreter* interpreter,
                                              int32_t input_index);
int32_t TfLiteInterpreterGetOutputTensorCount(const TfLiteInterpreter* interpreter);
// Null when `output_index` is out of range.
const TfLiteTensor* TfLiteInterpreterGetOutputTensor(const TfLiteInterpreter* interpreter,
                                                     int32_t output_index);

// Sets a new shape for an input. Tensor data is invalid afterwards until
// TfLiteInterpreterAllocateTensors succeeds; Invoke fails until then.
TfLiteStatus TfLiteInterpreterResizeInputTensor(TfLiteInterpreter* interpreter, int32_t input_index,
                                                const int* input_dims, int32_t input_dims_size);
// Propagates shapes through the graph and (re)allocates every tensor.
TfLiteStatus TfLiteInterpreterAllocateTensors(TfLiteInterpreter* interpreter);
TfLiteStatus TfLiteInterpreterInvoke(TfLiteInterpreter* interpreter);

TfLiteType TfLiteTensorType(const TfLiteTensor* tensor);
int32_t TfLiteTensorNumDims(const TfLiteTensor* tensor);
int32_t TfLiteTensorDim(const TfLiteTensor* tensor, int32_t dim_index);
size_t TfLiteTensorByteSize(const TfLiteTensor* tensor);
// Null while the tensor is not allocated.
void* TfLiteTensorData(const TfLiteTensor* tensor);
const char* TfLiteTensorName(const TfLiteTensor* tensor);
// Both copies fail, touching nothing, when the byte count differs from the tensor's byte size.
TfLiteStatus TfLiteTensorCopyFromBuffer(TfLiteTensor* tensor, const void* input_data,
                                        size_t input_data_size);
TfLiteStatus TfLiteTensorCopyToBuffer(const TfLiteTensor* output_tensor, void* output_data,
                                      size_t output_data_size);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // INKSTORY_INFERENCE_CAPI_H
