/*
 * Turns operator codes, names and shapes into what the rest of the runtime needs: printable text
 * for error lines, and element sizes and counts for checking tensors. DisplayName chooses between
 * a quoted custom name and the builtin name table, so it rests on both other text helpers.
 * ElementSize and ElementCount are multiplied by the model reader to get a byte size, with 0 or
 * false telling it that no such size exists. Nothing here keeps state between calls; the only data
 * held is constant.
 */
#include "inference/Model.h"

#include <array>
#include <string_view>

namespace Inference {

namespace {
// clang-format off
constexpr std::array<std::string_view, 159> BUILTIN_NAMES = {
    "ADD", "AVERAGE_POOL_2D", "CONCATENATION", "CONV_2D", "DEPTHWISE_CONV_2D", "DEPTH_TO_SPACE",
    "DEQUANTIZE", "EMBEDDING_LOOKUP", "FLOOR", "FULLY_CONNECTED", "HASHTABLE_LOOKUP",
    "L2_NORMALIZATION", "L2_POOL_2D", "LOCAL_RESPONSE_NORMALIZATION", "LOGISTIC", "LSH_PROJECTION",
    "LSTM", "MAX_POOL_2D", "MUL", "RELU", "RELU_N1_TO_1", "RELU6", "RESHAPE", "RESIZE_BILINEAR",
    "RNN", "SOFTMAX", "SPACE_TO_DEPTH", "SVDF", "TANH", "CONCAT_EMBEDDINGS", "SKIP_GRAM", "CALL",
    "CUSTOM", "EMBEDDING_LOOKUP_SPARSE", "PAD", "UNIDIRECTIONAL_SEQUENCE_RNN", "GATHER",
    "BATCH_TO_SPACE_ND", "SPACE_TO_BATCH_ND", "TRANSPOSE", "MEAN", "SUB", "DIV", "SQUEEZE",
    "UNIDIRECTIONAL_SEQUENCE_LSTM", "STRIDED_SLICE", "BIDIRECTIONAL_SEQUENCE_RNN", "EXP", "TOPK_V2",
    "SPLIT", "LOG_SOFTMAX", "DELEGATE", "BIDIRECTIONAL_SEQUENCE_LSTM", "CAST", "PRELU", "MAXIMUM",
    "ARG_MAX", "MINIMUM", "LESS", "NEG", "PADV2", "GREATER", "GREATER_EQUAL", "LESS_EQUAL", "SELECT",
    "SLICE", "SIN", "TRANSPOSE_CONV", "SPARSE_TO_DENSE", "TILE", "EXPAND_DIMS", "EQUAL", "NOT_EQUAL",
    "LOG", "SUM", "SQRT", "RSQRT", "SHAPE", "POW", "ARG_MIN", "FAKE_QUANT", "REDUCE_PROD",
    "REDUCE_MAX", "PACK", "LOGICAL_OR", "ONE_HOT", "LOGICAL_AND", "LOGICAL_NOT", "UNPACK",
    "REDUCE_MIN", "FLOOR_DIV", "REDUCE_ANY", "SQUARE", "ZEROS_LIKE", "FILL", "FLOOR_MOD", "RANGE",
    "RESIZE_NEAREST_NEIGHBOR", "LEAKY_RELU", "SQUARED_DIFFERENCE", "MIRROR_PAD", "ABS", "SPLIT_V",
    "UNIQUE", "CEIL", "REVERSE_V2", "ADD_N", "GATHER_ND", "COS", "WHERE", "RANK", "ELU",
    "REVERSE_SEQUENCE", "MATRIX_DIAG", "QUANTIZE", "MATRIX_SET_DIAG", "ROUND", "HARD_SWISH", "IF",
    "WHILE", "NON_MAX_SUPPRESSION_V4", "NON_MAX_SUPPRESSION_V5", "SCATTER_ND", "SELECT_V2",
    "DENSIFY", "SEGMENT_SUM", "BATCH_MATMUL", "PLACEHOLDER_FOR_GREATER_OP_CODES", "CUMSUM",
    "CALL_ONCE", "BROADCAST_TO", "RFFT2D", "CONV_3D", "IMAG", "REAL", "COMPLEX_ABS", "HASHTABLE",
    "HASHTABLE_FIND", "HASHTABLE_IMPORT", "HASHTABLE_SIZE", "REDUCE_ALL", "CONV_3D_TRANSPOSE",
    "VAR_HANDLE", "READ_VARIABLE", "ASSIGN_VARIABLE", "BROADCAST_ARGS", "RANDOM_STANDARD_NORMAL",
    "BUCKETIZE", "RANDOM_UNIFORM", "MULTINOMIAL", "GELU", "DYNAMIC_UPDATE_SLICE", "RELU_0_TO_1",
    "UNSORTED_SEGMENT_PROD", "UNSORTED_SEGMENT_MAX", "UNSORTED_SEGMENT_SUM", "ATAN2",
    "UNSORTED_SEGMENT_MIN", "SIGN",
};
// clang-format on
}  // namespace

std::string BuiltinOperatorName(int32_t code) {
    // The table is indexed by code, so its order must follow the model format. The sign test comes
    // first because a negative code cast to size_t would become a huge index.
    if (code >= 0 && static_cast<size_t>(code) < BUILTIN_NAMES.size())
        return std::string(BUILTIN_NAMES[code]);
    return "BUILTIN_" + std::to_string(code);
}

std::string OperatorDef::DisplayName() const {
    // 32 is also the position of CUSTOM in the name table; the name stored in the file says more
    // than that entry would.
    if (builtinCode == 32) return "custom operator " + QuotedName(customCode);
    return BuiltinOperatorName(builtinCode);
}

std::string QuotedName(const std::string& name) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "'";
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the control test
        // and index HEX below its start. As unsigned they go through unchanged, so UTF-8 names
        // stay readable, while a newline becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "'";
}

size_t ElementSize(TfLiteType type) {
    switch (type) {
        case kTfLiteFloat32:
        case kTfLiteInt32:
        case kTfLiteUInt32:
            return 4;
        case kTfLiteInt64:
        case kTfLiteUInt64:
        case kTfLiteFloat64:
        case kTfLiteComplex64:
            return 8;
        case kTfLiteComplex128:
            return 16;
        case kTfLiteFloat16:
        case kTfLiteInt16:
        case kTfLiteUInt16:
            return 2;
        case kTfLiteUInt8:
        case kTfLiteInt8:
        case kTfLiteBool:
            return 1;
        default:
            // Strings, resources, variants and 4-bit integers end here.
            return 0;
    }
}

bool ElementCount(const std::vector<int32_t>& dims, size_t limit, size_t& count) {
    size_t total = 1;
    for (int32_t d : dims) {
        if (d < 0) return false;
        // Dividing the limit first avoids overflow in the product. With a limit of 2^28, {65536,
        // 4096} just fits, while for {65536, 4097} the quotient is 65520 and the shape is refused.
        // A zero dimension skips the division and makes the total 0.
        if (d != 0 && total > limit / static_cast<size_t>(d)) return false;
        total *= static_cast<size_t>(d);
    }
    // Matters for an empty shape, whose total stays 1 and must still be refused when the limit is
    // 0.
    if (total > limit) return false;
    count = total;
    return true;
}

}  // namespace Inference
