#pragma once
// The smaller publisher services: the new-version check, push registration and the two
// attribution wrappers started with the game.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Singleton.h"
#include "game/events/EventChannels.h"

namespace Korvane {

struct GameInfo;

class NewVersionChecker : public Engine::SingletonScene<NewVersionChecker> {
public:
    static constexpr const char* UPDATER_API = "rc/build";
    static constexpr const char* TAG = "[NewVersionChecker]";

    void StartCheckingNewVersion(std::shared_ptr<GameInfo> gameInfo);
    bool IsChecking() const { return !checkingRoutine.isNull() && world().routines().IsRunning(checkingRoutine); }
    bool HasNewVersionOnStore() const { return hasNewBuildVersion; }
    void ResetChecker() { hasNewBuildVersion = false; }

    bool isNewVersionChecked = false;
    bool hasNewBuildVersion = false;
    Engine::RoutineHandle checkingRoutine;

private:
    Engine::Routine CheckingNewVersion(std::shared_ptr<GameInfo> gameInfo);
};

class FireBaseMgr : public Engine::SingletonPersistent<FireBaseMgr> {
public:
    static constexpr const char* PUSH_REGISTER_API = "player/push/registration";
    static constexpr const char* TAG = "[FIREBASE]";

    std::shared_ptr<Events::StringEvent> MessageNotifyEvent;
    std::shared_ptr<GameInfo> gameInfo;
    std::string token, kvuid;
    bool isSetUp = false, isInitCall = false;
    bool registered = false;  // the registration was posted (once per process)

    void SetupInfo(std::shared_ptr<GameInfo> info, const std::string& id);
    void OnInitializeFireBaseMessenger();
    void OnTokenReceived(std::string receivedToken);
    void OnMessageReceived(std::optional<std::string> title, std::optional<std::string> body);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Routine StartRegisterPN();
    bool subscribed_ = false;
    // The push client outlives worlds and may answer after this manager is gone (a later
    // world's manager pumps it); its answer checks this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class InstallAttribution : public Engine::SingletonPersistentAutoCreate<InstallAttribution> {
public:
    std::string attributionAPIKey;
    void Init();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnApplicationPause(bool paused);
};

class AdTraceback {
public:
    static void Initialize(const std::string& appKey);
    static void AddExtraUserID(const std::string& kvuid);
    static void ChangeUserID(const std::string& kvuid);
    static void ResetForTesting();
};

}  // namespace Korvane
