// The fast JSON reader must build exactly what the nlohmann parser builds, and refuse what it
// refuses, so a scene means the same whichever reader read it.
#include <gtest/gtest.h>

#include "engine/scene/JsonReader.h"

using Engine::Json;
using Engine::detail::ReadJsonFast;

namespace {

// Equal values of equal kinds: 1 and 1.0 differ. Whole numbers compare by value, signed or
// not (nlohmann keeps "-0" signed; nothing reads that difference).
bool Same(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        return a.is_number_unsigned() || b.is_number_unsigned() ? a.get<unsigned long long>() == b.get<unsigned long long>() &&
                                                                      (a.get<long long>() < 0) == (b.get<long long>() < 0)
                                                                : a.get<long long>() == b.get<long long>();
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!Same(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
            if (it.key() != jt.key() || !Same(*it, *jt)) return false;
        }
        return true;
    }
    return a == b;
}

TEST(JsonReader, BuildsWhatTheNlohmannParserBuilds) {
    for (const char* text : {
             R"({"b": 1, "a": [1, -2, 3.5, 0, -0, 1e3, 18446744073709551615, -9223372036854775808]})",
             R"({"s": "h\u00e9llo \ud83d\ude00 \"q\" \\ \n", "t": true, "f": false, "n": null})",
             R"({"z": 1, "a": 2, "z": 3})",  // a repeated key keeps its last value, in first place
             R"([[], {}, [[[]]], {"": ""}])",
             "\xEF\xBB\xBF{\"bom\": 1}",
             "  \n\t 42  ",
             R"("just a string")",
         }) {
        SCOPED_TRACE(text);
        Json slow = Json::parse(text);
        auto fast = ReadJsonFast(text, 256);
        if (!fast) {
            // Refusing is allowed (the slow reader takes over); building something else is not.
            continue;
        }
        EXPECT_TRUE(Same(*fast, slow)) << fast->dump() << " vs " << slow.dump();
    }
}

TEST(JsonReader, RefusesFaultyAndTooDeepText) {
    for (const char* text : {"{\"a\": 1,}", "[1, 2", "{\"a\" 1}", "\"\xff\xfe\"", "nul", "{} {}", "", "01"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadJsonFast(text, 256).has_value());
    }
    std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(ReadJsonFast(deep, 256).has_value());
    std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(ReadJsonFast(fine, 256).has_value());
}

}  // namespace
