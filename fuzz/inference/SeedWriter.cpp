// Writes a seed corpus of small valid models for the model fuzzer: one per operator family
// and a few chains, so mutation starts from files that get past the verifier.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/tflite/ModelWriter.h"

using namespace Inference;
using TfliteWriter::ModelWriter;

namespace {

// The folder must already exist, since opening the stream creates the file but no directories.
void Save(const std::string& dir, const std::string& name, const ModelWriter& w) {
    auto bytes = w.Finish();
    std::ofstream(dir + "/" + name + ".tflite", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    {
        // Each model gets its own writer in its own scope, because the integers passed around are
        // tensor handles that belong to one writer.
        ModelWriter w;
        int in = w.Input("in", {1, 6, 6, 2});
        Conv2DOptions conv;
        conv.activation = Activation::relu6;
        // The values must fill the shape: 3 filters of 3 by 3 over 2 input channels make 54
        // weights, with one bias per filter.
        int x = w.Conv2D(in, w.HalfConstant("k", {3, 3, 3, 2}, std::vector<float>(54, 0.1f)),
                         w.Constant("b", {3}, {0, 1, 2}), conv);
        DepthwiseConv2DOptions dw;
        dw.depthMultiplier = 1;
        // The kernel's last dimension is 3 input channels times a multiplier of 1. The -1 stands
        // where the bias tensor would go and means there is none.
        x = w.DepthwiseConv2D(x, w.Constant("d", {1, 3, 3, 3}, std::vector<float>(27, 0.2f)), -1,
                              dw);
        Pool2DOptions pool;
        pool.filterH = pool.filterW = pool.strideH = pool.strideW = 2;
        x = w.MaxPool2D(x, pool);
        x = w.AveragePool2D(x, pool);
        x = w.Reshape(x, {1, -1});
        x = w.FullyConnected(x, w.Constant("w", {4, 3}, std::vector<float>(12, 0.3f)), -1);
        w.Output(w.Softmax(x));
        Save(dir, "classifier", w);
    }
    {
        ModelWriter w;
        int in = w.Input("in", {1, 4, 4, 3});
        // Each pair is the padding before and after one axis, so {1, 4, 4, 3} grows to {1, 6, 6,
        // 3}, unevenly on the third axis.
        int x = w.Pad(in, {{0, 0}, {1, 1}, {0, 2}, {0, 0}});
        // The three constants broadcast over the last axis, one per channel.
        x = w.Add(x, w.Constant("c", {3}, {1, 2, 3}), Activation::relu);
        x = w.Mul(x, x);
        // Mul and Concatenation both take the same tensor twice, a case of shared inputs; joining
        // on axis 3 turns 3 channels into 6.
        x = w.Concatenation({x, x}, 3);
        x = w.Unary(BuiltinOperator::logistic, x);
        w.Output(w.Mean(x, {1, 2}, false));
        Save(dir, "elementwise", w);
    }
    {
        ModelWriter w;
        int in = w.Input("in", {2, 3});
        // The clamps narrow step by step: 8 becomes 8, then 6, then 1, while -2 becomes 0 and
        // stays there.
        int x = w.Unary(BuiltinOperator::relu, in);
        x = w.Unary(BuiltinOperator::relu6, x);
        x = w.Unary(BuiltinOperator::reluN1To1, x);
        w.Output(w.Softmax(x, 0.5f));
        Save(dir, "activations", w);
    }
    {
        // A grouped convolution (two groups of two channels) ahead of a softmax with a beta.
        ModelWriter w;
        int in = w.Input("in", {1, 3, 3, 4});
        // No option sets the groups. They follow from the shapes: the input has 4 channels but
        // each filter reads 2, so there are 4 / 2 = 2 groups.
        int x = w.Conv2D(in, w.Constant("k", {4, 2, 2, 2}, std::vector<float>(32, 0.25f)),
                         w.Constant("b", {4}, {0, 1, -1, 2}), Conv2DOptions{});
        w.Output(w.Softmax(w.Reshape(x, {1, -1}), 2.0f));
        Save(dir, "grouped", w);
    }
    return 0;
}
