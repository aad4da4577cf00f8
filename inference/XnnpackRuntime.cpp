// Translates prepared nodes into one XNNPACK subgraph. A node that XNNPACK cannot take makes
// the build fail with a reason; the interpreter then stays on its reference kernels.
#include "inference/XnnpackRuntime.h"

#include <pthreadpool.h>
#include <xnnpack.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "inference/kernels/KernelUtil.h"

namespace Inference {
namespace {

// Turns a prepared graph into an XNNPACK runtime and runs it. Build makes a Builder, lets it count
// the readers of the tensors over all nodes, has it define the nodes one by one, and checks with
// Finish that the graph's inputs and outputs were reached. Nodes are linked through Value, which
// gives a tensor the same XNNPACK value id for its producer and its readers. What XNNPACK
// allocates is kept in State, so an early return from Build frees whatever exists so far. Invoke
// then works directly on the tensor memory bound at the end of Build.
bool InitializeXnnpack() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = xnn_initialize(nullptr) == xnn_status_success; });
    return ready;
}

// XNNPACK's windowed operators keep one pointer per window tap and output pixel.
constexpr uint64_t MAX_INDIRECTION_BYTES = uint64_t{64} << 20;

// Tells whether the pointer table of a window stays within the limit. With 8-byte pointers a [1,
// 28, 28, C] output and a 3x3 window need 784 * 9 * 8 = 56448 bytes, far below it. The channel
// count plays no part.
bool IndirectionFits(const Tensor& output, int32_t kH, int32_t kW) {
    // The first factor is widened before multiplying, so the whole product is computed in 64 bits
    // and not in int32_t.
    uint64_t pixels = static_cast<uint64_t>(output.dims[0]) * output.dims[1] * output.dims[2];
    return pixels * static_cast<uint64_t>(kH) * kW * sizeof(void*) <= MAX_INDIRECTION_BYTES;
}

struct Padding4 {
    uint32_t top = 0, right = 0, bottom = 0, left = 0;
};

// Explicit paddings of the format's rule for the shapes that were prepared.
void ExplicitPadding(Padding padding, int32_t in, int32_t out, int32_t filter, int32_t stride,
                     int32_t dilation, uint32_t& before, uint32_t& after) {
    // Valid padding returns with both sides zero, so callers need no case of their own for it.
    before = after = 0;
    if (padding == Padding::valid) return;
    // The extent a dilated filter covers: 3 taps with dilation 2 span (3 - 1) * 2 + 1 = 5
    // positions.
    int64_t effective = (static_cast<int64_t>(filter) - 1) * dilation + 1;
    // What the last window reaches beyond the input. For in 28, out 14, stride 2 and filter 3 it
    // is 13 * 2 + 3 - 28 = 1. A filter of 1 gives -1 there, which the max turns into 0.
    int64_t total = std::max<int64_t>((static_cast<int64_t>(out) - 1) * stride + effective - in, 0);
    before = static_cast<uint32_t>(total / 2);
    // An odd total puts its extra element at the end: a total of 1 becomes 0 before and 1 after.
    after = static_cast<uint32_t>(total - total / 2);
}

}  // namespace

// Owner of the XNNPACK handles. Each one stays null until its step in Build succeeds, and subgraph
// becomes null again once the runtime exists.
struct XnnpackRuntime::State {
    xnn_subgraph_t subgraph = nullptr;
    xnn_runtime_t runtime = nullptr;
    pthreadpool_t pool = nullptr;
    // Static data XNNPACK reads while the runtime is created (zero biases).
    std::vector<std::vector<float>> scratch;
    // Pairs of value id and data address for the graph's inputs and outputs, gathered by
    // Builder::Value and bound in one call at the end of Build.
    std::vector<xnn_external_value> externals;

    // The runtime goes before the pool because it holds on to the pool's threads. The scratch
    // buffers are members, so they are freed only after this body and outlast the runtime. The
    // null tests let a half-built State be destroyed.
    ~State() {
        if (runtime) xnn_delete_runtime(runtime);
        if (subgraph) xnn_delete_subgraph(subgraph);
        if (pool) pthreadpool_destroy(pool);
    }
};

