/*
 * Hands its clip and volume to the sound service when the component starts; without a clip it only
 * logs a warning, and without a service it does nothing.
 */
#include "game/audio/HUBMusic.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/audio/SoundSystem.h"

namespace Audio {

void HUBMusic::Start() {
    if (!music) {
        Engine::Log::Warning("HUBMusic on '" + gameObject().name + "' has no \"music\" clip; the music playing goes on.");
        return;
    }
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayMusicClip(music, volume);
}

}  // namespace Audio

INKSTORY_COMPONENT(Audio::HUBMusic, "HUBMusic") {
    type.Field("music", &Audio::HUBMusic::music).Field("volume", &Audio::HUBMusic::volume);
}
