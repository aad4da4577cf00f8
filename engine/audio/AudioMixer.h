#pragma once
// An audio mixer: a tree of groups, each with a fader in decibels, and exposed parameters that
// name group faders so code can set them (SetFloat("MusicVolume", -40)). A source routed to a
// group is scaled by the faders of the group and all its parents. Mixers are assets: every
// scene field naming the same file shares one mixer, so a value set through any of them is
// heard by all sources routed to it.
//
//   {"groups": [
//      {"name": "Master", "exposed": "MasterVolume"},
//      {"name": "Music", "parent": "Master", "exposed": "MusicVolume", "volume": 0},
//      {"name": "SFX", "parent": "Master", "exposed": "SFXVolume"}]}
//
// The first group is the root; every other group names a parent listed before it. A source's
// output group is written "mixers/main.json#Music" in scene files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace Engine {

// The fader range: -80 dB is silence (a gain of exactly 0), +20 dB the loudest.
constexpr float MIXER_MIN_DB = -80.0f;
constexpr float MIXER_MAX_DB = 20.0f;

// 10^(dB/20), and 0 at or below MIXER_MIN_DB.
float DecibelsToGain(float decibels);

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer& audioMixer() const { return *mixer_; }
    const AudioMixerGroup* parent() const { return parent_; }
    float volume() const { return volumeDb_; }  // this group's own fader, in dB
    // The linear gain of this group and all its parents.
    float Gain() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    const AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0;
    float fileVolumeDb_ = 0;
    std::string exposed_;
};

class AudioMixer {
public:
    // Null with `error` set when the document is not a valid mixer.
    static std::shared_ptr<AudioMixer> FromJson(const Json& document, std::string name, std::string& error);
    static std::shared_ptr<AudioMixer> Load(const std::string& contentPath, std::string& error);

    const std::string& name() const { return name_; }

    // Sets an exposed parameter, clamped to [MIXER_MIN_DB, MIXER_MAX_DB]. False (and nothing
    // changes) when no parameter has that name.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;
    // Puts a parameter back to the value in the file.
    bool ClearFloat(std::string_view parameter);
    std::vector<std::string> ExposedParameters() const;

    AudioMixerGroup* FindGroup(std::string_view group);
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

private:
    AudioMixerGroup* FindExposed(std::string_view parameter) const;

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

// Loads "mixer path#group" for scene fields of type std::shared_ptr<AudioMixerGroup>. The
// pointer keeps its mixer alive.
std::shared_ptr<AudioMixerGroup> LoadMixerGroup(const std::string& reference, std::string& error);

}  // namespace Engine
