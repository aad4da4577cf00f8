/*
 * Keeps pending notifications in memory and shows each as a toast once its time has come. Schedule
 * and Cancel edit the pending list, and Pump moves due entries to the delivered list, so nothing
 * appears unless Pump is called. Fire times are compared with Now, so they must be on its scale.
 */
#include "engine/platform/LocalNotifications.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/platform/NativeBridge.h"

namespace Engine {

namespace {
std::unique_ptr<LocalNotifications>& Installed() {
    static std::unique_ptr<LocalNotifications> installed = std::make_unique<DesktopLocalNotifications>();
    return installed;
}
}  // namespace

double LocalNotifications::Now() {
    using namespace std::chrono;
    // The zero point is set by the first call, so times mean nothing in another run. A steady
    // clock ignores changes to the wall clock.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

LocalNotifications& LocalNotifications::Current() { return *Installed(); }

std::unique_ptr<LocalNotifications> LocalNotifications::Install(std::unique_ptr<LocalNotifications> notifications) {
    auto previous = std::move(Installed());
    Installed() = notifications ? std::move(notifications) : std::make_unique<DesktopLocalNotifications>();
    return previous;
}

void DesktopLocalNotifications::Schedule(LocalNotification notification) {
    // Removing the same key first keeps at most one pending entry per key, the latest.
    Cancel(notification.key);
    scheduled.push_back(std::move(notification));
}

void DesktopLocalNotifications::Cancel(const std::string& key) {
    std::erase_if(scheduled, [&](const LocalNotification& n) { return n.key == key; });
}

void DesktopLocalNotifications::Pump() {
    double now = Now();
    // Entries not yet due move to the front, the rest behind them. At now = 10, fire times 5, 12,
    // 10 become 12 | 5, 10. Due ones keep their scheduling order, not the order of their times.
    auto due = std::stable_partition(scheduled.begin(), scheduled.end(),
                                     [now](const LocalNotification& n) { return n.fireAt > now; });
    for (auto it = due; it != scheduled.end(); ++it) {
        // The toast is built before the move below, which may empty the strings.
        NativeBridge::Current().ShowToast(it->body.empty() ? it->title : it->title + ": " + it->body);
        delivered.push_back(std::move(*it));
    }
    scheduled.erase(due, scheduled.end());
}

}  // namespace Engine
