#pragma once
// The graph as one XNNPACK subgraph. Built after the reference kernels have prepared the
// nodes, so every shape is known; rebuilt whenever tensors are reallocated.
#include <memory>
#include <string>
#include <vector>

#include "inference/kernels/Kernel.h"

namespace Inference {

class XnnpackRuntime {
public:
    // Null with `reason` naming the first node XNNPACK cannot take, or XNNPACK's failure.
    // `tensors` are the interpreter's (the nodes point into them); inputs and outputs are
    // bound to their allocated data, which must not move while the runtime lives.
    static std::unique_ptr<XnnpackRuntime> Build(const std::vector<Node>& nodes,
                                                 std::vector<Tensor>& tensors,
                                                 const std::vector<int32_t>& inputs,
                                                 const std::vector<int32_t>& outputs,
                                                 int32_t numThreads, std::string& reason);
    ~XnnpackRuntime();
    XnnpackRuntime(const XnnpackRuntime&) = delete;
    XnnpackRuntime& operator=(const XnnpackRuntime&) = delete;

    bool Invoke();

    struct State;

private:
    XnnpackRuntime() = default;
    std::unique_ptr<State> state_;
};

}  // namespace Inference
