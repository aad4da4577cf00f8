#include "engine/scene/JsonReader.h"

#include <simdjson.h>

#include <algorithm>

namespace Engine::detail {
namespace {

Json Convert(simdjson::dom::element e) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
        case Type::ARRAY: {
            simdjson::dom::array items = e.get_array().value_unsafe();
            Json out = Json::array();
            auto& list = out.get_ref<Json::array_t&>();
            list.reserve(items.size());
            for (simdjson::dom::element item : items) list.push_back(Convert(item));
            return out;
        }
        case Type::OBJECT: {
            simdjson::dom::object members = e.get_object().value_unsafe();
            Json out = Json::object();
            auto& map = out.get_ref<Json::object_t&>();
            map.reserve(members.size());
            for (simdjson::dom::key_value_pair member : members) {
                // A repeated key keeps its last value, as the nlohmann parser does.
                auto [it, inserted] = map.emplace(std::string(member.key), Convert(member.value));
                if (!inserted) it->second = Convert(member.value);
            }
            return out;
        }
        case Type::INT64: {
            // Like nlohmann: numbers without a sign are unsigned.
            int64_t v = e.get_int64().value_unsafe();
            return v >= 0 ? Json(static_cast<uint64_t>(v)) : Json(v);
        }
        case Type::UINT64: return Json(e.get_uint64().value_unsafe());
        case Type::DOUBLE: return Json(e.get_double().value_unsafe());
        case Type::STRING: return Json(std::string(e.get_string().value_unsafe()));
        case Type::BOOL: return Json(e.get_bool().value_unsafe());
        case Type::NULL_VALUE: break;
    }
    return Json(nullptr);
}

}  // namespace

std::optional<Json> ReadJsonFast(std::string_view text, size_t maxDepth) {
    // One parser per thread keeps its buffers between files; no value read survives a call (it
    // is copied out), so worlds and loads that share it share no state.
    thread_local simdjson::dom::parser parser;
    if (parser.capacity() < text.size() || parser.max_depth() != maxDepth) {
        if (parser.allocate(std::max(text.size(), parser.capacity()), maxDepth) != simdjson::SUCCESS) return std::nullopt;
    }
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) return std::nullopt;
    return Convert(root);
}

std::shared_ptr<const Json> ReadDocument(std::string_view text, const std::string& label, std::string& error) {
    if (auto fast = ReadJsonFast(text, MAX_JSON_DEPTH)) return std::make_shared<const Json>(std::move(*fast));
    // The shared reader finds out what is wrong and where (or reads what the fast parser cannot).
    JsonFault fault;
    if (auto slow = ReadJson(text, &fault)) return std::make_shared<const Json>(std::move(*slow));
    if (!fault.tooDeep && fault.line > 0) fault.reason = "the file is not valid JSON: " + fault.reason;
    if (fault.line == 0) fault.reason = "the file could not be read as JSON: " + fault.reason;
    error = label + ": " + fault.Text();
    return nullptr;
}

}  // namespace Engine::detail
