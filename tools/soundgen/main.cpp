// Writes the game's generated sounds as 16-bit mono WAV files:
//   soundgen [OUTPUT_FOLDER]   (default: content/audio)
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/soundgen/SoundGen.h"

// Stops at the first sound that fails and returns 1; files written before it stay on disk.
int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "content/audio";
    // With an error_code nothing is thrown here; a folder that could not be made shows up as a
    // failed sf_open.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const auto& sound : Tools::SoundGen::AllSounds()) {
        SF_INFO info{};
        info.channels = 1;
        info.samplerate = Tools::SoundGen::SAMPLE_RATE;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        std::filesystem::path file = out / sound.file;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        if (!f) {
            // No handle exists after a failed open, so the null argument asks for the library's
            // last open error.
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
            return 1;
        }
        // With one channel a frame is one sample.
        auto frames = static_cast<sf_count_t>(sound.samples.size());
        if (sf_writef_float(f, sound.samples.data(), frames) != frames) {
            std::fprintf(stderr, "soundgen: writing %s failed: %s\n", file.c_str(), sf_strerror(f));
            sf_close(f);
            return 1;
        }
        sf_close(f);
        // The cast keeps the fraction: 11025 frames / 22050 gives 0.50, not 0.
        std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(frames) / info.samplerate);
    }
    return 0;
}
