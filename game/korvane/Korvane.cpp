/*
 * Builds the settings object, endpoint bases, unsent web requests and log lines the publisher
 * services draw on, and stores their values and files. Two pieces of state last for the whole
 * process in function-local statics: the base URL override, which both endpoint getters check
 * first, and the reachability record, which failed requests feed through the logger. Single values
 * go to the engine's shared preference store, while JSON records become binary files in the
 * persistent data folder. The loader at the end turns a settings asset into a GameInfo.
 */
#include "game/korvane/Korvane.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/BinaryObject.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/FieldCodec.h"

namespace Korvane {

namespace {

std::optional<std::string>& ApiOverride() {
    static std::optional<std::string> value;
    return value;
}

std::string Line(std::string_view message, std::string_view tag) { return std::string(tag) + std::string(message); }

bool RefuseEmptyKey(std::string_view key, const char* operation) {
    if (!key.empty()) return false;
    Logger::Error(std::string("KorvaneOfflineData - ") + operation + ": Key can't null");
    return true;
}

}  // namespace

std::string GameInfo::ApiBase() const {
    if (ApiOverride()) return *ApiOverride();
    return Utils::DecodeBase64(apiURL);
}

std::string GameInfo::ProxyBase() const {
    // Relies on the slash SetApiOverride puts at the end: an override given as "base" is held as
    // "base/" and gives "base/game/proxy?link=". The asset's proxyURL is used as it stands,
    // without the Base64 step apiURL gets.
    if (ApiOverride()) return *ApiOverride() + "game/proxy?link=";
    return proxyURL;
}

void GameInfo::SetApiOverride(std::optional<std::string> baseUrl) {
    // An empty text gets no slash but still counts as an override; passing nullopt is what brings
    // the asset's values back.
    if (baseUrl && !baseUrl->empty() && baseUrl->back() != '/') *baseUrl += '/';
    ApiOverride() = std::move(baseUrl);
}

// Fills a fresh object, so a failure returns null with `error` set and no half-read settings
// escape. Absent fields stay empty and unknown ones are ignored.
std::shared_ptr<GameInfo> GameInfo::FromJson(const Engine::Json& json, std::string& error) {
    if (!json.is_object() || json.value("type", "") != "GameInfo") {
        error = "a GameInfo asset must be an object with \"type\": \"GameInfo\"";
        return nullptr;
    }
    auto info = std::make_shared<GameInfo>();
    // Pairs each JSON name with the address of the member it fills, so a new setting needs a row
    // here to be read.
    std::pair<const char*, std::string*> fields[] = {
        {"apiURL", &info->apiURL},           {"remoteConfigAPI", &info->remoteConfigAPI},
        {"trackingEventAPI", &info->trackingEventAPI}, {"playerAuthAPI", &info->playerAuthAPI},
        {"AppLovinKey", &info->AppLovinKey}, {"korvaneToken", &info->korvaneToken},
        {"buildNumber", &info->buildNumber}, {"buildVersion", &info->buildVersion},
        {"proxyURL", &info->proxyURL},       {"attributionAPIKey", &info->attributionAPIKey},
        {"adTracebackAppKey", &info->adTracebackAppKey}, {"trackingConnectAPI", &info->trackingConnectAPI},
        {"ggpPublicKey", &info->ggpPublicKey}, {"iOSAppID", &info->iOSAppID}, {"FBAppID", &info->FBAppID}};
    for (auto& [name, field] : fields) {
        if (!json.contains(name)) continue;
        if (!json[name].is_string()) {
            error = std::string("GameInfo field \"") + name + "\" must be a text";
            return nullptr;
        }
        *field = json[name].get<std::string>();
    }
    return info;
}

// ---- logger ---------------------------------------------------------------------------------

void Logger::Info(std::string_view message, std::string_view tag) {
    // With _isDebug false the branch is compiled out and Line never builds its text, though the
    // caller's own argument is still evaluated.
    if constexpr (_isDebug) Engine::Log::Info(Line(message, tag));
}
void Logger::Warning(std::string_view message, std::string_view tag) {
    if constexpr (_isDebug) Engine::Log::Warning(Line(message, tag));
}
void Logger::Important(std::string_view message, std::string_view tag) { Engine::Log::Info(Line(message, tag)); }
void Logger::Error(std::string_view message, std::string_view tag) { Engine::Log::Error(Line(message, tag)); }

void Logger::RequestError(const Engine::WebRequest& request, std::string_view message, std::string_view tag) {
    if (request.result() == Engine::WebRequestResult::connectionError) Reachability::Unreachable(Line(message, tag));
    else Error(message, tag);
}

// ---- reachability ---------------------------------------------------------------------------

namespace {
struct ReachabilityState {
    bool reported = false;
    std::deque<std::string> recent;
};
ReachabilityState& Reach() {
    static ReachabilityState state;
    return state;
}
}  // namespace

// Clears only the flag; the recent failures stay readable after the backend is back.
void Reachability::Answered() { Reach().reported = false; }

// Every failure is stored, but only the first since the last answer reaches the log. With
// MAX_RECENT at 20, the 21st line drops the oldest, so memory stays bounded through a long outage.
void Reachability::Unreachable(std::string line) {
    ReachabilityState& state = Reach();
    state.recent.push_back(std::move(line));
    if (state.recent.size() > MAX_RECENT) state.recent.pop_front();
    if (!state.reported) {
        state.reported = true;
        Logger::Important(OFFLINE_LINE);
    }
}

const std::deque<std::string>& Reachability::RecentFailures() { return Reach().recent; }
bool Reachability::IsReportedUnreachable() { return Reach().reported; }
void Reachability::ResetForTesting() { Reach() = {}; }

// ---- offline store --------------------------------------------------------------------------

std::string OfflineData::GetString(std::string_view key, std::string_view defaultValue) {
    if (key.empty()) return std::string(defaultValue);
    return Engine::PreferenceStore::Shared().GetString(key, defaultValue);
}
int OfflineData::GetInt(std::string_view key, int defaultValue) {
    if (key.empty()) return defaultValue;
    return Engine::PreferenceStore::Shared().GetInt(key, defaultValue);
}
float OfflineData::GetFloat(std::string_view key, float defaultValue) {
    if (key.empty()) return defaultValue;
    return Engine::PreferenceStore::Shared().GetFloat(key, defaultValue);
}
// Booleans are stored as integers, and the key's presence is checked first so a true default
// applies to a key never written. Only 1 reads as true: a stored 2 gives false, not the default.
bool OfflineData::GetBool(std::string_view key, bool defaultValue) {
    if (key.empty() || !Engine::PreferenceStore::Shared().HasKey(key)) return defaultValue;
    return Engine::PreferenceStore::Shared().GetInt(key, 0) == 1;
}
void OfflineData::SetString(std::string_view key, std::string_view value) {
    if (RefuseEmptyKey(key, "SetString")) return;
    Engine::PreferenceStore::Shared().SetString(key, value);
}
void OfflineData::SetInt(std::string_view key, int value) {
    if (RefuseEmptyKey(key, "SetInt")) return;
    Engine::PreferenceStore::Shared().SetInt(key, value);
}
void OfflineData::SetFloat(std::string_view key, float value) {
    if (RefuseEmptyKey(key, "SetFloat")) return;
    Engine::PreferenceStore::Shared().SetFloat(key, value);
}
void OfflineData::SetBool(std::string_view key, bool value) {
    if (RefuseEmptyKey(key, "SetBool")) return;
    Engine::PreferenceStore::Shared().SetInt(key, value ? 1 : 0);
}
bool OfflineData::ContainsKey(std::string_view key) { return !key.empty() && Engine::PreferenceStore::Shared().HasKey(key); }
void OfflineData::ClearKey(std::string_view key) {
    if (!key.empty()) Engine::PreferenceStore::Shared().DeleteKey(key);
}

// ---- utilities ------------------------------------------------------------------------------

namespace Utils {

// A null `token` leaves the header out, whereas a pointer to an empty text still sets it. The
// request starts as a GET and `method` then replaces the verb, whether or not there is a body.
std::shared_ptr<Engine::WebRequest> GetRequest(const std::string& url, const std::string& method,
                                               const std::string* token, const std::string& bodyRaw, int timeout) {
    auto request = Engine::WebRequest::Get(url);
    request->method = method;
    if (token) request->SetRequestHeader("Korvane-Token", *token);
    if (!bodyRaw.empty()) {
        request->body = bodyRaw;
        request->SetRequestHeader("Content-Type", "application/json");
    }
    request->timeout = timeout;
    return request;
}

std::string GetBodyRawFromSerializeClass(const Engine::Json& record) { return record.dump(); }

// Line breaks and spaces go before the length test, because only the remaining characters must
// come in groups of 4. Empty text, a wrong length and a rejected character give the same empty
// result, so callers cannot tell them apart.
std::string DecodeBase64(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != ' ') clean += c;
    }
    if (clean.empty() || clean.size() % 4 != 0) return {};
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. "TWE=" gives
    // n = 3 with pad 1 and leaves the two bytes "Ma"; "TQ==" has pad 2 and leaves "M".
    size_t pad = clean.size() >= 2 && clean[clean.size() - 1] == '=' ? (clean[clean.size() - 2] == '=' ? 2 : 1) : 0;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string EncodeBase64(std::string_view text) {
    // Each started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a
    // terminating NUL, hence the extra byte. For 5 bytes the buffer is 4 * 2 + 1 = 9; n comes back
    // as 8 and the resize drops the NUL.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(n);
    return out;
}

std::int64_t GetTimeStamp() {
    using namespace std::chrono;
    // This is wall-clock time, so a changed device clock can make later values smaller; do not
    // measure durations with it.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string NewUuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    return text;
}

std::string EscapeURL(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned because isalnum accepts no negative character value and the
    // shift must give an index from 0 to 15. The byte 0xC3 becomes "%C3": the high half 12 picks
    // 'C', the low half 3 picks '3'.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsSaveFileExist(const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::exists(Engine::Paths::PersistentDataFolder() / fileName, ec);
}

// A missing file gives false without a log line; false with a line means the removal itself
// failed.
bool DeleteSaveFile(const std::string& fileName) {
    if (!IsSaveFileExist(fileName)) return false;
    std::error_code ec;
    if (!std::filesystem::remove(Engine::Paths::PersistentDataFolder() / fileName, ec) || ec) {
        Logger::Error("Cannot delete '" + fileName + "': " + ec.message());
        return false;
    }
    return true;
}

// Loading needs the same `kind`, since both directions pass it to the codec with BINARY_VERSION. A
// failed write is logged and returned as false, unlike loading, which throws.
bool SaveFile(const Engine::Json& data, std::string_view kind, const std::string& fileName) {
    Engine::Bytes bytes = Engine::EncodeBinaryObject(kind, BINARY_VERSION, data);
    auto written = Engine::WriteFileAtomic(Engine::Paths::PersistentDataFolder() / fileName, bytes);
    if (!written) {
        Logger::Error(written.Error(), "[Exception Catched]");
        return false;
    }
    return true;
}

Engine::Json ConvertByteArrayToSerializeObject(std::span<const std::uint8_t> bytes, std::string_view kind,
                                               std::string_view source) {
    auto decoded = Engine::DecodeBinaryObject(bytes, kind, BINARY_VERSION, source);
    if (!decoded) throw std::runtime_error(decoded.Error());
    return std::move(decoded).Value();
}

// Read and decoding failures both leave as std::runtime_error, so one handler covers them. Where a
// missing file is normal, ask IsSaveFileExist first.
Engine::Json LoadFile(std::string_view kind, const std::string& fileName) {
    auto bytes = Engine::ReadFileBytes(Engine::Paths::PersistentDataFolder() / fileName);
    if (!bytes) throw std::runtime_error(bytes.Error());
    return ConvertByteArrayToSerializeObject(bytes.Value(), kind, "'" + fileName + "'");
}

}  // namespace Utils

