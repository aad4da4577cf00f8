#pragma once
// The two folders the game reads and writes: the persistent data folder (saves, preferences,
// downloads; survives restarts and updates) and the packaged read-only assets folder (content
// shipped with the build). Both are process-wide and main-thread only; the host sets them from
// its command line before anything reads them.
#include <filesystem>
#include <string>

namespace Engine {

class Paths {
public:
    // The name of the application's own folder under the platform's data home. The game sets it
    // before anything reads the data folder; default: the executable's file name.
    static void SetApplicationName(std::string name);
    static std::string ApplicationName();

    // The persistent data folder, created (with its parents) on the first call after it was set.
    // Default: $XDG_DATA_HOME/<application name>, else ~/.local/share/<application name>. A folder
    // that cannot be created is logged once and still returned, so later file operations report
    // their own error.
    static std::filesystem::path PersistentDataFolder();
    // A relative folder is taken from the current directory now. An empty path restores the
    // default.
    static void SetPersistentDataFolder(const std::filesystem::path& folder);

    // The packaged assets folder. Default: the nearest folder named "content" in the
    // executable's folder or one of its ancestors (a build tree inside the repository finds the
    // repository's), else in the current folder or one of its ancestors, else "content" in the
    // current folder. Never created or written.
    static std::filesystem::path AssetsFolder();
    // A relative folder is taken from the current directory now. An empty path restores the
    // default.
    static void SetAssetsFolder(const std::filesystem::path& folder);

    // The default lookups, without touching the stored folders (for tests and diagnostics).
    static std::filesystem::path DefaultPersistentDataFolder();
    static std::filesystem::path DefaultAssetsFolder();
};

}  // namespace Engine
