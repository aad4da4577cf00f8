/*
 * Talks to the publisher's API and the platform SDK wrappers for version checks, push messages and
 * attribution. The version check and the push registration are routines that post a JSON body and
 * look at the outcome after Send; the attribution parts pass keys and ids straight to the
 * wrappers. For push, SetupInfo and OnInitializeFireBaseMessenger may come in either order, since
 * the registration routine waits for both the setup and a token. Flags such as isSetUp, isInitCall
 * and UserIdRegistered turn repeated calls into no-ops.
 */
#include "game/korvane/Services.h"

#include "engine/platform/Application.h"
#include "engine/platform/ServiceSdks.h"
#include "engine/scene/Registry.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/Records.h"

namespace Korvane {

// ---- version check --------------------------------------------------------------------------

void NewVersionChecker::StartCheckingNewVersion(std::shared_ptr<GameInfo> gameInfo) {
    // isNewVersionChecked is set only after a usable comparison, so a check that failed can be
    // started again by a later call.
    if (IsChecking() || isNewVersionChecked || !gameInfo) return;
    checkingRoutine = StartRoutine(CheckingNewVersion(std::move(gameInfo)));
}

namespace {
bool IsDecimal(const std::string& text) {
    // Fewer than ten digits keeps the value at 999999999 or below, which fits even a 32-bit long,
    // so stol cannot overflow. The unsigned char parameter matters because isdigit is undefined
    // for negative values.
    return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}
}  // namespace

// Takes the shared_ptr by value so the game info stays alive across the wait for the reply.
Engine::Routine NewVersionChecker::CheckingNewVersion(std::shared_ptr<GameInfo> gameInfo) {
    SDK::VersionData body{KorvaneSDK::PackageId(), "android"};
    auto request = Utils::GetRequest(gameInfo->ApiBase() + UPDATER_API, "POST", &gameInfo->korvaneToken,
                                     Utils::GetBodyRawFromSerializeClass(body.ToJson()), 5);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, "Error: " + request->error());
    } else if (request->responseCode() == 200) {
        try {
            auto answer = SDK::ResponseData::FromJson(SDK::ParseJson(request->text()));
            if (IsDecimal(answer.message) && IsDecimal(gameInfo->buildNumber)) {
                // Compared as numbers, because as text "9" would sort after "10". Build 41 against
                // an answer of "42" gives true; equal builds give false.
                hasNewBuildVersion = std::stol(gameInfo->buildNumber) < std::stol(answer.message);
                isNewVersionChecked = true;
            }
        } catch (const std::exception& e) {
            Logger::Error(e.what(), TAG);
        }
    }
    // Reached after success and failure alike; an empty handle makes IsChecking() false.
    checkingRoutine = {};
}

// ---- push registration ----------------------------------------------------------------------

void FireBaseMgr::SetupInfo(std::shared_ptr<GameInfo> info, const std::string& id) {
    // The first setup wins; a later id or game info is ignored, even if it differs.
    if (isSetUp) return;
    gameInfo = std::move(info);
    kvuid = id;
    isSetUp = true;
}

void FireBaseMgr::OnInitializeFireBaseMessenger() {
    if (isInitCall) return;
    isInitCall = true;
    // The weak_ptr is captured next to `this` and tested before any member is touched, because the
    // answer can arrive after this manager is destroyed.
    Engine::PushMessaging::Current().CheckAndFixDependencies([this, alive = std::weak_ptr<bool>(alive_)](std::string status) {
        if (alive.expired()) return;
        if (status == "Available") {
            auto& push = Engine::PushMessaging::Current();
            push.OnTokenReceived.Add(this, "OnTokenReceived", [this](std::string t) { OnTokenReceived(std::move(t)); });
            push.OnMessageReceived.Add(this, "OnMessageReceived",
                                       [this](std::optional<std::string> title, std::optional<std::string> body) {
                                           OnMessageReceived(std::move(title), std::move(body));
                                       });
            // Set only where the handlers are added, so OnDestroy removes them only if they exist.
            subscribed_ = true;
        } else {
            Logger::Error("Could not resolve all Firebase dependencies: " + status, TAG);
        }
    });
    // Started without waiting for the dependency answer; if the handlers are never added and no
    // token arrives, the routine simply stays in its wait.
    StartRoutine(StartRegisterPN());
}

void FireBaseMgr::OnTokenReceived(std::string receivedToken) { token = std::move(receivedToken); }

