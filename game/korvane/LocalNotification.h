#pragma once
// A notification the game may ask the OS to show later, its texts named by localization ids
// (content "notifications/*.notification.json"), and the reminder that uses one: when the
// player leaves the game it asks to be reminded after a while; coming back cancels it.
#include <memory>
#include <string>

#include "engine/core/Singleton.h"

namespace Localization {
class LocalizationManager;
}

namespace Korvane {

struct LocalNotificationKV {
    std::string AlertTitleID, AlertDescriptionID;

    // Asks for the notification `time` seconds from now, in the language `texts` speaks now,
    // replacing the one asked before. Schedules nothing, with a warning, when the time is not
    // a finite number of seconds >= 0 or a text is missing (a player never reads an id).
    bool ScheduleNotification(double time, const Localization::LocalizationManager* texts) const;
    void CancelNotification() const;
    // One notification per title: asking again replaces it.
    const std::string& Key() const { return AlertTitleID; }
};

class ComeBackReminder : public Engine::SingletonPersistentAutoCreate<ComeBackReminder> {
public:
    static constexpr const char* DEFAULT_NOTIFICATION = "notifications/ComeBack.notification.json";
    std::shared_ptr<LocalNotificationKV> notification;  // DEFAULT_NOTIFICATION when unset
    float remindAfterSeconds = 24 * 60 * 60;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnApplicationPause(bool paused);
    bool subscribed_ = false;
};

}  // namespace Korvane
