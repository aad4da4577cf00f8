/*
 * Converts the SDK's records to and from JSON. Reading goes through a few typed helpers that leave
 * a field at its default when the member is absent or null and throw RecordError when its type or
 * range is wrong, so one bad member rejects the whole record. Writing puts fields out even when
 * they still hold their defaults. Member names are spelled separately for each direction, so a
 * renamed one must change in both.
 */
#include "game/korvane/Records.h"

namespace Korvane::SDK {

namespace {

// Treats null like a missing member, so "message": null keeps the default where a type check alone
// would throw. The pointer refers into `json` and is valid only as long as that is.
const Json* Member(const Json& json, const char* name) {
    auto it = json.find(name);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

// `out` is assigned only after the type check, so a throw leaves it as it was.
void Read(const Json& json, const char* name, std::string& out) {
    if (const Json* m = Member(json, name)) {
        if (!m->is_string()) throw RecordError(std::string("member \"") + name + "\" is not a text");
        out = m->get<std::string>();
    }
}
void Read(const Json& json, const char* name, bool& out) {
    if (const Json* m = Member(json, name)) {
        if (!m->is_boolean()) throw RecordError(std::string("member \"") + name + "\" is not true or false");
        out = m->get<bool>();
    }
}
template <class I>
void ReadInteger(const Json& json, const char* name, I& out) {
    if (const Json* m = Member(json, name)) {
        // A number written with a fraction is refused even when whole, so 2.0 fails where 2
        // passes, and true is not taken as 1.
        if (!m->is_number_integer()) throw RecordError(std::string("member \"") + name + "\" is not an integer");
        // Read at 64 bits first so the range test sees the value before it is narrowed: 3000000000
        // is out of range for a 32-bit int, whose maximum is 2147483647, but accepted for
        // std::int64_t.
        auto v = m->get<std::int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) {
            throw RecordError(std::string("member \"") + name + "\" is out of range");
        }
        out = static_cast<I>(v);
    }
}
// Plain overloads in front of the template let each FromJson call Read and have the field's own
// type pick the check.
void Read(const Json& json, const char* name, int& out) { ReadInteger(json, name, out); }
void Read(const Json& json, const char* name, std::int64_t& out) { ReadInteger(json, name, out); }

// Must run before the Read calls: find on an array or a text matches nothing, so every field would
// quietly keep its default and the wrong input would pass as an empty record.
void RequireObject(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordError(std::string("a ") + record + " must be a JSON object");
}

}  // namespace

// Turns the library's exception into RecordError, so callers catch one type for malformed text and
// for wrong members.
Json ParseJson(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw RecordError(e.what());
    }
}

ResponseData ResponseData::FromJson(const Json& json) {
    RequireObject(json, "ResponseData");
    ResponseData r;
    Read(json, "message", r.message);
    return r;
}

Json AuthenInfo::ToJson() const {
    return Json{{"advertisingId", advertisingId}, {"developerDeviceId", developerDeviceId}, {"bundleId", bundleId},
                {"platform", platform},           {"country", country},                     {"device", device},
                {"osVersion", osVersion},         {"kvUid", kvUid},                         {"facebookId", facebookId}};
}

Json AdsFrequencyDef::ToJson() const {
    return Json{{"DelayLoadBanner", DelayLoadBanner}, {"DelayLoadRV", DelayLoadRV}, {"DelayLoadInt", DelayLoadInt},
                {"Interstitial", Interstitial},       {"RetryTime", RetryTime},     {"WaitingTime", WaitingTime},
                {"NumOfRetry", NumOfRetry}};
}

AdsFrequencyDef AdsFrequencyDef::FromJson(const Json& json) {
    RequireObject(json, "AdsFrequencyDef");
    AdsFrequencyDef d;
    Read(json, "DelayLoadBanner", d.DelayLoadBanner);
    Read(json, "DelayLoadRV", d.DelayLoadRV);
    Read(json, "DelayLoadInt", d.DelayLoadInt);
    Read(json, "Interstitial", d.Interstitial);
    Read(json, "RetryTime", d.RetryTime);
    Read(json, "WaitingTime", d.WaitingTime);
    Read(json, "NumOfRetry", d.NumOfRetry);
    return d;
}

// A config without adsFrequencyDef writes null instead of a block of defaults, and FromJson reads
// null back as absent, so hasAdsFrequencyDef survives the round trip.
Json GameConfig::ToJson() const {
    return Json{{"cfgId", cfgId},
                {"debugCode", debugCode},
                {"skipEndLevelAds", skipEndLevelAds},
                {"adsFrequencyDef", hasAdsFrequencyDef ? adsFrequencyDef.ToJson() : Json()},
                {"showCrossPromote", showCrossPromote},
                {"pushNotificationMinLevel", pushNotificationMinLevel},
                {"RateMinLevel", RateMinLevel},
                {"disableNativeAds", disableNativeAds},
                {"enableMelee", enableMelee}};
}

