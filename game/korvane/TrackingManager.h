#pragma once
// Sends the game's analytics events to the publisher in batches of at most five. Each event is
// on disk (the event journal) before it counts as queued and leaves it only once the backend
// accepted its batch, so neither a kill nor a pause loses one; each carries an event id the
// backend keeps once. Cross-promotion events take their own route; ad-revenue impressions are
// posted one by one with up to three attempts.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Singleton.h"
#include "game/korvane/EventJournal.h"
#include "game/korvane/Records.h"

namespace Korvane {
struct GameInfo;
}

namespace Korvane::SDK {

class TrackingManager : public Engine::SingletonPersistentAutoCreate<TrackingManager> {
public:
    static constexpr int MAX_SESSION_INTERRUPTED_TIME = 60;
    static constexpr std::size_t MAX_QUEUE = 3000;
    static constexpr const char* TRACKING_SAVE = "tracking.bin";
    static constexpr const char* JOURNAL_FILE = "tracking.sqlite";
    static constexpr double WAITING_TIME = 10.0;
    static constexpr std::size_t MAX_EVENTS = 5;
    static constexpr const char* impressionURL = "tracking/impression";
    static constexpr const char* xPromoEndpoint = "tracking/xpromo";

    struct Queued {
        std::int64_t seq = 0;  // 0: not on disk (the journal could not be used)
        TrackingEvent event;
    };

    TrackingManager();
    ~TrackingManager() override;

    void Initialize(std::shared_ptr<GameInfo> info) { gameInfo = std::move(info); }
    void SetGameInfo(std::shared_ptr<GameInfo> info) { gameInfo = std::move(info); }
    void SendEvent(const std::string& eventName, const std::string& eventValue = {});
    void SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue = {});
    void SendImpressionData(const TrackingImpressionEvent& eventData);
    void SetKVUID(const std::string& uid);
    void SetCFGID(const std::string& id) { cfgId = id; }
    void FBAppActive(std::function<void()> callback);
    void SendFBEvent(const std::string& eventName, const std::string& eventValue);
    void GenerateUID();

    void StartCheckSendEvents(bool forceSendAll);
    void StartCheckSendXPromoEvents(bool forceSendAll);

    std::deque<Queued>& GetQueue();
    std::deque<Queued>& XPromoQueue() { return xPromoQueue; }
    bool IsSending() const { return isSendingEvent; }

    std::string kvUID, id, cfgId;
    std::shared_ptr<GameInfo> gameInfo;
    std::chrono::system_clock::time_point startPauseTime;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Route;
    Route& Main();
    Route& XPromo();
    void Enqueue(Route& route, const std::string& eventName, const std::string& eventValue);
    void StartCheck(Route& route, bool forceSendAll);
    Engine::Routine CountDown(Route* route);
    Engine::Routine SendLoop(Route* route);
    Engine::Routine SendingBatch(Route* route, std::vector<Queued> batch);
    Engine::Routine SendingImpressionEvent(TrackingImpressionEvent eventData);
    void OnApplicationPause(bool paused);
    EventJournal& Journal();
    void ImportLegacyFile();

    std::unique_ptr<EventJournal> journal_;
    std::unique_ptr<Route> main_, xpromo_;
    std::deque<Queued> queue;
    bool queueLoaded_ = false;
    std::deque<Queued> xPromoQueue;
    bool isSendingEvent = false, isSendingXpromoEvent = false;
    bool subscribed_ = false;
};

}  // namespace Korvane::SDK
