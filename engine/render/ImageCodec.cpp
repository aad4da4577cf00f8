/*
 * Turns PNG and JPEG bytes into pictures, and pictures back into PNG bytes, through libpng and
 * libjpeg. Decoding picks a decoder by the leading bytes; the decoder reads the header, checks the
 * dimensions, allocates the picture and fills its pixel memory row by row. JPEG decoding and PNG
 * writing leave on fatal errors by longjmp, so those library calls sit in helpers whose callers
 * own the buffers and strings. Cairo does not see direct pixel access, so surfaces are marked
 * dirty after writing and flushed before reading.
 */
#include "engine/render/ImageCodec.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/PictureAccess.h"

namespace Engine {

namespace {

// A progressive JPEG may hold any number of scans, each a full pass over the image; real
// encoders write about ten. Far more is a denial-of-service file.
constexpr int MAX_JPEG_SCANS = 256;
// Decoder working memory (progressive coefficient buffers), beyond the picture itself.
constexpr long MAX_JPEG_WORK_MEMORY = 256L * 1024 * 1024;
// The bound is inclusive: a file of exactly 268435456 bytes still passes. ReadFileBytes compares
// against it before resizing its buffer.
constexpr uintmax_t MAX_IMAGE_FILE_BYTES = 256u * 1024 * 1024;

// Pixels are handled as 32-bit words with alpha in the top byte, so their byte order in memory
// depends on the host: B, G, R, A on little-endian and A, R, G, B on big-endian. Both decoders
// choose their output layout by this flag.
constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

void Fail(std::string_view sourceName, std::string_view format, std::string_view reason) {
    Log::Error("Cannot decode " + std::string(format) + " '" + std::string(sourceName) +
               "': " + std::string(reason));
}

std::string SizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// ---- JPEG ----------------------------------------------------------------------------------

struct JpegErrors {
    // Must stay the first member: libjpeg hands the callbacks a pointer to this part, and they
    // cast it back to the whole JpegErrors.
    jpeg_error_mgr base;
    // Armed by RunJpegDecoder; a jump to it is valid only while that call is still running.
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool prematureEnd = false;
    bool tooManyScans = false;
};

// libjpeg requires that its fatal error handler does not return. The text is formatted before the
// jump because DecodeJpeg reads it once the decoder has been abandoned.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Replaces libjpeg's default handler, so trace messages (level 0 and up) are dropped and the
// warning count has to be kept here.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // Warnings (level -1) about corrupt data are tolerated, except running out of data:
    // the decoder would pad the rest of the picture with grey and call that a success.
    if (level < 0) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) errors->prematureEnd = true;
        cinfo->err->num_warnings++;
    }
}

// The default handler prints to stderr; this one stays silent because failures are reported
// through Fail.
void JpegOutputMessage(j_common_ptr) {}

// libjpeg calls this repeatedly while it works, including while jpeg_start_decompress takes in the
// scans of a progressive file, so the scan limit can stop the decoder before the first row comes
// out.
void JpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Scan 256 still passes; scan 257 ends the decoding.
    if (d->input_scan_number > MAX_JPEG_SCANS) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        errors->tooManyScans = true;
        std::snprintf(errors->message, sizeof errors->message, "more than %d progressive scans",
                      MAX_JPEG_SCANS);
        std::longjmp(errors->jump, 1);
    }
}

// Lives in DecodeJpeg's frame, not in the decoder's, so the picture, buffer and strings are
// destroyed normally even when a longjmp cuts RunJpegDecoder short.
struct JpegJob {
    std::span<const uint8_t> bytes;
    std::string_view sourceName;
    Picture picture;
    // One row of four-byte ink pixels; stays empty for files that decode straight into the
    // picture.
    std::vector<uint8_t> cmykRow;
    std::string failure;  // set when the decoder refused the data before any libjpeg error
};

// CMYK from Adobe encoders is stored inverted (255 = no ink); others store plain ink.
void CmykRowToRgb(const uint8_t* cmyk, uint8_t* row, int width, bool inverted) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // Brings plain ink to the inverted form, where 255 means no ink: c = 55, k = 0 becomes c =
        // 200, k = 255. Red is then made from c and k, green from m and k, and blue from y and k.
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[x] = 0xff000000u | (uint32_t{MulDiv255(c, k)} << 16) |
                 (uint32_t{MulDiv255(m, k)} << 8) | MulDiv255(y, k);
    }
}

