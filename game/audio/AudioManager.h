#pragma once
// The game's player for music, stings and button clicks: four fixed players and clip lists
// set in the scene; each play picks a clip of its list at random.
//
// With a sound service present (SoundSystem.h) the two switches are the player's stored audio
// settings: they start as stored and each change is stored at once, so music switched off stays
// off in the next run. Without music clips it plays no music of its own: the places do
// (HUBMusic).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class AudioClip;
class AudioSource;
}  // namespace Engine

namespace Audio {

class AudioManager : public Engine::Component {
public:
    using Clip = std::shared_ptr<Engine::AudioClip>;

    Engine::Ref<Engine::AudioSource> musicAudioSource, secondaryMusicAudioSource, sfxAudioSource, sfxSecondaryAS;
    std::vector<Clip> musicClips, correctClips, wrongClips, winClips, buttonClips;
    bool waitingForSecondaryMusic = false;

    bool MusicOn() const { return musicOn_; }
    void SetMusicOn(bool on);
    bool SFXOn() const { return sfxOn_; }
    void SetSFXOn(bool on);

    void PlayMusic();
    void PlayCorrectSFX();
    void PlayWrongSFX();
    void PlayWinSFX();
    void PlayCustomSFX(const Clip& customClip);
    void PlayButtonClip(int clipIndex);
    void PlaySecondaryMusic(const Clip& clip);
    void OnSecondaryMusicFinished();

protected:
    void Start() override;
    void Update() override;

private:
    void PlayOn(const Engine::Ref<Engine::AudioSource>& source, const Clip& clip, const char* what);
    void PlayRandom(const Engine::Ref<Engine::AudioSource>& source, const std::vector<Clip>& clips, const char* what);
    void FadeVolume(Engine::AudioSource* source, float to);

    bool musicOn_ = true;
    bool sfxOn_ = true;
};

}  // namespace Audio
