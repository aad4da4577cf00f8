/*
 * Wraps a JSON value in a CBOR envelope of kind, version and data, and unwraps it again. Decoding
 * parses through a depth-limited SAX handler, then checks the envelope's form, its text, its kind
 * and its version in that order, and hands out the data only when all of them pass. Bad input
 * comes back as a Failure whose message starts with the caller's source name.
 */
#include "engine/platform/BinaryObject.h"

namespace Engine {

namespace {

constexpr int MAX_DEPTH = 64;

// Builds the document and refuses deep nesting before the reader recurses into it.
class BoundedSax : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit BoundedSax(Json& out) : json_sax_dom_parser(out, false) {}
    // Counts before comparing, so the 64th open container passes and the 65th returns false, which
    // stops the parse. The envelope itself takes one level, leaving 63 for the data.
    bool start_object(std::size_t n) { return ++depth_ <= MAX_DEPTH && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return ++depth_ <= MAX_DEPTH && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }
    // Keeps the message for the caller and ends the parse by returning false instead of throwing.
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }
    // Still true after a refused parse, because the stop means no end call lowers the count from
    // 65.
    bool tooDeep() const { return depth_ > MAX_DEPTH; }
    std::string error;

private:
    int depth_ = 0;
};

}  // namespace

Bytes EncodeBinaryObject(std::string_view kind, int version, const Json& data) {
    Json envelope = Json::object();
    envelope["kind"] = kind;
    envelope["version"] = version;
    envelope["data"] = data;
    return Json::to_cbor(envelope);
}

FileResult<Json> DecodeBinaryObject(std::span<const std::uint8_t> bytes, std::string_view kind, int newestVersion,
                                    std::string_view source, int* version) {
    std::string what(source);
    if (bytes.empty()) return FileResult<Json>::Failure(what + " is empty");
    Json envelope;
    BoundedSax sax(envelope);
    bool ok = false;
    try {
        // The last argument asks for strict parsing: bytes left over after the envelope make it
        // fail.
        ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax, nlohmann::detail::input_format_t::cbor, true);
    } catch (const std::exception& e) {
        sax.error = e.what();
    }
    // Tested before ok, since a depth refusal also leaves ok false but records no error text.
    if (sax.tooDeep()) return FileResult<Json>::Failure(what + " nests deeper than " + std::to_string(MAX_DEPTH) + " levels");
    if (!ok) {
        return FileResult<Json>::Failure(what + " is not a binary object file" +
                                         (sax.error.empty() ? std::string() : ": " + sax.error));
    }
    if (!envelope.is_object() || !envelope.contains("kind") || !envelope["kind"].is_string() ||
        !envelope.contains("version") || !envelope["version"].is_number_integer() || !envelope.contains("data")) {
        return FileResult<Json>::Failure(what + " is not a binary object file (no kind, version and data)");
    }
    // CBOR text is not checked on read: a record with invalid UTF-8 would fail later, when it is
    // written out or logged, so it is refused here.
    try {
        (void)envelope.dump();
    } catch (const std::exception&) {
        return FileResult<Json>::Failure(what + " holds text that is not UTF-8");
    }
    std::string found = envelope["kind"].get<std::string>();
    if (found != kind) {
        return FileResult<Json>::Failure(what + " holds a " + found + ", not a " + std::string(kind));
    }
    // Read as 64 bits so that a large number is not cut down into the valid range: 4294967297
    // would typically turn into 1 as an int.
    auto v = envelope["version"].get<std::int64_t>();
    if (v < 1 || v > newestVersion) {
        return FileResult<Json>::Failure(what + " holds a " + found + " of version " + std::to_string(v) +
                                         "; this build reads versions 1 to " + std::to_string(newestVersion));
    }
    // Written only on success; the range check above guarantees that the value fits an int.
    if (version) *version = static_cast<int>(v);
    return FileResult<Json>::Success(std::move(envelope["data"]));
}

}  // namespace Engine
