/*
 * Shows minigame progress as a bar and as a counter, plus a word of praise and a fixed title. The
 * bar and the counter subscribe to the minigame manager's progress event in Start and read the
 * current values from it whenever it fires; the free functions turn those values into a fill
 * fraction or a text. The praise label instead sets a flag when enabled and picks its word in the
 * next Update. Each subscriber keeps a reference to the manager it joined, so OnDestroy leaves
 * that same one if it still exists.
 */
#include "game/ui/ProgressDisplays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"
#include "game/minigame/MiniGameManager.h"

namespace UI {

float ProgressFraction(float progress, int target) {
    // A zero target would turn the fill into NaN or infinity.
    if (target <= 0) return 0;
    float fraction = progress / static_cast<float>(target);
    // Has to come before the clamp, which would pass NaN through because its comparisons with NaN
    // are false. The clamp itself turns 7 of 5 into 1.
    if (std::isnan(fraction)) return 0;
    return std::clamp(fraction, 0.0f, 1.0f);
}

std::string FormatProgress(float progress, int target) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g/%d", static_cast<double>(progress), target);
    return buffer;
}

std::string FormatProgressInSteps(float progress, int target, int steps) {
    // Steps of 0, the default, mean plain progress; NaN and infinity also go there, since they
    // cannot be counted in steps.
    if (steps <= 0 || !std::isfinite(progress)) return FormatProgress(progress, target);
    // With 3 steps per unit and a target of 2, a progress of 1.3333334 becomes 4.0000002, rounds
    // to 4 and reads "4/6".
    double done = std::round(static_cast<double>(progress) * steps);
    char buffer[64];
    // The product is formed in long long, so a large target times steps does not overflow int.
    std::snprintf(buffer, sizeof buffer, "%.0f/%lld", done, static_cast<long long>(target) * steps);
    return buffer;
}

// ---- ProgressBar ------------------------------------------------------------------------

void ProgressBar::Start() {
    manager_ = miniGameManager;
    if (auto* manager = manager_.Get()) manager->OnProgressUpdated.Add(this, &ProgressBar::OnProgressUpdated);
    // The bar hides itself after subscribing and unsubscribes in OnDestroy, not on disable, so the
    // first progress event still reaches it and shows it.
    if (showOnlyOnProgressed) gameObject().SetActive(false);
}

void ProgressBar::OnDestroy() {
    if (auto* manager = manager_.Get()) manager->OnProgressUpdated.Remove(this, &ProgressBar::OnProgressUpdated);
}

void ProgressBar::OnProgressUpdated() {
    SetFill();
    gameObject().SetActive(true);
}

void ProgressBar::SetFill() {
    auto* manager = manager_.Get();
    auto* fill = barFill.Get();
    if (!manager || !fill) return;
    // A fill tween still running from the last update would go on writing fillAmount against the
    // new one.
    Engine::Tween::KillAll(fill);
    // Going from 1 to 2 of 4, the bar jumps to 0.25 and then tweens to 0.5. lastProgress starts at
    // 0, so the first update fills from empty.
    fill->fillAmount = ProgressFraction(lastProgress, manager->TargetProgress());
    lastProgress = manager->Progress();
    Engine::Tween::FillAmount(*fill, ProgressFraction(lastProgress, manager->TargetProgress()), FILL_DURATION)
        .SetEase(Engine::Ease::outCubic);
}

// ---- ProgressText -----------------------------------------------------------------------

void ProgressText::Start() {
    manager_ = miniGameManager;
    progressText = GetComponent<Engine::UI::Text>();
    ShowText();
    if (auto* manager = manager_.Get()) manager->OnProgressUpdated.Add(this, &ProgressText::OnProgressUpdated);
}

void ProgressText::OnDestroy() {
    if (auto* manager = manager_.Get()) manager->OnProgressUpdated.Remove(this, &ProgressText::OnProgressUpdated);
}

void ProgressText::ShowText() {
    auto* manager = manager_.Get();
    auto* label = progressText.Get();
    if (manager && label) label->text = FormatProgressInSteps(manager->Progress(), manager->TargetProgress(), stepsPerAnswer);
}

void ProgressText::OnProgressUpdated() {
    auto* label = progressText.Get();
    if (!label) return;
    ShowText();
    Engine::Tween::KillAll(label);
    // The callback holds a Ref, not the raw label, because the label may be destroyed during the
    // fade in.
    Engine::Tween::Fade(*label, 1.0f, FADE_DURATION).OnComplete([ref = Engine::Ref<Engine::UI::Text>(label)] {
        if (auto* l = ref.Get()) Engine::Tween::Fade(*l, 0.0f, FADE_DURATION);
    });
}

// ---- PositiveText -----------------------------------------------------------------------

void PositiveText::OnEnable() {
    text = GetComponent<Engine::UI::Text>();
    // OnEnable can run many times; subscribed_ keeps the handler from being added twice. The
    // subscription lasts until OnDestroy, so a disabled label also gets a new word on a language
    // change.
    if (localizationManager && !subscribed_) {
        subscribed_ = localizationManager;
        localizationManager->OnLocalizationChanged.Add(this, &PositiveText::UpdateText);
    }
    mustUpdate = true;
}

// Picks one word per enabling, then idles until the flag is set again.
void PositiveText::Update() {
    if (!mustUpdate) return;
    UpdateText();
    mustUpdate = false;
}

void PositiveText::OnDestroy() {
    if (auto* manager = subscribed_.Get()) manager->OnLocalizationChanged.Remove(this, &PositiveText::UpdateText);
    subscribed_ = nullptr;
}

void PositiveText::UpdateText() {
    auto* manager = subscribed_.Get();
    auto* label = text.Get();
    if (manager && label) label->text = manager->GetRandomPositiveReinforcementText();
}

// ---- LevelText --------------------------------------------------------------------------

void LevelText::Start() {
    levelText = GetComponent<Engine::UI::Text>();
    // Replaces whatever text the label held with the configured title.
    if (auto* label = levelText.Get()) label->text = title;
}

}  // namespace UI

using namespace UI;

INKSTORY_COMPONENT(ProgressBar, "ProgressBar") {
    type.Field("barFill", &ProgressBar::barFill)
        .Field("showOnlyOnProgressed", &ProgressBar::showOnlyOnProgressed)
        .Inject("miniGameManager", &ProgressBar::miniGameManager)
        .Operation("OnProgressUpdated", &ProgressBar::OnProgressUpdated);
}

INKSTORY_COMPONENT(ProgressText, "ProgressText") {
    type.Inject("miniGameManager", &ProgressText::miniGameManager)
        .Field("stepsPerAnswer", &ProgressText::stepsPerAnswer)
        .Operation("OnProgressUpdated", &ProgressText::OnProgressUpdated);
}

INKSTORY_COMPONENT(PositiveText, "PositiveText") {
    type.Inject("localizationManager", &PositiveText::localizationManager)
        .Operation("UpdateText", &PositiveText::UpdateText);
}

INKSTORY_COMPONENT(LevelText, "LevelText") { type.Field("title", &LevelText::title); }