// Runs the decoder; false with the reason in errors.message or job.failure. Kept free of
// C++ objects with destructors between setjmp and the calls that may jump back to it.
bool RunJpegDecoder(JpegJob& job, jpeg_decompress_struct& cinfo, JpegErrors& errors,
                    jpeg_progress_mgr& progress) {
    // Returns 0 when first passed and non-zero when a callback jumps back. It comes before
    // jpeg_create_decompress because that call can already raise an error.
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);  // clears every field but the error manager
    // Has to follow the create call, which makes the memory manager and would clear the progress
    // pointer set below.
    cinfo.mem->max_memory_to_use = MAX_JPEG_WORK_MEMORY;
    cinfo.progress = &progress;
    // libjpeg reads from this memory without copying it, so the bytes must stay alive until
    // decoding ends.
    jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        job.failure = "the file holds no image";
        return false;
    }
    // Checked on the header's numbers, before jpeg_start_decompress sets up its working buffers
    // and before the picture is allocated.
    if (!IsPictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        job.failure = "image of " + SizeText(cinfo.image_width, cinfo.image_height) +
                      " pixels is over the limit of " + std::to_string(MAX_PICTURE_SIDE) +
                      " per side and " + std::to_string(MAX_PICTURE_PIXELS) + " pixels";
        return false;
    }
    // libjpeg converts YCCK to CMYK but offers no RGB output for either, so these files pass
    // through CmykRowToRgb. Other files come out as four bytes per pixel in the picture's own word
    // layout and need no second pass.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (LITTLE_ENDIAN_HOST ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    jpeg_start_decompress(&cinfo);
    // The output dimensions are filled in by jpeg_start_decompress, so the allocation cannot move
    // above it.
    job.picture = PictureAccess::Allocate(cinfo.output_width, cinfo.output_height,
                                          PictureFormat::rgb24, job.sourceName);
    if (!job.picture) {
        job.failure = "no memory for the picture";
        return false;
    }
    const PictureData& d = *PictureAccess::Data(job.picture);
    if (cmyk) job.cmykRow.resize(static_cast<size_t>(cinfo.output_width) * 4);
    // jpeg_read_scanlines advances output_scanline, which serves as both loop counter and row
    // index; the row address is therefore taken before the call.
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = d.Pixels() + static_cast<size_t>(cinfo.output_scanline) * d.Stride();
        JSAMPROW target = cmyk ? job.cmykRow.data() : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
            job.failure = "the decoder stopped early";
            return false;
        }
        if (cmyk) CmykRowToRgb(job.cmykRow.data(), row, d.Width(), cinfo.saw_Adobe_marker);
    }
    // Reads on to the end-of-image marker, so it can still find the data cut off and set
    // prematureEnd after the last row was delivered.
    jpeg_finish_decompress(&cinfo);
    return true;
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngImage {
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version filled in before reading
    // begins.
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    // Releases the reader state when DecodePng leaves between begin and finish; once the finish
    // call has freed it, this does nothing.
    ~PngImage() { png_image_free(&image); }
};

// Expects straight alpha and must run once per picture, as a second pass would darken translucent
// pixels again. The word 0x80ff4000 splits into a = 128, r = 255, g = 64, b = 0. Opaque pixels are
// skipped because premultiplying leaves them unchanged.
void PremultiplyRows(const PictureData& d) {
    for (int y = 0; y < d.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d.Pixels() + static_cast<size_t>(y) * d.Stride());
        for (int x = 0; x < d.Width(); ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            if (a == 255) continue;
            row[x] = PackPremultiplied({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                        static_cast<uint8_t>(p), static_cast<uint8_t>(a)});
        }
    }
}

}  // namespace

// Lengths are tested before the bytes, so empty or very short input gives unknown. A match says
// nothing about whether the rest of the data is intact.
ImageKind SniffImageKind(std::span<const uint8_t> bytes) {
    static constexpr uint8_t PNG_MAGIC[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_MAGIC, 8) == 0) return ImageKind::png;
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return ImageKind::jpeg;
    return ImageKind::unknown;
}

