#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Svg.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

constexpr std::string_view HALVES = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="0" y="0" width="5" height="10" fill="#ff0000"/>
  <rect x="5" y="0" width="5" height="10" fill="#0000ff" fill-opacity="0.5"/>
</svg>)";

TEST(SvgTest, RendersArtAtTheRequestedSize) {
    const Picture p = RenderSvg(Bytes(HALVES), 20, 20, "halves.svg");
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(p.Width(), 20);
    EXPECT_EQ(p.Format(), PictureFormat::rgba32);
    ExpectColorNear(p.GetPixel(2, 10), RED, 1.0f / 255);
    ExpectColorNear(p.GetPixel(17, 3), {0, 0, 1, 0.5f}, 2.0f / 255);
}

TEST(SvgTest, KeepsTheAspectRatioCentred) {
    const Picture p = RenderSvg(Bytes(HALVES), 40, 20, "halves.svg");
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(p.GetPixel(3, 10), CLEAR);
    EXPECT_EQ(p.GetPixel(36, 10), CLEAR);
    ExpectColorNear(p.GetPixel(12, 10), RED, 1.0f / 255);
    ExpectColorNear(p.GetPixel(27, 10), {0, 0, 1, 0.5f}, 2.0f / 255);
}

TEST(SvgTest, ParsedArtRendersAgainAndKnowsItsSize) {
    const SvgArt art = SvgArt::Parse(Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg"
        width="30" height="15"><circle cx="7.5" cy="7.5" r="7" fill="green"/></svg>)"),
                                     "circle.svg");
    ASSERT_TRUE(art.IsValid());
    EXPECT_EQ(art.SourceName(), "circle.svg");
    EXPECT_FLOAT_EQ(art.IntrinsicWidth(), 30);
    EXPECT_FLOAT_EQ(art.IntrinsicHeight(), 15);
    for (int scale : {1, 4}) {
        const Picture p = art.Render(30 * scale, 15 * scale);
        ASSERT_FALSE(p.IsEmpty());
        EXPECT_GT(p.GetPixel(7 * scale, 7 * scale).a, 0.9f);
        EXPECT_EQ(p.GetPixel(25 * scale, 7 * scale), CLEAR);
    }
}

TEST(SvgTest, BrokenArtLogsAndGivesThePlaceholder) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "this is not a picture"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"unclosed", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect)"},
        {"entity expansion",
         R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa">)"
         R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
         R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
         R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">)"
         R"(<!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;"><!ENTITY i "&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;">)"
         R"(]><svg xmlns="http://www.w3.org/2000/svg"><text>&i;</text></svg>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::SetConsoleEnabled(false);
        LogCapture log;
        const Picture p = RenderSvg(Bytes(c.text), 16, 16, c.name);
        const Picture shown = RenderSvgOrPlaceholder(Bytes(c.text), 24, 8, c.name);
        Log::SetConsoleEnabled(true);
        EXPECT_TRUE(p.IsEmpty());
        EXPECT_TRUE(log.Contains(LogLevel::error, std::string("SVG '") + c.name + "'"))
            << log.Dump();
        ASSERT_EQ(shown.Width(), 24);
        EXPECT_EQ(shown.Height(), 8);
        EXPECT_EQ(shown.GetPixel(0, 0), Picture::Placeholder(24, 8).GetPixel(0, 0));
    }
}

TEST(SvgTest, RefusesRenderSizesOutsideThePictureBounds) {
    const SvgArt art = SvgArt::Parse(Bytes(HALVES), "halves.svg");
    Log::SetConsoleEnabled(false);
    LogCapture log;
    EXPECT_TRUE(art.Render(0, 10).IsEmpty());
    EXPECT_TRUE(art.Render(MAX_PICTURE_SIDE + 1, 10).IsEmpty());
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(log.Count(LogLevel::error), 2u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "halves.svg")) << log.Dump();

    EXPECT_TRUE(SvgArt().Render(4, 4).IsEmpty());
    EXPECT_EQ(SvgArt::LoadFile("/nonexistent/art.svg").IsValid(), false);
}

}  // namespace
}  // namespace Engine
