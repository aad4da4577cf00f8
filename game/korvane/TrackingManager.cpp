/*
 * Queues analytics events, keeps them on disk until the backend has answered, and sends them in
 * batches. An event goes through Enqueue into the journal and a route's in-memory queue;
 * StartCheck then either starts SendLoop at once or starts a countdown that forces it later. The
 * main and cross-promotion routes share this code and the journal file, but each has its own
 * queue, sending flag and countdown. Nothing leaves a queue until SetKVUID has supplied an id.
 * Impression data takes a separate path: it is posted directly and never journaled.
 */
#include "game/korvane/TrackingManager.h"

#include <charconv>

#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/ServiceSdks.h"
#include "engine/scene/Registry.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"

namespace Korvane::SDK {

// What differs between the two event routes, so that queueing and sending are written once. The
// pointers refer to members of the manager, which owns the route and therefore outlives it.
struct TrackingManager::Route {
    const char* name;  // the journal's route
    std::deque<Queued>* queue;
    bool* sending;
    Engine::RoutineHandle countDown;
    bool limited;  // the main route keeps at most MAX_QUEUE events
};

// Defined here, where Route is complete, because the owning pointers to it cannot be destroyed
// while it is only declared.
TrackingManager::TrackingManager() = default;
TrackingManager::~TrackingManager() = default;

TrackingManager::Route& TrackingManager::Main() {
    // The first use also loads the stored events, through GetQueue().
    if (!main_) main_ = std::make_unique<Route>(Route{"main", &GetQueue(), &isSendingEvent, {}, true});
    return *main_;
}

TrackingManager::Route& TrackingManager::XPromo() {
    if (!xpromo_) {
        xpromo_ = std::make_unique<Route>(Route{"xpromo", &xPromoQueue, &isSendingXpromoEvent, {}, false});
        // Cross-promotion events left by an earlier run go out with this run's.
        for (auto& entry : Journal().Load("xpromo")) {
            try {
                xPromoQueue.push_back({entry.seq, TrackingEvent::FromJson(ParseJson(entry.json))});
            } catch (const std::exception& e) {
                Logger::Error(e.what());
                // An entry that cannot be read is taken out of the journal, or it would fail again
                // on every start.
                Journal().Remove({entry.seq});
            }
        }
    }
    return *xpromo_;
}

EventJournal& TrackingManager::Journal() {
    if (!journal_) journal_ = std::make_unique<EventJournal>(Engine::Paths::PersistentDataFolder() / JOURNAL_FILE);
    return *journal_;
}

void TrackingManager::Awake() {
    if (!ClaimSingleton()) return;
    // An id that is already set is kept; otherwise the last stored one is used, then
    // "localConfig".
    if (cfgId.empty()) cfgId = OfflineData::GetString(SaveString::CFGID, "localConfig");
    GenerateUID();
    Engine::Application::OnPause().Add(this, &TrackingManager::OnApplicationPause);
    subscribed_ = true;
}

void TrackingManager::OnDestroy() {
    if (subscribed_) Engine::Application::OnPause().Remove(this, &TrackingManager::OnApplicationPause);
}

void TrackingManager::GenerateUID() {
    auto now = std::chrono::system_clock::now();
    // A new session id is made on the first call, or when more than MAX_SESSION_INTERRUPTED_TIME
    // seconds have passed since the last pause mark. A shorter interruption continues the same
    // session.
    if (id.empty() || now - startPauseTime > std::chrono::seconds(MAX_SESSION_INTERRUPTED_TIME)) {
        id = Utils::NewUuid();
        startPauseTime = now;
    }
}

// Events stored by an older build in "tracking.bin" join the journal once, then the file goes.
void TrackingManager::ImportLegacyFile() {
    if (!Utils::IsSaveFileExist(TRACKING_SAVE)) return;
    try {
        Json list = Utils::LoadFile("TrackingEvents", TRACKING_SAVE);
        if (list.is_array()) {
            for (const Json& e : list) {
                TrackingEvent event = TrackingEvent::FromJson(e);
                // The id is fixed before journaling, so each retry, even after a restart, carries
                // the same one.
                if (event.eventId.empty()) event.eventId = Utils::NewUuid();
                Journal().Append("main", event.ToJson().dump());
            }
        }
    } catch (const std::exception& e) {
        Logger::Error(e.what());
    }
    // Deleted even when reading threw part-way; events already appended would otherwise be
    // imported a second time.
    Utils::DeleteSaveFile(TRACKING_SAVE);
}

std::deque<TrackingManager::Queued>& TrackingManager::GetQueue() {
    if (queueLoaded_) return queue;
    queueLoaded_ = true;
    // Has to run before the journal is loaded below, so that imported events are read back along
    // with the rest.
    ImportLegacyFile();
    for (auto& entry : Journal().Load("main")) {
        try {
            queue.push_back({entry.seq, TrackingEvent::FromJson(ParseJson(entry.json))});
        } catch (const std::exception& e) {
            Logger::Error(e.what());
            Journal().Remove({entry.seq});
        }
    }
    // Over the limit the oldest events are given up, from the journal as well as from memory, so
    // they do not return on the next start.
    while (queue.size() > MAX_QUEUE) {
        Journal().Remove({queue.front().seq});
        queue.pop_front();
    }
    return queue;
}

void TrackingManager::Enqueue(Route& route, const std::string& eventName, const std::string& eventValue) {
    TrackingEvent event;
    event.eventName = eventName;
    event.value = eventValue;
    event.timeInMs = Utils::GetTimeStamp();
    event.id = id;
    event.cfgId = cfgId;
    event.appVersion = gameInfo ? gameInfo->buildVersion + "-" + gameInfo->buildNumber : "-";
    event.eventId = Utils::NewUuid();
    // Journaled before it is queued, so an event that is waiting to be sent survives the process
    // ending. The returned number is what later removes it from the disk.
    std::int64_t seq = Journal().Append(route.name, event.ToJson().dump());
    route.queue->push_back({seq, std::move(event)});
    if (route.limited && route.queue->size() > MAX_QUEUE) {
        Journal().Remove({route.queue->front().seq});
        route.queue->pop_front();
    }
}

void TrackingManager::SendEvent(const std::string& eventName, const std::string& eventValue) {
    // The social SDK gets the event straight away, independent of the queue and its batching.
    SendFBEvent(eventName, eventValue);
    Enqueue(Main(), eventName, eventValue);
    StartCheckSendEvents(false);
}

void TrackingManager::SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue) {
    SendFBEvent(eventName, eventValue);
    Enqueue(XPromo(), eventName, eventValue);
    StartCheckSendXPromoEvents(false);
}

