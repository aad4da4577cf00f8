/*
 * Resolves the persistent data folder and the assets folder on first use and keeps the answers in
 * one process-wide state. A folder set by the host wins; otherwise the Default... lookups search
 * the environment, the user database and the folders around the executable. Because a default is
 * stored once found, the application name must be set before the first PersistentDataFolder()
 * call, or the folder keeps the old name.
 */
#include "engine/platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

constexpr const char* ASSETS_FOLDER_NAME = "content";

// An empty optional means not resolved yet, which is also how the setters restore a default.
struct PathState {
    std::string applicationName;
    std::optional<fs::path> dataFolder;
    bool dataFolderReady = false;
    std::optional<fs::path> assetsFolder;
};

PathState& State() {
    static PathState state;
    return state;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (a service or a stripped environment): ask the user database.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

// Normalizes by text alone, without following links: "data/../saves" set from /home/me becomes
// /home/me/saves. If the current directory cannot be read, the path stays relative.
fs::path Absolute(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    return (ec ? folder : absolute).lexically_normal();
}

// The nearest ancestor of `start` (itself included) holding a folder named "content".
std::optional<fs::path> FindAssetsAbove(fs::path start) {
    std::error_code ec;
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
        fs::path candidate = dir / ASSETS_FOLDER_NAME;
        // The error code overload makes an unreadable folder count as no match, so the climb goes
        // on instead of throwing. From /repo/build it tries /repo/build/content, then
        // /repo/content.
        if (fs::is_directory(candidate, ec)) return candidate;
        // The root is its own parent, so the loop would not end without this check.
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

std::string ExecutableName() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec || exe.filename().empty() ? std::string("app") : exe.filename().string();
}

}  // namespace

void Paths::SetApplicationName(std::string name) { State().applicationName = std::move(name); }

std::string Paths::ApplicationName() {
    const std::string& name = State().applicationName;
    return name.empty() ? ExecutableName() : name;
}

fs::path Paths::DefaultPersistentDataFolder() {
    const std::string app = ApplicationName();
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / app;
    }
    fs::path home = HomeFolder();
    // With no home at all the data goes to a hidden folder in the current directory, such as
    // ".app-data" for the name "app".
    if (home.empty()) return Absolute(fs::path("." + app + "-data"));
    return home / ".local" / "share" / app;
}

fs::path Paths::DefaultAssetsFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (auto found = FindAssetsAbove(exe.parent_path())) return *found;
    }
    fs::path cwd = fs::current_path(ec);
    if (!ec) {
        if (auto found = FindAssetsAbove(cwd)) return *found;
        // Returned without checking that it exists, so callers must expect a missing folder.
        return cwd / ASSETS_FOLDER_NAME;
    }
    return fs::path(ASSETS_FOLDER_NAME);
}

fs::path Paths::PersistentDataFolder() {
    PathState& state = State();
    if (!state.dataFolder) state.dataFolder = DefaultPersistentDataFolder();
    if (!state.dataFolderReady) {
        // Set before the attempt, so a failure is logged once and not retried on every call.
        state.dataFolderReady = true;
        std::error_code ec;
        fs::create_directories(*state.dataFolder, ec);
        if (ec || !fs::is_directory(*state.dataFolder)) {
            Log::Error("Cannot create the persistent data folder \"" + state.dataFolder->string() +
                       "\" (" + (ec ? ec.message() : std::string("a file is in the way")) +
                       "); saving files and preferences will fail. Pass a writable folder "
                       "with --data-dir.");
        }
    }
    return *state.dataFolder;
}

void Paths::SetPersistentDataFolder(const fs::path& folder) {
    PathState& state = State();
    state.dataFolder = folder.empty() ? std::nullopt : std::optional<fs::path>(Absolute(folder));
    // Makes the next PersistentDataFolder() call create the new folder, and log again if that
    // fails.
    state.dataFolderReady = false;
}

fs::path Paths::AssetsFolder() {
    PathState& state = State();
    if (!state.assetsFolder) state.assetsFolder = DefaultAssetsFolder();
    return *state.assetsFolder;
}

void Paths::SetAssetsFolder(const fs::path& folder) {
    State().assetsFolder =
        folder.empty() ? std::nullopt : std::optional<fs::path>(Absolute(folder));
}

}  // namespace Engine
