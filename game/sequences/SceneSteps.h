#pragma once
// Steps that move the story back, reload the minigame or the scene, and play sounds.
#include <memory>

#include "game/sequences/Sequencer.h"

namespace Data {
class ProgressionManager;
}
namespace SceneLoading {
class GameSceneManager;
}
namespace Audio {
class AudioManager;
}
namespace Engine {
class AudioClip;
}

namespace Halvorn::Sequences::Detail {

// Steps back a level and loads that level's HUB (which replaces this scene next frame).
class BackProgressStep : public SequenceStep {
public:
    Data::ProgressionManager* progressionManager = nullptr;  // injected
    SceneLoading::GameSceneManager* sceneManager = nullptr;  // injected
    void ExcecuteStep() override;
};

// Plays the minigame again; never ends, as the scene holding it is unloaded.
class ReloadMinigameStep : public SequenceStep {
public:
    SceneLoading::GameSceneManager* sceneManager = nullptr;  // injected
    void ExcecuteStep() override;
};

// Loads the active scene again as the only scene; never ends.
class ReloadCurrentSceneStep : public SequenceStep {
public:
    void ExcecuteStep() override;
};

enum class AudioType : int { correct = 0, wrong = 1, win = 2, music = 3, custom = 4, customSecondaryMusic = 5 };

class PlayAudioStep : public SequenceStep {
public:
    AudioType audioType = AudioType::correct;
    std::shared_ptr<Engine::AudioClip> customClip;
    Audio::AudioManager* audioManager = nullptr;  // injected
    void ExcecuteStep() override;
};

}  // namespace Halvorn::Sequences::Detail
