#pragma once
// One operator of a running graph. Each family of operators has its own file; a kernel is
// made per node from the node's validated options.
//
// Prepare runs whenever tensors are (re)allocated: it checks the input types and shapes,
// sets the output shapes and precomputes whatever Invoke needs (strides, paddings, window
// bounds). Invoke only computes: it allocates nothing and repeats none of those checks.
#include <memory>
#include <string>
#include <vector>

#include "inference/Model.h"
#include "inference/Tensor.h"

namespace Inference {

struct Node {
    const OperatorDef* def = nullptr;
    // Null where the model omitted an optional input.
    std::vector<Tensor*> inputs;
    std::vector<Tensor*> outputs;
};

class Kernel {
public:
    virtual ~Kernel() = default;
    // False with `error` set to one line (without the operator's name, which the caller adds).
    virtual bool Prepare(const Node& node, std::string& error) = 0;
    virtual void Invoke(const Node& node) = 0;
    // Multiply-adds (or element visits) of one Invoke, known after Prepare: the interpreter
    // refuses graphs whose runs would take unreasonably long.
    virtual uint64_t Operations(const Node& node) const { return node.outputs[0]->Elements(); }
};

using KernelFactory = std::unique_ptr<Kernel> (*)(const OperatorDef& def);

// The factory for a builtin operator, or null when the runtime has no kernel for it.
KernelFactory FindKernel(BuiltinOperator code);

// Factories, one per operator family file.
std::unique_ptr<Kernel> MakeConv2D(const OperatorDef& def);
std::unique_ptr<Kernel> MakeDepthwiseConv2D(const OperatorDef& def);
std::unique_ptr<Kernel> MakeFullyConnected(const OperatorDef& def);
std::unique_ptr<Kernel> MakeMaxPool2D(const OperatorDef& def);
std::unique_ptr<Kernel> MakeAveragePool2D(const OperatorDef& def);
std::unique_ptr<Kernel> MakeMean(const OperatorDef& def);
std::unique_ptr<Kernel> MakeAdd(const OperatorDef& def);
std::unique_ptr<Kernel> MakeMul(const OperatorDef& def);
std::unique_ptr<Kernel> MakeReshape(const OperatorDef& def);
std::unique_ptr<Kernel> MakeSoftmax(const OperatorDef& def);
std::unique_ptr<Kernel> MakePad(const OperatorDef& def);
std::unique_ptr<Kernel> MakeConcatenation(const OperatorDef& def);
std::unique_ptr<Kernel> MakeRelu(const OperatorDef& def);
std::unique_ptr<Kernel> MakeRelu6(const OperatorDef& def);
std::unique_ptr<Kernel> MakeReluN1To1(const OperatorDef& def);
std::unique_ptr<Kernel> MakeLogistic(const OperatorDef& def);
std::unique_ptr<Kernel> MakeDequantize(const OperatorDef& def);

}  // namespace Inference
