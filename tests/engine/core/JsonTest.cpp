// The shared JSON reader and the short form of values in messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Json.h"

using namespace Engine;
using ::testing::HasSubstr;

namespace {

// The last opening bracket stands in column depth, and the expected columns below count on it:
// Nested(3) is [[[]]], with its third level opened at column 3.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReaderTest, ReadsDocumentsUpToTheDepthLimitAndSaysWhereOthersGoWrong) {
    struct Case {
        const char* name;
        std::string text;
        size_t line, column;  // 0: read
        bool tooDeep;
        const char* reason;
    };
    const Case cases[] = {
        {"atTheLimit", Nested(MAX_JSON_DEPTH), 0, 0, false, ""},
        {"bracketsInStringsDoNotCount", "[\"" + std::string(1000, '[') + "\\\"{\"]", 0, 0, false, ""},
        {"oneLevelTooDeep", Nested(MAX_JSON_DEPTH + 1), 1, MAX_JSON_DEPTH + 1, true, "values are nested more than 256 levels deep"},
        {"farTooDeep", "{\"a\":\n  " + Nested(100000) + "}", 2, 3 + MAX_JSON_DEPTH - 1, true, "nested more than 256"},
        {"objectsCountToo", std::string(300, '{'), 1, MAX_JSON_DEPTH + 1, true, "nested more than 256"},
        {"syntax", "{\"a\": 1,\n \"b\" 2}", 2, 6, false, "syntax error"},
        {"truncated", "[1, 2", 1, 6, false, "unexpected end of input"},
        {"empty", "", 1, 1, false, "unexpected end of input"},
    };
    for (const Case& c : cases) {
        JsonFault fault;
        auto json = ReadJson(c.text, &fault);
        if (c.line == 0) {
            EXPECT_TRUE(json) << c.name << ": " << fault.Text();
            continue;
        }
        EXPECT_FALSE(json) << c.name;
        EXPECT_EQ(fault.line, c.line) << c.name;
        EXPECT_EQ(fault.column, c.column) << c.name;
        EXPECT_EQ(fault.tooDeep, c.tooDeep) << c.name;
        EXPECT_THAT(fault.reason, HasSubstr(c.reason)) << c.name;
        EXPECT_THAT(fault.Text(), HasSubstr("line " + std::to_string(c.line) + ", column ")) << c.name;
    }
}

TEST(JsonReaderTest, AFaultWithoutAPlaceIsStillReported) {
    JsonFault fault;
    // The number is well formed but far beyond the range of a double, so reading fails on its
    // value and not on the grammar. The test asks for a reason and makes no demand on line or
    // column.
    EXPECT_FALSE(ReadJson("[1e999999]", &fault));
    EXPECT_FALSE(fault.reason.empty());
    EXPECT_FALSE(ReadJson("[1, 2")) << "the fault is optional";
}

// A value built in code can be any depth; its description must not recurse through it.
Json DeepValue(size_t depth) {
    // The innermost array is empty and each pass wraps the value once more, so DeepValue(2) is
    // [[[]]]. Moving v spares a copy of the whole nest on every pass.
    Json v = Json::array();
    for (size_t i = 0; i < depth; ++i) v = Json::array({std::move(v)});
    return v;
}

TEST(JsonDescribeTest, IsShortWhateverTheValue) {
    Json wide = Json::object();
    for (int i = 0; i < 10000; ++i) wide["key" + std::to_string(i)] = i;
    Json longString = std::string(100000, 'x');
    // 30 three-byte characters: a cut must not split one.
    std::string kana;
    // 90 bytes of text, well past the 60 allowed, so this value has to be cut.
    for (int i = 0; i < 30; ++i) kana += "\xe3\x81\x82";
    struct Case {
        const char* name;
        Json value;
        std::string expected;  // exact when short, else the start
    };
    const Case cases[] = {
        {"scalar", 42, "42"},
        {"string", "on", "\"on\""},
        {"smallObject", Json::parse(R"({"a": [1, 2], "b": null})"), R"({"a":[1,2],"b":null})"},
        {"emptyContainers", Json::parse(R"([[], {}])"), "[[],{}]"},
        {"deepLevelsFold", Json::parse("[[[[1]]]]"), "[[[[...]]]]"},
        {"deep", DeepValue(100000), "[[[[...]]]]"},
        {"wide", wide, R"({"key0":0,"key1":1,)"},
        {"longString", longString, "\"xxxx"},
        {"kana", Json(kana), "\"\xe3\x81\x82"},
    };
    for (const Case& c : cases) {
        std::string text = Describe(c.value);
        EXPECT_LE(text.size(), 60u) << c.name;
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.name << ": " << text;
        // Anything longer than the expected start was cut and must say so. An exact match such as
        // the folded [[[[...]]]] has equal length and skips this check.
        if (text.size() > c.expected.size()) EXPECT_THAT(text, ::testing::EndsWith("...")) << c.name;
        // Building a Json string does not check its encoding. The strict dump below does, and
        // throws on a broken UTF-8 sequence.
        EXPECT_NO_THROW(Json(text)) << c.name;
        // The cut keeps whole UTF-8 characters: the text converts back without replacement.
        EXPECT_EQ(Json(text).dump(-1, ' ', false, Json::error_handler_t::strict).empty(), false) << c.name;
    }
}

}  // namespace
