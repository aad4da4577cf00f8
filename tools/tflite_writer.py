"""Writes float32 inference graphs in the .tflite flatbuffer format with flatbuffers' Builder.

Only the tables, fields and operators that the doodle model needs are written: the numbers below
are the slots and enumeration values of the published format, which any TensorFlow Lite
compatible runtime reads.
"""
import flatbuffers
import numpy as np

# BuiltinOperator values.
OP_ADD = 0
OP_AVERAGE_POOL_2D = 1
OP_CONV_2D = 3
OP_DEPTHWISE_CONV_2D = 4
OP_FULLY_CONNECTED = 9
OP_MAX_POOL_2D = 17
OP_RESHAPE = 22
OP_SOFTMAX = 25
OP_PAD = 34
OP_MEAN = 40

# BuiltinOptions union members.
OPT_NONE = 0
OPT_CONV_2D = 1
OPT_DEPTHWISE_CONV_2D = 2
OPT_POOL_2D = 5
OPT_FULLY_CONNECTED = 8
OPT_SOFTMAX = 9
OPT_RESHAPE = 17
OPT_REDUCER = 27

# TensorType values.
TYPE_FLOAT32 = 0
TYPE_INT32 = 2

PADDING_SAME = 0
PADDING_VALID = 1

ACT_NONE = 0
ACT_RELU = 1
ACT_RELU6 = 3

SCHEMA_VERSION = 3
FILE_IDENTIFIER = b"TFL3"


class Graph:
    """One subgraph under construction: tensors (constant or computed) and operators in order."""

    def __init__(self):
        self.tensors = []    # (name, shape, type, data bytes or None)
        self.operators = []  # (builtin code, inputs, outputs, options type, options dict)
        self.inputs = []
        self.outputs = []

    def tensor(self, name, shape, dtype=TYPE_FLOAT32, data=None):
        self.tensors.append((name, [int(d) for d in shape], dtype, data))
        return len(self.tensors) - 1

    def constant(self, name, array):
        array = np.ascontiguousarray(array)
        if array.dtype == np.float32:
            dtype = TYPE_FLOAT32
        elif array.dtype == np.int32:
            dtype = TYPE_INT32
        else:
            raise ValueError(f"constant {name}: unsupported dtype {array.dtype}")
        return self.tensor(name, array.shape, dtype, array.astype(array.dtype.newbyteorder("<")).tobytes())

    def op(self, code, inputs, outputs, options_type=OPT_NONE, **options):
        self.operators.append((code, list(inputs), list(outputs), options_type, options))


def _int_vector(b, values):
    b.StartVector(4, len(values), 4)
    for v in reversed(values):
        b.PrependInt32(int(v))
    return b.EndVector(len(values))


def _offset_vector(b, offsets):
    b.StartVector(4, len(offsets), 4)
    for o in reversed(offsets):
        b.PrependUOffsetTRelative(o)
    return b.EndVector(len(offsets))


def _options(b, options_type, o):
    """Builds the options table of one operator; returns its offset or None."""
    if options_type == OPT_CONV_2D:
        b.StartObject(6)
        b.PrependInt8Slot(0, o.get("padding", PADDING_SAME), 0)
        b.PrependInt32Slot(1, o.get("stride_w", 1), 0)
        b.PrependInt32Slot(2, o.get("stride_h", 1), 0)
        b.PrependInt8Slot(3, o.get("activation", ACT_NONE), 0)
        b.PrependInt32Slot(4, 1, 1)
        b.PrependInt32Slot(5, 1, 1)
        return b.EndObject()
    if options_type == OPT_DEPTHWISE_CONV_2D:
        b.StartObject(7)
        b.PrependInt8Slot(0, o.get("padding", PADDING_SAME), 0)
        b.PrependInt32Slot(1, o.get("stride_w", 1), 0)
        b.PrependInt32Slot(2, o.get("stride_h", 1), 0)
        b.PrependInt32Slot(3, o.get("depth_multiplier", 1), 0)
        b.PrependInt8Slot(4, o.get("activation", ACT_NONE), 0)
        b.PrependInt32Slot(5, 1, 1)
        b.PrependInt32Slot(6, 1, 1)
        return b.EndObject()
    if options_type == OPT_POOL_2D:
        b.StartObject(6)
        b.PrependInt8Slot(0, o.get("padding", PADDING_VALID), 0)
        b.PrependInt32Slot(1, o["stride_w"], 0)
        b.PrependInt32Slot(2, o["stride_h"], 0)
        b.PrependInt32Slot(3, o["filter_width"], 0)
        b.PrependInt32Slot(4, o["filter_height"], 0)
        b.PrependInt8Slot(5, o.get("activation", ACT_NONE), 0)
        return b.EndObject()
    if options_type == OPT_FULLY_CONNECTED:
        b.StartObject(4)
        b.PrependInt8Slot(0, o.get("activation", ACT_NONE), 0)
        return b.EndObject()
    if options_type == OPT_SOFTMAX:
        b.StartObject(1)
        b.PrependFloat32Slot(0, o.get("beta", 1.0), 0.0)
        return b.EndObject()
    if options_type == OPT_REDUCER:
        b.StartObject(1)
        b.PrependBoolSlot(0, o.get("keep_dims", False), False)
        return b.EndObject()
    if options_type == OPT_RESHAPE:
        shape = _int_vector(b, o["new_shape"])
        b.StartObject(1)
        b.PrependUOffsetTRelativeSlot(0, shape, 0)
        return b.EndObject()
    if options_type == OPT_NONE:
        return None
    raise ValueError(f"unsupported options type {options_type}")


