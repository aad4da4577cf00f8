#pragma once
// What every publisher service shares: the build's settings asset, endpoint URLs and request
// building, the logger, the offline store, the files in the data folder and the native helper.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/core/Routine.h"
#include "engine/platform/Files.h"
#include "engine/platform/WebRequest.h"

namespace Korvane {

// The build's settings (content "settings/GameInfo.json"); every value is set there.
struct GameInfo {
    std::string apiURL;            // Base64 of the API base URL, which ends with "/"
    std::string remoteConfigAPI;
    std::string trackingEventAPI;
    std::string playerAuthAPI;
    std::string AppLovinKey;
    std::string korvaneToken;
    std::string buildNumber;
    std::string buildVersion;
    std::string proxyURL;          // the publisher's proxy, ending with "link="
    std::string attributionAPIKey;
    std::string adTracebackAppKey;
    std::string trackingConnectAPI, ggpPublicKey, iOSAppID, FBAppID;

    // The decoded base; an override (the host's --backend) replaces the asset's value.
    std::string ApiBase() const;
    std::string ProxyBase() const;
    static void SetApiOverride(std::optional<std::string> baseUrl);
    static std::shared_ptr<GameInfo> FromJson(const Engine::Json& json, std::string& error);
};

namespace SaveString {
inline constexpr const char* CFGID = "CFGID";
inline constexpr const char* KVUID = "KVUID";
inline constexpr const char* CONFIG_URL = "ConfigURL";
inline constexpr const char* BUILD_NUMBER = "BUILD_NUMBER";
inline constexpr const char* MAX_LTV = "MAX_LTV";
inline constexpr const char* AUDIO_SETTING = "AUDIO_SETTING";
inline constexpr const char* PROMO_SAVE = "promo_save_v2";
}  // namespace SaveString

namespace EventsDef {
inline constexpr const char* OPEN = "open";
inline constexpr const char* LOADING_START = "loading_start";
inline constexpr const char* LOADING_END = "loading_end";
inline constexpr const char* LEVEL_ATTEMPTS = "level_attempts";
inline constexpr const char* COMPLETED_LEVEL = "completed_level";
inline constexpr const char* IMPRESSION_CROSS_PROMO = "impression_cross_promo";
inline constexpr const char* CLICKED_CROSS_PROMO = "clicked_cross_promo";
}  // namespace EventsDef

// Log lines: the tag, then the message. The player id is never written (it identifies a
// person); Info and Warning are switched off by a constant.
class Logger {
public:
    static constexpr const char* TAG = "[Korvane]";
    static constexpr bool _isDebug = false;
    static void Info(std::string_view message, std::string_view tag = TAG);
    static void Warning(std::string_view message, std::string_view tag = TAG);
    static void Important(std::string_view message, std::string_view tag = TAG);
    static void Error(std::string_view message, std::string_view tag = TAG);
    // A request that failed: an error line, unless the backend could not be reached at all
    // (see Reachability), which a player's log hears about once, calmly.
    static void RequestError(const Engine::WebRequest& request, std::string_view message,
                             std::string_view tag = TAG);
};

// Whether the publisher's backend answers. Without a network or with the backend away every
// service fails in turn; the first failure of such a run writes one ordinary line, and each
// failure in full is kept in the list of recent failures (the developer console's "network"
// command shows it). Any answer, even an error status, ends the run, so a later outage is
// told again.
class Reachability {
public:
    static constexpr const char* OFFLINE_LINE =
        "The online services cannot be reached just now; the game plays on with what it has saved.";
    static constexpr std::size_t MAX_RECENT = 20;
    static void Answered();
    static void Unreachable(std::string line);
    static const std::deque<std::string>& RecentFailures();
    static bool IsReportedUnreachable();
    static void ResetForTesting();
};

// The SDK's front of the preference store.
class OfflineData {
public:
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetBool(std::string_view key, bool value);
    static bool ContainsKey(std::string_view key);
    static void ClearKey(std::string_view key);
};

namespace Utils {
// A POST (or other method) with the token header when `token` is given and a JSON body when
// `bodyRaw` is not empty; not sent.
std::shared_ptr<Engine::WebRequest> GetRequest(const std::string& url, const std::string& method,
                                               const std::string* token, const std::string& bodyRaw, int timeout);
std::string GetBodyRawFromSerializeClass(const Engine::Json& record);
// Base64, then UTF-8; invalid Base64 gives an empty text.
std::string DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view text);
std::int64_t GetTimeStamp();
std::string NewUuid();
// Percent-encodes everything but unreserved characters, for a URL inside a query.
std::string EscapeURL(std::string_view text);

// Data-folder files in the binary object form.
bool IsSaveFileExist(const std::string& fileName);
bool DeleteSaveFile(const std::string& fileName);
bool SaveFile(const Engine::Json& data, std::string_view kind, const std::string& fileName);
// Throws std::runtime_error with a line naming the file and the fault.
Engine::Json LoadFile(std::string_view kind, const std::string& fileName);
Engine::Json ConvertByteArrayToSerializeObject(std::span<const std::uint8_t> bytes, std::string_view kind,
                                               std::string_view source);
inline constexpr int BINARY_VERSION = 1;
}  // namespace Utils

// The publisher's native helper, through the platform's bridge.
class KorvaneSDK {
public:
    static bool IsInternetConnected();
    static bool IsAppInstalled(const std::string& bundleID);
    // Throws when the platform cannot tell.
    static std::string GetCountryCode();
    static void ShowToast(const std::string& message);
    static std::string GetVersion() { return "0.1.4"; }
    static bool IsOtherAudioSourcesPlaying() { return false; }
    static void ShowReview() {}
    static std::string PackageId();
};

// Waits for a request; every SDK request goes through here so a routine can hold it, and so
// every answer tells Reachability the backend is there.
struct SdkRequestAwaiter : Engine::WebRequest::Awaiter {
    void await_resume() const noexcept {
        if (request && request->result() != Engine::WebRequestResult::connectionError) Reachability::Answered();
    }
};
inline SdkRequestAwaiter Send(const std::shared_ptr<Engine::WebRequest>& request) {
    return SdkRequestAwaiter{Engine::WaitForRequest(request)};
}

}  // namespace Korvane
