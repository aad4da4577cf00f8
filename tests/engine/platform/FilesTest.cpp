/*
 * Checks reading and atomic writing of files, then the lookup of packaged assets by relative path.
 * Each test works in a temporary folder of its own, and failures are judged by the error text as
 * well as by what is left on disk. Writes that need lowered limits or privileges run in a child
 * process, so the test process keeps its own. The asset tests set a process-wide assets folder and
 * reset it afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using Engine::Bytes;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Testing::ChildOutcome;
using Engine::Testing::Listing;
using Engine::Testing::RunInChild;
using Engine::Testing::Slurp;
using Engine::Testing::Spit;
using Engine::Testing::TempFolder;

namespace {

// Holds 768 bytes, each value three times, so zero bytes, line ends and bytes that are not valid
// UTF-8 all have to survive the round trip.
Bytes AllByteValues() {
    Bytes bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

TEST(Files, WriteThenReadGivesBackEveryByte) {
    TempFolder folder;
    const Bytes bytes = AllByteValues();
    auto written = Engine::WriteFileAtomic(folder / "game.bin", bytes);
    ASSERT_TRUE(written) << written.Error();

    auto read = Engine::ReadFileBytes(folder / "game.bin");
    ASSERT_TRUE(read) << read.Error();
    EXPECT_TRUE(read.Value() == bytes);

    // An empty file is a valid result and must not be mistaken for a failed read or write.
    auto empty = Engine::WriteFileAtomic(folder / "empty.bin", Bytes{});
    ASSERT_TRUE(empty) << empty.Error();
    auto readEmpty = Engine::ReadFileBytes(folder / "empty.bin");
    ASSERT_TRUE(readEmpty) << readEmpty.Error();
    EXPECT_TRUE(readEmpty.Value().empty());
}

TEST(Files, ReadFileTextDropsOnlyALeadingByteOrderMark) {
    TempFolder folder;
    // The second mark sits at the start of a line, yet it is content and has to stay. A hex escape
    // in a literal runs on for as long as hex digits follow, so text placed right after a mark
    // must not begin with one; K and i do not.
    const std::string withMark = "\xEF\xBB\xBFKey,EN,SP\n\xEF\xBB\xBFinside";
    ASSERT_TRUE(Engine::WriteFileAtomic(folder / "table.csv", withMark));

    auto text = Engine::ReadFileText(folder / "table.csv");
    ASSERT_TRUE(text) << text.Error();
    EXPECT_EQ(text.Value(), "Key,EN,SP\n\xEF\xBB\xBFinside");
    auto bytes = Engine::ReadFileBytes(folder / "table.csv");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.Value().size(), withMark.size()) << "bytes are never altered";
}

TEST(Files, ReadFailuresNameTheFileAndTheCause) {
    TempFolder folder;
    struct Case {
        const char* name;
        fs::path file;
        const char* cause;
    };
    fs::create_directory(folder / "Textures");
    const std::vector<Case> cases = {
        {"missing", folder / "save.bin", "No such file or directory"},
        {"folder", folder / "Textures", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Engine::ReadFileBytes(c.file);
        ASSERT_FALSE(bytes);
        EXPECT_NE(bytes.Error().find(c.file.string()), std::string::npos) << bytes.Error();
        EXPECT_NE(bytes.Error().find(c.cause), std::string::npos) << bytes.Error();
        auto text = Engine::ReadFileText(c.file);
        ASSERT_FALSE(text);
        // Both readers have to give the same message, so callers see one wording whichever they
        // use.
        EXPECT_EQ(text.Error(), bytes.Error());
    }
}

TEST(Files, WriteFileAtomicReplacesTheWholeFileAndLeavesNothingBehind) {
    TempFolder folder;
    const fs::path file = folder / "save.bin";
    Spit(file, std::string(10000, 'o'));
    ASSERT_TRUE(Engine::WriteFileAtomic(file, std::string_view("short")));
    EXPECT_EQ(Slurp(file), "short") << "no tail of the longer old content may remain";
    // A temporary file left in the folder would show up as a second entry here.
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"save.bin"});

    // A relative name lands in the current folder.
    fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the assertion,
    // which could otherwise leave the test early and strand later tests there.
    fs::current_path(folder.Path());
    auto relative = Engine::WriteFileAtomic("relative.bin", std::string_view("r"));
    fs::current_path(previous);
    ASSERT_TRUE(relative) << relative.Error();
    EXPECT_EQ(Slurp(folder / "relative.bin"), "r");
}

// Each way a write can fail part way must leave the old file exactly as it was and remove the
// temporary file.
TEST(Files, AFailedWriteLeavesTheOldFileIntact) {
    const std::string OLD = "old complete content";
    // At 4 MiB this is far above the 64 KiB limit of the first case, so that write is sure to be
    // cut off part way.
    const Bytes BIG(4 * 1024 * 1024, 0x5a);
    struct Case {
        const char* name;
        // Prepares the folder and returns the file to write.
        std::function<fs::path(const fs::path& folder, const fs::path& file)> prepare;
        // When set, the write runs in a child that first calls this (to change its limits or
        // privileges); it returns an error text or "".
        std::function<std::string()> inChild;
        const char* cause;
    };
    const auto keepFile = [](const fs::path&, const fs::path& file) { return file; };
    const std::vector<Case> cases = {
        {"disk fills up midway", keepFile,
         []() -> std::string {
             // Writes past this size fail with EFBIG, after part of the data went out.
             signal(SIGXFSZ, SIG_IGN);
             // The limit also binds the process that sets it for good unless it is privileged, as
             // the hard limit is lowered too; hence the child.
             rlimit limit{64 * 1024, 64 * 1024};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "setrlimit failed";
         },
         "write failed"},
        {"target is a folder",
         [&](const fs::path& folder, const fs::path&) {
             // A file cannot be renamed over a folder, so this fails at the last step, when the
             // new data is already written and the temporary file has to be removed. The file
             // inside shows that the folder's content was not touched.
             fs::create_directory(folder / "Textures");
             Spit(folder / "Textures" / "keep", OLD);
             return folder / "Textures";
         },
         nullptr, "replacing the file failed"},
        {"folder is read-only",
         [](const fs::path& folder, const fs::path& file) {
             Engine::Testing::OpenForReading(folder);
             // The file itself stays writable, so the failure can only come from the folder, where
             // no new file may be created. Root passes over such permissions, which is why
             // privileges are dropped first.
             fs::permissions(file, fs::perms::all);
             return file;
         },
         Engine::Testing::DropPrivileges, "cannot create a temporary file"},
        {"folder is missing",
         [](const fs::path& folder, const fs::path&) {
             return folder / "Textures" / "dog_Texture Slot";
         },
         nullptr, "cannot create a temporary file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder / "game.bin";
        Spit(file, OLD);
        const fs::path target = c.prepare(folder.Path(), file);
        std::string error;
        if (c.inChild) {
            // A failed assertion in the child would not reach the parent, so the outcome comes
            // back as text. The prefix "error: " tells the expected write failure from a failed
            // setup or an unexpected success, and its 7 characters are cut off below.
            ChildOutcome child = RunInChild([&]() -> std::string {
                if (std::string failure = c.inChild(); !failure.empty()) return failure;
                auto result = Engine::WriteFileAtomic(target, BIG);
                return result ? std::string("it succeeded") : "error: " + result.Error();
            });
            ASSERT_TRUE(child.message.starts_with("error: ")) << child.message;
            error = child.message.substr(7);
        } else {
            auto result = Engine::WriteFileAtomic(target, BIG);
            ASSERT_FALSE(result) << "the write must fail";
            error = result.Error();
        }
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(Slurp(file), OLD);
        // Gives the owner full rights again after the read-only case, so that the folder can be
        // listed and cleaned up.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        std::vector<std::string> left = Listing(folder.Path());
        EXPECT_TRUE(left == std::vector<std::string>{"game.bin"} ||
                    left == (std::vector<std::string>{"Textures", "game.bin"}))
            << "temporary files left behind: " << ::testing::PrintToString(left);
        if (fs::exists(folder / "Textures" / "keep")) {
            EXPECT_EQ(Slurp(folder / "Textures" / "keep"), OLD);
        }
    }
}

// A writer killed at arbitrary moments: the file always holds one complete version.
TEST(Files, AKilledWriterNeverLeavesHalfAFile) {
    TempFolder folder;
    const fs::path file = folder / "tracking.bin";
    // The versions differ in both length and letter, so a cut-off or mixed file equals neither of
    // them.
    const std::string versionA(512 * 1024, 'a');
    const std::string versionB(256 * 1024, 'b');
    ASSERT_TRUE(Engine::WriteFileAtomic(file, versionA));

    for (int round = 0; round < 12; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // The first write of each child is versionB, so the very first round already replaces
            // the starting content.
            for (int i = 0;; ++i) {
                auto result = Engine::WriteFileAtomic(file, i % 2 ? versionA : versionB);
                // Leaves at once, without running the exit handlers and buffers copied from the
                // test process.
                if (!result) _exit(1);
            }
        }
        // The delay grows from 0.3 ms to 8 ms over the 12 rounds, so the kill lands at different
        // points of the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + round * 700));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // The child has to be still writing when it is killed. An exit of its own, with status 1,
        // would mean that a write was refused and the round proved nothing. Waiting for it also
        // ensures that it no longer touches the file when the content is read.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: a write failed";

        std::string content = Slurp(file);
        ASSERT_TRUE(content == versionA || content == versionB)
            << "round " << round << ": the file holds " << content.size()
            << " bytes of neither version";
    }
}

// Builds a small assets folder inside a temporary one, so that a path climbing one level up still
// finds a real file to reach for.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = folder_ / "content";
        fs::create_directories(assets_ / "Config");
        fs::create_directories(assets_ / "models");
        fs::create_directories(assets_ / "twice");
        Spit(assets_ / "Config" / "data.bin", "config");
        Spit(assets_ / "models" / "model_middle.tflite", "model");
        Spit(assets_ / "twice" / "table.csv", "1");
        // Shares its name with the .csv file apart from the extension, which makes "twice/table"
        // ambiguous.
        Spit(assets_ / "twice" / "table.txt", "2");
        Spit(assets_ / "cp_def.bin", "\xEF\xBB\xBF{}");
        // A file beside the assets folder that outside input must never reach.
        Spit(folder_ / "secret", "secret");
        Engine::Paths::SetAssetsFolder(assets_);
    }
    void TearDown() override { Engine::Paths::SetAssetsFolder({}); }

    TempFolder folder_;
    fs::path assets_;
};

TEST_F(AssetsTest, RelativePathsInsideTheFolderAreRead) {
    struct Case {
        std::string path;
        std::string content;
    };
    // Dots and doubled slashes are accepted as long as the path stays inside. A name may leave out
    // its extension when just one file fits, and giving it in full settles the choice where two
    // do.
    const std::vector<Case> cases = {
        {"Config/data.bin", "config"},
        {"./Config/data.bin", "config"},
        {"Config//data.bin", "config"},
        {"models/model_middle", "model"},  // resources are named without their extension
        {"models/model_middle.tflite", "model"},
        {"twice/table.csv", "1"},
    };
    for (const auto& c : cases) {
        auto bytes = Engine::ReadAssetBytes(c.path);
        ASSERT_TRUE(bytes) << c.path << ": " << bytes.Error();
        EXPECT_EQ(std::string(bytes.Value().begin(), bytes.Value().end()), c.content) << c.path;
    }
    auto text = Engine::ReadAssetText("cp_def.bin");
    ASSERT_TRUE(text) << text.Error();
    EXPECT_EQ(text.Value(), "{}");
}

TEST_F(AssetsTest, PathsThatLeaveTheFolderAreRefusedAndLogged) {
    // Covers the empty path, absolute paths, climbing out directly or after entering a folder, and
    // the assets folder itself. The entry with a zero byte needs its length of 29 (15 + 1 + 13),
    // since a string built from a plain literal would end at that byte and look like a valid path.
    const std::vector<std::string> refused = {
        "",
        "/etc/passwd",
        (folder_ / "secret").string(),
        "../secret",
        "..",
        "Config/../../secret",
        "Config/..",
        "./../secret",
        std::string("Config/data.bin\0/../../secret", 29),
        "../\nforged log line",
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(::testing::PrintToString(path));
        // A new capture for each path, so the count of one error below belongs to that path alone.
        LogCapture log;
        auto bytes = Engine::ReadAssetBytes(path);
        ASSERT_FALSE(bytes);
        EXPECT_NE(bytes.Error().find("Refused asset path"), std::string::npos) << bytes.Error();
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(LogLevel::error, "Refused asset path")) << log.Dump();
        for (const auto& record : log.Records()) {
            // The last path holds a line break; written out raw, it would make one record look
            // like two.
            EXPECT_EQ(record.text.find('\n'), std::string::npos)
                << "input must not break the log line";
        }
    }
}

TEST_F(AssetsTest, MissingAndAmbiguousAssetsAreErrors) {
    auto missing = Engine::ReadAssetBytes("Config/nothing.bin");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("No packaged asset \"Config/nothing.bin\""), std::string::npos)
        << missing.Error();
    // The message also gives the folder that was searched, which helps when the assets folder
    // itself is set wrongly.
    EXPECT_NE(missing.Error().find(assets_.string()), std::string::npos) << missing.Error();

    auto ambiguous = Engine::ReadAssetBytes("twice/table");
    ASSERT_FALSE(ambiguous);
    // Both candidates are listed in name order and neither is picked, so the result does not
    // depend on the order in which the file system returns them.
    EXPECT_NE(ambiguous.Error().find("table.csv, table.txt"), std::string::npos)
        << ambiguous.Error();
}

}  // namespace
