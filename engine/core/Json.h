#pragma once
// The engine's one JSON type: members keep the order they were written in, so dumps and
// saved records read the way their authors wrote them.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Engine {
using Json = nlohmann::ordered_json;

// Deeper JSON is refused before parsing: messages, dumps, copies and teardown recurse over
// values, and a file nested a hundred thousand levels deep would overflow the stack.
inline constexpr size_t MAX_JSON_DEPTH = 256;

// Where and why a text is not JSON the engine accepts.
struct JsonFault {
    size_t line = 0;  // 1-based; 0 when the fault has no place in the text
    size_t column = 0;
    bool tooDeep = false;  // nested deeper than MAX_JSON_DEPTH, else not valid JSON
    std::string reason;    // "values are nested more than 256 levels deep", or the parser's words
    std::string Text() const;  // "line 3, column 7: <reason>"
};

// Every JSON document the engine, the game and its tools read from outside goes through
// here, so all of them share the depth limit. On failure there is no value and `fault`
// (when given) says where it went wrong.
std::optional<Json> ReadJson(std::string_view text, JsonFault* fault = nullptr);

// The first offset where arrays and objects nest deeper than maxDepth, or npos.
size_t FindJsonTooDeep(std::string_view text, size_t maxDepth = MAX_JSON_DEPTH);

// A short form of a value for messages, at most about 60 characters whatever the size or
// depth of the value: only its first members and levels are looked at.
std::string Describe(const Json& value);

}  // namespace Engine
