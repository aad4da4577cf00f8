#pragma once
// The JSON records the SDK sends and receives. Writing: one object per record, every field a
// member in declaration order, unset text as "". Reading: unknown members are ignored, missing
// ones keep the defaults, and a member of the wrong type (or text that is not JSON) throws
// RecordError, which callers catch and log.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace Korvane::SDK {

using Engine::Json;

struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses JSON text; throws RecordError naming the place it went wrong.
Json ParseJson(std::string_view text);

struct ResponseData {
    std::string message;
    static ResponseData FromJson(const Json& json);
};

struct AuthenInfo {
    std::string advertisingId, developerDeviceId, bundleId, platform, country, device, osVersion, kvUid, facebookId;
    Json ToJson() const;
};

struct AdsFrequencyDef {
    int DelayLoadBanner = 5;
    int DelayLoadRV = 5;
    int DelayLoadInt = 30;
    int Interstitial = 90;
    int RetryTime = 10;
    int WaitingTime = 10;
    int NumOfRetry = 3;
    Json ToJson() const;
    static AdsFrequencyDef FromJson(const Json& json);
};

struct GameConfig {
    std::string cfgId = "localConfig";
    std::string debugCode;
    bool skipEndLevelAds = false;
    bool hasAdsFrequencyDef = false;  // "none" until a document names one
    AdsFrequencyDef adsFrequencyDef;
    bool showCrossPromote = true;
    int pushNotificationMinLevel = 10;
    int RateMinLevel = 5;
    bool disableNativeAds = true;
    bool enableMelee = true;
    Json ToJson() const;
    static GameConfig FromJson(const Json& json);
};

struct RemoteConfigRequestInfo {
    std::string bundleId, kvUid, platform;
    int buildNumber = 0;
    Json ToJson() const;
};

struct TrackingEvent {
    std::string eventName, value;
    std::int64_t timeInMs = 0;
    std::string id, cfgId, appVersion;
    // Unique per event, so the backend keeps an event once however often it is retried.
    std::string eventId;
    Json ToJson() const;
    static TrackingEvent FromJson(const Json& json);
};

struct TrackingMessage {
    std::string bundleId, country, device, platform, kvUid, osVersion, kvSdkVersion;
    std::vector<TrackingEvent> subMessages;
    Json ToJson() const;
};

struct TrackingImpressionEvent {
    std::string adUnitId, adUnitName, adUnit, currency = "USD";
    double revenue = 0;
    std::string adNetwork, placement;
    int adgroupPriority = -1;
    std::string country, precision;
    int impressions = 1;
    std::string date;
    double timestamp = 0;
    std::string advertisingId, advertisingIdType, userId, mediation = "max", platform = "android", bundleId;
    Json ToJson() const;
};

struct CrossPromoResponse {
    std::string imageLink, clickedLink, name, impressionLink, campaignId, bundleId, appId, resolution;
    Json ToJson() const;
    static CrossPromoResponse FromJson(const Json& json);
};

struct CrossPromoRequest {
    std::string kvUid, platform, bundleId;
    Json ToJson() const;
};

struct VersionData {
    std::string bundleId, platform = "android";
    Json ToJson() const;
};

struct PushRegisterParams {
    std::string token, platform = "FCM", kvUid, bundleId, country;
    Json ToJson() const;
};

// A bare JSON array of records, read the way the SDK reads it: wrapped as {"array": ...}.
std::vector<CrossPromoResponse> GetCrossPromoArray(std::string_view json);

}  // namespace Korvane::SDK
