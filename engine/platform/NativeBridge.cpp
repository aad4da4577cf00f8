/*
 * Holds the process's one replaceable bridge to the OS and implements its desktop version.
 * Current() hands out the bridge kept in a function-local static, and Install() swaps it. On the
 * desktop, OpenURL records the URL, checks its scheme and passes it to `opener` or a spawned
 * xdg-open, while ShowToast only fills the shared Toast for the game to draw.
 */
#include "engine/platform/NativeBridge.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"

extern char** environ;

namespace Engine {

namespace {

std::unique_ptr<NativeBridge>& Installed() {
    static std::unique_ptr<NativeBridge> bridge = std::make_unique<DesktopNativeBridge>();
    return bridge;
}

// Counts seconds from its own first call, which returns about 0, so a shown toast always has
// shownAt >= 0.
double Now() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

bool AllowedScheme(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "market://"}) {
        if (url.rfind(scheme, 0) == 0) return true;
    }
    return false;
}

// The URL goes as one argument to the opener; no shell ever sees it.
bool SpawnOpener(const std::string& url) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped at once: xdg-open hands the URL on and exits.
    int status = 0;
    // Blocks the caller until the opener exits, since its exit code decides the result.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

NativeBridge& NativeBridge::Current() { return *Installed(); }

// Hands the old bridge to the caller, who may install it again later. Null installs a new desktop
// bridge, so Current() does not dereference an empty slot.
std::unique_ptr<NativeBridge> NativeBridge::Install(std::unique_ptr<NativeBridge> bridge) {
    auto previous = std::move(Installed());
    Installed() = bridge ? std::move(bridge) : std::make_unique<DesktopNativeBridge>();
    return previous;
}

Toast& Toast::Current() {
    static Toast toast;
    return toast;
}

bool DesktopNativeBridge::OpenURL(const std::string& url) {
    openedURLs.push_back(url);
    if (!AllowedScheme(url)) {
        Log::Warning("Not opening '" + url + "': only http, https and store links are opened");
        return false;
    }
    return opener ? opener(url) : SpawnOpener(url);
}

void DesktopNativeBridge::ShowToast(const std::string& message) {
    Toast::Current().text = message;
    Toast::Current().shownAt = Now();
}

std::string DesktopNativeBridge::GetCountryCode() {
    // The first variable that is set and not empty decides, even without a territory: LC_ALL=C
    // with LANG=es_ES gives "". So does "es_419", because "41" is not two letters.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale(value);
        auto underscore = locale.find('_');
        if (underscore == std::string::npos) break;
        std::string territory = locale.substr(underscore + 1, 2);
        if (territory.size() == 2 && std::isalpha(static_cast<unsigned char>(territory[0])) &&
            std::isalpha(static_cast<unsigned char>(territory[1]))) {
            return territory;
        }
        break;
    }
    return {};
}

}  // namespace Engine
