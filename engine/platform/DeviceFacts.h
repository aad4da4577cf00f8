#pragma once
// What the device says about itself, behind one small interface so a phone port answers from
// its OS. The desktop answers from the machine: the model from the DMI product name, a device
// id made once and kept in the data folder, the OS from uname, reachability from the network
// interfaces, no advertising id (a desktop has none) and the package id of the build.
// The system language lives in Device.h. Process-wide, main thread only.
#include <functional>
#include <memory>
#include <string>

namespace Engine {

enum class NetworkReachability { notReachable, reachableViaCarrierDataNetwork, reachableViaLocalAreaNetwork };

struct AdvertisingIdAnswer {
    std::string advertisingId;
    bool trackingEnabled = false;
    std::string errorMessage;
};

class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;
    virtual std::string DeviceModel() = 0;
    virtual std::string DeviceUniqueIdentifier() = 0;
    virtual std::string OperatingSystem() = 0;
    virtual NetworkReachability InternetReachability() = 0;
    virtual std::string PackageIdentifier() = 0;
    // False when the platform cannot answer advertising-id requests at all.
    virtual bool SupportsAdvertisingId() = 0;
    // Answers later (never inside the call) when supported.
    virtual void RequestAdvertisingId(std::function<void(AdvertisingIdAnswer)> answer) = 0;

    // The installed facts (a DesktopDeviceFacts until one is set).
    static DeviceFacts& Current();
    // Replaces the facts; null restores the desktop ones. Returns the previous ones.
    static std::unique_ptr<DeviceFacts> Install(std::unique_ptr<DeviceFacts> facts);
};

class DesktopDeviceFacts : public DeviceFacts {
public:
    static constexpr const char* PACKAGE_ID = "com.inkstory.game";
    std::string DeviceModel() override;
    // A random UUID written once to "device-id" in the persistent data folder.
    std::string DeviceUniqueIdentifier() override;
    std::string OperatingSystem() override;
    // Reachable over the local network when an interface other than loopback is up; a headless
    // host may pin the answer (SetReachabilityOverride) so its runs repeat.
    NetworkReachability InternetReachability() override;
    std::string PackageIdentifier() override { return PACKAGE_ID; }
    bool SupportsAdvertisingId() override { return false; }
    void RequestAdvertisingId(std::function<void(AdvertisingIdAnswer)>) override {}

    static void SetReachabilityOverride(std::function<NetworkReachability()> answer);
};

}  // namespace Engine
