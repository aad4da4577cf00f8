#pragma once
// The game's short sounds, synthesised from code: every call gives the same samples, so the
// files under content/audio can be made again and checked against the generator.
#include <string>
#include <vector>

namespace Tools::SoundGen {

constexpr int SAMPLE_RATE = 22050;

struct Sound {
    std::string file;            // name under content/audio
    std::vector<float> samples;  // mono, in [-1, 1]
    bool loops = false;          // made to repeat without a click at the seam
};

std::vector<float> Click();
std::vector<float> Correct();
std::vector<float> Wrong();
std::vector<float> WinJingle();
// Two bars at 120 beats a minute (4 s): bass, chords and a tune; the tails of the last notes
// wrap around into the start, so the loop is seamless.
std::vector<float> MusicLoop();
// The contact minigames: a cannon's boom, a knock on wood, a pin sliding home, a plug snapping in.
std::vector<float> CannonShot();
std::vector<float> Knock();
std::vector<float> Slide();
std::vector<float> PlugSnap();
// The tap family's own: a slap, a crow's call, a firefly's chime, an owl's hoot, leaves.
std::vector<float> Slap();
std::vector<float> Caw();
std::vector<float> FireflyChime();
std::vector<float> Hoot();
std::vector<float> Rustle();
std::vector<float> BellDing();
std::vector<float> Poof();
std::vector<float> Pop();
std::vector<float> Buzz();

std::vector<Sound> AllSounds();

}  // namespace Tools::SoundGen
