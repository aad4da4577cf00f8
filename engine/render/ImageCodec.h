#pragma once
// Image files in and out of pictures. Decoders treat every byte as hostile: sizes are checked
// against the picture bounds before any pixel memory is allocated, broken data fails with one
// log line naming the source and the reason, and a failure returns an empty Picture (use
// Picture::Placeholder() or the *OrPlaceholder forms for something visible instead).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Picture.h"

namespace Engine {

enum class ImageKind { unknown, png, jpeg };

// Recognises PNG and JPEG by their leading bytes.
ImageKind SniffImageKind(std::span<const uint8_t> bytes);

// PNG gives an rgba32 picture (any bit depth, palette, grey or alpha form is converted).
Picture DecodePng(std::span<const uint8_t> bytes, std::string_view sourceName = "PNG image");
// JPEG gives an rgb24 picture (grey, YCbCr and CMYK files).
Picture DecodeJpeg(std::span<const uint8_t> bytes, std::string_view sourceName = "JPEG image");
// Either of the above, chosen by the leading bytes.
Picture DecodeImage(std::span<const uint8_t> bytes, std::string_view sourceName = "image");
Picture DecodeImageOrPlaceholder(std::span<const uint8_t> bytes,
                                 std::string_view sourceName = "image");

// Reads and decodes a file; a missing file logs and fails like broken data.
Picture LoadImageFile(const std::string& path);
Picture LoadImageFileOrPlaceholder(const std::string& path);

// How hard a PNG encoder works: `small` files for content that is kept, `fast` for pictures
// written while something waits (screenshots, gallery frames): about 2.5 times quicker for
// files up to half again as large.
enum class PngCompression { small, fast };

// 8-bit PNG bytes: rgba32 as straight RGBA, rgb24 as RGB, r8 as grey. Empty on failure.
std::vector<uint8_t> EncodePng(const Picture& picture,
                               PngCompression compression = PngCompression::small);
// Writes EncodePng's bytes; false (with a log line) when the picture is empty or the write fails.
bool SavePngFile(const Picture& picture, const std::string& path,
                 PngCompression compression = PngCompression::small);

// The whole content of a file, or false with a log line naming the path.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace Engine
