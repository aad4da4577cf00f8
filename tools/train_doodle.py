#!/usr/bin/python3
"""Trains the doodle classifier on generated drawings and exports content/models/model_middle.tflite.

    /usr/bin/python3 tools/train_doodle.py [--doodlegen build/tools/doodlegen/doodlegen]
        [--per-class 3000] [--epochs 3] [--out content/models/model_middle.tflite]

Needs Debian's python3-torch, python3-numpy and python3-flatbuffers
(scripts/install.sh tools/training-packages.txt) and a built doodlegen. The training set uses
seed 1 and the validation set seed 2; the game's held-out test uses other seeds still.
"""
import argparse
import os
import subprocess
import sys
import time

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import tflite_reference  # noqa: E402
import tflite_writer as W  # noqa: E402

SIDE = 64
CATALOGUE_SIZE = 340
TRAIN_SEED = 1
VALIDATION_SEED = 2


def read_labels(path):
    with open(path) as f:
        labels = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    if len(labels) != CATALOGUE_SIZE:
        raise SystemExit(f"{path}: expected {CATALOGUE_SIZE} labels, found {len(labels)}")
    return labels


def generate(doodlegen, labels_path, prefix, seed, per_class, threads):
    # Always drawn afresh (seconds): a set left from an older generator would train a stale model.
    subprocess.run([doodlegen, "--out", prefix, "--seed", str(seed), "--per-class", str(per_class),
                    "--labels", labels_path, "--threads", str(threads)], check=True)
    packed = np.load(prefix + "-images.npy")
    labels = np.load(prefix + "-labels.npy").astype(np.int64)
    # Kept as bytes (a quarter of the memory of floats); batches become model input on the way in.
    ink = np.unpackbits(packed, axis=1).reshape(-1, 1, SIDE, SIDE)
    return torch.from_numpy(ink), torch.from_numpy(labels)


def model_input(ink):
    """The model contract: ink 0.0, background -1.0."""
    return ink.float() - 1.0


class DoodleNet(nn.Module):
    """Four 3x3 convolution blocks with max pooling, global average, one linear layer.

    The first convolution has no padding: zero padding would read as ink around the picture.
    """

    CHANNELS = (16, 32, 64, 128)

    def __init__(self, classes):
        super().__init__()
        c1, c2, c3, c4 = self.CHANNELS
        self.conv1, self.bn1 = nn.Conv2d(1, c1, 3, padding=0, bias=False), nn.BatchNorm2d(c1)
        self.conv2, self.bn2 = nn.Conv2d(c1, c2, 3, padding=1, bias=False), nn.BatchNorm2d(c2)
        self.conv3, self.bn3 = nn.Conv2d(c2, c3, 3, padding=1, bias=False), nn.BatchNorm2d(c3)
        self.conv4, self.bn4 = nn.Conv2d(c3, c4, 3, padding=1, bias=False), nn.BatchNorm2d(c4)
        self.drop = nn.Dropout(0.2)
        self.fc = nn.Linear(c4, classes)

    def blocks(self):
        return [(self.conv1, self.bn1), (self.conv2, self.bn2), (self.conv3, self.bn3), (self.conv4, self.bn4)]

    def forward(self, x):
        for i, (conv, bn) in enumerate(self.blocks()):
            x = F.relu(bn(conv(x)))
            if i < 3:
                x = F.max_pool2d(x, 2)
        x = x.mean(dim=(2, 3))
        return self.fc(self.drop(x))


class Progress:
    def __init__(self, total, title):
        self.total, self.title, self.start, self.done = total, title, time.time(), 0

    def step(self, n=1, note=""):
        self.done += n
        frac = self.done / self.total
        width = 30
        bar = "#" * int(frac * width) + "-" * (width - int(frac * width))
        elapsed = time.time() - self.start
        eta = elapsed / frac - elapsed if frac > 0 else 0
        sys.stderr.write(f"\r{self.title} [{bar}] {frac * 100:5.1f}% {elapsed:5.0f}s eta {eta:4.0f}s {note}")
        if self.done >= self.total:
            sys.stderr.write("\n")
        sys.stderr.flush()


