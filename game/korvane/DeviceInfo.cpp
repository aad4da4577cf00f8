/*
 * Collects the facts about the device once and trades them for a player id. Init fills the fields
 * and calls back when the advertising id is settled; RequestingKVUID posts those same fields, so
 * it belongs after that callback. The id is held in kvUID and saved in OfflineData, from where
 * Init reads it at the next start, so that later requests send the id already held.
 */
#include "game/korvane/DeviceInfo.h"

#include <algorithm>
#include <memory>

#include "engine/platform/DeviceFacts.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/Records.h"

namespace Korvane::SDK {

namespace {
// Hands out the pointer itself so that ResetForTesting can swap the object. References taken from
// Instance() before a reset are invalid afterwards.
std::unique_ptr<DeviceInfo>& Slot() {
    static auto instance = std::make_unique<DeviceInfo>();
    return instance;
}
std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char can hold; hence the unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}
}  // namespace

DeviceInfo& DeviceInfo::Instance() { return *Slot(); }
void DeviceInfo::ResetForTesting() { Slot() = std::make_unique<DeviceInfo>(); }

void DeviceInfo::Init(std::function<void()> callback) {
    if (isInitialized) return;
    // Set before the work begins, so a second call returns at once, without running its callback,
    // even while the advertising id is pending.
    isInitialized = true;
    auto& facts = Engine::DeviceFacts::Current();
    deviceModel = facts.DeviceModel();
    developerDeviceID = facts.DeviceUniqueIdentifier();
    Logger::Important("Start Getting Country", TAG);
    try {
        country = Upper(KorvaneSDK::GetCountryCode());
    } catch (const std::exception& e) {
        Logger::Error(e.what(), TAG);
        country.clear();
    }
    Logger::Important("Getting Country: " + country, TAG);
    kvUID = OfflineData::GetString(SaveString::KVUID, "");
    osVersion = facts.OperatingSystem();
    platform = "Android";
    // Without advertising id support the callback runs before Init returns, so callers can't count
    // on it coming later.
    if (!facts.SupportsAdvertisingId()) {
        limitedAdTrackingInteger = 1;
        advertisingID = "UNKNOWN";
        if (callback) callback();
        return;
    }
    facts.RequestAdvertisingId([this, callback = std::move(callback)](Engine::AdvertisingIdAnswer answer) {
        advertisingID = answer.advertisingId;
        limitedAdTrackingInteger = answer.trackingEnabled ? 0 : 1;
        if (!answer.errorMessage.empty()) Logger::Error("[DeviceInfo]advertisingID error: " + answer.errorMessage);
        if (callback) callback();
    });
}

const std::string& DeviceInfo::Country() {
    if (!country.empty()) return country;
    try {
        country = Upper(KorvaneSDK::GetCountryCode());
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[DeviceInfo-country]");
        country.clear();
    }
    return country;
}

// For {"kvuid":"ab12"} the stripped text is kvuid:ab12, which splits into the key kvuid and the
// result ab12.
std::string ParseAuthenAnswer(const std::string& body) {
    std::string stripped;
    for (char c : body) {
        if (c != '{' && c != '}' && c != '"') stripped += c;
    }
    auto colon = stripped.find(':');
    if (colon == std::string::npos) throw std::runtime_error("the answer holds no \":\"");
    std::string key = stripped.substr(0, colon);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key != "kvuid") return {};
    std::string rest = stripped.substr(colon + 1);
    return rest.substr(0, rest.find(':'));
}

Engine::Routine DeviceInfo::RequestingKVUID(const GameInfo& gameInfo, std::function<void(const std::string&)> callback) {
    if (isRequestingKVUID) co_return;
    isRequestingKVUID = true;
    std::string url = gameInfo.ApiBase() + gameInfo.playerAuthAPI;
    // Clears the member too, so AdvertisingID() is empty from here on, also where Init had put
    // "UNKNOWN".
    if (limitedAdTrackingInteger != 0) advertisingID.clear();
    AuthenInfo info{advertisingID, developerDeviceID, KorvaneSDK::PackageId(), platform, country, deviceModel,
                    osVersion,     kvUID,             ""};
    auto request = Utils::GetRequest(url, "POST", &gameInfo.korvaneToken,
                                     Utils::GetBodyRawFromSerializeClass(info.ToJson()), 5);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, std::to_string(request->responseCode()) + " - Authen Error with message: " + request->error());
    } else if (request->responseCode() == 200) {
        // The body holds the player id: only its size is written down.
        Logger::Important("200 Authen response - " + std::to_string(request->text().size()) + " bytes");
        try {
            std::string id = ParseAuthenAnswer(request->text());
            kvUID = id;
            // An empty id, from an answer with another key, empties kvUID in memory but leaves the
            // saved one for the next start.
            if (!id.empty()) OfflineData::SetString(SaveString::KVUID, id);
        } catch (const std::exception& e) {
            kvUID.clear();
            Logger::Error(e.what());
        }
    } else {
        Logger::Info("Authen status " + std::to_string(request->responseCode()));
    }
    // After a failed request this passes the id held before. The flag is still set during the
    // callback, so a new request started from inside it ends at once.
    if (callback) callback(kvUID);
    isRequestingKVUID = false;
}

}  // namespace Korvane::SDK
