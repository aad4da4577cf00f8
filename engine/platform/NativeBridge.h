#pragma once
// What a phone's OS does for the game beyond the engine: open a URL, show a toast, ask whether
// another app is installed, tell the country. The desktop stand-in opens URLs with the
// desktop's opener (only with a display, and only http, https and store links), keeps the
// toast for the game to draw, has no other apps installed (tests name some) and takes the
// country from the locale's territory ("es_ES.UTF-8" gives "ES", "C" gives ""). Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {

class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    // False when nothing could open it.
    virtual bool OpenURL(const std::string& url) = 0;
    virtual void ShowToast(const std::string& message) = 0;
    // Throws std::runtime_error when the platform cannot be asked.
    virtual bool IsAppInstalled(const std::string& packageId) = 0;
    // Throws std::runtime_error when the country cannot be told.
    virtual std::string GetCountryCode() = 0;

    static NativeBridge& Current();
    static std::unique_ptr<NativeBridge> Install(std::unique_ptr<NativeBridge> bridge);
};

// The toast the game draws: the latest text and when it was shown (short duration, 2 s).
struct Toast {
    std::string text;
    double shownAt = -1;  // real seconds of the process clock; -1: never
    static constexpr double SHORT_DURATION = 2.0;
    static Toast& Current();
    bool VisibleAt(double now) const { return shownAt >= 0 && now - shownAt < SHORT_DURATION; }
};

class DesktopNativeBridge : public NativeBridge {
public:
    bool OpenURL(const std::string& url) override;
    void ShowToast(const std::string& message) override;
    bool IsAppInstalled(const std::string& packageId) override { return installed.count(packageId) > 0; }
    std::string GetCountryCode() override;

    std::set<std::string> installed;
    std::vector<std::string> openedURLs;  // every URL asked for, opened or not
    // Spawns the opener; set by tests to keep a browser from opening.
    std::function<bool(const std::string&)> opener;
};

}  // namespace Engine
