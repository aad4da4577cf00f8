#include "engine/platform/ServiceSdks.h"

#include <uuid/uuid.h>

namespace Engine {

namespace {
template <class Interface, class Desktop>
std::unique_ptr<Interface>& Slot() {
    static std::unique_ptr<Interface> sdk = std::make_unique<Desktop>();
    return sdk;
}
template <class Interface, class Desktop>
std::unique_ptr<Interface> Replace(std::unique_ptr<Interface> next) {
    // Moving out leaves the slot null, so it is refilled at once: a null `next` installs a fresh
    // Desktop. The caller owns the returned instance, and references from earlier Current() calls
    // live only as long as it does.
    auto previous = std::move(Slot<Interface, Desktop>());
    Slot<Interface, Desktop>() = next ? std::move(next) : std::make_unique<Desktop>();
    return previous;
}
}  // namespace

PushMessaging& PushMessaging::Current() { return *Slot<PushMessaging, DesktopPushMessaging>(); }
std::unique_ptr<PushMessaging> PushMessaging::Install(std::unique_ptr<PushMessaging> sdk) {
    return Replace<PushMessaging, DesktopPushMessaging>(std::move(sdk));
}

void DesktopPushMessaging::CheckAndFixDependencies(std::function<void(std::string)> done) {
    pending.push_back([this, done = std::move(done)] {
        if (done) done("Available");
        if (token.empty()) {
            uuid_t raw;
            uuid_generate_random(raw);
            char text[37];
            uuid_unparse_lower(raw, text);
            token = std::string("desktop-") + text;
        }
        pending.push_back([this] { OnTokenReceived.Raise(token); });
    });
}

void DesktopPushMessaging::Pump() {
    // Callbacks may queue more work, which would invalidate a loop over `pending` itself. New
    // entries wait for the next Pump(): "Available" in one, the token in the following one.
    auto now = std::move(pending);
    pending.clear();
    for (auto& f : now) f();
}

SocialAppEvents& SocialAppEvents::Current() { return *Slot<SocialAppEvents, DesktopSocialAppEvents>(); }
std::unique_ptr<SocialAppEvents> SocialAppEvents::Install(std::unique_ptr<SocialAppEvents> sdk) {
    return Replace<SocialAppEvents, DesktopSocialAppEvents>(std::move(sdk));
}

void DesktopSocialAppEvents::Init(std::function<void()> done) {
    initialized = true;
    if (done) done();
}

AttributionSdks& AttributionSdks::Current() { return *Slot<AttributionSdks, DesktopAttributionSdks>(); }
std::unique_ptr<AttributionSdks> AttributionSdks::Install(std::unique_ptr<AttributionSdks> sdk) {
    return Replace<AttributionSdks, DesktopAttributionSdks>(std::move(sdk));
}

}  // namespace Engine