void FireBaseMgr::OnMessageReceived(std::optional<std::string> title, std::optional<std::string> body) {
    // A message can arrive without a body; it is logged and no event is raised.
    if (!body) {
        Logger::Error("the message has no notification", "[OnMessageReceived]");
        return;
    }
    if (MessageNotifyEvent) MessageNotifyEvent->Raise(*body);
}

void FireBaseMgr::Update() {
    // The push client is not pumped until initialization has been requested.
    if (isInitCall) Engine::PushMessaging::Current().Pump();
}

void FireBaseMgr::OnDestroy() {
    // Dropped before the early return: a manager that has not subscribed yet may still have a
    // dependency answer pending, and that answer must find it gone.
    alive_.reset();
    if (!subscribed_) return;
    auto& push = Engine::PushMessaging::Current();
    push.OnTokenReceived.Remove(this, "OnTokenReceived");
    push.OnMessageReceived.Remove(this, "OnMessageReceived");
}

Engine::Routine FireBaseMgr::StartRegisterPN() {
    co_await Engine::WaitUntil([this] { return isSetUp && !token.empty(); });
    // SetupInfo sets isSetUp even when it is given a null game info, so the wait can end without
    // one.
    if (!gameInfo) co_return;
    SDK::PushRegisterParams body{token, "FCM", kvuid, KorvaneSDK::PackageId(), SDK::DeviceInfo::Instance().Country()};
    auto request = Utils::GetRequest(gameInfo->ApiBase() + PUSH_REGISTER_API, "POST", &gameInfo->korvaneToken,
                                     Utils::GetBodyRawFromSerializeClass(body.ToJson()), 5);
    registered = true;
    co_await Send(request);
    Logger::Info("push registration: " + std::to_string(request->responseCode()) + " " + request->error(), TAG);
}

// ---- attribution ----------------------------------------------------------------------------

void InstallAttribution::Awake() {
    // An instance that fails to claim the singleton does not subscribe, which keeps a duplicate
    // from connecting a second time on resume.
    if (!ClaimSingleton()) return;
    Engine::Application::OnPause().Add(this, &InstallAttribution::OnApplicationPause);
}

void InstallAttribution::OnDestroy() { Engine::Application::OnPause().Remove(this, &InstallAttribution::OnApplicationPause); }

void InstallAttribution::Init() {
    // When offline nothing is queued; the next resume with a connection makes the attempt instead.
    if (KorvaneSDK::IsInternetConnected()) Engine::AttributionSdks::Current().ConnectInstallAttribution(attributionAPIKey);
}

void InstallAttribution::OnApplicationPause(bool paused) {
    if (!paused && KorvaneSDK::IsInternetConnected()) {
        Engine::AttributionSdks::Current().ConnectInstallAttribution(attributionAPIKey);
    }
}

namespace {
// Shared by AddExtraUserID and ChangeUserID: whichever first gets a non-empty id registers it, and
// later calls to either are ignored until ResetForTesting. An empty id leaves the flag down, so a
// real one can still follow.
bool& UserIdRegistered() {
    static bool registered = false;
    return registered;
}
}  // namespace

void AdTraceback::Initialize(const std::string& appKey) { Engine::AttributionSdks::Current().StartAdTraceback(appKey); }

void AdTraceback::AddExtraUserID(const std::string& kvuid) {
    if (UserIdRegistered() || kvuid.empty()) return;
    Engine::AttributionSdks::Current().AddAdTracebackExtraUserId(kvuid);
    UserIdRegistered() = true;
}

void AdTraceback::ChangeUserID(const std::string& kvuid) {
    if (UserIdRegistered() || kvuid.empty()) return;
    Engine::AttributionSdks::Current().SetAdTracebackUserId(kvuid);
    UserIdRegistered() = true;
}

void AdTraceback::ResetForTesting() { UserIdRegistered() = false; }

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::NewVersionChecker, "NewVersionChecker") {}
INKSTORY_COMPONENT(Korvane::FireBaseMgr, "FireBaseMgr") {
    type.Field("MessageNotifyEvent", &Korvane::FireBaseMgr::MessageNotifyEvent)
        .Operation("OnInitializeFireBaseMessenger", &Korvane::FireBaseMgr::OnInitializeFireBaseMessenger);
}
INKSTORY_COMPONENT(Korvane::InstallAttribution, "InstallAttribution") {
    type.Field("attributionAPIKey", &Korvane::InstallAttribution::attributionAPIKey);
}