GameConfig GameConfig::FromJson(const Json& json) {
    RequireObject(json, "GameConfig");
    GameConfig c;
    Read(json, "cfgId", c.cfgId);
    Read(json, "debugCode", c.debugCode);
    Read(json, "skipEndLevelAds", c.skipEndLevelAds);
    // An error in the nested record passes straight through, so a bad ads block rejects the whole
    // config.
    if (const Json* ads = Member(json, "adsFrequencyDef")) {
        c.adsFrequencyDef = AdsFrequencyDef::FromJson(*ads);
        c.hasAdsFrequencyDef = true;
    }
    Read(json, "showCrossPromote", c.showCrossPromote);
    Read(json, "pushNotificationMinLevel", c.pushNotificationMinLevel);
    Read(json, "RateMinLevel", c.RateMinLevel);
    Read(json, "disableNativeAds", c.disableNativeAds);
    Read(json, "enableMelee", c.enableMelee);
    return c;
}

Json RemoteConfigRequestInfo::ToJson() const {
    return Json{{"bundleId", bundleId}, {"kvUid", kvUid}, {"platform", platform}, {"buildNumber", buildNumber}};
}

Json TrackingEvent::ToJson() const {
    return Json{{"eventName", eventName}, {"value", value}, {"timeInMs", timeInMs}, {"id", id},
                {"cfgId", cfgId},         {"appVersion", appVersion}, {"eventId", eventId}};
}

// The eventId must come through unchanged, because the backend uses it to tell a resent event from
// a new one.
TrackingEvent TrackingEvent::FromJson(const Json& json) {
    RequireObject(json, "TrackingEvent");
    TrackingEvent e;
    Read(json, "eventName", e.eventName);
    Read(json, "value", e.value);
    Read(json, "timeInMs", e.timeInMs);
    Read(json, "id", e.id);
    Read(json, "cfgId", e.cfgId);
    Read(json, "appVersion", e.appVersion);
    Read(json, "eventId", e.eventId);
    return e;
}

Json TrackingMessage::ToJson() const {
    // Started as an array so a message without events sends [] and not null, which a default Json
    // would be.
    Json events = Json::array();
    for (auto& e : subMessages) events.push_back(e.ToJson());
    return Json{{"bundleId", bundleId}, {"country", country},     {"device", device},
                {"platform", platform}, {"kvUid", kvUid},         {"osVersion", osVersion},
                {"kvSdkVersion", kvSdkVersion}, {"subMessages", std::move(events)}};
}

Json TrackingImpressionEvent::ToJson() const {
    return Json{{"adUnitId", adUnitId},       {"adUnitName", adUnitName},   {"adUnit", adUnit},
                {"currency", currency},       {"revenue", revenue},         {"adNetwork", adNetwork},
                {"placement", placement},     {"adgroupPriority", adgroupPriority}, {"country", country},
                {"precision", precision},     {"impressions", impressions}, {"date", date},
                {"timestamp", timestamp},     {"advertisingId", advertisingId},
                {"advertisingIdType", advertisingIdType}, {"userId", userId}, {"mediation", mediation},
                {"platform", platform},       {"bundleId", bundleId}};
}

Json CrossPromoResponse::ToJson() const {
    return Json{{"imageLink", imageLink},   {"clickedLink", clickedLink}, {"name", name},
                {"impressionLink", impressionLink}, {"campaignId", campaignId}, {"bundleId", bundleId},
                {"appId", appId},           {"resolution", resolution}};
}

CrossPromoResponse CrossPromoResponse::FromJson(const Json& json) {
    RequireObject(json, "CrossPromoResponse");
    CrossPromoResponse r;
    Read(json, "imageLink", r.imageLink);
    Read(json, "clickedLink", r.clickedLink);
    Read(json, "name", r.name);
    Read(json, "impressionLink", r.impressionLink);
    Read(json, "campaignId", r.campaignId);
    Read(json, "bundleId", r.bundleId);
    Read(json, "appId", r.appId);
    Read(json, "resolution", r.resolution);
    return r;
}

Json CrossPromoRequest::ToJson() const { return Json{{"kvUid", kvUid}, {"platform", platform}, {"bundleId", bundleId}}; }

Json VersionData::ToJson() const { return Json{{"bundleId", bundleId}, {"platform", platform}}; }

Json PushRegisterParams::ToJson() const {
    return Json{{"token", token}, {"platform", platform}, {"kvUid", kvUid}, {"bundleId", bundleId}, {"country", country}};
}

// The text is wrapped into an object under "array" before parsing. A list like [{"name":"a"}]
// gives one entry, null gives an empty list, and an empty text leaves no value after the colon, so
// parsing throws RecordError.
std::vector<CrossPromoResponse> GetCrossPromoArray(std::string_view json) {
    Json wrapper = ParseJson(std::string("{ \"array\": ") + std::string(json) + "}");
    const Json& array = wrapper["array"];
    std::vector<CrossPromoResponse> out;
    if (array.is_null()) return out;
    if (!array.is_array()) throw RecordError("the promotion list is not a JSON array");
    // Entries keep the order of the list; one faulty item throws and the items already read are
    // lost with it.
    for (const Json& item : array) out.push_back(CrossPromoResponse::FromJson(item));
    return out;
}

}  // namespace Korvane::SDK
