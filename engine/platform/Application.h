#pragma once
// The application's life as the platform reports it: paused (minimised, sent to the
// background; the game should save what it must keep) and focus (the window in front and
// receiving input, or not). The host reports changes; game and SDK code subscribe:
//
//   Application::OnPause().Add(this, &TrackingService::OnApplicationPause);
//
// A report of the state the application is already in raises nothing, so a host may report
// every window event it sees. Process-wide, main thread only.
#include "engine/core/Event.h"

namespace Engine {

class Application {
public:
    // Raised with true when the application is paused, false when it resumes.
    static Event<bool>& OnPause();
    // Raised with true when the application gains focus, false when it loses it.
    static Event<bool>& OnFocus();

    static bool isPaused();
    static bool isFocused();

    // For hosts.
    static void ReportPause(bool paused);
    static void ReportFocus(bool focused);
};

}  // namespace Engine
