#pragma once
// The pause: Escape (a phone's Back) or the settings button opens the settings panel over
// whatever plays and stops game time; Escape again, or Resume, closes it and time goes on.
// In a minigame whose go-back button is showing, Escape goes back a level instead, as that
// button would. The music is lowered while the game is paused.
//
// VolumeSlider shows one channel's stored volume as a bar and steps it (held, the minus and
// plus keys repeat); every step is stored at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Image;
}

namespace UI {

class PauseMenu : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> panel;
    bool isPaused() const { return paused_; }

    void Open();
    void Close();
    void Toggle() { paused_ ? Close() : Open(); }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool GoBackInstead();
    bool paused_ = false;
    float timeScaleBefore_ = 1;
};

class VolumeSlider : public Engine::Component {
public:
    int soundType = 0;  // Audio::SoundType: music 0, effects 1, ambience 2
    Engine::Ref<Engine::UI::Image> bar;
    float step = 0.1f;

    void Increase();
    void Decrease();

protected:
    void Update() override;

private:
    void StepBy(float delta);
};

}  // namespace UI
