/*
 * Answers questions about the machine from system files, uname and the list of network interfaces,
 * and holds the one installed DeviceFacts object that callers reach through Current. Install swaps
 * that object and passes ownership of the old one back. The reachability override is kept apart
 * from the installed object, so it outlives a swap and applies to whichever DesktopDeviceFacts is
 * asked.
 */
#include "engine/platform/DeviceFacts.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <uuid/uuid.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"

namespace Engine {

namespace {

std::unique_ptr<DeviceFacts>& Installed() {
    static std::unique_ptr<DeviceFacts> facts = std::make_unique<DesktopDeviceFacts>();
    return facts;
}

std::function<NetworkReachability()>& ReachabilityOverride() {
    static std::function<NetworkReachability()> answer;
    return answer;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

// The reference is good only while the installed object lives. Install gives that object to its
// caller, so fetch Current again after a swap.
DeviceFacts& DeviceFacts::Current() { return *Installed(); }

std::unique_ptr<DeviceFacts> DeviceFacts::Install(std::unique_ptr<DeviceFacts> facts) {
    auto previous = std::move(Installed());
    Installed() = facts ? std::move(facts) : std::make_unique<DesktopDeviceFacts>();
    return previous;
}

std::string DesktopDeviceFacts::DeviceModel() {
    auto name = ReadFileText("/sys/devices/virtual/dmi/id/product_name");
    std::string model = name ? Trimmed(name.Value()) : std::string();
    // An unreadable file and a blank product name end up the same here: the fallback is the
    // machine type, for instance "x86_64 desktop", or plain "desktop" if uname fails.
    if (model.empty()) {
        utsname u{};
        model = uname(&u) == 0 ? std::string(u.machine) + " desktop" : "desktop";
    }
    return model;
}

std::string DesktopDeviceFacts::DeviceUniqueIdentifier() {
    auto file = Paths::PersistentDataFolder() / "device-id";
    if (auto stored = ReadFileText(file)) {
        std::string id = Trimmed(stored.Value());
        // A UUID in text form is 32 hex digits and 4 hyphens, 36 characters. Any other length,
        // such as an empty or cut-off file, leads to a new id that replaces the stored one.
        if (id.size() == 36) return id;
    }
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    // The view ends before the NUL, so 36 bytes are written, which is what the length check above
    // expects. If the write fails the new id is still returned, but a later call will not find it.
    if (auto written = WriteFileAtomic(file, std::string_view(text)); !written) {
        Log::Warning("The device id could not be kept: " + written.Error());
    }
    return text;
}

std::string DesktopDeviceFacts::OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

NetworkReachability DesktopDeviceFacts::InternetReachability() {
    if (auto& answer = ReachabilityOverride()) return answer();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::notReachable;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface entry may have no address, so the null test must come before sa_family is
        // read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        // Only IPv4 and IPv6 addresses count, since the list also holds link-level entries. The
        // result says that an interface is configured, not that a remote host replies.
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) up = true;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::reachableViaLocalAreaNetwork : NetworkReachability::notReachable;
}

void DesktopDeviceFacts::SetReachabilityOverride(std::function<NetworkReachability()> answer) {
    ReachabilityOverride() = std::move(answer);
}

}  // namespace Engine
