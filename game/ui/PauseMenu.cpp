/*
 * Pauses the game by setting the time scale to 0, and steps the volume of a sound channel. Open
 * and Close are a pair guarded by paused_: Open stores the running time scale and Close puts it
 * back, so each acts once per pause. Update turns Escape into a go-back press or a toggle.
 * VolumeSlider keeps no volume of its own; it reads and writes the sound system's.
 */
#include "game/ui/PauseMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdMediationSdk.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundSystem.h"
#include "game/ui/Buttons.h"

namespace UI {

void PauseMenu::Start() {
    if (auto* p = panel.Get()) p->SetActive(false);
}

void PauseMenu::Open() {
    // Without this check a second Open would store the paused scale of 0, and Close would then
    // leave time stopped.
    if (paused_) return;
    paused_ = true;
    timeScaleBefore_ = Engine::Time::timeScale();
    Engine::Time::SetTimeScale(0);
    if (auto* p = panel.Get()) p->SetActive(true);
    if (auto* sound = Audio::SoundSystem::Instance()) sound->LowerBGMVolume();
}

void PauseMenu::Close() {
    if (!paused_) return;
    paused_ = false;
    // Restores the stored scale, not 1, so a game that ran at 0.5 goes on at 0.5.
    Engine::Time::SetTimeScale(timeScaleBefore_);
    if (auto* p = panel.Get()) p->SetActive(false);
    if (auto* sound = Audio::SoundSystem::Instance()) sound->ResumeBGMVolume();
}

// Disabling the menu while paused must not leave time stopped and the music low.
void PauseMenu::OnDisable() { Close(); }

bool PauseMenu::GoBackInstead() {
    for (GoBackLevelButton* back : world().FindObjectsOfType<GoBackLevelButton>(false)) {
        if (back->isActiveAndEnabled() && back->interactable) {
            back->Submit();
            return true;
        }
    }
    return false;
}

void PauseMenu::Update() {
    auto* input = world().FindSubsystem<Engine::Input>();
    if (!input || !input->GetKeyDown(Engine::KeyCode::escape)) return;
    // A full-screen ad covers the game and takes Back itself; the game is not to pause under it.
    if (Engine::AdMediationSdk::Current().FullscreenAdOnScreen()) return;
    // Going back is tried only while unpaused; with the panel open, Escape has to close it.
    if (!paused_ && GoBackInstead()) return;
    Toggle();
}

void VolumeSlider::StepBy(float delta) {
    auto* sound = Audio::SoundSystem::Instance();
    if (!sound) return;
    const auto type = static_cast<Audio::SoundType>(soundType);
    const float now = sound->ChannelVolume(type);
    // Steps land on whole tenths, so ten presses always reach the ends.
    const float next = std::clamp(std::round((now + delta) / step) * step, 0.0f, 1.0f);
    sound->OnVolumeChanged(type, next);
}

void VolumeSlider::Increase() { StepBy(step); }
void VolumeSlider::Decrease() { StepBy(-step); }

void VolumeSlider::Update() {
    auto* sound = Audio::SoundSystem::Instance();
    Engine::UI::Image* image = bar.Get();
    if (!sound || !image) return;
    const auto type = static_cast<Audio::SoundType>(soundType);
    // Read anew each frame, so the bar also follows volume changes made elsewhere.
    image->fillAmount = sound->ChannelVolume(type);
    image->color.a = sound->ChannelEnabled(type) ? 1.0f : 0.35f;  // a channel switched off keeps its volume, dimmed
}

}  // namespace UI

INKSTORY_COMPONENT(UI::PauseMenu, "PauseMenu") {
    using UI::PauseMenu;
    type.Field("panel", &PauseMenu::panel)
        .Operation("Open", &PauseMenu::Open)
        .Operation("Close", &PauseMenu::Close)
        .Operation("Toggle", &PauseMenu::Toggle);
}

INKSTORY_COMPONENT(UI::VolumeSlider, "VolumeSlider") {
    using UI::VolumeSlider;
    type.Field("soundType", &VolumeSlider::soundType)
        .Field("bar", &VolumeSlider::bar)
        .Field("step", &VolumeSlider::step)
        .Operation("Increase", &VolumeSlider::Increase)
        .Operation("Decrease", &VolumeSlider::Decrease);
}
