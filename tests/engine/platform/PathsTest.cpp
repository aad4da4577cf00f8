/*
 * Checks how the engine picks its persistent data folder and its assets folder: defaults from the
 * environment, explicit overrides, creation on first use and the log entry when creation fails.
 * The settings are static and shared by the process, so the fixture names the application before a
 * test and clears all three settings after it. Environment changes go through a scoped guard that
 * undoes them, and folders that get created lie inside a temporary folder owned by the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Paths;
using Engine::Testing::Spit;
using Engine::Testing::TempFolder;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value must be copied before setenv or unsetenv runs, because the pointer from
        // getenv may not survive a change to the environment.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null and "" are different requests: null removes the variable, while "" leaves it set
        // but empty.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    // Empty means the variable did not exist, so the destructor removes it instead of leaving it
    // set to "".
    std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
protected:
    // The application names its folder; the engine knows no game.
    void SetUp() override { Paths::SetApplicationName("testgame"); }
    void TearDown() override {
        Paths::SetApplicationName({});
        Paths::SetPersistentDataFolder({});
        Paths::SetAssetsFolder({});
    }
    TempFolder folder_;
};

TEST_F(PathsTest, DefaultDataFolderFollowsTheXdgRules) {
    struct Case {
        const char* name;
        const char* xdgDataHome;
        fs::path expected;
    };
    const fs::path home = folder_ / "home";
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME set", "/srv/data", "/srv/data/testgame"},
        {"XDG_DATA_HOME unset", nullptr, home / ".local/share/testgame"},
        {"XDG_DATA_HOME empty", "", home / ".local/share/testgame"},
        {"XDG_DATA_HOME relative is ignored", "relative/data", home / ".local/share/testgame"},
    };
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& c : cases) {
        // The guard ends with each pass, so one case's value cannot leak into the next.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(Paths::DefaultPersistentDataFolder(), c.expected) << c.name;
    }
    // Unnamed, the folder is named after the program.
    Paths::SetApplicationName({});
    EXPECT_EQ(Paths::DefaultPersistentDataFolder().filename(), fs::read_symlink("/proc/self/exe").filename());
}

TEST_F(PathsTest, DataFolderIsCreatedOnFirstUse) {
    const fs::path data = folder_ / "xdg" / "testgame";
    ScopedEnv xdg("XDG_DATA_HOME", (folder_ / "xdg").c_str());
    Paths::SetPersistentDataFolder({});
    // Neither naming the folder nor resetting the setting may create it; the getter call below is
    // what does.
    ASSERT_FALSE(fs::exists(data));
    EXPECT_EQ(Paths::PersistentDataFolder(), data);
    EXPECT_TRUE(fs::is_directory(data));

    // Setting another folder creates that one on its first use too.
    const fs::path chosen = folder_ / "chosen" / "deeper";
    Paths::SetPersistentDataFolder(chosen);
    EXPECT_EQ(Paths::PersistentDataFolder(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen));
}

TEST_F(PathsTest, RelativeFoldersAreTakenFromTheCurrentFolderWhenSet) {
    fs::path previous = fs::current_path();
    fs::current_path(folder_.Path());
    Paths::SetPersistentDataFolder("saves");
    Paths::SetAssetsFolder("packaged");
    // Going back before the getters run proves that "saves" was resolved when it was set. Resolved
    // later, it would land under the previous folder.
    fs::current_path(previous);

    EXPECT_EQ(Paths::PersistentDataFolder(), folder_ / "saves");
    EXPECT_TRUE(fs::is_directory(folder_ / "saves"));
    EXPECT_EQ(Paths::AssetsFolder(), folder_ / "packaged");
    EXPECT_FALSE(fs::exists(folder_ / "packaged")) << "the assets folder is never created";
}

TEST_F(PathsTest, AnUncreatableDataFolderIsLoggedOnce) {
    // A plain file stands where a parent folder is needed, so creation fails even for root.
    Spit(folder_ / "file", "in the way");
    Paths::SetPersistentDataFolder(folder_ / "file" / "data");
    LogCapture log;
    EXPECT_EQ(Paths::PersistentDataFolder(), folder_ / "file" / "data");
    EXPECT_EQ(Paths::PersistentDataFolder(), folder_ / "file" / "data");
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, (folder_ / "file" / "data").string())) << log.Dump();
}

TEST_F(PathsTest, SettingAnEmptyFolderRestoresTheDefault) {
    Paths::SetAssetsFolder(folder_ / "elsewhere");
    ASSERT_EQ(Paths::AssetsFolder(), folder_ / "elsewhere");
    Paths::SetAssetsFolder({});
    EXPECT_EQ(Paths::AssetsFolder(), Paths::DefaultAssetsFolder());

    ScopedEnv xdg("XDG_DATA_HOME", (folder_ / "xdg").c_str());
    Paths::SetPersistentDataFolder(folder_ / "elsewhere");
    Paths::SetPersistentDataFolder({});
    EXPECT_EQ(Paths::PersistentDataFolder(), folder_ / "xdg" / "testgame");
}

// Run from a build tree inside the repository, the default is the repository's content folder.
TEST_F(PathsTest, DefaultAssetsFolderIsTheRepositoryContentFromABuildTree) {
    const fs::path repository = INKSTORY_SOURCE_DIR;
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    // The comparison goes by path component, so /a/repo does not count as a prefix of /a/repo2.
    // Reaching the repository's end means the executable lies beneath it.
    const auto [end, _] =
        std::mismatch(repository.begin(), repository.end(), exe.begin(), exe.end());
    if (end != repository.end()) GTEST_SKIP() << "the build tree is outside the repository";
    EXPECT_EQ(Paths::DefaultAssetsFolder(), repository / "content");
}

}  // namespace
