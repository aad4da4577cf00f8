/*
 * Renders small SVG documents through the engine and checks the pixels, sizes and log lines that
 * come back. Text is viewed as bytes, then goes either through RenderSvg in one step or through
 * SvgArt::Parse followed by one or more Render calls. Failure shows as an empty Picture or an
 * invalid SvgArt, so the failing cases also read a LogCapture to see that the right error was
 * logged. Those cases switch console logging off around the calls expected to fail; the switch is
 * shared by all tests, so it has to be turned on again before a test can return.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Svg.h"
#include "engine/render/SvgBudget.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

// The span points into the caller's text and copies nothing, so the text must outlive it. Its
// length comes from the view, not from a terminator, so a std::string with zero bytes inside is
// passed whole.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Left half opaque red, right half blue at half opacity, so one pixel from each side shows
// position, colour and alpha together.
constexpr std::string_view HALVES = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="0" y="0" width="5" height="10" fill="#ff0000"/>
  <rect x="5" y="0" width="5" height="10" fill="#0000ff" fill-opacity="0.5"/>
</svg>)";

TEST(SvgTest, RendersArtAtTheRequestedSize) {
    const Picture p = RenderSvg(Bytes(HALVES), 20, 20, "halves.svg");
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.Width(), 20);
    EXPECT_EQ(p.Format(), PictureFormat::rgba32);
    ExpectColorNear(p.GetPixel(2, 10), RED, 1.0f / 255);
    // The blue gets twice the tolerance of the red: an alpha of 0.5 falls between two 8-bit levels
    // (127.5 of 255), so it can't come back exact.
    ExpectColorNear(p.GetPixel(17, 3), {0, 0, 1, 0.5f}, 2.0f / 255);
}

// The 10x10 view box fits a 40x20 picture at scale 2, giving 20x20 of art centred on x from 10 to
// 30. Columns 3 and 36 lie in the empty margins, 12 in the red half and 27 in the blue.
TEST(SvgTest, KeepsTheAspectRatioCentred) {
    const Picture p = RenderSvg(Bytes(HALVES), 40, 20, "halves.svg");
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.GetPixel(3, 10), CLEAR);
    EXPECT_EQ(p.GetPixel(36, 10), CLEAR);
    ExpectColorNear(p.GetPixel(12, 10), RED, 1.0f / 255);
    ExpectColorNear(p.GetPixel(27, 10), {0, 0, 1, 0.5f}, 2.0f / 255);
}

TEST(SvgTest, ParsedArtRendersAgainAndKnowsItsSize) {
    const SvgArt art = SvgArt::Parse(Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg"
        width="30" height="15"><circle cx="7.5" cy="7.5" r="7" fill="green"/></svg>)"),
                                     "circle.svg");
    ASSERT_TRUE(art.isValid());
    EXPECT_EQ(art.SourceName(), "circle.svg");
    EXPECT_FLOAT_EQ(art.IntrinsicWidth(), 30);
    EXPECT_FLOAT_EQ(art.IntrinsicHeight(), 15);
    // One parsed art is rendered at both sizes, so the first Render must leave it usable. At scale
    // 4 the circle is centred on (30, 30) with radius 28: the sample at (28, 28) is inside it and
    // the one at (100, 28) well outside.
    for (int scale : {1, 4}) {
        const Picture p = art.Render(30 * scale, 15 * scale);
        ASSERT_FALSE(p.isEmpty());
        EXPECT_GT(p.GetPixel(7 * scale, 7 * scale).a, 0.9f);
        EXPECT_EQ(p.GetPixel(25 * scale, 7 * scale), CLEAR);
    }
}

TEST(SvgTest, BrokenArtLogsAndGivesThePlaceholder) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary case gives its length of 16 because the text would otherwise end at its first
    // zero byte. In the entity case each name repeats the one before ten times, from 10 characters
    // in a to 100 in b and a billion in i, so it must fail without being expanded in full.
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "this is not a picture"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"bad encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg><rect \x81wid/></svg>"},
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
        // Back on before the assertions, since a failing ASSERT_EQ leaves the test at once and
        // would keep the console silent for the tests after it.
        Log::SetConsoleEnabled(true);
        EXPECT_TRUE(p.isEmpty());
        EXPECT_TRUE(log.Contains(LogLevel::error, std::string("SVG '") + c.name + "'"))
            << log.Dump();
        ASSERT_EQ(shown.Width(), 24);
        EXPECT_EQ(shown.Height(), 8);
        EXPECT_EQ(shown.GetPixel(0, 0), Picture::Placeholder(24, 8).GetPixel(0, 0));
    }
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Ten times more elements per level, six levels deep: a million drawn circles.
std::string UseBomb() {
    std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="32" height="32"><defs><circle id="l0" r="1"/>)~";
    // Each group holds ten uses of the level below, so the text grows by only 60 short elements
    // while l6 stands for 10^6 circles.
    for (int level = 1; level <= 6; ++level)
        svg += "<g id=\"l" + std::to_string(level) + "\">" +
               Repeat("<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>", 10) + "</g>";
    return svg + R"~(</defs><use xlink:href="#l6"/></svg>)~";
}

// The root element is left open: whoever appends to it must also close it with </svg>.
constexpr std::string_view SVG_32 = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)~";

// Documents of a few hundred bytes that ask cairo or librsvg for gigabytes or seconds. Each is
// refused, at parse or at render, with one error line saying why, before cairo allocates.
TEST(SvgTest, RefusesArtWhoseRenderCostIsOutOfBounds) {
    struct Case {
        const char* name;
        std::string text;
        // Must appear in the error line. The value "filters" also selects the larger render size
        // below, so rewording it changes what is rendered.
        const char* reason;
    };
    const std::string svg(SVG_32);
    // Each case should trip the bound its reason names. skewX(89.99999) moves a point at y = 10 by
    // about 57 million pixels. The shrunk path is only 10 pixels long on screen but still holds 5
    // million dashes of period 2, so distance alone would not catch it. The polyline has 200
    // vertices, 198 of them between the ends, and 200 circles on each make 39,600 elements. The ~
    // in the raw strings is needed because values such as url(#m)" contain the sequence that would
    // end a plain one.
    const Case cases[] = {
        // cairo asked for ~1.9 GB at 32x32 for the fuzzer's input; 5 s and 936 MB for this one.
        {"skew and dashes",
         svg + R"~(<path d="M0 0 L10 10" transform="skewX(89.99999)" stroke="black" stroke-linecap="round" stroke-dasharray="1 1"/></svg>)~",
         "pixels away"},
        {"skewX(90)",
         svg + R"~(<g transform="translate(4 4) skewX(90)"><rect width="10" height="10" stroke="black" stroke-dasharray="1 1"/></g></svg>)~",
         "pixels away"},
        {"skew from a style sheet",
         svg + R"~(<style>path { transform: skewX(89.99999deg) }</style><path d="M0 0 L30 10" stroke="black" stroke-dasharray="1"/></svg>)~",
         "pixels away"},
        {"skew in a style attribute",
         svg + R"~(<path d="M0 0 L30 10" stroke="black" style="transform: skewX(89.99999deg); stroke-dasharray: 1"/></svg>)~",
         "pixels away"},
        {"coordinates beyond a million", svg + R"~(<path d="M0 0 L1e7 10" stroke="black"/></svg>)~",
         "pixels away"},
        {"millions of dashes, shrunk",
         svg + R"~(<g transform="scale(1e-6)"><path d="M0 0 l1e7 10" stroke="black" stroke-dasharray="1 1"/></g></svg>)~",
         "dashes"},
        {"use bomb", UseBomb(), "elements"},
        {"use cycle",
         svg + R"~(<g id="a"><use href="#b"/></g><g id="b"><use href="#a"/></g></svg>)~",
         "inside itself"},
        {"markers at every vertex",
         svg + R"~(<marker id="m">)~" + Repeat(R"~(<circle r="1"/>)~", 200) +
             R"~(</marker><polyline marker-mid="url(#m)" points=")~" + Repeat("1 1 2 2 ", 100) + R"~("/></svg>)~",
         "elements"},
        {"deep nesting", svg + Repeat("<g>", 200) + "<rect width=\"1\" height=\"1\"/>" + Repeat("</g>", 200) + "</svg>",
         "deep"},
        {"a million octaves",
         svg + R"~(<filter id="f"><feTurbulence baseFrequency="0.01" numOctaves="1000000"/></filter><rect width="32" height="32" filter="url(#f)"/></svg>)~",
         "filters"},
        {"a huge morphology",
         svg + R"~(<filter id="f"><feMorphology radius="1000"/></filter><rect width="32" height="32" filter="url(#f)"/></svg>)~",
         "filters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::SetConsoleEnabled(false);
        LogCapture log;
        const SvgArt art = SvgArt::Parse(Bytes(c.text), c.name);
        // The fuzzer renders at 32x32; filters cost by the pixel, so they are refused larger.
        const int size = std::string(c.reason) == "filters" ? 256 : 32;
        // A refusal at parse leaves nothing to render; the empty Picture stands in so that the
        // check below covers both stages.
        const Picture picture = art.isValid() ? art.Render(size, size) : Picture();
        // The second render must be refused as well, but without a second error line, because the
        // count below allows exactly one for parse and both renders together.
        if (art.isValid()) EXPECT_TRUE(art.Render(size, size).isEmpty()) << "refused again";
        Log::SetConsoleEnabled(true);
        EXPECT_TRUE(picture.isEmpty());
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(LogLevel::error, std::string("SVG '") + c.name + "' is refused"))
            << log.Dump();
        EXPECT_TRUE(log.Contains(LogLevel::error, c.reason)) << log.Dump();
    }
}

// The bounds leave ordinary art alone: the game's own art, and the features the bounds
// look at used as art uses them.
TEST(SvgTest, ArtWithinBoundsRenders) {
    std::vector<std::pair<std::string, std::string>> docs;
    // The path is relative, so the tests must run from the directory that holds content; a missing
    // folder makes the iterator throw.
    for (const auto& entry : std::filesystem::directory_iterator("content/art"))
        if (entry.path().extension() == ".svg") {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadFileBytes(entry.path().string(), bytes));
            docs.emplace_back(entry.path().string(), std::string(bytes.begin(), bytes.end()));
        }
    // Without this a nearly empty folder would let the test pass while checking hardly any of the
    // game's art.
    ASSERT_GT(docs.size(), 10u);
    const std::string svg(SVG_32);
    docs.emplace_back("fuzz seed", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 100 50"><defs><g id="star"><path d="M10 0 L13 7 L20 7 Z"/></g><filter id="f"><feGaussianBlur stdDeviation="2"/></filter></defs><use xlink:href="#star" x="60" y="10" filter="url(#f)"/><use href="#star" transform="matrix(0.5 0 0 0.5 70 25) skewX(10)" fill="none" stroke="black" stroke-dasharray="2 1"/></svg>)~");
    // Each circle is about 94 units round with a dash period of 1, so the fifty add up to some
    // 4,700 dashes, which must stay within the bound.
    docs.emplace_back("dashed circles", svg + Repeat(R"~(<circle cx="16" cy="16" r="15" fill="none" stroke="red" stroke-dasharray="0.5 0.5"/>)~", 50) + "</svg>");
    docs.emplace_back("stars in use", svg + R"~(<defs><circle id="s" r="0.5"/></defs>)~" + Repeat(R"~(<use href="#s" x="3" y="4"/>)~", 2000) + "</svg>");
    // The scale applies first and flattens the height from 10 to 0.1, so the skew then shifts the
    // edge by only about 0.17.
    docs.emplace_back("a squashed skew", svg + R"~(<rect width="10" height="10" transform="skewX(60) scale(1 0.01)"/></svg>)~");
    // At 512 pixels the scale is 51,200, yet the circle's radius is only about 205 pixels: a large
    // scale alone must not cause a refusal.
    docs.emplace_back("tiny viewBox", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0.01 0.01"><circle cx="0.005" cy="0.005" r="0.004" stroke="black" stroke-width="0.001"/></svg>)~");
    for (const auto& [name, text] : docs) {
        SCOPED_TRACE(name);
        LogCapture log;
        const SvgArt art = SvgArt::Parse(Bytes(text), name);
        ASSERT_TRUE(art.isValid()) << log.Dump();
        EXPECT_FALSE(art.Render(32, 32).isEmpty()) << log.Dump();
        // The larger size matters because filter cost grows with the pixel count, so art accepted
        // at 32 could still be refused here.
        EXPECT_FALSE(art.Render(512, 512).isEmpty()) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
    }
}

// Brackets the budget: 4096x2048 is 8,388,608 pixels and refused, 2048x2048 is 4,194,304 and
// drawn. The same art serves both, so a refusal for size must not spoil it for later renders.
TEST(SvgTest, RefusesRendersOverThePixelBudget) {
    const SvgArt art = SvgArt::Parse(Bytes(HALVES), "halves.svg");
    Log::SetConsoleEnabled(false);
    LogCapture log;
    EXPECT_TRUE(art.Render(4096, 2048).isEmpty());
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::error, "is refused at 4096x2048")) << log.Dump();
    EXPECT_FALSE(art.Render(2048, 2048).isEmpty());
}

TEST(SvgTest, RefusesRenderSizesOutsideThePictureBounds) {
    const SvgArt art = SvgArt::Parse(Bytes(HALVES), "halves.svg");
    Log::SetConsoleEnabled(false);
    LogCapture log;
    EXPECT_TRUE(art.Render(0, 10).isEmpty());
    EXPECT_TRUE(art.Render(MAX_PICTURE_SIDE + 1, 10).isEmpty());
    Log::SetConsoleEnabled(true);
    // One error for each of the two bad sizes, counted before the calls below so that nothing they
    // log can alter the number.
    EXPECT_EQ(log.Count(LogLevel::error), 2u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "halves.svg")) << log.Dump();

    // Art that was never parsed, or whose file can't be read, must give an empty or invalid result
    // rather than throw.
    EXPECT_TRUE(SvgArt().Render(4, 4).isEmpty());
    EXPECT_EQ(SvgArt::LoadFile("/nonexistent/art.svg").isValid(), false);
}

}  // namespace
}  // namespace Engine
