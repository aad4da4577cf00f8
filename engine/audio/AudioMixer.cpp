/*
 * Builds a tree of volume groups from JSON and turns its decibel faders into linear gains.
 * FromJson checks and adds the groups in file order, so each lookup sees only the groups before
 * the current one; this rules out duplicate names and parent cycles. Afterwards SetFloat and
 * ClearFloat move a fader by its exposed name, and Gain walks the parents anew on each call, so a
 * change counts from the next call. LoadMixerGroup resolves a scene reference to one group of a
 * mixer.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Files.h"
#include "engine/scene/FieldCodec.h"

namespace Engine {

float DecibelsToGain(float decibels) {
    // Written as a negated comparison so that NaN also gives 0. Above the floor, -20 dB gives 0.1,
    // and anything over 20 dB is held at a gain of 10.
    if (!(decibels > MIXER_MIN_DB)) return 0.0f;
    return std::pow(10.0f, std::min(decibels, MIXER_MAX_DB) / 20.0f);
}

float AudioMixerGroup::Gain() const {
    float gain = 1.0f;
    // Gains multiply along the path to the root: a group at -20 dB under a root at -20 dB gives
    // 0.1 × 0.1 = 0.01. One fader at the minimum silences everything below it.
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= DecibelsToGain(g->volumeDb_);
    return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const Json& document, std::string name, std::string& error) {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name_ = std::move(name);
    auto fail = [&](const std::string& why) {
        error = "mixer '" + mixer->name_ + "': " + why;
        return nullptr;
    };
    if (!document.is_object() || !document.contains("groups") || !document["groups"].is_array() ||
        document["groups"].empty()) {
        return fail("expected an object with a non-empty list of \"groups\"");
    }
    const Json& groups = document["groups"];
    for (size_t i = 0; i < groups.size(); ++i) {
        const Json& g = groups[i];
        std::string at = "group " + std::to_string(i);
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() || g["name"].get<std::string>().empty()) {
            return fail(at + " needs a \"name\"");
        }
        auto group = std::make_unique<AudioMixerGroup>();
        group->name_ = g["name"].get<std::string>();
        group->mixer_ = mixer.get();
        at = "group '" + group->name_ + "'";
        if (mixer->FindGroup(group->name_)) return fail(at + " is listed twice");
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) return fail(at + ": \"volume\" must be a number of decibels, not " + Describe(g["volume"]));
            // The file's value is kept twice: SetFloat changes only the first, and ClearFloat
            // restores it from the second.
            group->volumeDb_ = group->fileVolumeDb_ =
                std::clamp(g["volume"].get<float>(), MIXER_MIN_DB, MIXER_MAX_DB);
        }
        if (g.contains("exposed")) {
            if (!g["exposed"].is_string()) return fail(at + ": \"exposed\" must be a parameter name");
            group->exposed_ = g["exposed"].get<std::string>();
            if (mixer->FindExposed(group->exposed_)) {
                return fail(at + ": the parameter '" + group->exposed_ + "' is exposed twice");
            }
        }
        if (i > 0) {
            std::string parent = "";
            if (g.contains("parent")) {
                if (!g["parent"].is_string()) return fail(at + ": \"parent\" must be a group name");
                parent = g["parent"].get<std::string>();
            } else {
                parent = mixer->groups_.front()->name_;
            }
            group->parent_ = mixer->FindGroup(parent);
            if (!group->parent_) return fail(at + ": the parent '" + parent + "' is not listed before it");
        } else if (g.contains("parent")) {
            return fail(at + " is the root and cannot have a parent");
        }
        // Groups are held by unique_ptr, so they stay put when the vector grows and the parent
        // pointers taken earlier remain valid.
        mixer->groups_.push_back(std::move(group));
    }
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Load(const std::string& contentPath, std::string& error) {
    auto document = ReadAssetJson(contentPath, "mixer");
    if (!document) {
        error = document.Error();
        return nullptr;
    }
    return FromJson(document.Value(), contentPath, error);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view group) {
    for (auto& g : groups_) {
        if (g->name_ == group) return g.get();
    }
    return nullptr;
}

AudioMixerGroup* AudioMixer::FindExposed(std::string_view parameter) const {
    // Groups that expose nothing hold an empty name, so without this test an empty parameter would
    // match the first of them.
    if (parameter.empty()) return nullptr;
    for (const auto& g : groups_) {
        if (g->exposed_ == parameter) return g.get();
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    AudioMixerGroup* g = FindExposed(parameter);
    // NaN is refused because std::clamp would pass it through to the fader.
    if (!g || std::isnan(decibels)) return false;
    g->volumeDb_ = std::clamp(decibels, MIXER_MIN_DB, MIXER_MAX_DB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const AudioMixerGroup* g = FindExposed(parameter);
    if (!g) return false;
    decibels = g->volumeDb_;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    AudioMixerGroup* g = FindExposed(parameter);
    if (!g) return false;
    g->volumeDb_ = g->fileVolumeDb_;
    return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) {
        if (!g->exposed_.empty()) out.push_back(g->exposed_);
    }
    return out;
}

std::shared_ptr<AudioMixerGroup> LoadMixerGroup(const std::string& reference, std::string& error) {
    // The last '#' splits the reference, so the path may contain one but the group name cannot:
    // "a#b#Music" gives the path "a#b" and the group "Music". Both halves must be non-empty.
    auto hash = reference.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == reference.size()) {
        error = "a mixer group is written \"<mixer path>#<group name>\", not \"" + reference + "\"";
        return nullptr;
    }
    std::string path = reference.substr(0, hash), group = reference.substr(hash + 1);
    auto mixer = std::static_pointer_cast<AudioMixer>(AssetLibrary::Instance().Load(typeid(AudioMixer), path, error));
    if (!mixer) return nullptr;
    AudioMixerGroup* g = mixer->FindGroup(group);
    if (!g) {
        std::string names;
        for (const auto& each : mixer->groups()) names += (names.empty() ? "" : ", ") + each->name();
        error = "the mixer '" + path + "' has no group '" + group + "' (groups: " + names + ")";
        return nullptr;
    }
    // The aliasing constructor shares the mixer's reference count while pointing at the group, so
    // the group is never deleted on its own and the mixer lives as long as the pointer.
    return std::shared_ptr<AudioMixerGroup>(mixer, g);
}

}  // namespace Engine