namespace {

// Used only while Build runs: it keeps references to the State and the tensors and owns neither.
// After a false return from Node the subgraph may be partly defined and has to be dropped.
class Builder {
public:
    Builder(XnnpackRuntime::State& state, std::vector<Tensor>& tensors,
            const std::vector<int32_t>& inputs, const std::vector<int32_t>& outputs)
        : s_(state), tensors_(tensors) {
        // The flags are combined with |= so that a tensor listed as both input and output carries
        // both bits, the case Value looks for.
        for (int32_t i : inputs) flags_[i] |= XNN_VALUE_FLAG_EXTERNAL_INPUT;
        for (int32_t o : outputs) flags_[o] |= XNN_VALUE_FLAG_EXTERNAL_OUTPUT;
    }

    // Counts the readers of every tensor; call for all nodes before defining any.
    void CountUses(const Inference::Node& node) {
        // Omitted optional inputs are null and count for nothing.
        for (const Tensor* t : node.inputs) {
            if (t) ++uses_[Index(t)];
        }
    }
    // Adds one node to the subgraph, or returns false with the reason. Inside this class the name
    // Node means this method, which is why the node type is written Inference::Node.
    bool Node(const Inference::Node& node, std::string& reason);
    bool Finish(std::string& reason);

private:
    // Returns false so that a caller can set the reason and leave in a single return statement.
    bool Fail(std::string& reason, std::string text) {
        reason = std::move(text);
        return false;
    }
    // The position in tensors_ by pointer subtraction, so the pointer must refer to an element of
    // that very vector. The same number also serves as the external id in Value.
    uint32_t Index(const Tensor* t) const { return static_cast<uint32_t>(t - tensors_.data()); }
    // The value of a tensor, defined on first use. XNN_INVALID_VALUE_ID when XNNPACK cannot hold
    // it.
    uint32_t Value(const Tensor* t);
    uint32_t Internal(const std::vector<size_t>& dims);
    uint32_t StaticFloats(std::vector<float> data);
    // Turns an XNNPACK status into the bool that the node methods return. The reason is written
    // only on failure.
    bool Ok(xnn_status status, const char* what, std::string& reason) {
        if (status == xnn_status_success) return true;
        return Fail(reason, std::string("XNNPACK refused the ") + what + " node (status " +
                                std::to_string(static_cast<int>(status)) + ")");
    }

    bool Convolution(const Inference::Node& node, bool depthwise, std::string& reason);
    bool Pool(const Inference::Node& node, bool max, std::string& reason);
    bool Mean(const Inference::Node& node, std::string& reason);
    bool Pad(const Inference::Node& node, std::string& reason);

