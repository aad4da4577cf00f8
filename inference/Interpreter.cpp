/*
 * Turns a parsed model into a graph of nodes and kernels, gives its tensors memory and runs it.
 * Create calls Build once to bind constants, check operator order and pick kernels, then
 * AllocateTensors to settle shapes, lay out the arena and try XNNPACK. nodes_ and kernels_ run in
 * parallel, and nodes hold pointers into tensors_, so that vector must not be resized after Build.
 * A changed input shape discards the allocation, and AllocateTensors must succeed again before
 * Invoke will run.
 */
#include "inference/Interpreter.h"

#include <cstring>

#include "engine/core/Log.h"
#include "inference/Float16.h"
#include "inference/XnnpackRuntime.h"

namespace Inference {
namespace {

// Applied to the arena's base and to every slot size; a tensor starts on a multiple of 64 only if
// both hold.
constexpr size_t ARENA_ALIGNMENT = 64;
constexpr int32_t MAX_RESIZE_RANK = 8;

std::string NodeName(size_t index, const OperatorDef& def) {
    return "operator " + std::to_string(index) + " (" + def.DisplayName() + ")";
}

}  // namespace

Interpreter::Interpreter(std::shared_ptr<const LoadedModel> model,
                         const InterpreterOptions& options)
    : model_(std::move(model)), options_(options) {}

Interpreter::~Interpreter() = default;

std::unique_ptr<Interpreter> Interpreter::Create(std::shared_ptr<const LoadedModel> model,
                                                 const InterpreterOptions& options) {
    std::unique_ptr<Interpreter> interpreter(new Interpreter(std::move(model), options));
    // On either failure the unique_ptr frees the half-built interpreter, so callers never receive
    // one.
    if (!interpreter->Build()) return nullptr;
    if (interpreter->AllocateTensors() != kTfLiteOk) return nullptr;
    return interpreter;
}

// Checks that the operators form a sequence over defined tensors, folds constant float16
// weights, and makes one kernel per remaining operator.
bool Interpreter::Build() {
    const ModelDef& def = *model_->def;
    tensors_.resize(def.tensors.size());
    for (size_t i = 0; i < def.tensors.size(); ++i) {
        const TensorDef& from = def.tensors[i];
        Tensor& t = tensors_[i];
        t.name = from.name;
        t.type = from.type;
        t.dims = from.shape;
        t.bytes = t.Elements() * ElementSize(t.type);
        if (from.data != nullptr) {
            t.constant = true;
            // The cast only fits the pointer into Tensor::data. These bytes may be the caller's
            // own model buffer and must not be written.
            t.data = const_cast<uint8_t*>(from.data);
            // Constants inside the file are only byte-aligned; kernels read them as their type.
            size_t align = std::max<size_t>(ElementSize(t.type), 1);
            // A float32 constant at an address ending in 2 leaves a remainder of 2 against 4 and
            // is copied. The lower bound of 1 above keeps the division valid should an element
            // size be 0.
            if (reinterpret_cast<uintptr_t>(t.data) % align != 0) {
                auto copy = std::make_unique<uint8_t[]>(from.dataSize);
                std::memcpy(copy.get(), from.data, from.dataSize);
                t.data = copy.get();
                // Moving the unique_ptr leaves the heap block where it is, so t.data stays valid.
                ownedConstants_.push_back(std::move(copy));
            }
        }
    }

    // Defined so far: constants and graph inputs; each operator defines its outputs.
    std::vector<bool> defined(tensors_.size(), false);
    for (size_t i = 0; i < tensors_.size(); ++i) defined[i] = tensors_[i].constant;
    for (int32_t input : def.inputs) defined[input] = true;

    for (size_t index = 0; index < def.operators.size(); ++index) {
        const OperatorDef& op = def.operators[index];
        KernelFactory factory = op.supported ? FindKernel(op.Code()) : nullptr;
        if (factory == nullptr) {
            std::string why =
                op.unsupportedReason.empty() ? std::string() : " with " + op.unsupportedReason;
            Engine::Log::Error("Inference: operator " + std::to_string(index) + " (" +
                               op.DisplayName() + ", version " + std::to_string(op.version) + ")" +
                               why + " is not supported by this runtime");
            return false;
        }
        Node node;
        node.def = &op;
        for (int32_t in : op.inputs) {
            // A negative index marks an omitted input. The null keeps later inputs in position:
            // {4, -1, 7} becomes tensor 4, null, tensor 7.
            if (in < 0) {
                node.inputs.push_back(nullptr);
                continue;
            }
            // Operators run in file order and are not sorted, so an input must be defined by
            // something earlier.
            if (!defined[in]) {
                Engine::Log::Error("Inference: " + NodeName(index, op) + " reads tensor " +
                                   std::to_string(in) + " before any operator writes it");
                return false;
            }
            node.inputs.push_back(&tensors_[in]);
        }
        for (int32_t out : op.outputs) {
            // Gives each tensor a single writer, and also stops an operator from overwriting a
            // constant or a graph input.
            if (defined[out]) {
                Engine::Log::Error("Inference: " + NodeName(index, op) + " writes tensor " +
                                   std::to_string(out) + ", which is already defined");
                return false;
            }
            defined[out] = true;
            node.outputs.push_back(&tensors_[out]);
        }
        // A constant float16 tensor dequantized once here costs nothing per run.
        if (op.Code() == BuiltinOperator::dequantize && node.inputs.size() == 1 &&
            node.outputs.size() == 1 && node.inputs[0] && node.inputs[0]->constant &&
            node.inputs[0]->type == kTfLiteFloat16 && node.outputs[0]->type == kTfLiteFloat32) {
            Tensor& from = *node.inputs[0];
            Tensor& to = *node.outputs[0];
            size_t count = from.Elements();
            auto data = std::make_unique<uint8_t[]>(count * sizeof(float));
            for (size_t i = 0; i < count; ++i) {
                // For example 0x3c00 has exponent 15, which becomes 15 + 112 = 127, the float 1.0.
                // Copying through memcpy avoids typed access to raw bytes.
                uint16_t h;
                std::memcpy(&h, from.data + 2 * i, sizeof h);
                float f = HalfToFloat(h);
                std::memcpy(data.get() + i * sizeof f, &f, sizeof f);
            }
            to.dims = from.dims;
            to.bytes = count * sizeof(float);
            // As a constant, the result keeps its data through Release, and later operators may
            // read it.
            to.constant = true;
            to.data = data.get();
            ownedConstants_.push_back(std::move(data));
            // Adds neither node nor kernel, so the two lists stay paired but drift from operator
            // numbers: with operator 1 folded, nodes_[1] is operator 2.
            continue;
        }
        kernels_.push_back(factory(op));
        nodes_.push_back(std::move(node));
    }
    for (int32_t out : def.outputs) {
        if (!defined[out]) {
            Engine::Log::Error("Inference: subgraph output tensor " + std::to_string(out) +
                               " is never written");
            return false;
        }
    }
    return true;
}

Tensor* Interpreter::Input(int32_t index) {
    if (index < 0 || index >= InputCount()) return nullptr;
    // The index counts graph inputs, not tensors: with inputs {5, 2}, index 1 is tensor 2.
    return &tensors_[model_->def->inputs[index]];
}

Tensor* Interpreter::Output(int32_t index) {
    if (index < 0 || index >= OutputCount()) return nullptr;
    return &tensors_[model_->def->outputs[index]];
}

TfLiteStatus Interpreter::ResizeInput(int32_t index, const int* dims, int32_t rank) {
    Tensor* input = Input(index);
    if (input == nullptr || rank < 0 || rank > MAX_RESIZE_RANK || (rank > 0 && dims == nullptr))
        return kTfLiteError;
    std::vector<int32_t> shape(dims, dims + rank);
    size_t count = 0;
    // Shapes with too many elements or none are refused before anything is changed.
    if (!ElementCount(shape, MAX_TENSOR_ELEMENTS, count) || count == 0) return kTfLiteError;
    // An unchanged shape keeps the allocation and the tensor contents, so Invoke still works
    // without a new AllocateTensors.
    if (shape == input->dims) return kTfLiteOk;
    input->dims = std::move(shape);
    input->bytes = count * ElementSize(input->type);
    Release();
    return kTfLiteOk;
}

// Drops the XNNPACK runtime and detaches computed tensors from the arena, which the next
// allocation may replace.
void Interpreter::Release() {
    xnnpack_.reset();
    allocated_ = false;
    for (Tensor& t : tensors_) {
        // Constants live outside the arena and keep their pointers. The arena itself is kept for
        // reuse.
        if (!t.constant) t.data = nullptr;
    }
}

TfLiteStatus Interpreter::AllocateTensors() {
    // Clears allocated_ first, so an early return below leaves Invoke refusing to run.
    Release();
    uint64_t operations = 0;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        std::string error;
        // Runs in graph order, because a node's output shape is the input shape of later nodes.
        if (!kernels_[i]->Prepare(nodes_[i], error)) {
            // Recovers the operator's number in the model, which differs from i once a dequantize
            // has been folded away.
            size_t index = static_cast<size_t>(nodes_[i].def - model_->def->operators.data());
            Engine::Log::Error("Inference: " + NodeName(index, *nodes_[i].def) + ": " + error);
            return kTfLiteError;
        }
        operations += kernels_[i]->Operations(nodes_[i]);
        if (operations > MAX_RUN_OPERATIONS) {
            Engine::Log::Error("Inference: one run of the model would take more than " +
                               std::to_string(MAX_RUN_OPERATIONS) + " operations");
            return kTfLiteError;
        }
    }
    // Every computed tensor gets its own aligned slot; the graphs this runtime serves are small.
    std::vector<Tensor*> computed;
    for (int32_t input : model_->def->inputs) computed.push_back(&tensors_[input]);
    for (const Node& node : nodes_) {
        for (Tensor* out : node.outputs) computed.push_back(out);
    }
    size_t total = 0;
    for (Tensor* t : computed) {
        // Computed again because Prepare may have changed the shape.
        t->bytes = t->Elements() * ElementSize(t->type);
        // Rounds up to a multiple of 64: 100 bytes take 128, 64 stay 64, and 0 stay 0.
        size_t slot = (t->bytes + ARENA_ALIGNMENT - 1) / ARENA_ALIGNMENT * ARENA_ALIGNMENT;
        // Comparing with the room left avoids overflow in total + slot; total never passes the
        // limit, so the subtraction cannot wrap.
        if (slot > MAX_ARENA_BYTES - total) {
            Engine::Log::Error("Inference: the model's tensors need more than " +
                               std::to_string(MAX_ARENA_BYTES >> 20) + " MiB");
            return kTfLiteError;
        }
        total += slot;
    }
    // The arena only grows; a smaller layout reuses the existing block.
    if (total > arenaSize_) {
        // operator new[] of uint8_t is only guaranteed 16-byte aligned; round the base up.
        arena_.reset(new uint8_t[total + ARENA_ALIGNMENT]);
        arenaSize_ = total;
    }
    uint8_t* base = arena_.get();
    // A base 16 bytes past a boundary moves on by 48. The outer remainder turns 64 into 0 for a
    // base already aligned, and the extra 64 bytes allocated cover the shift.
    base +=
        (ARENA_ALIGNMENT - reinterpret_cast<uintptr_t>(base) % ARENA_ALIGNMENT) % ARENA_ALIGNMENT;
    size_t offset = 0;
    for (Tensor* t : computed) {
        t->data = base + offset;
        offset += (t->bytes + ARENA_ALIGNMENT - 1) / ARENA_ALIGNMENT * ARENA_ALIGNMENT;
    }
    // Also wipes values left from an earlier allocation, so inputs must be filled again after this
    // call.
    if (offset > 0) std::memset(base, 0, offset);