def fold(conv, bn):
    """Conv weights and bias with the batch normalisation folded in (OIHW, O)."""
    scale = bn.weight / torch.sqrt(bn.running_var + bn.eps)
    weight = conv.weight * scale[:, None, None, None]
    bias = bn.bias - bn.running_mean * scale
    return weight.detach().numpy(), bias.detach().numpy()


def export(model, catalogue_of_class, path):
    """Writes the trained model as a graph over all catalogue rows. Rows the model was not trained
    on get no weights and a very low bias, so they never win."""
    model.eval()
    g = W.Graph()
    x = g.tensor("input", [1, SIDE, SIDE, 1])
    g.inputs = [x]
    size = SIDE
    for i, (conv, bn) in enumerate(model.blocks()):
        weight, bias = fold(conv, bn)
        w = g.constant(f"conv{i + 1}/weights", np.ascontiguousarray(weight.transpose(0, 2, 3, 1)))  # OHWI
        b = g.constant(f"conv{i + 1}/bias", bias.astype(np.float32))
        size = size - 2 if i == 0 else size
        y = g.tensor(f"conv{i + 1}", [1, size, size, weight.shape[0]])
        g.op(W.OP_CONV_2D, [x, w, b], [y], W.OPT_CONV_2D,
             padding=W.PADDING_VALID if i == 0 else W.PADDING_SAME, stride_w=1, stride_h=1, activation=W.ACT_RELU)
        x = y
        if i < 3:
            size //= 2
            y = g.tensor(f"pool{i + 1}", [1, size, size, weight.shape[0]])
            g.op(W.OP_MAX_POOL_2D, [x], [y], W.OPT_POOL_2D, padding=W.PADDING_VALID, stride_w=2, stride_h=2,
                 filter_width=2, filter_height=2)
            x = y
    features = model.fc.in_features
    axes = g.constant("mean/axes", np.array([1, 2], dtype=np.int32))
    y = g.tensor("features", [1, features])
    g.op(W.OP_MEAN, [x, axes], [y], W.OPT_REDUCER, keep_dims=False)
    x = y
    fc_w = np.zeros((CATALOGUE_SIZE, features), dtype=np.float32)
    fc_b = np.full((CATALOGUE_SIZE,), -1000.0, dtype=np.float32)
    trained_w = model.fc.weight.detach().numpy()
    trained_b = model.fc.bias.detach().numpy()
    for k, row in enumerate(catalogue_of_class):
        fc_w[row] = trained_w[k]
        fc_b[row] = trained_b[k]
    w = g.constant("fc/weights", fc_w)  # OI
    b = g.constant("fc/bias", fc_b)
    y = g.tensor("logits", [1, CATALOGUE_SIZE])
    g.op(W.OP_FULLY_CONNECTED, [x, w, b], [y], W.OPT_FULLY_CONNECTED, activation=W.ACT_NONE)
    x = y
    y = g.tensor("scores", [1, CATALOGUE_SIZE])
    g.op(W.OP_SOFTMAX, [x], [y], W.OPT_SOFTMAX, beta=1.0)
    g.outputs = [y]
    data = W.serialize(g, "doodle classifier: 64x64x1 (-1 background, 0 ink) to 340 scores")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return data


