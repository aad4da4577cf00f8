// Pause and focus notifications: raised on changes only, with the new state, in order.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Application.h"

namespace Engine {
namespace {

struct Listener {
    std::string heard;
    void Pause(bool paused) { heard += paused ? "paused " : "resumed "; }
    void Focus(bool focused) {
        heard += focused ? "focused " : "unfocused ";
        // A listener may report again from inside the notification; the state is already new.
        sawState = Application::isFocused() == focused;
    }
    bool sawState = false;
};

TEST(ApplicationTest, RaisesPauseAndFocusChangesOnly) {
    Listener listener;
    Application::OnPause().Add(&listener, &Listener::Pause);
    Application::OnFocus().Add(&listener, &Listener::Focus);
    Application::ReportFocus(true);  // already focused
    Application::ReportPause(false);  // already running
    EXPECT_EQ(listener.heard, "");
    Application::ReportFocus(false);
    Application::ReportPause(true);
    Application::ReportPause(true);
    EXPECT_TRUE(Application::isPaused());
    EXPECT_FALSE(Application::isFocused());
    Application::ReportPause(false);
    Application::ReportFocus(true);
    EXPECT_EQ(listener.heard, "unfocused paused resumed focused ");
    EXPECT_TRUE(listener.sawState);
    Application::OnPause().Remove(&listener, &Listener::Pause);
    Application::OnFocus().Remove(&listener, &Listener::Focus);
    Application::ReportPause(true);
    Application::ReportPause(false);
    EXPECT_EQ(listener.heard, "unfocused paused resumed focused ");
}

}  // namespace
}  // namespace Engine
