/*
 * Decides which configuration the game runs with and hands it to a callback. StartLoadingConfig
 * asks the publisher's API for a document address; a new address goes to LoadOnlineConfig, which
 * has one proxy attempt behind it, and the other outcomes go to LoadOfflineConfig, which reads the
 * saved copy or drops to the packaged default. The saved file and the remembered CONFIG_URL are
 * kept as a pair, because the next run compares addresses to decide whether the file is current.
 * The GameInfo is passed by reference through suspended routines, so it must outlive them.
 */
#include "game/korvane/RemoteConfig.h"

#include <memory>

#include "engine/platform/Files.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"

namespace Korvane::SDK {

namespace {
// The instance sits behind a pointer so that ResetForTesting can swap in a fresh one; a reference
// taken from Instance() before the swap is dangling afterwards.
std::unique_ptr<RemoteConfig>& Slot() {
    static auto instance = std::make_unique<RemoteConfig>();
    return instance;
}

// Writes the configuration; a failed write leaves no half-written file behind.
bool StoreConfig(const GameConfig& config) {
    if (Utils::SaveFile(config.ToJson(), RemoteConfig::CONFIG_KIND, RemoteConfig::CONFIG_FILE)) return true;
    Utils::DeleteSaveFile(RemoteConfig::CONFIG_FILE);
    return false;
}
}  // namespace

RemoteConfig& RemoteConfig::Instance() { return *Slot(); }
void RemoteConfig::ResetForTesting() { Slot() = std::make_unique<RemoteConfig>(); }

std::string RemoteConfig::ProxyRequestURL(const GameInfo& gameInfo, const std::string& url) {
    return gameInfo.ProxyBase() + Utils::EscapeURL(url);
}

Engine::Routine RemoteConfig::StartCheckingNewConfig(const GameInfo& gameInfo, Callback callbackRes) {
    // Once isOnlineConfigLoaded is set, the call ends without running its callback.
    if (isOnlineConfigLoaded) co_return;
    co_await StartLoadingConfig(gameInfo, std::move(callbackRes));
}

Engine::Routine RemoteConfig::StartLoadingConfig(const GameInfo& gameInfo, Callback callbackRes) {
    // A call made while another load is in flight ends here, and its callback is not run.
    if (isRequestingConfig) co_return;
    isRequestingConfig = true;
    // A saved copy from another build must not be used as a fallback: with "41" stored and "42"
    // running this is true, and the offline paths below go straight to the packaged default.
    bool forceLoadDefault = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo.buildNumber;
    int buildNumber = 0;
    try {
        // stoi throws on text with no leading number or one out of range; the request then carries
        // build 0 instead of failing the whole load.
        buildNumber = std::stoi(gameInfo.buildNumber);
    } catch (const std::exception&) {
        buildNumber = 0;
    }
    auto& device = DeviceInfo::Instance();
    RemoteConfigRequestInfo info{KorvaneSDK::PackageId(), device.KVUID(), device.Platform(), buildNumber};
    auto request = Utils::GetRequest(gameInfo.ApiBase() + gameInfo.remoteConfigAPI, "POST", &gameInfo.korvaneToken,
                                     Utils::GetBodyRawFromSerializeClass(info.ToJson()), 5);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, "Error: " + request->error());
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    } else if (request->responseCode() != 200) {
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    } else {
        bool answered = false;
        ResponseData answer;
        try {
            answer = ResponseData::FromJson(ParseJson(request->text()));
            answered = true;
        } catch (const std::exception& e) {
            Logger::Error(e.what(), "[RemoteConfig]");
        }
        std::string stored = OfflineData::GetString(SaveString::CONFIG_URL, "");
        // A named address that differs from the remembered one is downloaded. The same address
        // means the saved copy is current and is read, whatever the build number; with no address
        // the packaged default is forced.
        bool named = answered && answer.message.find("http") != std::string::npos;
        if (named && answer.message != stored) {
            co_await LoadOnlineConfig(gameInfo, answer.message, callbackRes, forceLoadDefault);
        } else {
            isOnlineConfigLoaded = true;
            co_await LoadOfflineConfig(callbackRes, !named);
        }
    }
    // The flag stays up for one more frame, so a load requested from within the callback is still
    // turned away.
    co_await Engine::NextFrame();
    isRequestingConfig = false;
}

