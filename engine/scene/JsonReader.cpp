#include "engine/scene/JsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine::detail {
namespace {

Json Convert(simdjson::dom::element e);

}  // namespace

namespace fast {

// Whether two keys may be the same: a key's length and ends pick one of 64 bits, and only a
// bit picked twice sends the object the slow way. Scene objects have a handful of keys.
bool MayRepeatKeys(simdjson::dom::object object) {
    uint64_t seen = 0;
    for (simdjson::dom::key_value_pair member : object) {
        std::string_view k = member.key;
        const size_t h = k.size() * 31 + (k.empty() ? 0 : static_cast<unsigned char>(k.front()) * 7 +
                                                              static_cast<unsigned char>(k.back()) * 13 +
                                                              static_cast<unsigned char>(k[k.size() / 2]));
        const uint64_t bit = uint64_t{1} << (h & 63);
        if (seen & bit) return true;
        seen |= bit;
    }
    return false;
}

}  // namespace fast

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

// One parser per thread keeps its buffers between files; what it parses goes into a document
// of the caller's (or is copied out), so worlds and loads that share it share no state.
simdjson::dom::parser* ParserFor(size_t size, size_t maxDepth) {
    thread_local simdjson::dom::parser parser;
    if (parser.capacity() < size || parser.max_depth() != maxDepth) {
        if (parser.allocate(std::max(size, parser.capacity()), maxDepth) != simdjson::SUCCESS) return nullptr;
    }
    return &parser;
}

// Documents no lease holds, kept with their buffers for the next file.
std::vector<std::unique_ptr<simdjson::dom::document>>& FreeDocuments() {
    thread_local std::vector<std::unique_ptr<simdjson::dom::document>> free;
    return free;
}

}  // namespace

FastDocument::FastDocument(std::string_view text, size_t maxDepth) {
    auto& free = FreeDocuments();
    if (free.empty()) {
        document_ = std::make_unique<simdjson::dom::document>();
    } else {
        document_ = std::move(free.back());
        free.pop_back();
    }
    simdjson::dom::parser* parser = ParserFor(text.size(), maxDepth);
    if (!parser) return;
    // The parser reads past the end of its input, so the text goes into a padded buffer this
    // thread keeps (a buffer as large as a scene file, freed and made again for every file,
    // costs more than the copy).
    thread_local std::vector<uint8_t> padded;
    padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(padded.data(), text.data(), text.size());
    std::memset(padded.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    ok_ = parser->parse_into_document(*document_, padded.data(), text.size(), false).get(root_) == simdjson::SUCCESS;
}

FastDocument::~FastDocument() {
    // A document that grew for one huge file is not kept.
    constexpr size_t KEEP_BELOW = 16u << 20;
    if (document_ && document_->capacity() < KEEP_BELOW) FreeDocuments().push_back(std::move(document_));
}

Json ToJson(simdjson::dom::element value) { return Convert(value); }

std::optional<Json> ReadJsonFast(std::string_view text, size_t maxDepth) {
    FastDocument document(text, maxDepth);
    if (!document.ok()) return std::nullopt;
    return Convert(document.root());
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
