#pragma once
// Internal to engine/scene. Reads JSON text into the engine's Json quickly: a SIMD parser
// does the scanning and the result is built with every list and object sized up front.
// Faulty text gets no value here; the caller parses it again with nlohmann to report where
// the fault is (line and column), which the fast parser does not say.
#include <optional>
#include <string_view>

#include "engine/core/Json.h"

namespace Engine::detail {

// No value when the text is faulty or nests arrays and objects deeper than maxDepth.
std::optional<Json> ReadJsonFast(std::string_view text, size_t maxDepth);

}  // namespace Engine::detail
