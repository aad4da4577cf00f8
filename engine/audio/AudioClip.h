#pragma once
// Sound data held in memory as 32-bit float samples, interleaved by channel. Clips are assets:
// immutable once made, shared by every player that uses them.
//
// Files are decoded by libsndfile (WAV with 8/16/24/32-bit PCM or float samples, and the other
// formats it reads). A scene field of type std::shared_ptr<AudioClip> holds the content path
// ("audio/click.wav"). A file that is missing or cannot be decoded gives one error line and a
// silent clip of length 0, so the scene still loads and playing it simply ends at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    // `samples` holds frames × channels values; channels and sampleRate must be above 0.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<float> samples);
    // Null with `error` set when the bytes are not a sound file libsndfile can read.
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name,
                                             std::string& error);
    // Never null: a missing or broken file is logged and gives a silent clip (isPlaceholder()).
    static std::shared_ptr<AudioClip> Load(const std::string& contentPath);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }
    size_t samples() const { return frames_; }  // frames per channel
    double length() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& data() const { return data_; }
    // True for the stand-in of a file that could not be loaded.
    bool isPlaceholder() const { return placeholder_; }

private:
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    size_t frames_ = 0;
    std::vector<float> data_;
    bool placeholder_ = false;
};

}  // namespace Engine
