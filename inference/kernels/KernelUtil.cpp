/*
 * Validates a node's inputs and outputs, and works out output shapes and window geometry before a
 * kernel computes anything. The helpers share one convention: they return false with a one-line
 * message in `error`, and leave `error` alone on success, so callers can chain them with || and
 * stop at the first failure. CheckArity has to run before the others, because they take tensor
 * references and do not test for null. SetShape usually closes a Prepare step, once the inputs
 * have passed.
 */
#include "inference/kernels/KernelUtil.h"

#include <cstring>

namespace Inference {

// Formats a shape for messages, such as [1, 224, 224, 3]; a scalar's empty shape gives [].
std::string ShapeText(const std::vector<int32_t>& dims) {
    std::string text = "[";
    for (size_t i = 0; i < dims.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(dims[i]);
    }
    return text + "]";
}

bool CheckArity(const Node& node, size_t minInputs, size_t maxInputs, size_t outputs,
                std::string& error) {
    if (node.inputs.size() < minInputs || node.inputs.size() > maxInputs) {
        // A fixed count reads "takes 2 inputs, not 1", a range "takes 2 to 3 inputs, not 1".
        error = "takes " + std::to_string(minInputs) +
                (maxInputs != minInputs ? " to " + std::to_string(maxInputs) : std::string()) +
                " inputs, not " + std::to_string(node.inputs.size());
        return false;
    }
    // Only required inputs are tested, and the size check above keeps the index in range. An
    // optional input can still be null, so kernels must check both its position and its pointer.
    for (size_t i = 0; i < minInputs; ++i) {
        if (node.inputs[i] == nullptr) {
            error = "input " + std::to_string(i) + " is required but omitted";
            return false;
        }
    }
    if (node.outputs.size() != outputs) {
        error = "has " + std::to_string(node.outputs.size()) + " outputs instead of " +
                std::to_string(outputs);
        return false;
    }
    return true;
}

namespace {
const char* TypeName(TfLiteType type) {
    switch (type) {
        case kTfLiteFloat32:
            return "float32";
        case kTfLiteFloat16:
            return "float16";
        case kTfLiteInt32:
            return "int32";
        case kTfLiteInt64:
            return "int64";
        case kTfLiteUInt8:
            return "uint8";
        case kTfLiteInt8:
            return "int8";
        // Types without a name here still produce a readable message.
        default:
            return "another type";
    }
}
}  // namespace

bool CheckType(const Tensor& tensor, TfLiteType type, const char* role, std::string& error) {
    if (tensor.type == type) return true;
    error = std::string(role) + " " + QuotedName(tensor.name) + " is " + TypeName(tensor.type) +
            ", expected " + TypeName(type);
    return false;
}

bool CheckRank(const Tensor& tensor, int32_t rank, const char* role, std::string& error) {
    if (tensor.Rank() == rank) return true;
    error = std::string(role) + " " + QuotedName(tensor.name) + " has shape " + ShapeText(tensor.dims) +
            ", expected rank " + std::to_string(rank);
    return false;
}

bool CheckRankBetween(const Tensor& tensor, int32_t lo, int32_t hi, const char* role,
                      std::string& error) {
    if (tensor.Rank() >= lo && tensor.Rank() <= hi) return true;
    error = std::string(role) + " " + QuotedName(tensor.name) + " has shape " + ShapeText(tensor.dims) +
            ", expected " + std::to_string(lo) + " to " + std::to_string(hi) + " dimensions";
    return false;
}

// Covers the whole Prepare step of a kernel that maps elements one to one. The output is float32
// whatever `inputType` is.
bool PrepareSameShape(const Node& node, TfLiteType inputType, std::string& error) {
    if (!CheckArity(node, 1, 1, 1, error)) return false;
    const Tensor& input = *node.inputs[0];
    if (!CheckType(input, inputType, "input", error) ||
        !CheckType(*node.outputs[0], kTfLiteFloat32, "output", error)) {
        return false;
    }
    return SetShape(*node.outputs[0], input.dims, error);
}

bool CheckConstant(const Tensor& tensor, const char* role, std::string& error) {
    // Both conditions matter: values read while preparing must already exist, before any kernel
    // has run, and must not change between runs.
    if (tensor.constant && tensor.data != nullptr) return true;
    error = std::string(role) + " " + QuotedName(tensor.name) + " must be a constant of the model";
    return false;
}

bool SetShape(Tensor& tensor, std::vector<int32_t> dims, std::string& error) {
    size_t count = 0;
    // `count` is tested only once ElementCount has succeeded. Refusing zero elements means that a
    // successful call leaves the output with at least one.
    if (!ElementCount(dims, MAX_TENSOR_ELEMENTS, count) || count == 0) {
        error = "output " + QuotedName(tensor.name) + " would have the empty or oversized shape " +
                ShapeText(dims);
        return false;
    }
    // The shape is replaced only after the check, so a refused shape leaves the tensor's old dims
    // in place.
    tensor.dims = std::move(dims);
    return true;
}

bool ComputeWindow(Padding padding, int32_t in, int32_t filter, int32_t stride, int32_t dilation,
                   int32_t& out, int32_t& padBefore, std::string& error) {
    // Span of the dilated filter: 3 taps with a dilation of 2 cover 5 positions. Widening before
    // the multiplication keeps large 32-bit factors from overflowing.
    int64_t effective = (static_cast<int64_t>(filter) - 1) * dilation + 1;
    // Bounded so that every window coordinate the kernels form fits 32 bits.
    if (effective > (int64_t{1} << 30)) {
        error = "window of " + std::to_string(effective) + " is too large";
        return false;
    }
    int64_t size = 0, before = 0;
    if (padding == Padding::same) {
        // Same padding rounds in / stride up, then pads just enough for the last window. For in 6,
        // filter 3 and stride 2: size is 7 / 2 = 3, total is 2 * 2 + 3 - 6 = 1, and before is 0,
        // so the extra cell goes at the end. The floor of 0 matters when the stride exceeds the
        // filter and input cells are left over.
        size = (static_cast<int64_t>(in) + stride - 1) / stride;
        int64_t total = std::max<int64_t>((size - 1) * stride + effective - in, 0);
        before = total / 2;
    } else {
        // Without padding only whole windows count: in 7, filter 3 and stride 2 give (7 - 3 + 2) /
        // 2 = 3. A filter wider than the input yields 0 or less, which the next test refuses.
        size = (static_cast<int64_t>(in) - effective + stride) / stride;
    }
    if (size < 1 || before > std::numeric_limits<int32_t>::max()) {
        error = "window of " + std::to_string(effective) + " does not fit an input of " +
                std::to_string(in);
        return false;
    }
    // The results are written only on success; on failure the caller's values stay as they were.
    out = static_cast<int32_t>(size);
    padBefore = static_cast<int32_t>(before);
    return true;
}

bool ReadIntegers(const Tensor& tensor, const char* role, std::vector<int64_t>& values,
                  std::string& error) {
    if (!CheckConstant(tensor, role, error)) return false;
    // Sized before the type is known, so after a false return the contents of `values` should not
    // be used.
    values.resize(tensor.Elements());
    if (tensor.type == kTfLiteInt32) {
        for (size_t i = 0; i < values.size(); ++i) {
            int32_t v;
            // Values are copied out bytewise, which puts no alignment demand on the model's data,
            // and then widened with their sign.
            std::memcpy(&v, tensor.data + i * sizeof v, sizeof v);
            values[i] = v;
        }
        return true;
    }
    if (tensor.type == kTfLiteInt64) {
        // The elements already have the target width, so one block copy does.
        std::memcpy(values.data(), tensor.data, values.size() * sizeof(int64_t));
        return true;
    }
    error = std::string(role) + " " + QuotedName(tensor.name) + " must be int32 or int64";
    return false;
}

}  // namespace Inference
