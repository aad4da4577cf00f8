/*
 * Joins the objects of an ad template to the desktop network, in both directions. The network
 * pushes the state of the ad in through Present and Tint, while the buttons' Close and Click go
 * back to whichever network is installed at that moment. Each widget is optional, and one that is
 * not set is skipped.
 */
#include "engine/ads/AdScreenView.h"

#include <cmath>
#include <string>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
DesktopAdNetwork* Network() { return dynamic_cast<DesktopAdNetwork*>(&AdMediationSdk::Current()); }
}  // namespace

// A banner must not pass this on, since CloseShowing would end the full-screen ad instead.
void AdScreenView::Close() {
    if (auto* net = Network(); net && !isBanner_) net->CloseShowing();
}

void AdScreenView::Click() {
    auto* net = Network();
    if (!net) return;
    if (isBanner_) net->ClickBanner();
    else net->ClickShowing();
}

void AdScreenView::Present(double secondsLeft, double fraction, bool canClose, bool earned) {
    if (auto* text = countdown.Get()) {
        // Rounded up, so 4.2 s shows 5 and the last second shows 1, not 0.
        text->text = secondsLeft > 0 ? std::to_string(static_cast<int>(std::ceil(secondsLeft))) : std::string();
    }
    // Present runs every frame, so SetActive is called only on a change.
    if (auto* box = timer.Get(); box && box->activeSelf() != (secondsLeft > 0)) box->SetActive(secondsLeft > 0);
    if (auto* bar = progress.Get()) bar->fillAmount = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    if (auto* close = closeButton.Get(); close && close->activeSelf() != canClose) close->SetActive(canClose);
    if (auto* mark = rewardEarned.Get(); mark && mark->activeSelf() != earned) mark->SetActive(earned);
}

void AdScreenView::Tint(float r, float g, float b, float a) {
    if (auto* image = background.Get()) image->color = Color{r, g, b, a};
}

// A button under a hidden parent does not count as shown.
bool AdScreenView::CloseShown() const {
    GameObject* close = closeButton.Get();
    return close && close->activeInHierarchy();
}

}  // namespace Engine

INKSTORY_COMPONENT(Engine::AdScreenView, "AdScreenView") {
    using Engine::AdScreenView;
    type.Field("countdown", &AdScreenView::countdown)
        .Field("timer", &AdScreenView::timer)
        .Field("progress", &AdScreenView::progress)
        .Field("closeButton", &AdScreenView::closeButton)
        .Field("rewardEarned", &AdScreenView::rewardEarned)
        .Field("background", &AdScreenView::background)
        .Operation("Close", &AdScreenView::Close)
        .Operation("Click", &AdScreenView::Click);
}
