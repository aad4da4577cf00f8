#pragma once
// The runtime behind the C interface: a model's tensors and operators for one interpreter,
// prepared for the current input shapes and run either as one XNNPACK subgraph or node by node
// on the reference kernels.
#include <memory>
#include <string>
#include <vector>

#include "inference/Model.h"
#include "inference/Tensor.h"
#include "inference/kernels/Kernel.h"

namespace Inference {

enum class Backend {
    // XNNPACK when it can take every node, else the reference kernels (logged once).
    automatic,
    // Reference kernels only: the baseline the XNNPACK path is checked against.
    reference,
};

struct InterpreterOptions {
    int32_t numThreads = -1;
    Backend backend = Backend::automatic;
};

// Model bytes (owned when read from a file) and the model read from them. Shared by the model
// handle and every interpreter made from it, so the handle may be deleted first.
struct LoadedModel {
    std::vector<uint8_t> ownedBytes;
    std::unique_ptr<ModelDef> def;
};

class XnnpackRuntime;

// Largest total of computed tensor memory one interpreter may allocate.
inline constexpr size_t MAX_ARENA_BYTES = size_t{512} << 20;
// Largest number of multiply-adds one run may take (the doodle model needs a few million).
inline constexpr uint64_t MAX_RUN_OPERATIONS = uint64_t{1} << 31;

class Interpreter {
public:
    // Null, after logging one error line, when an operator is unsupported, the graph is not a
    // sequence of operators over defined tensors, or the model's shapes do not prepare.
    static std::unique_ptr<Interpreter> Create(std::shared_ptr<const LoadedModel> model,
                                               const InterpreterOptions& options);
    ~Interpreter();

    int32_t InputCount() const { return static_cast<int32_t>(model_->def->inputs.size()); }
    int32_t OutputCount() const { return static_cast<int32_t>(model_->def->outputs.size()); }
    Tensor* Input(int32_t index);
    Tensor* Output(int32_t index);

    TfLiteStatus ResizeInput(int32_t index, const int* dims, int32_t rank);
    TfLiteStatus AllocateTensors();
    TfLiteStatus Invoke();

    // True when the last allocation built an XNNPACK runtime for the whole graph.
    bool UsesXnnpack() const { return xnnpack_ != nullptr; }
    // Multiply-adds (and element visits) of one run at the allocated shapes.
    uint64_t OperationsPerRun() const { return operations_; }

private:
    explicit Interpreter(std::shared_ptr<const LoadedModel> model,
                         const InterpreterOptions& options);
    bool Build();
    void Release();

    std::shared_ptr<const LoadedModel> model_;
    InterpreterOptions options_;
    // Sized once; tensor handles given out stay valid for the interpreter's life.
    std::vector<Tensor> tensors_;
    std::vector<Node> nodes_;
    std::vector<std::unique_ptr<Kernel>> kernels_;
    // Constants converted or realigned when the interpreter was made.
    std::vector<std::unique_ptr<uint8_t[]>> ownedConstants_;
    std::unique_ptr<uint8_t[]> arena_;
    size_t arenaSize_ = 0;
    std::unique_ptr<XnnpackRuntime> xnnpack_;
    bool allocated_ = false;
    bool fallbackLogged_ = false;
    uint64_t operations_ = 0;
};

// Options and backend queries for tests, benchmarks and tools built on this runtime only.
void SetBackend(TfLiteInterpreterOptions* options, Backend backend);
bool UsesXnnpack(const TfLiteInterpreter* interpreter);
uint64_t OperationsPerRun(const TfLiteInterpreter* interpreter);

}  // namespace Inference