Picture DecodePng(std::span<const uint8_t> bytes, std::string_view sourceName) {
    if (SniffImageKind(bytes) != ImageKind::png) {
        Fail(sourceName, "PNG", bytes.empty() ? "no data" : "not a PNG file (wrong signature)");
        return {};
    }
    PngImage png;
    // Reads the header and not the pixels, which gives the size check below its width and height
    // before memory is spent.
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) {
        Fail(sourceName, "PNG", png.image.message);
        return {};
    }
    if (!IsPictureSizeAllowed(png.image.width, png.image.height)) {
        Fail(sourceName, "PNG",
             "image of " + SizeText(png.image.width, png.image.height) +
                 " pixels is over the limit of " + std::to_string(MAX_PICTURE_SIDE) +
                 " per side and " + std::to_string(MAX_PICTURE_PIXELS) + " pixels");
        return {};
    }
    // Straight 8-bit colour laid out like cairo's native ARGB words, premultiplied below.
    png.image.format = LITTLE_ENDIAN_HOST ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    Picture picture = PictureAccess::Allocate(png.image.width, png.image.height,
                                              PictureFormat::rgba32, sourceName);
    if (!picture) return {};
    const PictureData& d = *PictureAccess::Data(picture);
    // The stride is counted in components, which equal bytes in an 8-bit format, and a positive
    // one stores rows top-down. No background colour is needed because the output format keeps
    // alpha.
    if (!png_image_finish_read(&png.image, nullptr, d.Pixels(), d.Stride(), nullptr)) {
        Fail(sourceName, "PNG", png.image.message);
        return {};
    }
    PremultiplyRows(d);
    cairo_surface_mark_dirty(d.surface);
    return picture;
}

Picture DecodeJpeg(std::span<const uint8_t> bytes, std::string_view sourceName) {
    if (SniffImageKind(bytes) != ImageKind::jpeg) {
        Fail(sourceName, "JPEG", bytes.empty() ? "no data" : "not a JPEG file (wrong signature)");
        return {};
    }
    JpegJob job{bytes, sourceName, {}, {}, {}};
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    // Fills in the full set of default handlers, so the replacements must come after it. The error
    // manager must be in place before the decoder is created, since creation can already report
    // through it.
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegEmitMessage;
    errors.base.output_message = JpegOutputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegProgress;

    const bool ok = RunJpegDecoder(job, cinfo, errors, progress);
    // Runs on success and failure alike; after a jump it is what frees libjpeg's memory.
    jpeg_destroy_decompress(&cinfo);
    // A truncated file can still finish with ok true, because libjpeg pads the missing part, so
    // prematureEnd is tested separately. The reason is taken from job.failure first, then from
    // libjpeg's message, and otherwise must be the early end of data.
    if (!ok || errors.prematureEnd) {
        Fail(sourceName, "JPEG",
             !job.failure.empty() ? job.failure
             : errors.message[0]  ? std::string(errors.message)
                                  : std::string("the data ends before the image does"));
        return {};
    }
    cairo_surface_mark_dirty(PictureAccess::Data(job.picture)->surface);
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(job.picture);
}

// Logs for unknown data alone; the two decoders log their own failures, which keeps it to one line
// per failure.
Picture DecodeImage(std::span<const uint8_t> bytes, std::string_view sourceName) {
    switch (SniffImageKind(bytes)) {
        case ImageKind::png:
            return DecodePng(bytes, sourceName);
        case ImageKind::jpeg:
            return DecodeJpeg(bytes, sourceName);
        case ImageKind::unknown:
            break;
    }
    Log::Error("Cannot decode image '" + std::string(sourceName) +
               "': " + (bytes.empty() ? "no data" : "neither a PNG nor a JPEG file"));
    return {};
}

Picture DecodeImageOrPlaceholder(std::span<const uint8_t> bytes, std::string_view sourceName) {
    Picture picture = DecodeImage(bytes, sourceName);
    return picture ? std::move(picture) : Picture::Placeholder();
}

// Opening at the end makes tellg give the size, and the seek back to 0 is needed before reading.
// An empty file succeeds with empty bytes. When the read itself fails, the vector has already been
// resized, so its content counts only if the result is true.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        Log::Error("Cannot open '" + path + "': no such file or no permission");
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<uintmax_t>(size) > MAX_IMAGE_FILE_BYTES) {
        Log::Error("Cannot read '" + path +
                   "': " + (size < 0 ? std::string("not a regular file") : "larger than 256 MB"));
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        Log::Error("Cannot read '" + path + "': read failed");
        return false;
    }
    return true;
}

