#pragma once
// A packaged text file referenced from a scene by its content path ("localization/texts.tsv").
// The whole file is read when the scene loads; a UTF-8 byte-order mark is dropped.
#include <string>

namespace Localization {

struct TextAsset {
    std::string text;
};

}  // namespace Localization
