/*
 * Reads whole files into memory, replaces files through a temporary one, and maps asset names to
 * paths under the assets folder. Both plain readers share ReadWhole, and the asset readers first
 * go through ResolveAssetPath, which checks the text of the name before it touches the disk.
 * System errors travel as errno values and become text in a FileResult, so each must be picked up
 * before another call can overwrite it. FileDescriptor closes what was opened on every way out.
 */
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

std::string Quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Outside input goes into the log: keep it on one line and printable.
std::string QuotedInput(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    // The bytes must be unsigned: as negative chars, those from 0x80 up would pass the c < 0x20
    // test and index HEX out of range. As it is they are copied unchanged, so UTF-8 text stays
    // readable.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // A newline, 0x0a, comes out as the four characters \x0a: the high half picks '0' and
            // the low half 'a'.
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Sole owner of a descriptor, with -1 for none. Copying is disabled because two owners would close
// the same number twice, and the second close could hit a file opened in between.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports the error close() gives (a deferred write error shows up here).
    int Close() {
        int rc = ::close(fd_);
        // Cleared even when close fails, so the destructor does not close the number again; Linux
        // releases it in either case.
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Returns 0 or the errno of the failure. One write may take only part of the data: if 4 of 10
// bytes are taken, the pointer moves on by 4 and the loop goes round for the other 6. A call
// interrupted by a signal is repeated.
int WriteAll(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

template <typename Buffer>
FileResult<Buffer> ReadWhole(const fs::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return FileResult<Buffer>::Failure("Cannot open " + Quoted(file) + ": " + ErrnoText(errno));
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer concerns the very file that is
    // read below even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0) {
        return FileResult<Buffer>::Failure("Cannot read " + Quoted(file) + ": " + ErrnoText(errno));
    }
    // Opening a folder read-only succeeds, so it has to be caught here to get a clear message.
    if (S_ISDIR(info.st_mode))
        return FileResult<Buffer>::Failure("Cannot read " + Quoted(file) + ": it is a folder");

    Buffer buffer;
    // The size only saves reallocations. Pipes and devices have no useful size, so they skip it.
    if (S_ISREG(info.st_mode)) buffer.reserve(static_cast<size_t>(info.st_size));
    // Read to the end rather than trusting the size: the file may grow, or be a pipe.
    char chunk[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return FileResult<Buffer>::Failure("Cannot read " + Quoted(file) + ": " +
                                               ErrnoText(errno));
        }
        if (got == 0) break;
        buffer.insert(buffer.end(), chunk, chunk + got);
    }
    return FileResult<Buffer>::Success(std::move(buffer));
}

// A fresh name beside the target; the leading dot keeps it out of folder listings.
fs::path TemporaryName(const fs::path& file) {
    // The process id separates processes and the atomic counter separates calls within one,
    // threads included. For "save.bin" in process 4321 the first name is ".save.bin.tmp-4321-0".
    static std::atomic<unsigned> counter{0};
    return file.parent_path() /
           ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)));
}

FileResult<fs::path> RefuseAsset(std::string_view relativePath, std::string_view why) {
    std::string message = "Refused asset path " + QuotedInput(relativePath) + ": " +
                          std::string(why) +
                          ". Asset paths are relative to the assets folder and stay inside it.";
    Log::Error(message);
    return FileResult<fs::path>::Failure(std::move(message));
}

}  // namespace

FileResult<Bytes> ReadFileBytes(const fs::path& file) {
    return ReadWhole<Bytes>(file);
}

FileResult<std::string> ReadFileText(const fs::path& file) {
    auto result = ReadWhole<std::string>(file);
    if (!result) return result;
    // Moving the result selects the Value() overload that gives the text away, which avoids
    // copying the whole file.
    std::string text = std::move(result).Value();
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return FileResult<std::string>::Success(std::move(text));
}