Picture LoadImageFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    return DecodeImage(bytes, path);
}

Picture LoadImageFileOrPlaceholder(const std::string& path) {
    Picture picture = LoadImageFile(path);
    return picture ? std::move(picture) : Picture::Placeholder();
}

namespace {

// Serves libpng as both its output pointer and its error pointer, so the write and error callbacks
// reach the same object.
struct PngWriteTarget {
    std::vector<uint8_t>* out;
    char message[200];
};

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* target = static_cast<PngWriteTarget*>(png_get_io_ptr(png));
    target->out->insert(target->out->end(), data, data + length);
}

// libpng does not allow this handler to return. The message is copied first, cut to 199 characters
// if longer.
void OnPngWriteError(png_structp png, png_const_charp message) {
    auto* target = static_cast<PngWriteTarget*>(png_get_error_ptr(png));
    std::snprintf(target->message, sizeof target->message, "%s", message);
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, so the longjmp of a libpng error skips no destructor.
bool WritePng(std::vector<uint8_t>& out, const uint8_t* rows, int w, int h, int channels,
              PngCompression compression, char (&message)[200]) {
    PngWriteTarget target{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngWriteError,
                                              IgnorePngWarning);
    if (!png) return std::snprintf(message, sizeof message, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call lands here with a non-zero value. Neither png nor info is
    // reassigned between this point and such a jump, so both can still be destroyed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::memcpy(message, target.message, sizeof message);
        return false;
    }
    png_set_write_fn(png, &target, AppendPngBytes, nullptr);
    const int colorType = channels == 4 ? PNG_COLOR_TYPE_RGBA
                          : channels == 3 ? PNG_COLOR_TYPE_RGB
                                          : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (compression == PngCompression::fast) {
        // One cheap filter and zlib's quickest level; run-length matching suits flat art.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, 3 /* Z_RLE */);
    } else {
        png_set_compression_level(png, 6);
    }
    png_write_info(png, info);
    // Rows are packed without padding, unlike the picture's own stride: with w = 10 and 3
    // channels, row 2 starts at byte 60.
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * w * channels));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture, PngCompression compression) {
    const PictureData* d = PictureAccess::Data(picture);
    if (!d) {
        Log::Error("EncodePng: the picture is empty");
        return {};
    }
    // Completes pending cairo drawing so that the pixel memory read below is current.
    cairo_surface_flush(d->surface);
    const int w = d->Width(), h = d->Height();
    int channels = d->format == PictureFormat::rgba32 ? 4 : d->format == PictureFormat::rgb24 ? 3 : 1;
    std::vector<uint8_t> straight(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = d->Pixels() + static_cast<size_t>(y) * d->Stride();
        uint8_t* out = straight.data() + static_cast<size_t>(y) * w * channels;
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = ReadPixel(d->format, row, x);
            const uint8_t all[4] = {c.r, c.g, c.b, c.a};
            // Copies the first `channels` bytes: four keep alpha, three drop it, and one writes
            // c.r alone as the grey value.
            std::memcpy(out + x * channels, all, channels);
        }
    }
    std::vector<uint8_t> encoded;
    // A starting guess to cut down on regrowth, not a limit: 100x100 RGBA is 40000 bytes and
    // reserves 11024.
    encoded.reserve(straight.size() / 4 + 1024);
    char message[200] = {};
    if (!WritePng(encoded, straight.data(), w, h, channels, compression, message)) {
        Log::Error(std::string("EncodePng failed: ") + message);
        return {};
    }
    return encoded;
}

// Encodes before opening the file, so a failed encode leaves an existing file untouched. The flush
// is part of the test because a write may merely fill the stream's buffer, with the disk error
// showing up afterwards.
bool SavePngFile(const Picture& picture, const std::string& path, PngCompression compression) {
    const std::vector<uint8_t> encoded = EncodePng(picture, compression);
    if (encoded.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.write(reinterpret_cast<const char*>(encoded.data()),
                    static_cast<std::streamsize>(encoded.size())) ||
        !file.flush()) {
        Log::Error("Cannot write PNG file '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace Engine
