// Reads a .tflite buffer: the flatbuffers verifier first checks that every offset, vector and
// string lies inside the buffer, then each index, shape, constant size and option is checked
// against the model's own tables before anything is kept.
#include <flatbuffers/flatbuffers.h>

#include <cmath>
#include <limits>

#include "inference/Model.h"
#include "inference/schema/tflite_generated.h"

namespace Inference {
namespace {

constexpr uint32_t SCHEMA_VERSION = 3;
// Must match the code that OperatorDef::DisplayName tests, or a custom operator would be reported
// without its name.
constexpr int32_t CUSTOM_CODE = 32;

// Holds the state of one read. Read sets model_ and tensorCount_ before it calls the helpers that
// depend on them. A helper that returns false has already put its message in error_, so callers
// just pass the failure up.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, std::string& error)
        : base_(data), size_(size), error_(error) {}

    std::unique_ptr<ModelDef> Read();

private:
    // Returns false so that a helper can report and leave in one statement; Read returns a pointer
    // and therefore needs a separate return of null.
    bool Fail(std::string text) {
        error_ = std::move(text);
        return false;
    }
    bool ReadTensor(const tflite::Tensor* tensor, size_t index, TensorDef& def);
    bool ReadOperator(const tflite::Operator* op, size_t index, OperatorDef& def);
    bool ReadOptions(const tflite::Operator* op, const std::string& where, OperatorDef& def);
    bool ReadIndexList(const flatbuffers::Vector<int32_t>* list, bool allowOmitted,
                       const std::string& where, std::vector<int32_t>& out);

