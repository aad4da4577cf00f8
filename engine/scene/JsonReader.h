#pragma once
// Internal to engine/scene. Reads JSON text into the engine's Json quickly: a SIMD parser
// does the scanning and the result is built with every list and object sized up front.
// Faulty text is read again by the engine's positioned reader to say where the fault is (line
// and column), which the fast parser does not say.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Json.h"

namespace Engine::detail {

// No value when the text is faulty or nests arrays and objects deeper than maxDepth.
std::optional<Json> ReadJsonFast(std::string_view text, size_t maxDepth);

// A scene or template file's text as a document: the fast path, else the positioned reader,
// which says where the fault is ("label: line 3, column 7: ..."); null with `error` filled.
std::shared_ptr<const Json> ReadDocument(std::string_view text, const std::string& label, std::string& error);

}  // namespace Engine::detail