    XnnpackRuntime::State& s_;
    std::vector<Tensor>& tensors_;
    // Tensor index to XNNPACK value id, filled by Value on success only.
    std::unordered_map<uint32_t, uint32_t> values_;
    // Tensor index to external flags. It has entries for graph inputs and outputs alone, so the
    // presence of a key is itself used as a test.
    std::unordered_map<uint32_t, uint32_t> flags_;
    // Tensor index to number of reads. Node asks only whether a key is present.
    std::unordered_map<uint32_t, uint32_t> uses_;
};

// Null is accepted and yields the invalid id, so callers can pass an omitted input and check the
// result once.
uint32_t Builder::Value(const Tensor* t) {
    if (t == nullptr || t->type != kTfLiteFloat32 || t->Rank() > XNN_MAX_TENSOR_DIMS)
        return XNN_INVALID_VALUE_ID;
    uint32_t index = Index(t);
    // This lookup is what connects the graph: the reader of a tensor gets the id that was made
    // when its producer defined it. A second definition would leave the two nodes unconnected.
    if (auto found = values_.find(index); found != values_.end()) return found->second;
    // XNNPACK cannot pass a graph input straight through to an output.
    if (flags_.count(index) &&
        flags_[index] == (XNN_VALUE_FLAG_EXTERNAL_INPUT | XNN_VALUE_FLAG_EXTERNAL_OUTPUT))
        return XNN_INVALID_VALUE_ID;
    std::vector<size_t> dims(t->dims.begin(), t->dims.end());
    // Counting first matters because operator[] would insert an entry, and an internal tensor
    // would then pass for a graph input or output in the tests on flags_.
    uint32_t flags = flags_.count(index) ? flags_[index] : 0;
    // External values use the tensor index as their id, which fits the range Build reserves when
    // it creates the subgraph. Other values let XNNPACK choose.
    uint32_t external = flags ? index : XNN_INVALID_VALUE_ID;
    uint32_t id = XNN_INVALID_VALUE_ID;
    // A data pointer makes the value static for XNNPACK. Computed tensors must therefore pass null
    // even though they already have arena memory.
    const void* data = t->constant ? t->data : nullptr;
    // A static value cannot be external as well, so a constant listed as a graph input or output
    // is refused.
    if (data && flags) return XNN_INVALID_VALUE_ID;
    if (xnn_define_tensor_value(s_.subgraph, xnn_datatype_fp32, dims.size(), dims.data(), data,
                                external, flags, &id) != xnn_status_success) {
        return XNN_INVALID_VALUE_ID;
    }
    values_[index] = id;
    // The address is taken now, so the tensors must be allocated before Build and must stay where
    // they are.
    if (flags) s_.externals.push_back({id, t->data});
    return id;
}

// Makes a value for an intermediate result that no tensor of the graph stands for. It is not
// entered in values_, so the caller has to keep the id.
uint32_t Builder::Internal(const std::vector<size_t>& dims) {
    uint32_t id = XNN_INVALID_VALUE_ID;
    if (xnn_define_tensor_value(s_.subgraph, xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success) {
        return XNN_INVALID_VALUE_ID;
    }
    return id;
}

// Makes a one-dimensional static value from floats that exist nowhere in the model. The data is
// kept in the State because XNNPACK holds a pointer to it and does not copy it here.
uint32_t Builder::StaticFloats(std::vector<float> data) {
    // When scratch grows, the inner vectors are moved and keep their heap buffers, so pointers
    // given out earlier remain valid.
    s_.scratch.push_back(std::move(data));
    const std::vector<float>& kept = s_.scratch.back();
    size_t dims[1] = {kept.size()};
    uint32_t id = XNN_INVALID_VALUE_ID;
    if (xnn_define_tensor_value(s_.subgraph, xnn_datatype_fp32, 1, dims, kept.data(),
                                XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success) {
        return XNN_INVALID_VALUE_ID;
    }
    return id;
}

bool Builder::Node(const Inference::Node& node, std::string& reason) {
    const OperatorDef& def = *node.def;
    std::string name = def.DisplayName();
    // Every node here has exactly one output. XNNPACK leaves an internal value nobody reads
    // without memory, so such a node stays with the reference kernels.
    uint32_t outIndex = Index(node.outputs[0]);
    if (!flags_.count(outIndex) && !uses_.count(outIndex))
        return Fail(reason, name + " writes a tensor that nothing reads");
    // The output is defined before the node is dispatched. The methods called below ask Value for
    // it again, get the stored id and need no check of their own.
    uint32_t out = Value(node.outputs[0]);
    if (out == XNN_INVALID_VALUE_ID)
        return Fail(reason, name + " has an output XNNPACK cannot hold");
    // Without an activation the range stays unbounded. ActivationRange overwrites both ends where
    // an operator has one.
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    // An index past the end gives the invalid id, the same result as an input XNNPACK cannot hold.
    auto in = [&](size_t i) {
        return i < node.inputs.size() ? Value(node.inputs[i]) : XNN_INVALID_VALUE_ID;
    };

    switch (def.Code()) {
        case BuiltinOperator::conv2d:
            return Convolution(node, false, reason);
        case BuiltinOperator::depthwiseConv2d:
            return Convolution(node, true, reason);
        case BuiltinOperator::maxPool2d:
            return Pool(node, true, reason);
        case BuiltinOperator::averagePool2d:
            return Pool(node, false, reason);
        case BuiltinOperator::mean:
            return Mean(node, reason);
        case BuiltinOperator::pad:
            return Pad(node, reason);
        case BuiltinOperator::fullyConnected: {
            const auto& o = std::get<FullyConnectedOptions>(def.options);
            if (!node.inputs[1]->constant)
                return Fail(reason, name + " has weights computed at run time");
            // A bias can be missing in two ways, by a short input list or by a null entry.
            bool hasBias = node.inputs.size() > 2 && node.inputs[2] != nullptr;
            if (hasBias && !node.inputs[2]->constant)
                return Fail(reason, name + " has a bias computed at run time");
            // For XNNPACK the invalid id in b means that there is no bias. The check below
            // therefore looks at hasBias too, or a bias that could not be defined would silently
            // be dropped.
            uint32_t x = in(0), w = in(1), b = hasBias ? in(2) : XNN_INVALID_VALUE_ID;
            if (x == XNN_INVALID_VALUE_ID || w == XNN_INVALID_VALUE_ID ||
                (hasBias && b == XNN_INVALID_VALUE_ID))
                return Fail(reason, name + " has inputs XNNPACK cannot hold");
            ActivationRange(o.activation, lo, hi);
            // Without kept dimensions the input is flattened to two: [1, 7, 7, 64] with weights
            // for 3136 inputs is read as [1, 3136].
            uint32_t flags = o.keepNumDims ? 0 : XNN_FLAG_TENSORFLOW_RESHAPE_2D;
            return Ok(xnn_define_fully_connected(s_.subgraph, lo, hi, x, w, b, out, flags),
                      "FULLY_CONNECTED", reason);
        }
        case BuiltinOperator::add:
        case BuiltinOperator::mul: {
            const auto& o = std::get<ElementwiseOptions>(def.options);
            uint32_t a = in(0), b = in(1);
            if (a == XNN_INVALID_VALUE_ID || b == XNN_INVALID_VALUE_ID)
                return Fail(reason, name + " has inputs XNNPACK cannot hold");
            ActivationRange(o.activation, lo, hi);
            if (def.Code() == BuiltinOperator::add)
                return Ok(xnn_define_add2(s_.subgraph, lo, hi, a, b, out, 0), "ADD", reason);
            return Ok(xnn_define_multiply2(s_.subgraph, lo, hi, a, b, out, 0), "MUL", reason);
        }
        case BuiltinOperator::reshape: {
            uint32_t x = in(0);
            if (x == XNN_INVALID_VALUE_ID)
                return Fail(reason, name + " has an input XNNPACK cannot hold");
            // The target shape comes from the prepared output, where it is already resolved, and
            // not from the operator's own shape argument.
            const auto& dims = node.outputs[0]->dims;
            std::vector<size_t> shape(dims.begin(), dims.end());
            return Ok(xnn_define_static_reshape(s_.subgraph, shape.size(), shape.data(), x, out, 0),
                      "RESHAPE", reason);
        }
        case BuiltinOperator::softmax: {
            const float beta = std::get<SoftmaxOptions>(def.options).beta;
            uint32_t x = in(0);
            if (x == XNN_INVALID_VALUE_ID)
                return Fail(reason, name + " has an input XNNPACK cannot hold");
            if (beta != 1.0f) {
                // XNNPACK's softmax has no beta: the logits are scaled first. Clamping the
                // product to the finite range keeps a huge beta from making infinities, whose
                // difference would be NaN; the largest logit still wins as with the beta inside.
                const float big = std::numeric_limits<float>::max();
                const auto& dims = node.inputs[0]->dims;
                uint32_t scaled = Internal(std::vector<size_t>(dims.begin(), dims.end()));
                // The single element is broadcast over all logits: a beta of 2 turns 1 and 3 into
                // 2 and 6.
                uint32_t factor = StaticFloats({beta});
                if (scaled == XNN_INVALID_VALUE_ID || factor == XNN_INVALID_VALUE_ID)
                    return Fail(reason, name + " needs a value XNNPACK cannot hold");
                if (!Ok(xnn_define_multiply2(s_.subgraph, -big, big, x, factor, scaled, 0),
                        "SOFTMAX beta", reason))
                    return false;
                // From here the softmax reads the scaled logits, while the tensor itself is left
                // unchanged for its other readers.
                x = scaled;
            }
            return Ok(xnn_define_softmax(s_.subgraph, x, out, 0), "SOFTMAX", reason);
        }
        case BuiltinOperator::relu:
        case BuiltinOperator::relu6:
        case BuiltinOperator::reluN1To1: {
            Activation a = def.Code() == BuiltinOperator::relu    ? Activation::relu
                           : def.Code() == BuiltinOperator::relu6 ? Activation::relu6
                                                                  : Activation::reluN1To1;
            ActivationRange(a, lo, hi);
            uint32_t x = in(0);
            if (x == XNN_INVALID_VALUE_ID)
                return Fail(reason, name + " has an input XNNPACK cannot hold");
            return Ok(xnn_define_clamp(s_.subgraph, lo, hi, x, out, 0), name.c_str(), reason);
        }
        case BuiltinOperator::logistic: {
            uint32_t x = in(0);
            if (x == XNN_INVALID_VALUE_ID)
                return Fail(reason, name + " has an input XNNPACK cannot hold");
            return Ok(xnn_define_sigmoid(s_.subgraph, x, out, 0), "LOGISTIC", reason);
        }
        default:
            return Fail(reason, name + " has no XNNPACK node");
    }
}

// CONV_2D and DEPTHWISE_CONV_2D: static weights, a zero bias where the model has none, and
// the format's padding made explicit for the prepared shapes.
bool Builder::Convolution(const Inference::Node& node, bool depthwise, std::string& reason) {
    const char* name = depthwise ? "DEPTHWISE_CONV_2D" : "CONV_2D";
    const Tensor& input = *node.inputs[0];
    const Tensor& filter = *node.inputs[1];
    const Tensor& output = *node.outputs[0];
    // The bias may be absent or null. Both end up as null here and get zeros below.
    const Tensor* bias = node.inputs.size() > 2 ? node.inputs[2] : nullptr;
    if (!filter.constant || (bias && !bias->constant))
        return Fail(reason, std::string(name) + " has weights computed at run time");
    // Shapes are batch, height, width, channels, and the filter has its height and width at 1 and
    // 2 in both forms. The fixed indices rely on four dimensions.
    int32_t inC = input.dims[3], outC = output.dims[3], kH = filter.dims[1], kW = filter.dims[2];
    // Prepared already: a convolution's filter takes a divisor of the input channels.
    int32_t groups = depthwise ? 1 : inC / filter.dims[3];
    if (!IndirectionFits(output, kH, kW))
        return Fail(reason, std::string(name) + " has too large a window");
    uint32_t x = Value(&input), w = Value(&filter);
    uint32_t b = bias ? Value(bias) : StaticFloats(std::vector<float>(outC, 0.0f));
    if (x == XNN_INVALID_VALUE_ID || w == XNN_INVALID_VALUE_ID || b == XNN_INVALID_VALUE_ID)
        return Fail(reason, std::string(name) + " has inputs XNNPACK cannot hold");
    Inference::Padding padding;
    int32_t strideH, strideW, dilationH, dilationW;
    Activation activation;
    // The two option types hold the same settings but are distinct alternatives of the variant, so
    // they are copied into common locals.
    if (depthwise) {
        const auto& o = std::get<DepthwiseConv2DOptions>(node.def->options);
        padding = o.padding, strideH = o.strideH, strideW = o.strideW, dilationH = o.dilationH,
        dilationW = o.dilationW, activation = o.activation;
    } else {
        const auto& o = std::get<Conv2DOptions>(node.def->options);
        padding = o.padding, strideH = o.strideH, strideW = o.strideW, dilationH = o.dilationH,
        dilationW = o.dilationW, activation = o.activation;
    }
    Padding4 p;
    // Height and width are padded separately, since their sizes, strides and dilations can differ.
    ExplicitPadding(padding, input.dims[1], output.dims[1], kH, strideH, dilationH, p.top,
                    p.bottom);
    ExplicitPadding(padding, input.dims[2], output.dims[2], kW, strideW, dilationW, p.left,
                    p.right);
    float lo, hi;
    ActivationRange(activation, lo, hi);
    uint32_t y = Value(&output);
    // Depthwise passes a multiplier: 16 input and 32 output channels give 2. The other form passes
    // channels per group: 8 input channels with a filter depth of 4 make 2 groups, and 16 output
    // channels then are 8 for each.
    xnn_status status =
        depthwise ? xnn_define_depthwise_convolution_2d(
                        s_.subgraph, p.top, p.right, p.bottom, p.left, kH, kW, strideH, strideW,
                        dilationH, dilationW, outC / inC, inC, lo, hi, x, w, b, y, 0)
                  : xnn_define_convolution_2d(s_.subgraph, p.top, p.right, p.bottom, p.left, kH, kW,
                                              strideH, strideW, dilationH, dilationW, groups,
                                              inC / groups, outC / groups, lo, hi, x, w, b, y, 0);
    return Ok(status, name, reason);
}

// Serves both kinds of pooling, which differ only in the final call.
bool Builder::Pool(const Inference::Node& node, bool max, std::string& reason) {
    const auto& o = std::get<Pool2DOptions>(node.def->options);
    const Tensor& input = *node.inputs[0];
    const Tensor& output = *node.outputs[0];
    uint32_t x = Value(&input), y = Value(&output);
    if (x == XNN_INVALID_VALUE_ID) return Fail(reason, "pooling has an input XNNPACK cannot hold");
    float lo, hi;
    ActivationRange(o.activation, lo, hi);
    if (o.filterH == 1 && o.filterW == 1) {
        // A 1x1 window is the identity (then the activation); XNNPACK's pooling needs more.
        if (o.strideH != 1 || o.strideW != 1) return Fail(reason, "1x1 pooling with a stride");
        // With stride 1 no pixel is skipped, so a clamp gives the whole result. A larger stride
        // would drop pixels, which a clamp cannot do.
        return Ok(xnn_define_clamp(s_.subgraph, lo, hi, x, y, 0), "pooling", reason);
    }
    if (!IndirectionFits(output, o.filterH, o.filterW))
        return Fail(reason, "pooling has too large a window");
    // Pooling windows are not dilated, hence the 1 passed as dilation.
    Padding4 p;
    ExplicitPadding(o.padding, input.dims[1], output.dims[1], o.filterH, o.strideH, 1, p.top,
                    p.bottom);
    ExplicitPadding(o.padding, input.dims[2], output.dims[2], o.filterW, o.strideW, 1, p.left,
                    p.right);
    if (max) {
        return Ok(
            xnn_define_max_pooling_2d(s_.subgraph, p.top, p.right, p.bottom, p.left, o.filterH,
                                      o.filterW, o.strideH, o.strideW, 1, 1, lo, hi, x, y, 0),
            "MAX_POOL_2D", reason);
    }
    return Ok(
        xnn_define_average_pooling_2d(s_.subgraph, p.top, p.right, p.bottom, p.left, o.filterH,
                                      o.filterW, o.strideH, o.strideW, lo, hi, x, y, 0),
        "AVERAGE_POOL_2D", reason);
}

// Accepts only the mean over height and width together, which is global average pooling.
bool Builder::Mean(const Inference::Node& node, std::string& reason) {
    const Tensor& input = *node.inputs[0];
    const Tensor& output = *node.outputs[0];
    std::vector<int64_t> axes;
    std::string error;
    // The rank is tested first because wrapping negative axes below assumes four dimensions.
    if (input.Rank() != 4 || !ReadIntegers(*node.inputs[1], "axes", axes, error))
        return Fail(reason, "MEAN over other than a 4-D input");
    bool h = false, w = false;
    for (int64_t a : axes) {
        // Axes -3 and -2 become 1 and 2. A repeated axis just sets its flag again.
        int64_t axis = a < 0 ? a + 4 : a;
        if (axis == 1) {
            h = true;
        } else if (axis == 2) {
            w = true;
        } else {
            return Fail(reason, "MEAN over axes other than height and width");
        }
    }
    // One of the two alone is refused too, because the pooling node always averages over both.
    if (!h || !w) return Fail(reason, "MEAN over axes other than height and width");
    uint32_t x = Value(&input), y = Value(&output);
    if (x == XNN_INVALID_VALUE_ID) return Fail(reason, "MEAN has an input XNNPACK cannot hold");
    float inf = std::numeric_limits<float>::infinity();
    std::vector<size_t> pooled = {static_cast<size_t>(input.dims[0]), 1, 1,
                                  static_cast<size_t>(input.dims[3])};
    // Four output dimensions mean that the reduced ones were kept, so the pooling can write the
    // output directly.
    if (output.Rank() == 4) {
        return Ok(xnn_define_global_average_pooling_2d(s_.subgraph, -inf, inf, x, y, 0), "MEAN",
                  reason);
    }
    // Without kept dimensions the pooled [N, 1, 1, C] value is reshaped to the output's shape.
    uint32_t mid = Internal(pooled);
    if (mid == XNN_INVALID_VALUE_ID) return Fail(reason, "MEAN needs a value XNNPACK cannot hold");
    if (!Ok(xnn_define_global_average_pooling_2d(s_.subgraph, -inf, inf, x, mid, 0), "MEAN",
            reason))
        return false;
    // For a [1, 7, 7, 64] input the pooled value is [1, 1, 1, 64] and the output shape [1, 64].
    // The element count is equal, so a reshape is enough.
    std::vector<size_t> shape(output.dims.begin(), output.dims.end());
    return Ok(xnn_define_static_reshape(s_.subgraph, shape.size(), shape.data(), mid, y, 0),
              "MEAN reshape", reason);
}

bool Builder::Pad(const Inference::Node& node, std::string& reason) {
    const Tensor& input = *node.inputs[0];
    std::vector<int64_t> values;
    std::string error;
    if (!ReadIntegers(*node.inputs[1], "paddings", values, error))
        return Fail(reason, "PAD " + error);
    size_t pre[XNN_MAX_TENSOR_DIMS] = {}, post[XNN_MAX_TENSOR_DIMS] = {};
    // The paddings are stored as before and after pairs by dimension: 0, 0, 1, 2, 3, 4, 0, 0 gives
    // pre 0, 1, 3, 0 and post 0, 2, 4, 0.
    for (int32_t d = 0; d < input.Rank(); ++d) {
        pre[d] = static_cast<size_t>(values[2 * d]);
        post[d] = static_cast<size_t>(values[2 * d + 1]);
    }
    uint32_t x = Value(&input);
    if (x == XNN_INVALID_VALUE_ID) return Fail(reason, "PAD has an input XNNPACK cannot hold");
    return Ok(
        xnn_define_static_constant_pad(s_.subgraph, pre, post, 0.0f, x, Value(node.outputs[0]), 0),
        "PAD", reason);
}

// Call after the last node. An input or output without a value has no entry in externals, so its
// memory would never be bound.
bool Builder::Finish(std::string& reason) {
    for (const auto& [index, flags] : flags_) {
        if (!values_.count(index))
            return Fail(reason, "a graph input or output is not used by any operator");
    }
    return true;
}

}  // namespace

std::unique_ptr<XnnpackRuntime> XnnpackRuntime::Build(const std::vector<Inference::Node>& nodes,
                                                      std::vector<Tensor>& tensors,
                                                      const std::vector<int32_t>& inputs,
                                                      const std::vector<int32_t>& outputs,
                                                      int32_t numThreads, std::string& reason) {
    if (!InitializeXnnpack()) {
        reason = "XNNPACK does not initialise on this processor";
        return nullptr;
    }
    if (nodes.empty()) {
        reason = "the graph has no operators";
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<XnnpackRuntime> runtime(new XnnpackRuntime());
    runtime->state_ = std::make_unique<State>();
    State& s = *runtime->state_;
    // Reserves one external id for each tensor, because Value uses tensor indices as ids.
    if (xnn_create_subgraph(static_cast<uint32_t>(tensors.size()), 0, &s.subgraph) !=
        xnn_status_success) {
        reason = "XNNPACK could not create a subgraph";
        return nullptr;
    }
    Builder builder(s, tensors, inputs, outputs);
    // A separate pass, since the readers of an output come after the node that writes it. Node
    // needs the finished counts.
    for (const Inference::Node& node : nodes) builder.CountUses(node);
    for (const Inference::Node& node : nodes) {
        if (!builder.Node(node, reason)) return nullptr;
    }
    if (!builder.Finish(reason)) return nullptr;
    // The runtime's choice (-1): up to four workers, which takes the doodle model well under a
    // millisecond without crowding the main thread's machine.
    if (numThreads < 0)
        numThreads = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // The clamp also covers a reported concurrency of 0, which becomes 1. With 0 or 1 threads the
    // pool stays null and the work runs on the calling thread.
    if (numThreads > 1) s.pool = pthreadpool_create(static_cast<size_t>(numThreads));
    // Workers go back to the scheduler after each run instead of spinning until the next one:
    // the game runs a prediction at most once a second.
    if (xnn_create_runtime_v2(s.subgraph, s.pool, XNN_FLAG_YIELD_WORKERS, &s.runtime) !=
        xnn_status_success) {
        reason = "XNNPACK could not create a runtime for the subgraph";
        return nullptr;
    }
    // The runtime no longer needs the subgraph. The handle is cleared so that the destructor of
    // State does not delete it twice.
    xnn_delete_subgraph(s.subgraph);
    s.subgraph = nullptr;
    // Binding happens once, here. Later runs use these addresses again, which is why reallocated
    // tensors need a new runtime.
    if (xnn_setup_runtime(s.runtime, s.externals.size(), s.externals.data()) !=
        xnn_status_success) {
        reason = "XNNPACK could not bind the graph's inputs and outputs";
        return nullptr;
    }
    return runtime;
}

// Defined where State is complete, as the unique_ptr needs for deleting it.
XnnpackRuntime::~XnnpackRuntime() = default;

// Callers fill the input tensors beforehand and read the output tensors afterwards. Nothing is
// copied in between.
bool XnnpackRuntime::Invoke() {
    return xnn_invoke_runtime(state_->runtime) == xnn_status_success;
}

}  // namespace Inference