def serialize(graph, description="doodle classifier"):
    """Returns the .tflite bytes of `graph` (one subgraph)."""
    b = flatbuffers.Builder(1 << 20)

    # Buffers: 0 is the empty buffer that every computed tensor points at.
    buffer_offsets = []
    tensor_buffer = []
    payloads = [None]
    for _, _, _, data in graph.tensors:
        if data is None:
            tensor_buffer.append(0)
        else:
            tensor_buffer.append(len(payloads))
            payloads.append(data)
    for data in payloads:
        if data is None:
            b.StartObject(3)
            buffer_offsets.append(b.EndObject())
            continue
        b.StartVector(1, len(data), 16)  # constant data aligned for vector loads
        b.head = b.head - len(data)
        b.Bytes[b.head:b.head + len(data)] = data
        vec = b.EndVector(len(data))
        b.StartObject(3)
        b.PrependUOffsetTRelativeSlot(0, vec, 0)
        buffer_offsets.append(b.EndObject())

    tensor_offsets = []
    for (name, shape, dtype, _), buf in zip(graph.tensors, tensor_buffer):
        name_off = b.CreateString(name)
        shape_off = _int_vector(b, shape)
        b.StartObject(8)
        b.PrependUOffsetTRelativeSlot(0, shape_off, 0)
        b.PrependInt8Slot(1, dtype, 0)
        b.PrependUint32Slot(2, buf, 0)
        b.PrependUOffsetTRelativeSlot(3, name_off, 0)
        tensor_offsets.append(b.EndObject())

    codes = []
    for code, *_ in graph.operators:
        if code not in codes:
            codes.append(code)
    code_offsets = []
    for code in codes:
        b.StartObject(4)
        b.PrependInt8Slot(0, min(code, 127), 0)  # the old one-byte field, for older readers
        b.PrependInt32Slot(2, 1, 1)
        b.PrependInt32Slot(3, code, 0)
        code_offsets.append(b.EndObject())

    op_offsets = []
    for code, inputs, outputs, options_type, options in graph.operators:
        in_off = _int_vector(b, inputs)
        out_off = _int_vector(b, outputs)
        opt_off = _options(b, options_type, options)
        b.StartObject(9)
        b.PrependUint32Slot(0, codes.index(code), 0)
        b.PrependUOffsetTRelativeSlot(1, in_off, 0)
        b.PrependUOffsetTRelativeSlot(2, out_off, 0)
        if opt_off is not None:
            b.PrependUint8Slot(3, options_type, 0)
            b.PrependUOffsetTRelativeSlot(4, opt_off, 0)
        op_offsets.append(b.EndObject())

    tensors_vec = _offset_vector(b, tensor_offsets)
    inputs_vec = _int_vector(b, graph.inputs)
    outputs_vec = _int_vector(b, graph.outputs)
    ops_vec = _offset_vector(b, op_offsets)
    sg_name = b.CreateString("main")
    b.StartObject(5)
    b.PrependUOffsetTRelativeSlot(0, tensors_vec, 0)
    b.PrependUOffsetTRelativeSlot(1, inputs_vec, 0)
    b.PrependUOffsetTRelativeSlot(2, outputs_vec, 0)
    b.PrependUOffsetTRelativeSlot(3, ops_vec, 0)
    b.PrependUOffsetTRelativeSlot(4, sg_name, 0)
    subgraph = b.EndObject()

    codes_vec = _offset_vector(b, code_offsets)
    subgraphs_vec = _offset_vector(b, [subgraph])
    desc = b.CreateString(description)
    buffers_vec = _offset_vector(b, buffer_offsets)
    b.StartObject(8)
    b.PrependUint32Slot(0, SCHEMA_VERSION, 0)
    b.PrependUOffsetTRelativeSlot(1, codes_vec, 0)
    b.PrependUOffsetTRelativeSlot(2, subgraphs_vec, 0)
    b.PrependUOffsetTRelativeSlot(3, desc, 0)
    b.PrependUOffsetTRelativeSlot(4, buffers_vec, 0)
    model = b.EndObject()
    b.Finish(model, file_identifier=FILE_IDENTIFIER)
    return bytes(b.Output())
