"""Reads a .tflite file back and runs it with plain NumPy, one straightforward kernel per operator.

The trainer checks every exported model against it: the graph in the file, not the training
code, has to give the trainer's answers. Supports the operators that tflite_writer emits.
"""
import numpy as np
from flatbuffers import number_types as N
from flatbuffers.table import Table

import tflite_writer as W


class _T:
    """A flatbuffer table, read by slot number."""

    def __init__(self, buf, pos):
        self.t = Table(buf, pos)

    def _off(self, slot):
        return self.t.Offset(4 + 2 * slot)

    def scalar(self, slot, flags, default=0):
        o = self._off(slot)
        return self.t.Get(flags, o + self.t.Pos) if o else default

    def table(self, slot):
        o = self._off(slot)
        return _T(self.t.Bytes, self.t.Indirect(o + self.t.Pos)) if o else None

    def tables(self, slot):
        o = self._off(slot)
        if not o:
            return []
        start, n = self.t.Vector(o), self.t.VectorLen(o)
        return [_T(self.t.Bytes, self.t.Indirect(start + 4 * i)) for i in range(n)]

    def ints(self, slot):
        o = self._off(slot)
        if not o:
            return []
        start, n = self.t.Vector(o), self.t.VectorLen(o)
        return [self.t.Get(N.Int32Flags, start + 4 * i) for i in range(n)]

    def raw(self, slot):
        o = self._off(slot)
        if not o:
            return b""
        start, n = self.t.Vector(o), self.t.VectorLen(o)
        return bytes(self.t.Bytes[start:start + n])

    def string(self, slot):
        o = self._off(slot)
        return self.t.String(o + self.t.Pos).decode() if o else ""


class Model:
    def __init__(self, data):
        data = bytearray(data)
        if data[4:8] != W.FILE_IDENTIFIER:
            raise ValueError("not a .tflite file")
        root = _T(data, N.UOffsetTFlags.py_type(int.from_bytes(data[0:4], "little")))
        self.version = root.scalar(0, N.Uint32Flags)
        buffers = [b.raw(0) for b in root.tables(4)]
        codes = [c.scalar(3, N.Int32Flags) or c.scalar(0, N.Int8Flags) for c in root.tables(1)]
        subgraphs = root.tables(2)
        if len(subgraphs) != 1:
            raise ValueError("expected one subgraph")
        sg = subgraphs[0]
        self.tensors = []
        for t in sg.tables(0):
            shape = t.ints(0)
            dtype = t.scalar(1, N.Int8Flags)
            data = buffers[t.scalar(2, N.Uint32Flags)]
            value = None
            if data:
                np_type = {W.TYPE_FLOAT32: "<f4", W.TYPE_INT32: "<i4"}[dtype]
                value = np.frombuffer(data, dtype=np_type).reshape(shape)
            self.tensors.append({"name": t.string(3), "shape": shape, "type": dtype, "value": value})
        self.inputs = sg.ints(1)
        self.outputs = sg.ints(2)
        self.operators = []
        for op in sg.tables(3):
            options_type = op.scalar(3, N.Uint8Flags)
            options = op.table(4)
            self.operators.append((codes[op.scalar(0, N.Uint32Flags)], op.ints(1), op.ints(2),
                                   options_type, options))
        self.operator_codes = codes

    def run(self, x):
        """Runs the graph on one input batch (NHWC float32); returns the first output."""
        values = {self.inputs[0]: np.asarray(x, dtype=np.float32)}
        for i, t in enumerate(self.tensors):
            if t["value"] is not None:
                values[i] = t["value"]
        for code, ins, outs, options_type, o in self.operators:
            args = [values[i] for i in ins]
            values[outs[0]] = _KERNELS[code](args, o)
        return values[self.outputs[0]]


def _activation(x, act):
    if act == W.ACT_RELU:
        return np.maximum(x, 0)
    if act == W.ACT_RELU6:
        return np.clip(x, 0, 6)
    if act != W.ACT_NONE:
        raise ValueError(f"activation {act}")
    return x


def _same_pads(size, k, stride):
    out = -(-size // stride)
    total = max((out - 1) * stride + k - size, 0)
    return total // 2, total - total // 2


def _conv(args, o):
    x, w, bias = args
    padding, sw, sh = o.scalar(0, N.Int8Flags), o.scalar(1, N.Int32Flags), o.scalar(2, N.Int32Flags)
    act = o.scalar(3, N.Int8Flags)
    _, kh, kw, _ = w.shape
    if padding == W.PADDING_SAME:
        ph, pw = _same_pads(x.shape[1], kh, sh), _same_pads(x.shape[2], kw, sw)
        x = np.pad(x, ((0, 0), ph, pw, (0, 0)))
    n, h, wd, c = x.shape
    oh, ow = (h - kh) // sh + 1, (wd - kw) // sw + 1
    out = np.zeros((n, oh, ow, w.shape[0]), dtype=np.float32)
    for dy in range(kh):
        for dx in range(kw):
            patch = x[:, dy:dy + sh * oh:sh, dx:dx + sw * ow:sw, :]
            out += np.einsum("nhwc,oc->nhwo", patch, w[:, dy, dx, :])
    return _activation(out + bias, act)


def _max_pool(args, o):
    (x,) = args
    padding = o.scalar(0, N.Int8Flags)
    sw, sh = o.scalar(1, N.Int32Flags), o.scalar(2, N.Int32Flags)
    fw, fh = o.scalar(3, N.Int32Flags), o.scalar(4, N.Int32Flags)
    if padding != W.PADDING_VALID:
        raise ValueError("only VALID pooling is used")
    n, h, wd, c = x.shape
    oh, ow = (h - fh) // sh + 1, (wd - fw) // sw + 1
    out = np.full((n, oh, ow, c), -np.inf, dtype=np.float32)
    for dy in range(fh):
        for dx in range(fw):
            out = np.maximum(out, x[:, dy:dy + sh * oh:sh, dx:dx + sw * ow:sw, :])
    return _activation(out, o.scalar(5, N.Int8Flags))


def _mean(args, o):
    x, axes = args
    keep = bool(o.scalar(0, N.BoolFlags)) if o else False
    return x.mean(axis=tuple(int(a) for a in axes), keepdims=keep).astype(np.float32)


def _fully_connected(args, o):
    x, w, bias = args
    x = x.reshape(-1, w.shape[1])
    return _activation(x @ w.T + bias, o.scalar(0, N.Int8Flags) if o else W.ACT_NONE)


def _softmax(args, o):
    (x,) = args
    beta = o.scalar(0, N.Float32Flags, 1.0) if o else 1.0
    z = (x - x.max(axis=-1, keepdims=True)) * beta
    e = np.exp(z)
    return (e / e.sum(axis=-1, keepdims=True)).astype(np.float32)


def _reshape(args, o):
    x = args[0]
    shape = args[1] if len(args) > 1 else o.ints(0)
    return x.reshape([int(d) for d in shape])


_KERNELS = {
    W.OP_CONV_2D: _conv,
    W.OP_MAX_POOL_2D: _max_pool,
    W.OP_MEAN: _mean,
    W.OP_FULLY_CONNECTED: _fully_connected,
    W.OP_SOFTMAX: _softmax,
    W.OP_RESHAPE: _reshape,
}
