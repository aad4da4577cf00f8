#pragma once
// What the backend needs to know about the device, and the player id it hands out.
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace Korvane {
struct GameInfo;
}

namespace Korvane::SDK {

class DeviceInfo {
public:
    static constexpr const char* TAG = "[DeviceInfo]";
    static DeviceInfo& Instance();
    // A fresh object, as in a new process (tests).
    static void ResetForTesting();

    // Fills the device fields; `callback` runs once the advertising id is known. Only the first
    // call of a process does anything.
    void Init(std::function<void()> callback);
    // Asks the backend for the player id and ends with callback(id held now). A call while one
    // runs ends at once without calling back.
    Engine::Routine RequestingKVUID(const GameInfo& gameInfo, std::function<void(const std::string&)> callback);

    const std::string& Platform() const { return platform; }
    const std::string& AdvertisingID() const { return advertisingID; }
    const std::string& DeveloperDeviceID() const { return developerDeviceID; }
    int LimitedAdTrackingInteger() const { return limitedAdTrackingInteger; }
    // Asks the native helper again while the country is unknown.
    const std::string& Country();
    const std::string& DeviceModel() const { return deviceModel; }
    const std::string& OsVersion() const { return osVersion; }
    const std::string& KVUID() const { return kvUID; }
    bool IsRequestingKVUID() const { return isRequestingKVUID; }

    std::string platform, advertisingID, developerDeviceID;
    int limitedAdTrackingInteger = 0;
    std::string country, deviceModel, osVersion, kvUID;
    bool isInitialized = false;
    bool isRequestingKVUID = false;
};

// The player id of an authentication answer: the body without braces and quotes, split at
// ":", whose first piece must be "kvuid" in any case. Throws std::runtime_error when there
// is no ":"; an empty result means the key was another.
std::string ParseAuthenAnswer(const std::string& body);

}  // namespace Korvane::SDK