    if (options_.backend == Backend::automatic) {
        std::string reason;
        // Comes after the data pointers are set. A null result is not an error: Invoke then uses
        // the kernels prepared above.
        xnnpack_ = XnnpackRuntime::Build(nodes_, tensors_, model_->def->inputs,
                                         model_->def->outputs, options_.numThreads, reason);
        // Warns once per interpreter, however often it is resized.
        if (xnnpack_ == nullptr && !fallbackLogged_) {
            fallbackLogged_ = true;
            Engine::Log::Warning("Inference: XNNPACK cannot run this model (" + reason +
                                 "); this interpreter uses the reference kernels");
        }
    }
    operations_ = operations;
    allocated_ = true;
    return kTfLiteOk;
}

TfLiteStatus Interpreter::Invoke() {
    if (!allocated_) {
        Engine::Log::Error("Inference: Invoke called before the tensors were allocated");
        return kTfLiteError;
    }
    // A failed XNNPACK run is reported as an error and not retried on the kernels.
    if (xnnpack_) return xnnpack_->Invoke() ? kTfLiteOk : kTfLiteError;
    for (size_t i = 0; i < nodes_.size(); ++i) kernels_[i]->Invoke(nodes_[i]);
    return kTfLiteOk;
}

}  // namespace Inference