void TrackingManager::StartCheckSendEvents(bool forceSendAll) { StartCheck(Main(), forceSendAll); }
void TrackingManager::StartCheckSendXPromoEvents(bool forceSendAll) { StartCheck(XPromo(), forceSendAll); }

void TrackingManager::StartCheck(Route& route, bool forceSendAll) {
    // A full batch or a forced call sends now; a smaller queue waits for the countdown. If a loop
    // is already running, the call returns, since that loop goes on until the queue is empty.
    if (route.queue->size() >= MAX_EVENTS || forceSendAll) {
        if (*route.sending) return;
        if (!route.countDown.isNull()) {
            // The pending countdown is stopped because this send covers its events.
            StopRoutine(route.countDown);
            route.countDown = {};
        }
        StartRoutine(SendLoop(&route));
    } else if (route.countDown.isNull() && !route.queue->empty()) {
        route.countDown = StartRoutine(CountDown(&route));
    }
}

Engine::Routine TrackingManager::CountDown(Route* route) {
    co_await Engine::WaitForSeconds(WAITING_TIME);
    // Cleared before StartCheck, which would otherwise try to stop the very routine that is
    // calling it.
    route->countDown = {};
    StartCheck(*route, true);
}

Engine::Routine TrackingManager::SendLoop(Route* route) {
    // Without an id the events stay queued and the sending flag stays down; SetKVUID starts both
    // routes again.
    if (kvUID.empty()) co_return;
    *route->sending = true;
    bool online = KorvaneSDK::IsInternetConnected();
    if (!online) Logger::Error("Cannot send event when you're offline");
    while (online && !route->queue->empty()) {
        std::vector<Queued> batch;
        // Takes at most MAX_EVENTS from the front. Events queued while a batch is in flight are
        // picked up by a later pass of the outer loop.
        while (batch.size() < MAX_EVENTS && !route->queue->empty()) {
            batch.push_back(std::move(route->queue->front()));
            route->queue->pop_front();
        }
        co_await SendingBatch(route, std::move(batch));
        // Spaces the requests a second apart, which also delays the retry of a batch that failed
        // and was put back.
        if (!route->queue->empty()) co_await Engine::WaitForSeconds(1.0);
    }
    *route->sending = false;
}

