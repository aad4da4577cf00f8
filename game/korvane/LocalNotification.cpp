/*
 * Schedules and cancels one OS notification whose texts are looked up by id, and drives it from
 * the application's pause signal. A pause schedules the reminder with the current texts, a resume
 * cancels it by the same key, and Update pumps the notification service. The singleton must be
 * claimed before anything is loaded or subscribed. The loader at the end reads the notification
 * asset, which the reminder requests by its default path when none was set.
 */
#include "game/korvane/LocalNotification.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/Registry.h"
#include "engine/scene/StructFile.h"
#include "game/localization/LocalizationManager.h"

namespace Korvane {

bool LocalNotificationKV::ScheduleNotification(double time, const Localization::LocalizationManager* texts) const {
    // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise
    // pass.
    if (!std::isfinite(time) || time < 0) {
        Engine::Log::Warning("[LocalNotification] not scheduled: " + std::to_string(time) +
                             " is not a time from now in seconds");
        return false;
    }
    if (!texts || !texts->HasText(AlertTitleID) || !texts->HasText(AlertDescriptionID)) {
        Engine::Log::Warning("[LocalNotification] not scheduled: no text for '" + AlertTitleID + "' or '" +
                             AlertDescriptionID + "'");
        return false;
    }
    // The service takes a moment, not a delay: with Now() at 1000 and `time` at 60 the
    // notification is due at 1060.
    Engine::LocalNotifications::Current().Schedule({Key(), texts->GetLocalizedTextWithId(AlertTitleID),
                                                    texts->GetLocalizedTextWithId(AlertDescriptionID),
                                                    Engine::LocalNotifications::Now() + time});
    return true;
}

void LocalNotificationKV::CancelNotification() const { Engine::LocalNotifications::Current().Cancel(Key()); }

void ComeBackReminder::Awake() {
    // A duplicate leaves before subscribing, so subscribed_ stays false and its OnDestroy removes
    // nothing.
    if (!ClaimSingleton()) return;
    if (!notification) {
        std::string error;
        notification = std::static_pointer_cast<LocalNotificationKV>(
            Engine::AssetLibrary::Instance().Load(typeid(LocalNotificationKV), DEFAULT_NOTIFICATION, error));
        if (!notification) Engine::Log::Error("[LocalNotification] " + error);
    }
    Engine::Application::OnPause().Add(this, &ComeBackReminder::OnApplicationPause);
    subscribed_ = true;
}

void ComeBackReminder::OnDestroy() {
    if (subscribed_) Engine::Application::OnPause().Remove(this, &ComeBackReminder::OnApplicationPause);
}

void ComeBackReminder::Update() { Engine::LocalNotifications::Current().Pump(); }

void ComeBackReminder::OnApplicationPause(bool paused) {
    if (!notification) return;
    if (!paused) {
        notification->CancelNotification();
        return;
    }
    // Looked up at each pause, so the texts follow the language in use at that moment. A null
    // result may be passed on, as ScheduleNotification checks for it.
    auto* texts = world().FindObjectOfType<Localization::LocalizationManager>(true);
    notification->ScheduleNotification(remindAfterSeconds, texts);
}

namespace {

std::shared_ptr<LocalNotificationKV> LoadNotification(const std::string& path, std::string& error) {
    auto data = Engine::ReadStructFile<LocalNotificationKV>(path, "notification", error);
    if (!data) return nullptr;
    // An empty AlertTitleID would also make Key() empty, and that key is the handle for replacing
    // and cancelling.
    if (data->AlertTitleID.empty() || data->AlertDescriptionID.empty()) {
        error = "'" + path + "': a notification needs both AlertTitleID and AlertDescriptionID";
        return nullptr;
    }
    return data;
}

[[maybe_unused]] const bool notificationLoaderRegistered =
    Engine::RegisterAssetLoader<LocalNotificationKV>("LocalNotificationKV", LoadNotification);

}  // namespace

}  // namespace Korvane

INKSTORY_STRUCT(Korvane::LocalNotificationKV, "LocalNotificationKV") {
    s.Field("AlertTitleID", &Korvane::LocalNotificationKV::AlertTitleID)
        .Field("AlertDescriptionID", &Korvane::LocalNotificationKV::AlertDescriptionID);
}

INKSTORY_COMPONENT(Korvane::ComeBackReminder, "ComeBackReminder") {
    type.Field("notification", &Korvane::ComeBackReminder::notification)
        .Field("remindAfterSeconds", &Korvane::ComeBackReminder::remindAfterSeconds);
}
