#pragma once
// The game's short sounds, synthesised from code: every call gives the same samples, so the
// files under content/audio can be made again and checked against the generator.
#include <string>
#include <vector>

namespace Tools::SoundGen {

constexpr int SAMPLE_RATE = 22050;
// Every sound is made this much below the peak it asks for (about -4.4 dB), so a sting, a
// click and the music heard at once still sum below full scale.
constexpr double HEADROOM = 0.6;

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

// Music sits this far under the effects (about -14 dBFS after the headroom every sound gets).
constexpr double MUSIC_PEAK = 0.33;
constexpr int REST = 1000;  // a tune step without a note

// A place's loop: one chord a bar (its first number the root, then the pad's notes, in
// semitones from A4), a bass on every beat, a tune spread evenly over the loop; tails wrap, so
// the loop is seamless.
enum class Wave { sine, soft, square, saw };
struct Piece {
    double tempo;  // beats a minute
    int beatsPerBar;
    std::vector<std::vector<int>> chords;
    std::vector<int> tune;
    Wave lead, pad;
    double padLevel;
    double leadDecay;
};
std::vector<float> PlaceMusic(const Piece& piece);
Piece OrchardPiece();
Piece WorkshopPiece();
Piece EndingPiece();
Piece StudioPiece();
Piece HillPiece();
Piece MeadowPiece();
Piece PlaygroundPiece();
// The contact minigames: a cannon's boom, a knock on wood, a pin sliding home, a plug snapping in.
std::vector<float> CannonShot();
std::vector<float> Knock();
std::vector<float> Slide();
std::vector<float> PlugSnap();
// The tap family's own: a slap, a crow's call, a firefly's chime, an owl's hoot, leaves.
std::vector<float> Slap();
// A ball dropping through a net: a breath of noise that brushes down.
std::vector<float> Swish();
std::vector<float> Caw();
std::vector<float> FireflyChime();
std::vector<float> Hoot();
std::vector<float> Rustle();
std::vector<float> BellDing();
std::vector<float> Poof();
std::vector<float> Pop();
std::vector<float> Buzz();
std::vector<float> Pencil();
// The hill: a brush stroke, ink rubbed off, a step, a smudge, a pipe's turn, running water.
std::vector<float> BrushStroke();
std::vector<float> InkRub();
std::vector<float> Hop();
std::vector<float> Smudge();
std::vector<float> PipeTurn();
std::vector<float> WaterFlow();
std::vector<float> DigScrape();
std::vector<float> MoleWake();
std::vector<float> MoleSaved();
std::vector<float> MoleLost();

// The meadow's motion minigames: a sling drawn back and let go, a pebble landing, a bounce.
std::vector<float> SlingStretch();
std::vector<float> SlingTwang();
std::vector<float> Thud();
std::vector<float> Boing();

// The tracing minigames: paint swished while the brush moves (played again and again), a dot met
// by the brush, a shape finished.
std::vector<float> PaintSwish();
std::vector<float> DotChime();
std::vector<float> ShapeSparkle();

std::vector<float> Meow();
std::vector<float> Bark();

std::vector<Sound> AllSounds();

}  // namespace Tools::SoundGen