def evaluate(model, images, labels, batch=1024):
    model.eval()
    preds = []
    with torch.no_grad():
        for i in range(0, len(images), batch):
            preds.append(model(model_input(images[i:i + batch])).argmax(1))
    return torch.cat(preds)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--doodlegen", default="build/tools/doodlegen/doodlegen")
    ap.add_argument("--labels", default=os.path.join(HERE, "doodle-labels.txt"))
    ap.add_argument("--data", default="build/doodle-data", help="folder for the generated sets")
    ap.add_argument("--per-class", type=int, default=3000)
    ap.add_argument("--val-per-class", type=int, default=300)
    ap.add_argument("--epochs", type=int, default=3)
    ap.add_argument("--batch", type=int, default=256)
    ap.add_argument("--lr", type=float, default=4e-3)
    # The machine is shared: more threads buy little for a model this small and slow others down.
    ap.add_argument("--threads", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--out", default="content/models/model_middle.tflite")
    args = ap.parse_args()

    torch.manual_seed(0)
    torch.set_num_threads(args.threads)
    labels = read_labels(args.labels)
    os.makedirs(args.data, exist_ok=True)
    t0 = time.time()
    train_x, train_y = generate(args.doodlegen, args.labels, os.path.join(args.data, f"train{args.per_class}"),
                                TRAIN_SEED, args.per_class, args.threads)
    val_x, val_y = generate(args.doodlegen, args.labels, os.path.join(args.data, f"val{args.val_per_class}"),
                            VALIDATION_SEED, args.val_per_class, args.threads)
    catalogue_of_class = sorted(set(train_y.tolist()))
    to_class = {row: k for k, row in enumerate(catalogue_of_class)}
    train_c = torch.tensor([to_class[int(v)] for v in train_y])
    val_c = torch.tensor([to_class[int(v)] for v in val_y])
    print(f"{len(train_x)} training and {len(val_x)} validation drawings of {len(catalogue_of_class)} classes "
          f"({time.time() - t0:.0f}s)")

    model = DoodleNet(len(catalogue_of_class))
    opt = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=1e-4)
    steps = args.epochs * ((len(train_x) + args.batch - 1) // args.batch)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=args.lr, total_steps=steps)
    t_train = time.time()
    for epoch in range(args.epochs):
        model.train()
        perm = torch.randperm(len(train_x))
        bar = Progress((len(train_x) + args.batch - 1) // args.batch, f"epoch {epoch + 1}/{args.epochs}")
        running = 0.0
        for n, i in enumerate(range(0, len(train_x), args.batch)):
            idx = perm[i:i + args.batch]
            loss = F.cross_entropy(model(model_input(train_x[idx])), train_c[idx], label_smoothing=0.05)
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            running = 0.98 * running + 0.02 * loss.item() if n else loss.item()
            bar.step(note=f"loss {running:.3f}")
        acc = (evaluate(model, val_x, val_c) == val_c).float().mean().item()
        print(f"epoch {epoch + 1}: validation top-1 {acc * 100:.2f}%")
    train_seconds = time.time() - t_train

    pred = evaluate(model, val_x, val_c)
    print(f"\ntraining took {train_seconds:.0f}s; validation top-1 {(pred == val_c).float().mean().item() * 100:.2f}%")
    print("per class (validation):")
    for k, row in enumerate(catalogue_of_class):
        mask = val_c == k
        wrong = pred[mask][pred[mask] != k]
        confusions = ""
        if len(wrong):
            counts = torch.bincount(wrong, minlength=len(catalogue_of_class))
            top = counts.argsort(descending=True)[:2]
            confusions = ", ".join(f"{labels[catalogue_of_class[j]]} {counts[j].item()}" for j in top if counts[j] > 0)
        print(f"  {labels[row]:12s} {(pred[mask] == k).float().mean().item() * 100:6.2f}%  {confusions}")

    data = export(model, catalogue_of_class, args.out)
    print(f"\nwrote {args.out}: {len(data)} bytes")

    # The file, read back and run by an independent interpreter, must give the trainer's answers.
    ref = tflite_reference.Model(data)
    sample = model_input(val_x[:: max(1, len(val_x) // 256)])
    with torch.no_grad():
        probs = F.softmax(model(sample), dim=1).numpy()
    got = np.stack([ref.run(sample[i].permute(1, 2, 0).numpy()[None])[0] for i in range(len(sample))])
    expect = np.zeros_like(got)
    expect[:, catalogue_of_class] = probs
    diff = np.abs(got - expect).max()
    same = (got.argmax(1) == expect.argmax(1)).mean()
    print(f"read-back check on {len(sample)} drawings: max score difference {diff:.2e}, same best class {same * 100:.1f}%")
    if diff > 1e-4 or same < 1.0:
        raise SystemExit("exported model disagrees with the trained one")
    print("trained words: " + ", ".join(labels[r] for r in catalogue_of_class))


if __name__ == "__main__":
    main()
