/*
 * Keeps the pause and focus flags and turns host reports into events, raised only when a flag
 * changes.
 */
#include "engine/platform/Application.h"

namespace Engine {

namespace {
bool g_paused = false;
bool g_focused = true;
}  // namespace

Event<bool>& Application::OnPause() {
    // Built on first use, so even a subscriber in another static initialiser finds it constructed.
    static Event<bool> event;
    return event;
}

Event<bool>& Application::OnFocus() {
    static Event<bool> event;
    return event;
}

bool Application::isPaused() { return g_paused; }
bool Application::isFocused() { return g_focused; }

void Application::ReportPause(bool paused) {
    if (paused == g_paused) return;
    // Stored before raising, so listeners calling isPaused() see the new state.
    g_paused = paused;
    OnPause().Raise(paused);
}

void Application::ReportFocus(bool focused) {
    if (focused == g_focused) return;
    g_focused = focused;
    OnFocus().Raise(focused);
}

}  // namespace Engine
