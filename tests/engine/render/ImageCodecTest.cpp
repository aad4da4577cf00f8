/*
 * Tests the PNG and JPEG codec in both directions. Pictures go through EncodePng and back, and
 * files built with libpng and libjpeg go through DecodeImage, so a mistake shared by encoder and
 * decoder still shows. Damaged or oversized input has to end in an empty picture and an error
 * line, which QuietLog captures while the console is off. Expected positions depend on the row
 * order: file rows run from the top, while row 0 of a Picture is the bottom one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

// Silences the console while a test provokes errors; the capture still sees every line.
struct QuietLog {
    QuietLog() { Log::SetConsoleEnabled(false); }
    // Runs when the scope ends, also when a failed ASSERT returns from the test early, so the
    // console is on again for the tests that follow.
    ~QuietLog() { Log::SetConsoleEnabled(true); }
    LogCapture capture;
};

// Red follows x and green follows y, so a flipped or shifted picture does not compare equal. Alpha
// rises from 0.5 at x = 0 to 1 at x = 4, which exercises premultiplied storage without reaching
// zero, where the colour would be lost.
Picture Gradient(PictureFormat format) {
    Picture p = Picture::Create(5, 4, format);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) p.SetPixel(x, y, {x / 4.0f, y / 3.0f, 0.5f, 0.5f + x / 8.0f});
    return p;
}

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixel) {
    for (PictureFormat format : {PictureFormat::rgba32, PictureFormat::rgb24, PictureFormat::r8}) {
        SCOPED_TRACE(static_cast<int>(format));
        const Picture original = Gradient(format);
        const std::vector<uint8_t> png = EncodePng(original);
        ASSERT_EQ(SniffImageKind(png), ImageKind::png);
        const Picture decoded = DecodePng(png);
        ASSERT_FALSE(decoded.isEmpty());
        EXPECT_EQ(decoded.Format(), PictureFormat::rgba32);
        ASSERT_EQ(decoded.Width(), 5);
        ASSERT_EQ(decoded.Height(), 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                Color expected = original.GetPixel(x, y);
                // A one-channel picture is written as grey.
                if (format == PictureFormat::r8) expected = {expected.r, expected.r, expected.r, 1};
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                // Premultiplying twice (before encoding and after decoding) costs a step at most.
                ExpectColorNear(decoded.GetPixel(x, y), expected, 2.0f / 255);
            }
        }
    }
}

TEST(ImageCodecTest, DecodesPngFilesWrittenByLibpng) {
    // File rows run top first: the first row is the picture's top row.
    RenderTesting::RawImage raw{2,
                                2,
                                {255, 0, 0, 255, 0, 255, 0, 128,  //
                                 0, 0, 255, 255, 255, 255, 255, 0}};
    // Picture y = 1 is file row 0, so the red pixel is expected at (0, 1) and the blue one, which
    // starts file row 1, at (0, 0).
    const Picture p = DecodeImage(RenderTesting::EncodeWithLibpng(raw));
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.GetPixel(0, 1), RED);
    ExpectColorNear(p.GetPixel(1, 1), {0, 1, 0, 128 / 255.0f}, 1.0f / 255);
    EXPECT_EQ(p.GetPixel(0, 0), BLUE);
    // The file holds transparent white here, but with alpha 0 the premultiplied colour is zero as
    // well, so the pixel reads as CLEAR.
    EXPECT_EQ(p.GetPixel(1, 0), CLEAR);

    // Grey with alpha.
    RenderTesting::RawImage grey{2, 1, {10, 255, 200, 255}};
    const Picture g = DecodeImage(RenderTesting::EncodeWithLibpng(grey, 2));
    ASSERT_FALSE(g.isEmpty());
    ExpectColorNear(g.GetPixel(0, 0), Color{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}, 1.0f / 255);
    ExpectColorNear(g.GetPixel(1, 0), Color{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1},
                    1.0f / 255);
}

// File rows 0 to 7 are red and 8 to 15 blue. The solid halves leave areas away from the edge where
// lossy compression changes the colours little.
std::vector<uint8_t> TopRedBottomBlueJpeg(bool progressive = false) {
    using RenderTesting::JpegScans;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool top = y < 8;
            rgb.insert(rgb.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255)});
        }
    return RenderTesting::EncodeWithLibjpeg(
        16, 16, 3, rgb, progressive ? JpegScans::progressive : JpegScans::baseline);
}

TEST(ImageCodecTest, DecodesJpegColourGreyAndCmyk) {
    // JPEG is lossy: compare with a tolerance that still tells red from blue.
    const float lossy = 0.08f;
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Picture p = DecodeImage(TopRedBottomBlueJpeg(progressive));
        ASSERT_FALSE(p.isEmpty());
        EXPECT_EQ(p.Format(), PictureFormat::rgb24);
        ASSERT_EQ(p.Width(), 16);
        // Row 13 from the bottom is file row 2, in the red half; row 2 is file row 13, in the blue
        // half.
        ExpectColorNear(p.GetPixel(3, 13), RED, lossy);
        ExpectColorNear(p.GetPixel(3, 2), BLUE, lossy);
    }

    std::vector<uint8_t> grey(8 * 8, 100);
    const Picture g = DecodeImage(RenderTesting::EncodeWithLibjpeg(8, 8, 1, grey));
    ASSERT_FALSE(g.isEmpty());
    ExpectColorNear(g.GetPixel(4, 4), Color{100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1},
                    2.0f / 255);

    // Adobe CMYK is stored inverted: 255 means no ink. No cyan, full magenta and yellow: red.
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 8 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    const Picture c = DecodeImage(RenderTesting::EncodeWithLibjpeg(8, 8, 4, cmyk));
    ASSERT_FALSE(c.isEmpty());
    ExpectColorNear(c.GetPixel(4, 4), RED, lossy);
}

// The samples climb by 7 and wrap at 256 (index 37 gives 259, stored as 3), so the picture is not
// flat. The file must be refused for its number of scans, not for damage.
std::vector<uint8_t> JpegWithManyScans() {
    std::vector<uint8_t> grey(16 * 16);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
    return RenderTesting::EncodeWithLibjpeg(16, 16, 1, grey, RenderTesting::JpegScans::hundreds);
}

// Patches the frame header of a baseline JPEG to declare another size.
std::vector<uint8_t> JpegWithSize(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = TopRedBottomBlueJpeg();
    // Looks for the marker ff c0 that starts a baseline frame header. After it come two length
    // bytes and one precision byte, then height and width, high byte first: 60000 is 0xea60 and is
    // written as ea 60. The bound i + 8 keeps the last patched byte inside the buffer.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {
            bytes[i + 5] = height >> 8, bytes[i + 6] = height & 0xff;
            bytes[i + 7] = width >> 8, bytes[i + 8] = width & 0xff;
            return bytes;
        }
    }
    // ADD_FAILURE marks the test as failed but does not return, so the unpatched bytes still go
    // back to the caller.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

std::vector<uint8_t> Half(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

TEST(ImageCodecTest, BrokenFilesFailWithALogLineAndNoPicture) {
    const std::vector<uint8_t> goodPng = EncodePng(Gradient(PictureFormat::rgba32));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // part of the log line; empty when the library's words are used
    };
    std::vector<uint8_t> badCrc = goodPng;
    // Offset 20 is the first byte of the height: 8 signature bytes, 4 for the chunk length, 4 for
    // its type and 4 for the width come before it. The stored checksum stays as it was and no
    // longer matches.
    badCrc[20] ^= 0x40;  // inside IHDR
    // A width of 9000 is too long for a side, while 5000x5000 is refused for its 25 million
    // pixels. The 60000x60000 JPEG holds data for just 16x16 pixels, so the declared size alone
    // must be enough to refuse it.
    const Case cases[] = {
        {"empty", {}, "no data"},
        {"wrong magic", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "neither a PNG nor a JPEG"},
        {"png signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ""},
        {"truncated png", Half(goodPng), ""},
        {"png header checksum", badCrc, ""},
        {"png of zero size", RenderTesting::PngWithHeader(0, 0), ""},
        {"png wider than libpng allows", RenderTesting::PngWithHeader(2000000, 10), ""},
        {"png wider than a picture", RenderTesting::PngWithHeader(9000, 10), "over the limit"},
        {"png with too many pixels", RenderTesting::PngWithHeader(5000, 5000), "over the limit"},
        {"png header without data", RenderTesting::PngWithHeader(64, 64), ""},
        {"png with bad bit depth", RenderTesting::PngWithHeader(4, 4, 7), ""},
        {"jpeg markers only", {0xff, 0xd8, 0xff, 0xd9}, ""},
        {"truncated jpeg", Half(TopRedBottomBlueJpeg()), ""},
        {"jpeg with too many pixels", JpegWithSize(60000, 60000), "over the limit"},
        {"jpeg of zero width", JpegWithSize(0, 16), ""},
        {"jpeg with hundreds of scans", JpegWithManyScans(), "progressive scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string("fixture ") + c.name;
        // A fresh capture for each case, so the count of one error below belongs to this case
        // alone. It is checked before LoadImage and DecodeImageOrPlaceholder run, since they
        // decode the same bytes under the same capture.
        QuietLog log;
        const Picture p = DecodeImage(c.bytes, source);
        EXPECT_TRUE(p.isEmpty());
        EXPECT_EQ(log.capture.Count(LogLevel::error), 1u) << log.capture.Dump();
        EXPECT_TRUE(log.capture.Contains(LogLevel::error, source)) << log.capture.Dump();
        EXPECT_TRUE(log.capture.Contains(LogLevel::error, c.reason)) << log.capture.Dump();

        // Decoding into an existing picture leaves it as it was.
        Picture existing = Picture::Create(3, 3, PictureFormat::rgba32, GREEN);
        EXPECT_FALSE(existing.LoadImage(c.bytes, source));
        EXPECT_EQ(existing.Width(), 3);
        EXPECT_EQ(existing.GetPixel(1, 1), GREEN);

        const Picture shown = DecodeImageOrPlaceholder(c.bytes, source);
        EXPECT_EQ(shown.Width(), 64);
        EXPECT_EQ(shown.GetPixel(0, 0), Picture::Placeholder().GetPixel(0, 0));
    }
}

TEST(ImageCodecTest, ProgressiveJpegWithTheUsualScansDecodes) {
    // The guard against endless scans must leave a normal progressive file alone.
    QuietLog log;
    EXPECT_FALSE(DecodeJpeg(TopRedBottomBlueJpeg(true)).isEmpty()) << log.capture.Dump();
}

TEST(ImageCodecTest, LoadImageReplacesSizeAndFormat) {
    Picture p = Picture::Create(256, 256, PictureFormat::r8);
    ASSERT_TRUE(p.LoadImage(EncodePng(Gradient(PictureFormat::rgba32)), "gradient"));
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(p.Height(), 4);
    EXPECT_EQ(p.Format(), PictureFormat::rgba32);
}

TEST(ImageCodecTest, FilesSaveLoadAndFailClearly) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "codec_files";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "picture.png").string();
    const Picture original = Gradient(PictureFormat::rgb24);
    ASSERT_TRUE(SavePngFile(original, path));
    const Picture loaded = LoadImageFile(path);
    ASSERT_FALSE(loaded.isEmpty());
    // (4, 3) is the top right corner, where red and green of the gradient are both 1; a file
    // flipped vertically would bring in green 0.
    ExpectColorNear(loaded.GetPixel(4, 3), original.GetPixel(4, 3), 1.0f / 255);

    QuietLog log;
    const std::string missing = (dir / "missing.png").string();
    EXPECT_TRUE(LoadImageFile(missing).isEmpty());
    EXPECT_TRUE(log.capture.Contains(LogLevel::error, missing)) << log.capture.Dump();
    EXPECT_EQ(LoadImageFileOrPlaceholder(missing).Width(), 64);
    EXPECT_FALSE(SavePngFile(Picture(), (dir / "empty.png").string()));
    EXPECT_FALSE(SavePngFile(original, (dir / "no-such-dir" / "x.png").string()));
    EXPECT_TRUE(log.capture.Contains(LogLevel::error, "no-such-dir")) << log.capture.Dump();
}

}  // namespace
}  // namespace Engine
