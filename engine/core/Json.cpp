/*
 * Reads JSON text into values and renders values as short text for messages. ReadJson scans the
 * nesting depth before it parses, and turns JSON errors into a JsonFault with a position instead
 * of letting them escape. Describe builds its text through Brief and Scalar, which stop or cut
 * early so that a huge value costs little, then trims the result to the limit.
 */
#include "engine/core/Json.h"

#include <algorithm>

namespace Engine {
namespace {

constexpr size_t DESCRIBE_LIMIT = 60;
// Containers below this many levels show as [...] or {...}.
constexpr int DESCRIBE_DEPTH = 3;

void LineColumn(std::string_view text, size_t byte, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    byte = std::min(byte, text.size());
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
std::string_view CutUtf8(std::string_view s, size_t n) {
    // This early return keeps s[n] in range below. That byte is the first one dropped; while it is
    // a continuation byte, the cut moves back. Cutting the three bytes of "aé" to 2 finds the
    // second byte of é, steps to 1 and returns "a".
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// Long strings are cut before dumping, so the closing quote survives. The replace handler
// substitutes invalid UTF-8, where the default would throw.
std::string Scalar(const Json& v) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const Json::string_t&>();
        if (s.size() > DESCRIBE_LIMIT) return Json(std::string(CutUtf8(s, DESCRIBE_LIMIT))).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes v in the compact dump form until the text is past the limit; stops early after that.
void Brief(const Json& v, int depth, std::string& out) {
    if (!v.is_structured()) {
        out += Scalar(v);
        return;
    }
    const bool array = v.is_array();
    if (v.empty()) {
        out += array ? "[]" : "{}";
        return;
    }
    // Depth starts at 0, so three levels are opened: [[[[1]]]] shows as [[[[...]]]]. Empty
    // containers were handled above and show as they are at any depth.
    if (depth >= DESCRIBE_DEPTH) {
        out += array ? "[...]" : "{...}";
        return;
    }
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (out.size() > DESCRIBE_LIMIT) return;  // cut below anyway
        if (!first) out += ',';
        first = false;
        if (!array) out += Scalar(Json(std::string(CutUtf8(it.key(), DESCRIBE_LIMIT)))) + ':';
        Brief(*it, depth + 1, out);
    }
    out += array ? ']' : '}';
}

}  // namespace

std::string JsonFault::Text() const {
    if (line == 0) return reason;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

// Returns the offset of the first bracket that goes past maxDepth: with a limit of 2, "[[[" gives
// 2. It uses a counter rather than recursion, so deep input costs no stack. Mismatched brackets
// are left to the parser.
size_t FindJsonTooDeep(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (inString) {
            if (ch == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (ch == '"') {
                inString = false;
            }
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > maxDepth) return i;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The fault is written only on failure, so judge success by the returned optional.
std::optional<Json> ReadJson(std::string_view text, JsonFault* fault) {
    JsonFault local;
    JsonFault& f = fault ? *fault : local;
    if (size_t at = FindJsonTooDeep(text); at != std::string_view::npos) {
        LineColumn(text, at, f.line, f.column);
        f.tooDeep = true;
        f.reason = "values are nested more than " + std::to_string(MAX_JSON_DEPTH) + " levels deep";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The parser reports the byte after the offending token; point at the token itself.
        LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, f.line, f.column);
        // The bracketed prefix spells parse_error with an underscore, so the search for "parse
        // error" lands after it and the next ": " ends the position text. If nothing matches, the
        // whole message is kept.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        auto colon = what.find(": ", what.find("parse error"));
        f.reason = colon == std::string::npos ? what : what.substr(colon + 2);
    } catch (const Json::exception& e) {
        f.line = f.column = 0;
        f.reason = e.what();
    }
    return std::nullopt;
}

std::string Describe(const Json& value) {
    std::string text;
    Brief(value, 0, text);
    // 57 bytes at most plus three dots stay within the limit of 60.
    if (text.size() > DESCRIBE_LIMIT) text = std::string(CutUtf8(text, DESCRIBE_LIMIT - 3)) + "...";
    return text;
}

}  // namespace Engine
