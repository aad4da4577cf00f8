#pragma once
// Whole-file reads, crash-safe whole-file writes, and reads of packaged assets by a relative
// path. Nothing here throws; a failure comes back as a FileResult whose Error() names the file
// and the cause, and the caller decides how to log it. The one exception is a refused asset
// path, which is always logged: outside input probing the file system deserves a line even
// when the caller ignores the result.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Json.h"

namespace Engine {

using Bytes = std::vector<std::uint8_t>;

// A value, or the reason the operation failed.
template <typename T>
class [[nodiscard]] FileResult {
public:
    static FileResult Success(T value) { return FileResult(std::move(value), {}); }
    static FileResult Failure(std::string reason) {
        return FileResult(std::nullopt, std::move(reason));
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only valid when Ok().
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    // Empty when Ok().
    const std::string& Error() const { return error_; }

private:
    FileResult(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] FileResult<void> {
public:
    static FileResult Success() { return FileResult({}); }
    static FileResult Failure(std::string reason) { return FileResult(std::move(reason)); }

    bool Ok() const { return error_.empty(); }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }

private:
    explicit FileResult(std::string error) : error_(std::move(error)) {}
    std::string error_;
};

FileResult<Bytes> ReadFileBytes(const std::filesystem::path& file);
// The file's bytes as text; a leading UTF-8 byte-order mark is dropped.
FileResult<std::string> ReadFileText(const std::filesystem::path& file);

// Replaces `file` with `bytes` so that, whatever happens (a crash, a full disk, a kill), the
// file afterwards holds either its old content or all of the new one. Writes a temporary file
// in the same folder, flushes it to disk, renames it over `file` and flushes the folder. The
// folder must exist. On failure the old file is untouched and the temporary file is removed.
FileResult<void> WriteFileAtomic(const std::filesystem::path& file,
                                 std::span<const std::uint8_t> bytes);
FileResult<void> WriteFileAtomic(const std::filesystem::path& file, std::string_view text);

// The file inside Paths::AssetsFolder() named by `relativePath` ("Config/data.bin"). Refused,
// with a logged error, when the path is empty, absolute, contains a ".." part or a NUL byte:
// whatever the text, only files under the assets folder can be named. When no file has the
// exact name, the one file in that folder whose name without its extension matches is used
// ("models/model_middle" finds "models/model_middle.tflite"); none or several is an error.
// Symbolic links inside the assets folder are followed: the folder is packaged, not input.
FileResult<std::filesystem::path> ResolveAssetPath(std::string_view relativePath);
FileResult<Bytes> ReadAssetBytes(std::string_view relativePath);
FileResult<std::string> ReadAssetText(std::string_view relativePath);
// A packaged JSON document; bad JSON is reported as "<what> '<path>' is not valid JSON: ..."
// with the place it went wrong.
FileResult<Json> ReadAssetJson(std::string_view relativePath, std::string_view what = "file");

}  // namespace Engine
