#pragma once
// Internal to engine/scene. Reads JSON text into the engine's Json quickly: a SIMD parser
// does the scanning and the result is built with every list and object sized up front.
// Faulty text is read again by the engine's positioned reader to say where the fault is (line
// and column), which the fast parser does not say.
#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace Engine::detail {

// A document as the fast parser leaves it (its tape), for reading a file once without building
// a Json of all of it. Documents come from a pool of this thread, one per lease alive at once,
// so a file read while another is being walked (a template inside a scene) gets its own.
class FastDocument {
public:
    // Parses the text; !ok() when the fast parser refuses it or it nests deeper than maxDepth.
    FastDocument(std::string_view text, size_t maxDepth);
    ~FastDocument();
    FastDocument(const FastDocument&) = delete;
    FastDocument& operator=(const FastDocument&) = delete;
    bool ok() const { return ok_; }
    // Valid while this lease lives.
    simdjson::dom::element root() const { return root_; }

private:
    std::unique_ptr<simdjson::dom::document> document_;
    simdjson::dom::element root_;
    bool ok_ = false;
};

// The value as a Json, built exactly as ReadJsonFast builds it.
Json ToJson(simdjson::dom::element value);

// Calls f(key, value) for each member in order. A repeated key is seen once, where it first
// appears, with its last value (as the nlohmann parser keeps it).
template <class F>
void ForEachMember(simdjson::dom::object object, F&& f);

// No value when the text is faulty or nests arrays and objects deeper than maxDepth.
std::optional<Json> ReadJsonFast(std::string_view text, size_t maxDepth);

// A scene or template file's text as a document: the fast path, else the positioned reader,
// which says where the fault is ("label: line 3, column 7: ..."); null with `error` filled.
std::shared_ptr<const Json> ReadDocument(std::string_view text, const std::string& label, std::string& error);

namespace fast {
bool MayRepeatKeys(simdjson::dom::object object);
}

template <class F>
void ForEachMember(simdjson::dom::object object, F&& f) {
    if (!fast::MayRepeatKeys(object)) {
        for (simdjson::dom::key_value_pair member : object) f(member.key, member.value);
        return;
    }
    std::vector<simdjson::dom::key_value_pair> members(object.begin(), object.end());
    for (size_t i = 0; i < members.size(); ++i) {
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j) earlier = members[j].key == members[i].key;
        if (earlier) continue;
        size_t last = i;
        for (size_t j = i + 1; j < members.size(); ++j) {
            if (members[j].key == members[i].key) last = j;
        }
        f(members[i].key, members[last].value);
    }
}

}  // namespace Engine::detail
