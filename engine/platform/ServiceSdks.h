#pragma once
// Stand-ins for the SDKs a phone build links for its publisher: push messaging, social app
// events, install attribution and ad traceback. Each is a small interface with a desktop
// implementation that keeps what it was told (tests and the developer console read it) and
// answers as the real SDK would when everything works. Process-wide, main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    // Answers "Available" or the reason, later (from the frame loop), never inside the call.
    virtual void CheckAndFixDependencies(std::function<void(std::string status)> done) = 0;
    // The token, and each message's (title, body); a message without notification has no body.
    Event<std::string> OnTokenReceived;
    Event<std::optional<std::string>, std::optional<std::string>> OnMessageReceived;
    // Delivers what the SDK has for the main thread; the push manager calls it once a frame.
    virtual void Pump() {}

    static PushMessaging& Current();
    static std::unique_ptr<PushMessaging> Install(std::unique_ptr<PushMessaging> sdk);
};

// Available at once; the token is a random one made for this process, reported when asked.
class DesktopPushMessaging : public PushMessaging {
public:
    void CheckAndFixDependencies(std::function<void(std::string)> done) override;
    // Hands out the token (and pending answers); called by the host once a frame.
    void Pump() override;
    std::string token;
    std::vector<std::function<void()>> pending;
};

class SocialAppEvents {
public:
    virtual ~SocialAppEvents() = default;
    virtual bool IsInitialized() = 0;
    virtual void Init(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum) = 0;

    static SocialAppEvents& Current();
    static std::unique_ptr<SocialAppEvents> Install(std::unique_ptr<SocialAppEvents> sdk);
};

class DesktopSocialAppEvents : public SocialAppEvents {
public:
    bool IsInitialized() override { return initialized; }
    void Init(std::function<void()> done) override;
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum) override {
        logged.emplace_back(name, valueToSum);
    }
    bool initialized = false;
    int activations = 0;
    std::vector<std::pair<std::string, std::optional<float>>> logged;
};

// Install attribution and ad traceback: started with a key, told the user id.
class AttributionSdks {
public:
    virtual ~AttributionSdks() = default;
    virtual void ConnectInstallAttribution(const std::string& key) = 0;
    virtual void StartAdTraceback(const std::string& appKey) = 0;
    virtual void AddAdTracebackExtraUserId(const std::string& id) = 0;
    virtual void SetAdTracebackUserId(const std::string& id) = 0;

    static AttributionSdks& Current();
    static std::unique_ptr<AttributionSdks> Install(std::unique_ptr<AttributionSdks> sdk);
};

class DesktopAttributionSdks : public AttributionSdks {
public:
    void ConnectInstallAttribution(const std::string& key) override { ++attributionConnects; }
    void StartAdTraceback(const std::string& appKey) override { adTracebackStarted = true; }
    void AddAdTracebackExtraUserId(const std::string& id) override { extraUserIds.push_back(id); }
    void SetAdTracebackUserId(const std::string& id) override { userId = id; }
    int attributionConnects = 0;
    bool adTracebackStarted = false;
    std::vector<std::string> extraUserIds;
    std::string userId;
};

}  // namespace Engine
