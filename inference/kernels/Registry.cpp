/*
 * Maps an operator code to the function that builds its kernel. The lookup constructs nothing: the
 * caller gets a function pointer and calls it later with the operator's definition. A new operator
 * therefore needs both a factory and a case here.
 */
#include "inference/kernels/Kernel.h"

namespace Inference {

KernelFactory FindKernel(BuiltinOperator code) {
    // There is no default label, so compilers that check enum switches can warn when an enumerator
    // has no case.
    switch (code) {
        case BuiltinOperator::conv2d:
            return MakeConv2D;
        case BuiltinOperator::depthwiseConv2d:
            return MakeDepthwiseConv2D;
        case BuiltinOperator::fullyConnected:
            return MakeFullyConnected;
        case BuiltinOperator::maxPool2d:
            return MakeMaxPool2D;
        case BuiltinOperator::averagePool2d:
            return MakeAveragePool2D;
        case BuiltinOperator::mean:
            return MakeMean;
        case BuiltinOperator::add:
            return MakeAdd;
        case BuiltinOperator::mul:
            return MakeMul;
        case BuiltinOperator::reshape:
            return MakeReshape;
        case BuiltinOperator::softmax:
            return MakeSoftmax;
        case BuiltinOperator::pad:
            return MakePad;
        case BuiltinOperator::concatenation:
            return MakeConcatenation;
        case BuiltinOperator::relu:
            return MakeRelu;
        case BuiltinOperator::relu6:
            return MakeRelu6;
        case BuiltinOperator::reluN1To1:
            return MakeReluN1To1;
        case BuiltinOperator::logistic:
            return MakeLogistic;
        case BuiltinOperator::dequantize:
            return MakeDequantize;
    }
    // Reached for a code without a case, so callers must test for null before calling the result.
    return nullptr;
}

}  // namespace Inference
