/*
 * Compares colours, makes and reads image bytes in memory, and measures what was drawn on a
 * Picture. PNG bytes pass through libpng's simplified API to and from RawImage, whose rows run top
 * first, while Picture rows run bottom first, so FindInk turns y over before it reports.
 * PngWithHeader puts its file together chunk by chunk, because its header need not agree with its
 * data. The two libpng helpers answer a failure with an empty result, which the caller has to look
 * for.
 */
#include "tests/engine/render/RenderTestUtil.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Engine::RenderTesting {

// The largest difference of the four channels decides, not their sum, and a difference equal to
// the tolerance passes. Green 0.5 against 0.49 with the rest equal gives 0.01. A failure is
// reported without ending the test.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance) {
    const float d = std::max({std::fabs(actual.r - expected.r), std::fabs(actual.g - expected.g),
                              std::fabs(actual.b - expected.b), std::fabs(actual.a - expected.a)});
    EXPECT_LE(d, tolerance) << "actual (" << actual.r << ", " << actual.g << ", " << actual.b
                            << ", " << actual.a << ") expected (" << expected.r << ", "
                            << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

RawImage::Pixel RawImage::At(int x, int fileRow) const {
    // The row is widened to size_t before multiplying, so a big image does not overflow int. With
    // width 10, pixel (2, 1) starts at byte (10 + 2) * 4 = 48. The caller keeps x and fileRow
    // inside the image.
    const uint8_t* p = rgba.data() + (static_cast<size_t>(fileRow) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

RawImage DecodeWithLibpng(const std::vector<uint8_t>& png) {
    RawImage out;
    png_image image;
    // libpng wants the struct zeroed, with the version set, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
    // The read above filled in the file's own format. Replacing it asks libpng to convert to RGBA,
    // and it must happen before PNG_IMAGE_SIZE, which counts bytes from the format.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        // The pixel buffer already has its full size here, so a new empty image is returned
        // instead of `out`.
        return {};
    }
    out.width = image.width;
    out.height = image.height;
    return out;
}

std::vector<uint8_t> EncodeWithLibpng(const RawImage& raw, int channels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = raw.width;
    image.height = raw.height;
    // The samples in `rgba` are read with this many bytes per pixel, whatever the field's name
    // says. Any count other than 2, 3 or 4 is taken as grey.
    image.format = channels == 4   ? PNG_FORMAT_RGBA
                   : channels == 3 ? PNG_FORMAT_RGB
                   : channels == 2 ? PNG_FORMAT_GA
                                   : PNG_FORMAT_GRAY;
    // This is an upper bound. The write takes it as the capacity and puts the real length back
    // into `size`, to which the vector is then cut.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, raw.rgba.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> EncodeWithLibjpeg(int width, int height, int channels,
                                       const std::vector<uint8_t>& samples, JpegScans scans) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created. The standard one ends
    // the process on a fatal error, so the calls below return nothing to check.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = channels;
    cinfo.in_color_space = channels == 3 ? JCS_RGB : channels == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    // The defaults are chosen from in_color_space, so that is set first. They also reset the scan
    // script, so the progressive and custom scripts come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    std::vector<jpeg_scan_info> script;
    if (scans == JpegScans::progressive) jpeg_simple_progression(&cinfo);
    if (scans == JpegScans::hundreds) {
        // One DC scan, 63 first scans of the AC coefficients without their low 4 bits, then 4 * 63
        // scans that add one bit at a time: 1 + 63 + 252 = 316. cinfo keeps just a pointer to the
        // script, which is why the vector lives outside this branch.
        script.push_back({1, {0}, 0, 0, 0, 0});
        for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, 0, 4});
        for (int bit = 4; bit > 0; --bit)
            for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, bit, bit - 1});
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) +
                       static_cast<size_t>(cinfo.next_scanline) * width * channels;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and size are final once compression has finished. libjpeg allocated the buffer
    // with malloc and does not release it when the compressor is destroyed, hence the free below.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

namespace {

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the start is noted after
    // the length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(
        static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> PngWithHeader(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colourType) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {bitDepth, colourType, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    // A zlib stream of a few zero bytes: far too short for the declared size.
    uint8_t zeros[16] = {};
    uLongf packedSize = compressBound(sizeof zeros);
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, zeros, sizeof zeros);
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

// Colours are compared multiplied by their alpha, so clear pixels match whatever colour they
// carry. Without ink the count is 0, left and top stay at the picture's width and height, and
// right and bottom stay at -1.
InkBounds FindInk(const Picture& picture, const Color& background, float threshold) {
    InkBounds ink;
    ink.left = picture.Width();
    ink.top = picture.Height();
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Color c = picture.GetPixel(x, y);
            const float d = std::max({std::fabs(c.r * c.a - background.r * background.a),
                                      std::fabs(c.g * c.a - background.g * background.a),
                                      std::fabs(c.b * c.a - background.b * background.a),
                                      std::fabs(c.a - background.a)});
            if (d < threshold) continue;
            const int top = picture.Height() - 1 - y;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, top);
            ink.bottom = std::max(ink.bottom, top);
        }
    }
    return ink;
}

}  // namespace Engine::RenderTesting
