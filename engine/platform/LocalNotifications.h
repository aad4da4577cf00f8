#pragma once
// Notifications the OS shows at a time the game chose, even when the game is not running.
// One per key: scheduling a key again replaces it. The desktop stand-in keeps the schedule
// (tests and the console read it) and, while the game runs, shows one that falls due as the
// game's toast. Process-wide, main thread only.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct LocalNotification {
    std::string key, title, body;
    double fireAt = 0;  // real seconds of the process clock (LocalNotifications::Now)
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual void Schedule(LocalNotification notification) = 0;
    // Nothing happens for a key that is not scheduled.
    virtual void Cancel(const std::string& key) = 0;
    // Delivers what fell due; the game calls it once a frame.
    virtual void Pump() {}

    static double Now();
    static LocalNotifications& Current();
    static std::unique_ptr<LocalNotifications> Install(std::unique_ptr<LocalNotifications> notifications);
};

class DesktopLocalNotifications : public LocalNotifications {
public:
    void Schedule(LocalNotification notification) override;
    void Cancel(const std::string& key) override;
    void Pump() override;

    std::vector<LocalNotification> scheduled;  // in the order they were scheduled
    std::vector<LocalNotification> delivered;
};

}  // namespace Engine
