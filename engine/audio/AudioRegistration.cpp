// Scene-file registration of the audio player and the audio asset types.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Registry.h"

namespace Engine {

// Registration happens as a side effect of initialising the constant, whose value nobody reads.
// The error argument is ignored because this loader never returns null: a failed load is logged
// and gives a silent clip.
[[maybe_unused]] static const bool clipLoaderRegistered = RegisterAssetLoader<AudioClip>(
    "audio clip", [](const std::string& path, std::string&) { return AudioClip::Load(path); });
[[maybe_unused]] static const bool mixerLoaderRegistered = RegisterAssetLoader<AudioMixer>(
    "audio mixer", [](const std::string& path, std::string& error) { return AudioMixer::Load(path, error); });
// Takes a reference of the form path#group, not a plain path.
[[maybe_unused]] static const bool groupLoaderRegistered = RegisterAssetLoader<AudioMixerGroup>(
    "audio mixer group", [](const std::string& reference, std::string& error) { return LoadMixerGroup(reference, error); });

INKSTORY_COMPONENT(AudioSource, "AudioSource") { AudioSource::Describe(type); }

}  // namespace Engine
