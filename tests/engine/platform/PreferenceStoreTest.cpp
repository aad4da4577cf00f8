/*
 * Runs the preference store against real SQLite files: typed round trips, replacement, deletion,
 * process death, damaged or unusable files and the shared instance. Values travel as tagged
 * records, written by one helper and read back by another that returns an empty string on a match.
 * Stores are closed by leaving a scope before a second one reopens the file, so later reads come
 * from disk. Where a test needs a killed or unprivileged process, a forked child does the work and
 * reports by message, signal or exit code, and the parent then inspects the files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;
using Engine::Testing::ChildOutcome;
using Engine::Testing::RunInChild;
using Engine::Testing::Slurp;
using Engine::Testing::Spit;
using Engine::Testing::TempFolder;

namespace {

// None of the three defaults is ever stored by a test, so getting one back means the value was
// missing. A default of "" or 0 would be mistaken for the stored empty text or zero.
constexpr const char* DEFAULT_TEXT = "<default>";
constexpr int DEFAULT_INT = -77;
constexpr float DEFAULT_FLOAT = -7.5f;

enum class Type { text, integer, real };

// The type tag says which one of the three value fields counts; the others keep their empty or
// zero initial values.
struct Stored {
    Type type;
    std::string text;
    int integer = 0;
    float real = 0.0f;
};

Stored Text(std::string value) {
    return {Type::text, std::move(value)};
}
Stored Integer(int value) {
    return {Type::integer, {}, value};
}
Stored Real(float value) {
    return {Type::real, {}, 0, value};
}

// Passes on the store's own success flag. The final false is reached only by a tag outside the
// enum.
bool Set(PreferenceStore& store, const std::string& key, const Stored& value) {
    switch (value.type) {
        case Type::text:
            return store.SetString(key, value.text);
        case Type::integer:
            return store.SetInt(key, value.integer);
        case Type::real:
            return store.SetFloat(key, value.real);
    }
    return false;
}

// Plain == is wrong at two points: NaN never equals itself, and -0.0f equals 0.0f. Here two NaNs
// match, while -0.0f against 0.0f passes a == b but fails on the sign bit, so a store that dropped
// the sign is caught.
bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Reads `key` back with the getter of the value's type and describes any difference.
std::string Compare(const PreferenceStore& store, const std::string& key, const Stored& expected) {
    // An empty result means equal. Callers compare it with "", so a failed expectation prints the
    // key and the value that came back.
    switch (expected.type) {
        case Type::text: {
            std::string got = store.GetString(key, DEFAULT_TEXT);
            return got == expected.text ? "" : "key '" + key + "': got text '" + got + "'";
        }
        case Type::integer: {
            int got = store.GetInt(key, DEFAULT_INT);
            return got == expected.integer ? ""
                                           : "key '" + key + "': got int " + std::to_string(got);
        }
        case Type::real: {
            float got = store.GetFloat(key, DEFAULT_FLOAT);
            return SameFloat(got, expected.real)
                       ? ""
                       : "key '" + key + "': got float " + std::to_string(got);
        }
    }
    return "bad type";
}

struct Entry {
    std::string key;
    Stored value;
};

// clang-format off
// Keys and values that would break a store that pasted them into SQL or cut them at a NUL.
const std::vector<Entry> ROUND_TRIPS = {
    {"CurrentLevelId", Text("0_1_2")},
    {"empty text", Text("")},
    {"unicode", Text("ni\xC3\xB1o \xE4\xB8\xAD\xE6\x96\x87 \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA")},
    {"embedded NUL", Text(std::string("a\0b", 3))},
    {"injection value", Text("'); DROP TABLE preferences; --")},
    {"key with 'quotes' and \"double\" ; --", Integer(5)},
    {"", Integer(42)},
    {std::string("key\0tail", 8), Integer(8)},
    {"int max", Integer(std::numeric_limits<int>::max())},
    {"int min", Integer(std::numeric_limits<int>::min())},
    {"zero", Integer(0)},
    {"float", Real(0.1f)},
    {"negative zero", Real(-0.0f)},
    {"infinity", Real(std::numeric_limits<float>::infinity())},
    {"nan", Real(std::numeric_limits<float>::quiet_NaN())},
    {"denormal", Real(std::numeric_limits<float>::denorm_min())},
    {"float max", Real(std::numeric_limits<float>::max())},
};
// clang-format on

class PreferenceStoreTest : public ::testing::Test {
protected:
    // The fixture only names the path; the file does not exist until a test puts something there.
    fs::path File() const { return folder_ / "prefs.sqlite"; }
    TempFolder folder_;
};

TEST_F(PreferenceStoreTest, ValuesRoundTripAndSurviveReopening) {
    {
        PreferenceStore store(File());
        // An in-memory fallback would also pass the reads in this scope, so it is ruled out first.
        ASSERT_FALSE(store.InMemory());
        for (const auto& entry : ROUND_TRIPS)
            ASSERT_TRUE(Set(store, entry.key, entry.value)) << entry.key;
        // Reading starts only after the last write, so an entry that overwrote another one would
        // show up.
        for (const auto& entry : ROUND_TRIPS) EXPECT_EQ(Compare(store, entry.key, entry.value), "");
    }
    PreferenceStore reopened(File());
    for (const auto& entry : ROUND_TRIPS)
        EXPECT_EQ(Compare(reopened, entry.key, entry.value), "") << "after reopening";
    // The key with a NUL is its own key, not "key".
    EXPECT_FALSE(reopened.HasKey("key"));
}

TEST_F(PreferenceStoreTest, MissingKeysGiveTheDefault) {
    PreferenceStore store(File());
    EXPECT_EQ(store.GetString("missing", DEFAULT_TEXT), DEFAULT_TEXT);
    EXPECT_EQ(store.GetInt("missing", DEFAULT_INT), DEFAULT_INT);
    EXPECT_EQ(store.GetFloat("missing", DEFAULT_FLOAT), DEFAULT_FLOAT);
    // Without a default argument the getters fall back to "", 0 and 0.0f.
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_FALSE(store.HasKey("missing"));
}

// A value read with the getter of another type reads as missing; only its own getter sees it.
TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault) {
    PreferenceStore store(File());
    const std::vector<Stored> stored = {Text("3"), Integer(3), Real(3.0f)};
    for (const auto& value : stored) {
        // The same key is reused, so each pass also checks that the previous type is gone: once
        // Integer(3) is stored, the text "3" from the first pass must not come back.
        ASSERT_TRUE(Set(store, "key", value));
        SCOPED_TRACE("stored type " + std::to_string(static_cast<int>(value.type)));
        // No conversion is allowed between types. With Integer(3) stored, GetString gives
        // "<default>" and not "3", and GetFloat gives -7.5 and not 3.0.
        EXPECT_EQ(store.GetString("key", DEFAULT_TEXT),
                  value.type == Type::text ? "3" : DEFAULT_TEXT);
        EXPECT_EQ(store.GetInt("key", DEFAULT_INT), value.type == Type::integer ? 3 : DEFAULT_INT);
        EXPECT_EQ(store.GetFloat("key", DEFAULT_FLOAT),
                  value.type == Type::real ? 3.0f : DEFAULT_FLOAT);
        EXPECT_TRUE(store.HasKey("key"));
    }
}

TEST_F(PreferenceStoreTest, SettingAgainReplacesValueAndType) {
    {
        PreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("tries_Level 1", 1));
        ASSERT_TRUE(store.SetInt("tries_Level 1", 2));
        EXPECT_EQ(store.GetInt("tries_Level 1", DEFAULT_INT), 2);
        // Storing text under an integer key replaces the entry; the old 2 must not remain readable
        // through GetInt.
        ASSERT_TRUE(store.SetString("tries_Level 1", "two"));
        EXPECT_EQ(store.GetInt("tries_Level 1", DEFAULT_INT), DEFAULT_INT);
        EXPECT_EQ(store.GetString("tries_Level 1", DEFAULT_TEXT), "two");
    }
    PreferenceStore reopened(File());
    EXPECT_EQ(reopened.GetString("tries_Level 1", DEFAULT_TEXT), "two");
    EXPECT_EQ(reopened.GetInt("tries_Level 1", DEFAULT_INT), DEFAULT_INT);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        PreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("a", 1));
        ASSERT_TRUE(store.SetString("b", "2"));
        ASSERT_TRUE(store.SetFloat("c", 3.0f));
        EXPECT_TRUE(store.DeleteKey("a"));
        // Deleting a key that does not exist counts as success.
        EXPECT_TRUE(store.DeleteKey("never there"));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("a", DEFAULT_INT), DEFAULT_INT);
        EXPECT_TRUE(store.HasKey("b"));
    }
    {
        // This second store proves that the single delete reached the file, then clears the rest
        // for the third one to check.
        PreferenceStore store(File());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetString("b", DEFAULT_TEXT), "2");
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_FALSE(store.HasKey("c"));
        ASSERT_TRUE(store.SetInt("after", 1));  // still usable after clearing
    }
    PreferenceStore reopened(File());
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_FALSE(reopened.HasKey("c"));
    EXPECT_EQ(reopened.GetInt("after", DEFAULT_INT), 1);
}

// The child dies the instant its last set returns: no destructor, no close, no flush.
TEST_F(PreferenceStoreTest, ValuesSurviveAProcessKilledRightAfterTheSet) {
    // An expectedSignal of 0 means the child ends by a normal exit with code 0 instead of by a
    // signal.
    struct Ending {
        const char* name;
        std::function<void()> die;
        int expectedSignal;
    };
    const std::vector<Ending> endings = {
        {"SIGKILL", [] { raise(SIGKILL); }, SIGKILL},
        {"_exit", [] { _exit(0); }, 0},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        TempFolder folder;
        fs::path file = folder / "prefs.sqlite";
        {
            // The seed gives the child something to overwrite and something to delete, so the test
            // covers updates and removals as well as new keys.
            PreferenceStore seed(file);
            ASSERT_TRUE(seed.SetInt("CurrentLevelIdx", 1));
            ASSERT_TRUE(seed.SetInt("removed", 1));
        }
        // A reader that has the file open while the child writes must see the child's values.
        std::optional<PreferenceStore> openAllAlong;
        // RunInChild holds the child until the second callback has finished in the parent. The
        // reader therefore has the file open and has seen 1 before the child's first write, and
        // its SQLite connection, opened after the fork, is not shared with the child.
        ChildOutcome child = RunInChild(
            [&]() -> std::string {
                PreferenceStore store(file);
                if (store.InMemory()) return "the child could not open the store";
                // The chain stops at the first failure. The update of CurrentLevelIdx comes last,
                // so it is the write closest to the death of the process.
                bool ok = store.SetString("CurrentLevelId", "0_1_2") &&
                          store.SetFloat("MAX_LTV", 0.25f) && store.SetInt("Game Completed", 1) &&
                          store.DeleteKey("removed") && store.SetInt("CurrentLevelIdx", 2);
                if (!ok) return "a set failed in the child";
                // Does not return when the ending works; otherwise the text below reaches the
                // parent as a failure message.
                ending.die();
                return "still alive";
            },
            [&] {
                openAllAlong.emplace(file);
                EXPECT_EQ(openAllAlong->GetInt("CurrentLevelIdx", DEFAULT_INT), 1);
            });
        ASSERT_TRUE(openAllAlong.has_value());
        // A child that dies inside its body never gets to send a message, so empty is expected
        // here. The signal or exit code below then confirms that it died in the intended way.
        ASSERT_EQ(child.message, "");
        if (ending.expectedSignal) {
            ASSERT_EQ(child.signal, ending.expectedSignal);
        } else {
            ASSERT_TRUE(child.exited);
            ASSERT_EQ(child.exitCode, 0);
        }

        // This store already read 1 for the key, so getting 2 shows that it does not answer from a
        // stale copy.
        EXPECT_EQ(openAllAlong->GetInt("CurrentLevelIdx", DEFAULT_INT), 2);
        EXPECT_EQ(openAllAlong->GetString("CurrentLevelId", DEFAULT_TEXT), "0_1_2");

        // Opened while the long-lived reader still holds the file, so recovery after the kill must
        // work beside another open connection.
        PreferenceStore reopened(file);
        EXPECT_FALSE(reopened.InMemory());
        EXPECT_EQ(reopened.GetString("CurrentLevelId", DEFAULT_TEXT), "0_1_2");
        EXPECT_EQ(reopened.GetFloat("MAX_LTV", DEFAULT_FLOAT), 0.25f);
        EXPECT_EQ(reopened.GetInt("Game Completed", DEFAULT_INT), 1);
        EXPECT_EQ(reopened.GetInt("CurrentLevelIdx", DEFAULT_INT), 2);
        EXPECT_FALSE(reopened.HasKey("removed"));
    }
}

// Builds a real store with enough rows to span several pages, closed cleanly.
void FillStore(const fs::path& file) {
    PreferenceStore store(file);
    // 300 values of 100 bytes make at least 30,000 bytes, well over the three 4096-byte blocks the
    // damage case asks for. The letter depends on the index: "key 1" holds 100 times 'b', which a
    // later test relies on.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(store.SetString("key " + std::to_string(i),
                                    std::string(100, static_cast<char>('a' + i % 26))));
    }
}

TEST_F(PreferenceStoreTest, ACorruptFileIsMovedAsideAndAFreshStoreTakesOver) {
    struct Damage {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Damage> damages = {
        {"not a database", [](const fs::path& file) { Spit(file, std::string(8192, 'x')); }},
        {"damaged page",
         [](const fs::path& file) {
             FillStore(file);
             std::string bytes = Slurp(file);
             // The loop below overwrites bytes 4096 to 4159, so the file must reach past them.
             // Indexing beyond the end of the string would be undefined.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Clobber the second page (the table's first b-tree page) but keep the header.
             for (size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xff';
             Spit(file, bytes);
         }},
        {"another program's database",
         [](const fs::path& file) {
             // This is a well-formed SQLite file whose preferences table has other columns, so it
             // opens without complaint and only a look at its structure can tell it apart.
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db,
                          "CREATE TABLE preferences (a, b); INSERT INTO preferences VALUES (1, 2);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempFolder folder;
        fs::path file = folder / "prefs.sqlite";
        damage.make(file);
        // A failed ASSERT inside the callback or FillStore leaves only that function, so the test
        // has to stop itself here.
        if (HasFatalFailure()) return;
        // Taken before the store touches the file, as the reference for the byte comparison
        // further down.
        const std::string original = Slurp(file);

        // Lives until the end of the pass, so the count at the bottom covers both the recovery and
        // the later reopening.
        LogCapture log;
        {
            PreferenceStore store(file);
            EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
            EXPECT_TRUE(log.Contains(LogLevel::error, file.string())) << log.Dump();
            EXPECT_TRUE(log.Contains(LogLevel::error, "corrupt")) << log.Dump();
            EXPECT_FALSE(store.InMemory());
            // In the damaged page case the old file did hold "key 1". The default here shows that
            // the new store starts empty and salvages nothing.
            EXPECT_EQ(store.GetString("key 1", DEFAULT_TEXT), DEFAULT_TEXT);
            ASSERT_TRUE(store.SetInt("after", 7));
        }

        // The user's file is kept, byte for byte, under a new name.
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            std::string name = entry.path().filename().string();
            // SQLite's companion files may sit beside the moved file under the same prefix. They
            // are skipped so that exactly one main file is counted.
            if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of the failure output.
        EXPECT_TRUE(Slurp(aside.front()) == original)
            << "the moved file differs from the user's file";
        EXPECT_TRUE(log.Contains(LogLevel::error, aside.front().filename().string())) << log.Dump();

        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("after", DEFAULT_INT), 7);
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << "the fresh file must open quietly\n"
                                                  << log.Dump();
    }
}

// Files the store cannot open or write are left exactly as they are; the run goes on in memory.
TEST_F(PreferenceStoreTest, AnUnusableFileIsLeftAloneAndTheStoreWorksInMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool keepsStoredValues;  // the file could still be read
    };
    const std::vector<Case> cases = {
        {"a folder in the way", [](const fs::path& file) { fs::create_directory(file); }, false},
        {"no permission to read",
         [](const fs::path& file) {
             FillStore(file);
             // Permissions are changed only after FillStore has closed its store; the file could
             // not be filled otherwise.
             fs::permissions(file, fs::perms::none);
         },
         false},
        {"read-only file",
         [](const fs::path& file) {
             FillStore(file);
             fs::permissions(
                 file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::path file = folder / "prefs.sqlite";
        c.make(file);
        if (HasFatalFailure()) return;
        // Read-only folder for the unprivileged child, so nothing else can be created there either.
        Engine::Testing::OpenForReading(folder.Path());
        const bool isFolder = fs::is_directory(file);
        const std::string before = isFolder ? "" : Slurp(file);

        // Dropping root cannot be undone in a process, so it happens in a child and the parent
        // keeps the rights it needs for the checks afterwards.
        ChildOutcome child = RunInChild([&]() -> std::string {
            if (std::string error = Engine::Testing::DropPrivileges(); !error.empty()) return error;
            LogCapture log;
            // The child has its own copy of the log settings, so there is nothing to switch back
            // on.
            Engine::Log::SetConsoleEnabled(false);
            PreferenceStore store(file);
            if (!store.InMemory()) return "expected the store to work in memory";
            // One error must both name the file and mention the memory fallback; a second error,
            // even a correct one, fails the case.
            if (log.Count(LogLevel::error) != 1 || !log.Contains(LogLevel::error, file.string()) ||
                !log.Contains(LogLevel::error, "in memory")) {
                return "expected one error naming the file and saying 'in memory', got:\n" +
                       log.Dump();
            }
            std::string stored = store.GetString("key 1", DEFAULT_TEXT);
            // "key 1" was filled with 'a' + 1, so 100 times 'b'. The check works both ways: a
            // readable file must yield that text, and a folder or unreadable file must not.
            if (c.keepsStoredValues != (stored == std::string(100, 'b')))
                return "stored values: got '" + stored + "'";
            // Although the file cannot be written, sets must succeed and be readable for the rest
            // of the run.
            if (!store.SetInt("new", 3) || store.GetInt("new", DEFAULT_INT) != 3)
                return "memory store lost a value";
            // In the read-only case this removes a value that came from the file, so the deletion
            // has to hide it in memory; in the other cases the key is already absent and deletion
            // still succeeds.
            if (!store.DeleteKey("key 1") || store.HasKey("key 1"))
                return "memory store cannot delete";
            return "";
        });
        EXPECT_EQ(child.message, "");
        // An empty message alone would also fit a child that crashed, so the clean exit is checked
        // separately.
        EXPECT_TRUE(child.exited && child.exitCode == 0) << "signal " << child.signal;

        EXPECT_EQ(fs::is_directory(file), isFolder);
        if (!isFolder) {
            fs::permissions(file, fs::perms::owner_read);
            EXPECT_TRUE(Slurp(file) == before) << "the unusable file was changed";
        }
        // The name must stand alone: no journal files, no temporary copy and nothing moved aside
        // as in the corrupt case.
        EXPECT_EQ(Engine::Testing::Listing(folder.Path()),
                  std::vector<std::string>{"prefs.sqlite"});
    }
}

// The usual state after a killed run: the last values are in the write-ahead log, not yet in
// the main file. A read-only folder must still give them (from a private copy), and leave the
// files as they were.
TEST_F(PreferenceStoreTest, AReadOnlyFolderAfterAKilledRunReadsWhatTheLogHolds) {
    TempFolder folder;
    fs::path file = folder / "prefs.sqlite";
    {
        // These values are written and their store closed before the killed run, so the level
        // stored here is an older one than the log will hold.
        PreferenceStore seed(file);
        ASSERT_TRUE(seed.SetString("CurrentLevelId", "0_0_1"));
        ASSERT_TRUE(seed.SetInt("kept", 7));
    }
    ChildOutcome killed = RunInChild([&]() -> std::string {
        PreferenceStore store(file);
        if (!store.SetString("CurrentLevelId", "0_2_1") || !store.SetInt("Game Completed", 1))
            return "a set failed in the child";
        // The store is still open at this point. Its destructor would close the database and could
        // fold the log into the main file, leaving nothing to test.
        raise(SIGKILL);
        return "still alive";
    });
    ASSERT_EQ(killed.signal, SIGKILL) << killed.message;
    // The rest of the test means nothing without a log file, so its absence stops the test here.
    ASSERT_TRUE(fs::exists(file.string() + "-wal")) << "the killed run left its log";
    Engine::Testing::OpenForReading(folder.Path());
    // Names and contents are recorded after the kill, with the log present, and compared once the
    // reader is done.
    const std::vector<std::string> listing = Engine::Testing::Listing(folder.Path());
    const std::string mainBefore = Slurp(file), logBefore = Slurp(file.string() + "-wal");

    ChildOutcome reader = RunInChild([&]() -> std::string {
        if (std::string error = Engine::Testing::DropPrivileges(); !error.empty()) return error;
        LogCapture log;
        Engine::Log::SetConsoleEnabled(false);
        PreferenceStore store(file);
        if (!store.InMemory()) return "expected the store to work in memory";
        if (!log.Contains(LogLevel::error, "its saved values are read")) return "log:\n" + log.Dump();
        // Tells the two sources apart: "0_0_1" would mean that only the main file was read,
        // "0_2_1" that the log was applied too.
        std::string level = store.GetString("CurrentLevelId", DEFAULT_TEXT);
        if (level != "0_2_1") return "CurrentLevelId: got '" + level + "', the log holds '0_2_1'";
        if (store.GetInt("Game Completed", DEFAULT_INT) != 1) return "Game Completed was lost";
        // Written only by the seed, so it shows that applying the log did not cost the older data.
        if (store.GetInt("kept", DEFAULT_INT) != 7) return "a value of the main file was lost";
        return "";
    });
    EXPECT_EQ(reader.message, "");
    EXPECT_TRUE(reader.exited && reader.exitCode == 0) << "signal " << reader.signal;
    // Equal listings also mean that the private copy was not placed in this folder.
    EXPECT_EQ(Engine::Testing::Listing(folder.Path()), listing);
    EXPECT_TRUE(Slurp(file) == mainBefore && Slurp(file.string() + "-wal") == logBefore) << "the files were changed";
}

TEST_F(PreferenceStoreTest, AStoreThatIsASymlinkLoopIsReportedAsOne) {
    // The first link points at a name that does not exist yet, which is allowed. The second closes
    // the circle, prefs.sqlite to other and back, so resolving either one fails.
    fs::create_symlink(folder_ / "other", File());
    fs::create_symlink(File(), folder_ / "other");
    LogCapture log;
    // Unlike in the child processes, this setting belongs to the test process itself, so it is
    // switched back on right after the store has been opened.
    Engine::Log::SetConsoleEnabled(false);
    PreferenceStore store(File());
    Engine::Log::SetConsoleEnabled(true);
    EXPECT_TRUE(store.InMemory());
    EXPECT_EQ(log.Count(LogLevel::error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "Too many levels of symbolic links")) << log.Dump();
    // A loop must not be reported as a missing file, since both links do exist.
    EXPECT_FALSE(log.Contains(LogLevel::error, "No such file")) << log.Dump();
    // is_symlink looks at the link itself without following it, so it works even inside a loop.
    EXPECT_TRUE(fs::is_symlink(File()) && fs::is_symlink(folder_ / "other")) << "the links were changed";
}

TEST_F(PreferenceStoreTest, SharedStoreLivesInThePersistentDataFolder) {
    fs::path dataFolder = folder_ / "data" / "nested";
    Engine::Paths::SetPersistentDataFolder(dataFolder);
    // Drops any shared store opened earlier, so that the next Shared call opens one in the folder
    // just set.
    PreferenceStore::CloseShared();
    EXPECT_EQ(PreferenceStore::DefaultFile(), dataFolder / "prefs.sqlite");

    // Neither "data" nor "nested" exists yet, so the first use has to create the folders as well
    // as the file.
    ASSERT_TRUE(PreferenceStore::Shared().SetString("language", "10"));
    EXPECT_EQ(PreferenceStore::Shared().File(), dataFolder / "prefs.sqlite");
    EXPECT_TRUE(fs::is_regular_file(dataFolder / "prefs.sqlite"));
    // Closing in between forces the next Shared call to reopen the file, so "10" has to come from
    // disk.
    PreferenceStore::CloseShared();
    EXPECT_EQ(PreferenceStore::Shared().GetString("language", DEFAULT_TEXT), "10");

    // The shared store and the folder setting outlive this test, and this fixture has no TearDown.
    // Both are reset here, before the temporary folder is deleted, so that later tests do not
    // inherit a path that is gone.
    PreferenceStore::CloseShared();
    Engine::Paths::SetPersistentDataFolder({});
}

}  // namespace