Engine::Routine TrackingManager::SendingBatch(Route* route, std::vector<Queued> batch) {
    auto& device = DeviceInfo::Instance();
    TrackingMessage message{KorvaneSDK::PackageId(), device.Country(), device.DeviceModel(), device.Platform(),
                            device.KVUID(), device.OsVersion(), KorvaneSDK::GetVersion(), {}};
    // Copied, not moved: the originals are needed to put the batch back if the request fails.
    for (auto& q : batch) message.subMessages.push_back(q.event);
    // The route is recognised by its address; any route other than the main one uses the
    // cross-promotion endpoint.
    std::string path = route == main_.get() ? (gameInfo ? gameInfo->trackingEventAPI : "") : xPromoEndpoint;
    std::string base = gameInfo ? gameInfo->ApiBase() : "";
    static const std::string noToken;
    auto request = Utils::GetRequest(base + path, "POST", gameInfo ? &gameInfo->korvaneToken : &noToken,
                                     Utils::GetBodyRawFromSerializeClass(message.ToJson()), 5);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, std::to_string(request->responseCode()) + " - Send event Error: " + request->error());
        // A failed batch goes behind newer events, so sending order is not guaranteed; timeInMs
        // keeps the time each event was recorded. Its journal entries are left in place.
        for (auto& q : batch) route->queue->push_back(std::move(q));
        co_return;
    }
    if (request->responseCode() != 200) Logger::Info("Send event status " + std::to_string(request->responseCode()));
    // Accepted (or, for another status, dropped as the backend asked): off the disk.
    std::vector<std::int64_t> seqs;
    for (auto& q : batch) {
        // A zero number is not passed on for removal.
        if (q.seq) seqs.push_back(q.seq);
    }
    Journal().Remove(seqs);
}

void TrackingManager::SendImpressionData(const TrackingImpressionEvent& eventData) {
    StartRoutine(SendingImpressionEvent(eventData));
}

// The event is taken by value because the caller's reference may be gone by the time the routine
// resumes.
Engine::Routine TrackingManager::SendingImpressionEvent(TrackingImpressionEvent eventData) {
    std::string body = Utils::GetBodyRawFromSerializeClass(eventData.ToJson());
    // Up to three attempts, ended early by a 200. The body is built once and reused; after the
    // third failure the event is dropped, as it was never stored.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!gameInfo) co_return;
        auto request = Utils::GetRequest(gameInfo->ApiBase() + impressionURL, "POST", &gameInfo->korvaneToken, body, 30);
        co_await Send(request);
        if (request->isNetworkError() || request->isHttpError()) {
            Logger::RequestError(*request, std::to_string(request->responseCode()) + " - Send event Error: " + request->error());
        } else if (request->responseCode() == 200) {
            co_return;
        } else {
            Logger::Info("Impression status " + std::to_string(request->responseCode()));
        }
    }
}

void TrackingManager::SetKVUID(const std::string& uid) {
    kvUID = uid;
    // Forced, so events gathered while the id was unknown go out without waiting for a full batch
    // or the countdown.
    StartCheckSendEvents(true);
    StartCheckSendXPromoEvents(true);
}

void TrackingManager::FBAppActive(std::function<void()> callback) {
    auto& social = Engine::SocialAppEvents::Current();
    // The callback moves into the closure, which may run after this method has returned when the
    // SDK still has to initialize.
    auto activate = [callback = std::move(callback)] {
        Engine::SocialAppEvents::Current().ActivateApp();
        if (callback) callback();
    };
    if (social.IsInitialized()) activate();
    else social.Init(activate);
}

void TrackingManager::SendFBEvent(const std::string& eventName, const std::string& eventValue) {
    auto& social = Engine::SocialAppEvents::Current();
    if (!social.IsInitialized()) return;
    std::optional<float> value;
    if (!eventValue.empty()) {
        float v = 0;
        auto [end, ec] = std::from_chars(eventValue.data(), eventValue.data() + eventValue.size(), v);
        // The number counts only if the whole text was consumed: "12.5" is logged with 12.5, while
        // "12abc" stops early and is logged without a value.
        if (ec == std::errc() && end == eventValue.data() + eventValue.size()) value = v;
    }
    social.LogAppEvent(eventName, value);
}

// Events are already on disk; a pause only marks the time for the session id.
void TrackingManager::OnApplicationPause(bool paused) {
    if (paused) {
        startPauseTime = std::chrono::system_clock::now();
        return;
    }
    // Compares against the mark set at the pause, so it has to run before new events are stamped
    // with the session id.
    GenerateUID();
    FBAppActive({});
    StartCheckSendEvents(true);
    StartCheckSendXPromoEvents(true);
}

}  // namespace Korvane::SDK

INKSTORY_COMPONENT(Korvane::SDK::TrackingManager, "TrackingManager") {
    using Korvane::SDK::TrackingManager;
    type.Field("cfgId", &TrackingManager::cfgId);
}