// ---- native helper --------------------------------------------------------------------------

bool KorvaneSDK::IsInternetConnected() {
    return Engine::DeviceFacts::Current().InternetReachability() != Engine::NetworkReachability::notReachable;
}

// A bridge that throws is answered as not installed, so callers need no handler here, unlike
// GetCountryCode, which lets the exception through.
bool KorvaneSDK::IsAppInstalled(const std::string& bundleID) {
    try {
        return Engine::NativeBridge::Current().IsAppInstalled(bundleID);
    } catch (const std::exception& e) {
        Engine::Log::Info(std::string("exception") + e.what());
        return false;
    }
}

std::string KorvaneSDK::GetCountryCode() { return Engine::NativeBridge::Current().GetCountryCode(); }

void KorvaneSDK::ShowToast(const std::string& message) { Engine::NativeBridge::Current().ShowToast(message); }

std::string KorvaneSDK::PackageId() { return Engine::DeviceFacts::Current().PackageIdentifier(); }

}  // namespace Korvane

// The constant exists for its initializer, which registers the loader as a side effect of static
// initialization.
[[maybe_unused]] static const bool gameInfoLoaderRegistered = Engine::RegisterAssetLoader<Korvane::GameInfo>(
    "GameInfo", [](const std::string& path, std::string& error) -> std::shared_ptr<Korvane::GameInfo> {
        auto document = Engine::ReadAssetJson(path, "GameInfo asset");
        if (!document) {
            error = document.Error();
            return nullptr;
        }
        auto info = Korvane::GameInfo::FromJson(document.Value(), error);
        // `error` is cleared on success so text left from before cannot be taken for a failure. On
        // failure the path is put in front because FromJson sees only the document and cannot name
        // it.
        if (info) error.clear();
        else error = "'" + path + "': " + error;
        return info;
    });