// The steps must keep their order: write, flush, close, rename, flush the folder. Until the
// rename, only the temporary file has been touched, so any earlier failure can simply delete it.
FileResult<void> WriteFileAtomic(const fs::path& file, std::span<const std::uint8_t> bytes) {
    using Result = FileResult<void>;
    // An empty path or one ending in a slash has no file name to write to.
    if (file.filename().empty())
        return Result::Failure("Cannot write " + Quoted(file) + ": not a file name");
    // A bare name such as "save.bin" has an empty parent, which open() would not accept as a
    // folder below.
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();

    fs::path temporary;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
        temporary = TemporaryName(file);
        // O_EXCL makes open fail if the name exists, so a leftover or another writer's file is
        // never overwritten. Only that failure, EEXIST, is worth another name; any other, such as
        // a missing folder, ends the loop at once. The process umask still narrows the 0666 mode.
        fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0 && errno != EEXIST) break;
    }
    if (fd.Get() < 0) {
        return Result::Failure("Cannot write " + Quoted(file) +
                               ": cannot create a temporary file in " + Quoted(folder) + ": " +
                               ErrnoText(errno));
    }

    // The error is passed in as a value because unlink may change errno before the message is
    // built.
    auto fail = [&](std::string_view step, int error) {
        ::unlink(temporary.c_str());
        return Result::Failure("Cannot write " + Quoted(file) + ": " + std::string(step) + ": " +
                               ErrnoText(error) + " (the old file is unchanged)");
    };
    if (int error = WriteAll(fd.Get(), bytes.data(), bytes.size()))
        return fail("write failed", error);
    // The data must reach the disk before the rename. Otherwise a power cut could leave the final
    // name pointing at an empty or partial file.
    if (::fsync(fd.Get()) != 0) return fail("flush to disk failed", errno);
    if (int error = fd.Close()) return fail("close failed", error);
    // rename swaps the name in one step, but only within one file system, which is why the
    // temporary file sits beside its target.
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return fail("replacing the file failed", errno);

    // The rename lives in the folder's entry table; without this a power cut can undo it.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0 || ::fsync(dir.Get()) != 0) {
        // The new content is in place and complete; only its survival of a power cut is unsure.
        Log::Warning("Wrote " + Quoted(file) +
                     " but could not flush its folder to disk: " + ErrnoText(errno));
    }
    return Result::Success();
}

FileResult<void> WriteFileAtomic(const fs::path& file, std::string_view text) {
    return WriteFileAtomic(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

FileResult<fs::path> ResolveAssetPath(std::string_view relativePath) {
    if (relativePath.empty()) return RefuseAsset(relativePath, "it is empty");
    // open() would stop at the NUL and name a different file than the one that was checked.
    if (relativePath.find('\0') != std::string_view::npos)
        return RefuseAsset(relativePath, "it contains a NUL byte");
    fs::path relative(relativePath);
    // Joining an absolute path to the root with / would drop the root altogether, so this must be
    // refused before full is built.
    if (relative.has_root_path()) return RefuseAsset(relativePath, "it is absolute");
    for (const fs::path& part : relative) {
        // Compares whole path parts: "a/../b" is refused, while a name that merely contains dots,
        // such as "a..b", is allowed.
        if (part == "..") return RefuseAsset(relativePath, "it contains \"..\"");
    }

    const fs::path root = Paths::AssetsFolder();
    fs::path full = root / relative;
    std::error_code ec;
    // An exact name wins before any search by stem. A folder also counts as existing here, and
    // reading it then fails in ReadWhole.
    if (fs::exists(full, ec)) return FileResult<fs::path>::Success(std::move(full));

    // Packaged resources are named without their extension.
    fs::path folder = full.parent_path();
    fs::path wanted = full.filename();
    std::vector<fs::path> matches;
    // The error_code forms keep the listing from throwing. A folder that is missing or cannot be
    // read ends the loop and is reported as no match.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // stem() removes only the last extension, so "notes.en.txt" is found as "notes.en" but not
        // as "notes".
        if (it->path().stem() == wanted && it->is_regular_file(ec)) matches.push_back(it->path());
    }
    // Folder order is unspecified; sorting makes the names in the ambiguity message come out the
    // same each time, for example "icon.jpg, icon.png".
    std::sort(matches.begin(), matches.end());
    if (matches.size() == 1) return FileResult<fs::path>::Success(std::move(matches.front()));
    if (matches.empty()) {
        return FileResult<fs::path>::Failure("No packaged asset " + QuotedInput(relativePath) +
                                             " in " + Quoted(root));
    }
    std::string names;
    for (const auto& match : matches)
        names += (names.empty() ? "" : ", ") + match.filename().string();
    return FileResult<fs::path>::Failure("Packaged asset " + QuotedInput(relativePath) +
                                         " is ambiguous: several files match (" + names + ")");
}

FileResult<Bytes> ReadAssetBytes(std::string_view relativePath) {
    auto path = ResolveAssetPath(relativePath);
    if (!path) return FileResult<Bytes>::Failure(path.Error());
    return ReadFileBytes(path.Value());
}

FileResult<std::string> ReadAssetText(std::string_view relativePath) {
    auto path = ResolveAssetPath(relativePath);
    if (!path) return FileResult<std::string>::Failure(path.Error());
    return ReadFileText(path.Value());
}

FileResult<Json> ReadAssetJson(std::string_view relativePath, std::string_view what) {
    auto text = ReadAssetText(relativePath);
    // A refused, missing or unreadable file keeps its own message; the "not valid JSON" wording is
    // used only when text was read and did not parse.
    if (!text) return FileResult<Json>::Failure(text.Error());
    JsonFault fault;
    auto json = ReadJson(text.Value(), &fault);
    if (!json) {
        return FileResult<Json>::Failure(std::string(what) + " '" + std::string(relativePath) +
                                         "' is not valid JSON: " + fault.Text());
    }
    return FileResult<Json>::Success(std::move(*json));
}

}  // namespace Engine
