#pragma once
// The on-screen side of a house ad of the desktop network: the root component of an ad screen
// or banner template. The network fills its countdown, progress and reward mark each frame;
// the template's buttons call Close and Click.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI

namespace Engine {

class AdScreenView : public Component {
public:
    Ref<UI::Text> countdown;       // whole seconds left, empty once the ad may be closed
    Ref<GameObject> timer;         // what shows the countdown, hidden once it is over
    Ref<UI::Image> progress;       // filled as the ad plays
    Ref<GameObject> closeButton;   // shown once the ad may be closed (a rewarded ad: always)
    Ref<GameObject> rewardEarned;  // shown once a rewarded ad has earned its reward
    Ref<UI::Image> background;     // a banner's backdrop, in the colour the app set

    void Close();
    void Click();

    // Filled in by the network; `canClose` also decides whether the close button shows.
    void Present(double secondsLeft, double fraction, bool canClose, bool earned);
    void Tint(float r, float g, float b, float a);
    bool IsBanner() const { return isBanner_; }
    void MarkBanner() { isBanner_ = true; }
    bool CloseShown() const;

private:
    bool isBanner_ = false;
};

}  // namespace Engine