Engine::Routine RemoteConfig::LoadOnlineConfig(const GameInfo& gameInfo, std::string url, Callback callbackRes,
                                               bool forceLoadDefault) {
    auto request = Utils::GetRequest(url, "GET", nullptr, "", DOCUMENT_TIMEOUT);
    co_await Send(request);
    std::string result;
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, "Error: " + request->error() + " - url: " + url);
        // Capturing the local by reference works because this routine stays suspended, with its
        // frame alive, until the proxy attempt has finished.
        co_await RetryingWithProxyURL(gameInfo, url, [&result](const std::string& text) { result = text; });
    } else {
        result = request->text();
    }
    // Empty text covers both a failed proxy attempt and a reply without a body.
    if (result.empty()) {
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
        co_return;
    }
    bool failed = false;
    try {
        GameConfig config = GameConfig::FromJson(ParseJson(result));
        // The address is remembered only once the file is written. Otherwise the next run would
        // find the same address, skip the download and look for a file that StoreConfig has
        // deleted.
        if (StoreConfig(config)) OfflineData::SetString(SaveString::CONFIG_URL, url);
        if (callbackRes) callbackRes(config);
        isOnlineConfigLoaded = true;
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[RemoteConfig]");
        failed = true;
    }
    // The fallback waits until after the try block because co_await is not allowed inside a catch
    // handler.
    if (failed) {
        isOnlineConfigLoaded = false;
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    }
}

// Failure is reported as empty text, not as an exception, so the caller needs just one check for
// "no document".
Engine::Routine RemoteConfig::RetryingWithProxyURL(const GameInfo& gameInfo, std::string url,
                                                   std::function<void(const std::string&)> callbackDone) {
    auto request = Utils::GetRequest(ProxyRequestURL(gameInfo, url), "GET", nullptr, "", DOCUMENT_TIMEOUT);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, request->error(), "[ProxyRetry-RemoteConfig]");
        if (callbackDone) callbackDone("");
    } else if (callbackDone) {
        callbackDone(request->text());
    }
}

Engine::Routine RemoteConfig::LoadOfflineConfig(Callback callbackRes, bool forceLoadDefault) {
    if (forceLoadDefault || !Utils::IsSaveFileExist(CONFIG_FILE)) {
        co_await LoadStreamingAssetConfig(std::move(callbackRes));
        co_return;
    }
    bool failed = false;
    try {
        GameConfig config = GameConfig::FromJson(Utils::LoadFile(CONFIG_KIND, CONFIG_FILE));
        if (callbackRes) callbackRes(config);
    } catch (const std::exception& e) {
        Logger::Error(e.what());
        failed = true;
    }
    if (failed) {
        // An unreadable copy is deleted first, so it cannot fail again on the next run if the
        // packaged default cannot be loaded either.
        Utils::DeleteSaveFile(CONFIG_FILE);
        co_await LoadStreamingAssetConfig(std::move(callbackRes));
    }
}

Engine::Routine RemoteConfig::LoadStreamingAssetConfig(Callback callbackRes) {
    GameConfig config;
    try {
        auto bytes = Engine::ReadAssetBytes(DEFAULT_CONFIG_ASSET);
        if (!bytes) throw std::runtime_error(bytes.Error());
        config = GameConfig::FromJson(
            Utils::ConvertByteArrayToSerializeObject(bytes.Value(), CONFIG_KIND, "'" + std::string(DEFAULT_CONFIG_ASSET) + "'"));
    } catch (const std::exception& e) {
        Logger::Error(e.what());
        // Without a readable default there is nothing to hand over: the callback is not run and
        // the saved file stays as it was.
        co_return;
    }
    if (callbackRes) callbackRes(config);
    StoreConfig(config);
    // The saved file now holds the default, so the old address must go; if it stayed, the next run
    // would take the default for the downloaded document.
    OfflineData::SetString(SaveString::CONFIG_URL, "");
}

}  // namespace Korvane::SDK
