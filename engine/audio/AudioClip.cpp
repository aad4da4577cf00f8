/*
 * Turns encoded sound bytes into the interleaved float samples a clip holds. Load reads the
 * asset's bytes and hands them to Decode, which lets libsndfile pull them through the memory
 * callbacks, collects the samples block by block and passes them to FromSamples, where the clip is
 * built. Decode reports a failure through its error text and a null result; Load logs that text
 * and answers with an empty clip instead, so its callers need no null check.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace Engine {
namespace {

// libsndfile reads through these callbacks straight from the bytes in memory.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// The base is the start, the current position or the end of the bytes. The result is held within 0
// and the size, so Read never computes a negative remainder: in 100 bytes, seeking 20 past the end
// lands on 100.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : size;
    f->at = std::clamp<sf_count_t>(base + offset, 0, size);
    return f->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->at;
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) std::memcpy(out, f->bytes.data() + f->at, static_cast<size_t>(n));
    f->at += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->channels_ = std::max(1, channels);
    clip->sampleRate_ = std::max(1, sampleRate);
    // Only whole frames are kept: 7 values in 2 channels make 3 frames, and the resize drops the
    // seventh value, so the data is exactly frames × channels long.
    clip->frames_ = samples.size() / static_cast<size_t>(clip->channels_);
    samples.resize(clip->frames_ * static_cast<size_t>(clip->channels_));
    clip->data_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string name,
                                             std::string& error) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) {
        error = "the sound '" + name + "' could not be decoded: " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(sf);
        error = "the sound '" + name + "' has no usable channels or sample rate";
        return nullptr;
    }
    // A header may claim more frames than the bytes hold; read what is there.
    std::vector<float> samples;
    std::vector<float> chunk(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(sf, chunk.data(), 4096);
        if (got <= 0) break;
        // The count returned is in frames, not floats, hence the multiplication: 100 stereo frames
        // append 200 values.
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    // The status and its text are taken before the close, since the handle is invalid afterwards.
    // A read that ends in an error discards everything decoded so far.
    int status = sf_error(sf);
    std::string why = status ? sf_strerror(sf) : "";
    sf_close(sf);
    if (status) {
        error = "the sound '" + name + "' is damaged: " + why;
        return nullptr;
    }
    return FromSamples(std::move(name), info.channels, info.samplerate, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& contentPath) {
    std::string error;
    std::shared_ptr<AudioClip> clip;
    auto bytes = ReadAssetBytes(contentPath);
    if (!bytes) {
        error = bytes.Error();
    } else {
        clip = Decode(bytes.Value(), contentPath, error);
    }
    if (clip) return clip;
    Log::Error("Audio clip '" + contentPath + "' could not be loaded (" + error + "); it plays as silence.");
    clip = FromSamples(contentPath, 1, 44100, {});
    clip->placeholder_ = true;
    return clip;
}

}  // namespace Engine
