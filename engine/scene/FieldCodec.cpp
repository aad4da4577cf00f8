#include "engine/scene/FieldCodec.h"

namespace Engine {

std::string ReadContext::ValuePath() const {
    std::string out;
    for (const PathPart& part : valuePath_) {
        if (part.name.empty()) {
            out += "[" + std::to_string(part.index) + "]";
        } else {
            out += ".";
            out += part.name;
        }
    }
    return out;
}

}  // namespace Engine