    // Borrowed, not copied. Constant tensors in the resulting ModelDef point into this buffer, so
    // it has to outlive the ModelDef as well as the reader.
    const uint8_t* base_;
    size_t size_;
    std::string& error_;
    const tflite::Model* model_ = nullptr;
    // Upper bound for tensor indices in ReadIndexList. While it is still 0, that method would
    // refuse any index except an allowed -1.
    size_t tensorCount_ = 0;
};

// The switch has no default, so a type number the schema does not name falls through to false and
// leaves out unchanged. Types without a fixed element size are accepted here; ReadTensor refuses
// them only when they carry constant data.
bool MapType(tflite::TensorType type, TfLiteType& out) {
    switch (type) {
        case tflite::TensorType_FLOAT32:
            out = kTfLiteFloat32;
            return true;
        case tflite::TensorType_FLOAT16:
            out = kTfLiteFloat16;
            return true;
        case tflite::TensorType_INT32:
            out = kTfLiteInt32;
            return true;
        case tflite::TensorType_UINT8:
            out = kTfLiteUInt8;
            return true;
        case tflite::TensorType_INT64:
            out = kTfLiteInt64;
            return true;
        case tflite::TensorType_STRING:
            out = kTfLiteString;
            return true;
        case tflite::TensorType_BOOL:
            out = kTfLiteBool;
            return true;
        case tflite::TensorType_INT16:
            out = kTfLiteInt16;
            return true;
        case tflite::TensorType_COMPLEX64:
            out = kTfLiteComplex64;
            return true;
        case tflite::TensorType_INT8:
            out = kTfLiteInt8;
            return true;
        case tflite::TensorType_FLOAT64:
            out = kTfLiteFloat64;
            return true;
        case tflite::TensorType_COMPLEX128:
            out = kTfLiteComplex128;
            return true;
        case tflite::TensorType_UINT64:
            out = kTfLiteUInt64;
            return true;
        case tflite::TensorType_RESOURCE:
            out = kTfLiteResource;
            return true;
        case tflite::TensorType_VARIANT:
            out = kTfLiteVariant;
            return true;
        case tflite::TensorType_UINT32:
            out = kTfLiteUInt32;
            return true;
        case tflite::TensorType_UINT16:
            out = kTfLiteUInt16;
            return true;
        case tflite::TensorType_INT4:
            out = kTfLiteInt4;
            return true;
    }
    return false;
}

// A fused activation the kernels do not implement is not a broken file: the interpreter
// refuses the operator instead.
bool MapActivation(tflite::ActivationFunctionType in, Activation& out, std::string& unsupported) {
    // There are three outcomes. A known activation sets out; TANH and SIGN_BIT return true but
    // fill unsupported and leave out at its default; a number outside the schema returns false,
    // which makes the whole read fail.
    switch (in) {
        case tflite::ActivationFunctionType_NONE:
            out = Activation::none;
            return true;
        case tflite::ActivationFunctionType_RELU:
            out = Activation::relu;
            return true;
        case tflite::ActivationFunctionType_RELU_N1_TO_1:
            out = Activation::reluN1To1;
            return true;
        case tflite::ActivationFunctionType_RELU6:
            out = Activation::relu6;
            return true;
        case tflite::ActivationFunctionType_TANH:
            unsupported = "fused activation TANH";
            return true;
        case tflite::ActivationFunctionType_SIGN_BIT:
            unsupported = "fused activation SIGN_BIT";
            return true;
    }
    return false;
}

// The flatbuffers verifier checks where a field lies, not whether its value is a named enumerator,
// so an unknown padding number can reach this point.
bool MapPadding(tflite::Padding in, Padding& out) {
    switch (in) {
        case tflite::Padding_SAME:
            out = Padding::same;
            return true;
        case tflite::Padding_VALID:
            out = Padding::valid;
            return true;
    }
    return false;
}

// Reads in order of dependency: the buffer is verified before any accessor follows an offset,
// tensors come before the index lists that refer to them, and operators come last. The first
// failure drops the partly filled ModelDef and returns null.
std::unique_ptr<ModelDef> Reader::Read() {
    if (base_ == nullptr || size_ == 0) {
        Fail("the model buffer is empty");
        return nullptr;
    }
    // The verifier addresses the buffer with 32-bit offsets.
    if (size_ >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        Fail("the model buffer is larger than 2 GiB");
        return nullptr;
    }
    // Generated accessors follow offsets without bounds checks, so GetModel and everything after
    // it rely on this verification having passed.
    flatbuffers::Verifier verifier(base_, size_);
    if (!tflite::VerifyModelBuffer(verifier)) {
        Fail("the buffer is not a well-formed model (flatbuffer verification failed)");
        return nullptr;
    }
    model_ = tflite::GetModel(base_);
    if (model_->version() != SCHEMA_VERSION) {
        Fail("model format version " + std::to_string(model_->version()) + " is not version 3");
        return nullptr;
    }
    const auto* subgraphs = model_->subgraphs();
    if (subgraphs == nullptr || subgraphs->size() == 0) {
        Fail("the model has no subgraph");
        return nullptr;
    }
    // Only the first subgraph is read; further ones are ignored, and tensor indices are relative
    // to this one.
    const tflite::SubGraph* graph = subgraphs->Get(0);
    auto def = std::make_unique<ModelDef>();

    const auto* tensors = graph->tensors();
    // A missing tensor table counts as zero tensors, after which any index in the input or output
    // lists is an error.
    tensorCount_ = tensors ? tensors->size() : 0;
    def->tensors.resize(tensorCount_);
    for (size_t i = 0; i < tensorCount_; ++i) {
        if (!ReadTensor(tensors->Get(static_cast<flatbuffers::uoffset_t>(i)), i, def->tensors[i]))
            return nullptr;
    }
    if (!ReadIndexList(graph->inputs(), false, "the subgraph inputs", def->inputs) ||
        !ReadIndexList(graph->outputs(), false, "the subgraph outputs", def->outputs)) {
        return nullptr;
    }
    // Input contents are supplied at run time, whereas a constant's bytes belong to the read-only
    // model buffer, so one tensor cannot be both. Indexing needs no further check because
    // ReadIndexList has refused -1 and out-of-range values for this list.
    for (int32_t input : def->inputs) {
        if (def->tensors[input].data != nullptr) {
            Fail("subgraph input tensor " + std::to_string(input) + " is a constant");
            return nullptr;
        }
    }
    // A graph without an operator table is accepted and yields an empty operator list.
    if (const auto* ops = graph->operators()) {
        def->operators.resize(ops->size());
        for (flatbuffers::uoffset_t i = 0; i < ops->size(); ++i) {
            if (!ReadOperator(ops->Get(i), i, def->operators[i])) return nullptr;
        }
    }
    return def;
}

// Copies a list of tensor indices, checking each against tensorCount_. An absent list counts as
// empty. With 10 tensors, 0 to 9 pass, 10 and -2 fail, and -1 passes only when allowOmitted is
// set, which is the case for operator inputs alone. Later code that indexes with an operator input
// must therefore test for -1 first.
bool Reader::ReadIndexList(const flatbuffers::Vector<int32_t>* list, bool allowOmitted,
                           const std::string& where, std::vector<int32_t>& out) {
    out.clear();
    if (list == nullptr) return true;
    out.reserve(list->size());
    for (int32_t index : *list) {
        bool omitted = allowOmitted && index == -1;
        if (!omitted && (index < 0 || static_cast<size_t>(index) >= tensorCount_)) {
            return Fail(where + " name tensor " + std::to_string(index) + " but the subgraph has " +
                        std::to_string(tensorCount_) + " tensors");
        }
        out.push_back(index);
    }
    return true;
}

bool Reader::ReadTensor(const tflite::Tensor* tensor, size_t index, TensorDef& def) {
    std::string where = "tensor " + std::to_string(index);
    if (tensor->name() != nullptr) {
        def.name = tensor->name()->str();
        where += " " + QuotedName(def.name);
    }
    if (!MapType(tensor->type(), def.type)) {
        return Fail(where + " has unknown element type " +
                    std::to_string(static_cast<int>(tensor->type())));
    }
    // An absent shape leaves def.shape empty, which ElementCount treats as a scalar with one
    // element.
    if (const auto* shape = tensor->shape()) {
        def.shape.assign(shape->begin(), shape->end());
    }
    size_t elements = 0;
    // ElementCount accepts a zero dimension and reports 0 elements, so the empty case needs its
    // own test here.
    if (!ElementCount(def.shape, MAX_TENSOR_ELEMENTS, elements) || elements == 0) {
        return Fail(where + " has an empty, negative or oversized shape");
    }
    if (tensor->sparsity() != nullptr)
        return Fail(where + " is sparse; sparse tensors are not supported");
    // A variable tensor keeps its value from one run to the next, which neither of the two kinds
    // kept in TensorDef, constant or computed, can express.
    if (tensor->is_variable())
        return Fail(where + " is a variable; variable tensors are not supported");

    const auto* buffers = model_->buffers();
    uint32_t bufferIndex = tensor->buffer();
    size_t bufferCount = buffers ? buffers->size() : 0;
    if (bufferIndex >= bufferCount) {
        // Buffer 0 is the conventional empty buffer; a model may omit the table altogether.
        if (bufferIndex == 0) return true;
        return Fail(where + " names buffer " + std::to_string(bufferIndex) + " but the model has " +
                    std::to_string(bufferCount));
    }
    const tflite::Buffer* buffer = buffers->Get(bufferIndex);
    const uint8_t* bytes = nullptr;
    size_t byteCount = 0;
    // Offsets 0 and 1 do not point at outside contents; for them the data vector inside the
    // flatbuffer is used.
    if (buffer->offset() > 1) {
        // Contents stored after the flatbuffer, addressed from the start of the file.
        uint64_t offset = buffer->offset(), length = buffer->size();
        // To the verifier these are plain numbers, so the range must be checked here. Subtracting
        // avoids the wraparound that offset + length could have in 64 bits. In a buffer of 1000
        // bytes, offset 900 with length 100 passes and length 101 fails.
        if (offset > size_ || length > size_ - offset) {
            return Fail(where + " has contents outside the model buffer");
        }
        bytes = base_ + offset;
        byteCount = static_cast<size_t>(length);
    } else if (buffer->data() != nullptr) {
        bytes = buffer->data()->data();
        byteCount = buffer->data()->size();
    }
    // An empty buffer is not an error: the tensor has no stored contents and def.data stays null.
    if (byteCount == 0) return true;
    size_t elementSize = ElementSize(def.type);
    if (elementSize == 0)
        return Fail(where + " holds constant data of a type without a fixed size");
    // Requires equality, so kernels may read the full shape without checking the size again. A
    // float32 tensor of shape {1, 3, 3, 8} has 72 elements and must hold exactly 288 bytes.
    if (byteCount != elements * elementSize) {
        return Fail(where + " holds " + std::to_string(byteCount) +
                    " bytes of data but its shape needs " + std::to_string(elements * elementSize));
    }
    // Points into the model buffer at whatever alignment the file gave it. Code that needs aligned
    // elements has to make its own copy, as the interpreter does for its realigned constants.
    def.data = bytes;
    def.dataSize = byteCount;
    return true;
}

// Resolves the operator's code, then its tensor indices, then its options. The text in where grows
// on the way, so that later errors name the operator as well as its position.
bool Reader::ReadOperator(const tflite::Operator* op, size_t index, OperatorDef& def) {
    std::string where = "operator " + std::to_string(index);
    const auto* codes = model_->operator_codes();
    // opcode_index is a position in the model-wide table of operator codes, not the code itself.
    if (codes == nullptr || op->opcode_index() >= codes->size()) {
        return Fail(where + " names operator code " + std::to_string(op->opcode_index()) +
                    " but the model has " + std::to_string(codes ? codes->size() : 0));
    }
    const tflite::OperatorCode* code = codes->Get(op->opcode_index());
    // Old files fill only the 8-bit field, codes past 127 only fit the 32-bit one (the 8-bit
    // one then holds the placeholder 127): the larger of the two is the code.
    int32_t wide = static_cast<int32_t>(code->builtin_code());
    // For example, an old CONV_2D entry has 3 here and 0 in the wide field, giving 3; a newer
    // operator with code 130 has 127 here and 130 in the wide field, giving 130.
    int32_t narrow = code->deprecated_builtin_code();
    def.builtinCode = std::max(wide, narrow);
    // Since the larger value was taken, this is reached only when both fields are negative.
    if (def.builtinCode < 0)
        return Fail(where + " has negative operator code " + std::to_string(def.builtinCode));
    def.version = code->version();
    if (def.builtinCode == CUSTOM_CODE) {
        // Has to be set before DisplayName is called just below, which quotes it. A custom
        // operator without a name is kept with an empty one and is later treated as unsupported.
        def.customCode = code->custom_code() ? code->custom_code()->str() : std::string();
    }
    where += " (" + def.DisplayName() + ")";
    if (!ReadIndexList(op->inputs(), true, where + " inputs", def.inputs) ||
        !ReadIndexList(op->outputs(), false, where + " outputs", def.outputs)) {
        return false;
    }
    return ReadOptions(op, where, def);
}

// Translates the option table for the operator's code into the matching struct of the
// OperatorOptions variant. False means the file is broken and ends the read. An operator the
// runtime cannot run still returns true, with supported cleared, so that refusing it is left to
// the interpreter.
bool Reader::ReadOptions(const tflite::Operator* op, const std::string& where, OperatorDef& def) {
    using tflite::BuiltinOptions;
    BuiltinOptions type = op->builtin_options_type();
    // The verifier accepts a union tag without its table; such options are simply missing.
    if (op->builtin_options() == nullptr) type = tflite::BuiltinOptions_NONE;
    // Checks the kind of table before a case reads it. After a required check passes, the typed
    // accessor cannot return null, so conv and pool cases dereference it directly. With required
    // false a missing table also passes, which is why those cases test the pointer and otherwise
    // keep the defaults set in the case.
    auto expect = [&](BuiltinOptions wanted, bool required) {
        if (type == wanted) return true;
        if (type == tflite::BuiltinOptions_NONE && !required) return true;
        return Fail(where + " carries options of kind " + std::to_string(static_cast<int>(type)) +
                    " instead of kind " + std::to_string(static_cast<int>(wanted)));
    };
    auto fail = [&](const std::string& what) { return Fail(where + " has " + what); };
    // Collects a reason while a case runs and is applied once after the switch, so option checking
    // carries on after an unsupported variant is found.
    std::string unsupported;
    // A stride of 0 would never move the window, and a filter or dilation of 0 has no meaning
    // either.
    auto positive = [](int32_t v) { return v >= 1; };

    // Assumed true until the default case or a collected reason clears it.
    def.supported = true;
    // The enum has a fixed underlying type, so casting a code without an enumerator is well
    // defined and lands in the default case.
    switch (def.Code()) {
        case BuiltinOperator::conv2d: {
            if (!expect(tflite::BuiltinOptions_Conv2DOptions, true)) return false;
            const auto* o = op->builtin_options_as_Conv2DOptions();
            Conv2DOptions out;
            if (!MapPadding(o->padding(), out.padding)) return fail("an unknown padding");
            out.strideW = o->stride_w(), out.strideH = o->stride_h();
            out.dilationW = o->dilation_w_factor(), out.dilationH = o->dilation_h_factor();
            if (!positive(out.strideW) || !positive(out.strideH)) return fail("a stride below 1");
            if (!positive(out.dilationW) || !positive(out.dilationH))
                return fail("a dilation below 1");
            if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                return fail("an unknown fused activation");
            def.options = out;
            break;
        }
        case BuiltinOperator::depthwiseConv2d: {
            if (!expect(tflite::BuiltinOptions_DepthwiseConv2DOptions, true)) return false;
            const auto* o = op->builtin_options_as_DepthwiseConv2DOptions();
            DepthwiseConv2DOptions out;
            if (!MapPadding(o->padding(), out.padding)) return fail("an unknown padding");
            out.strideW = o->stride_w(), out.strideH = o->stride_h();
            out.dilationW = o->dilation_w_factor(), out.dilationH = o->dilation_h_factor();
            out.depthMultiplier = o->depth_multiplier();
            if (!positive(out.strideW) || !positive(out.strideH)) return fail("a stride below 1");
            if (!positive(out.dilationW) || !positive(out.dilationH))
                return fail("a dilation below 1");
            // Zero is let through because the kernels take the multiplier from the shapes instead.
            if (out.depthMultiplier < 0) return fail("a negative depth multiplier");
            if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                return fail("an unknown fused activation");
            def.options = out;
            break;
        }
        // Both pools use the same option table, so they share one case; def.builtinCode still
        // tells them apart.
        case BuiltinOperator::averagePool2d:
        case BuiltinOperator::maxPool2d: {
            if (!expect(tflite::BuiltinOptions_Pool2DOptions, true)) return false;
            const auto* o = op->builtin_options_as_Pool2DOptions();
            Pool2DOptions out;
            if (!MapPadding(o->padding(), out.padding)) return fail("an unknown padding");
            out.strideW = o->stride_w(), out.strideH = o->stride_h();
            out.filterW = o->filter_width(), out.filterH = o->filter_height();
            if (!positive(out.strideW) || !positive(out.strideH)) return fail("a stride below 1");
            if (!positive(out.filterW) || !positive(out.filterH))
                return fail("a filter size below 1");
            if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                return fail("an unknown fused activation");
            def.options = out;
            break;
        }
        case BuiltinOperator::fullyConnected: {
            if (!expect(tflite::BuiltinOptions_FullyConnectedOptions, false)) return false;
            FullyConnectedOptions out;
            if (const auto* o = op->builtin_options_as_FullyConnectedOptions()) {
                if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                    return fail("an unknown fused activation");
                // If the activation was unsupported as well, this reason replaces it, and only the
                // weights format is reported.
                if (o->weights_format() != tflite::FullyConnectedOptionsWeightsFormat_DEFAULT)
                    unsupported = "shuffled weights";
                out.keepNumDims = o->keep_num_dims();
            }
            def.options = out;
            break;
        }
        case BuiltinOperator::softmax: {
            if (!expect(tflite::BuiltinOptions_SoftmaxOptions, false)) return false;
            SoftmaxOptions out;
            // Without options the scale is zero, as in the reference runtime.
            out.beta = 0.0f;
            if (const auto* o = op->builtin_options_as_SoftmaxOptions()) out.beta = o->beta();
            // Refuses NaN and both infinities; zero and negative values pass. By the softmax
            // formula a beta of 0 cancels the inputs, so four classes would each get 0.25.
            if (!std::isfinite(out.beta)) return fail("a softmax beta that is not finite");
            def.options = out;
            break;
        }
        case BuiltinOperator::concatenation: {
            if (!expect(tflite::BuiltinOptions_ConcatenationOptions, false)) return false;
            ConcatenationOptions out;
            if (const auto* o = op->builtin_options_as_ConcatenationOptions()) {
                // Not checked against a rank, since input shapes are not looked at here; a
                // negative or too large axis is kept as written.
                out.axis = o->axis();
                // TANH leaves out.activation at none, so its more specific reason survives the
                // next test, while RELU is mapped and gets the general reason there.
                if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                    return fail("an unknown fused activation");
                // The standard runtime refuses a fused activation on float concatenation too.
                if (out.activation != Activation::none) unsupported = "a fused activation";
            }
            def.options = out;
            break;
        }
        case BuiltinOperator::add: {
            if (!expect(tflite::BuiltinOptions_AddOptions, false)) return false;
            ElementwiseOptions out;
            if (const auto* o = op->builtin_options_as_AddOptions()) {
                if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                    return fail("an unknown fused activation");
            }
            def.options = out;
            break;
        }
        // Kept apart from ADD because the file uses a different option table for each, though both
        // end up as ElementwiseOptions.
        case BuiltinOperator::mul: {
            if (!expect(tflite::BuiltinOptions_MulOptions, false)) return false;
            ElementwiseOptions out;
            if (const auto* o = op->builtin_options_as_MulOptions()) {
                if (!MapActivation(o->fused_activation_function(), out.activation, unsupported))
                    return fail("an unknown fused activation");
            }
            def.options = out;
            break;
        }
        case BuiltinOperator::reshape: {
            if (!expect(tflite::BuiltinOptions_ReshapeOptions, false)) return false;
            ReshapeOptions out;
            if (const auto* o = op->builtin_options_as_ReshapeOptions()) {
                if (const auto* shape = o->new_shape()) {
                    // Tells an absent shape from one that is present but empty, which would ask
                    // for a scalar. The dimensions are stored unchecked, so a -1 can still be
                    // among them.
                    out.hasNewShape = true;
                    out.newShape.assign(shape->begin(), shape->end());
                }
            }
            def.options = out;
            break;
        }
        case BuiltinOperator::mean: {
            if (!expect(tflite::BuiltinOptions_ReducerOptions, false)) return false;
            ReducerOptions out;
            // Without a table the reduced dimensions are dropped, the default of ReducerOptions.
            if (const auto* o = op->builtin_options_as_ReducerOptions())
                out.keepDims = o->keep_dims();
            def.options = out;
            break;
        }
        // Nothing is read from the table for PAD or DEQUANTIZE. Only its kind is checked, and
        // def.options stays std::monostate.
        case BuiltinOperator::pad:
            if (!expect(tflite::BuiltinOptions_PadOptions, false)) return false;
            break;
        case BuiltinOperator::dequantize:
            if (!expect(tflite::BuiltinOptions_DequantizeOptions, false)) return false;
            break;
        // These take no options, so a table of any kind attached to them is ignored rather than
        // refused.
        case BuiltinOperator::relu:
        case BuiltinOperator::reluN1To1:
        case BuiltinOperator::relu6:
        case BuiltinOperator::logistic:
            break;
        default:
            // The read still succeeds and unsupportedReason stays empty, which separates an
            // operator without a kernel from a known one used in an unsupported variant.
            def.supported = false;
            break;
    }
    // def.options may already hold a struct whose activation is only the default none, so
    // supported must be tested before the options are used.
    if (!unsupported.empty()) {
        def.supported = false;
        def.unsupportedReason = unsupported;
    }
    return true;
}

}  // namespace

// The error string is written only on failure, so its old contents remain after a success. The
// returned ModelDef refers to constants inside data without owning them; the caller must keep that
// memory alive and unchanged for as long as the model is used.
std::unique_ptr<ModelDef> ReadModel(const void* data, size_t size, std::string& error) {
    Reader reader(static_cast<const uint8_t*>(data), size, error);
    return reader.Read();
}

}  // namespace Inference
