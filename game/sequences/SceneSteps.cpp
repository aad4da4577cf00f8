/*
 * Steps that act on the story position, the scenes or the audio when the sequence reaches them.
 * Stepping back and playing audio end at once and let the sequence go on. The two reload steps do
 * not call EndStep, so steps placed after them are not reached and a reload belongs last in its
 * sequence.
 */
#include "game/sequences/SceneSteps.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "game/audio/AudioManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"

namespace Halvorn::Sequences::Detail {

void BackProgressStep::ExcecuteStep() {
    // Moves the position back first, so that the HUB loaded next is that of the earlier level.
    if (progressionManager) progressionManager->TurnBackLevelProgress();
    if (sceneManager) sceneManager->LoadCurrentHUB();
    // Each half runs even when the other's manager is missing; one error covers both cases.
    if (!progressionManager || !sceneManager) {
        Engine::Log::Error("BackProgressStep on '" + gameObject().name + "' is missing its progression or scene manager.");
    }
    EndStep();
}

void ReloadMinigameStep::ExcecuteStep() {
    if (sceneManager) {
        sceneManager->ReloadMinigame();
    } else {
        Engine::Log::Error("ReloadMinigameStep on '" + gameObject().name + "' has no scene manager.");
    }
}

void ReloadCurrentSceneStep::ExcecuteStep() {
    // Asked for when the step runs, so no scene field is needed; with several scenes loaded, the
    // active one may not be the one holding this step.
    if (Engine::Scene* active = world().ActiveScene()) {
        Engine::SceneManager::Of(world()).LoadScene(active->name(), Engine::LoadSceneMode::single);
    }
}

void PlayAudioStep::ExcecuteStep() {
    if (audioManager) {
        switch (audioType) {
            case AudioType::correct: audioManager->PlayCorrectSFX(); break;
            case AudioType::wrong: audioManager->PlayWrongSFX(); break;
            case AudioType::win: audioManager->PlayWinSFX(); break;
            case AudioType::music: audioManager->PlayMusic(); break;
            // Only this case and the next read customClip; for the other types it can stay unset.
            case AudioType::custom: audioManager->PlayCustomSFX(customClip); break;
            case AudioType::customSecondaryMusic: audioManager->PlaySecondaryMusic(customClip); break;
        }
    }
    // Ends once playback is asked for, not when the clip is over; a sequence that must wait for
    // the sound needs a DelayStep after this one.
    EndStep();
}

}  // namespace Halvorn::Sequences::Detail

using namespace Halvorn::Sequences::Detail;

INKSTORY_ENUM(AudioType, "AudioType", {"correct", AudioType::correct}, {"wrong", AudioType::wrong},
              {"win", AudioType::win}, {"music", AudioType::music}, {"custom", AudioType::custom},
              {"customSecondaryMusic", AudioType::customSecondaryMusic});

INKSTORY_COMPONENT(BackProgressStep, "BackProgressStep") {
    type.Base<SequenceStep>()
        .Inject("progressionManager", &BackProgressStep::progressionManager)
        .Inject("sceneManager", &BackProgressStep::sceneManager);
}
INKSTORY_COMPONENT(ReloadMinigameStep, "ReloadMinigameStep") {
    type.Base<SequenceStep>().Inject("sceneManager", &ReloadMinigameStep::sceneManager);
}
INKSTORY_COMPONENT(ReloadCurrentSceneStep, "ReloadCurrentSceneStep") { type.Base<SequenceStep>(); }
INKSTORY_COMPONENT(PlayAudioStep, "PlayAudioStep") {
    type.Base<SequenceStep>()
        .Field("audioType", &PlayAudioStep::audioType)
        .Field("customClip", &PlayAudioStep::customClip)
        .Inject("audioManager", &PlayAudioStep::audioManager);
}
