#include "tools/soundgen/SoundGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Tools::SoundGen {
namespace {

constexpr double TAU = 2 * std::numbers::pi;

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

size_t Frames(double seconds) { return static_cast<size_t>(seconds * SAMPLE_RATE + 0.5); }



// A band-limited enough voice for short game sounds: a few harmonics, no aliasing worth hearing.
double Oscillator(Wave wave, double phase) {
    switch (wave) {
        case Wave::sine: return std::sin(phase);
        case Wave::soft: return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        case Wave::square: {
            double s = 0;
            for (int k = 1; k <= 7; k += 2) s += std::sin(k * phase) / k;
            return s;
        }
        case Wave::saw: {
            double s = 0;
            for (int k = 1; k <= 8; ++k) s += ((k % 2) ? 1.0 : -1.0) * std::sin(k * phase) / k;
            return s;
        }
    }
    return 0;
}

// Adds a note with a short attack and an exponential decay. Samples past the buffer's end
// wrap to its start when `wrap` is set (loops), or are dropped.
void AddNote(std::vector<float>& out, double start, double length, double frequency, double level, Wave wave,
             double decay, bool wrap = false, double glideTo = 0) {
    const size_t first = Frames(start);
    const size_t count = Frames(length + 0.25);  // the release tail
    const double attack = 0.005;
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = t < attack ? t / attack : std::exp(-(t - attack) * decay);
        if (t > length) env *= std::max(0.0, 1.0 - (t - length) / 0.25);  // release
        double f = glideTo > 0 ? frequency + (glideTo - frequency) * std::min(1.0, t / length) : frequency;
        phase += TAU * f / SAMPLE_RATE;
        size_t at = first + i;
        if (at >= out.size()) {
            if (!wrap || out.empty()) break;
            at %= out.size();
        }
        out[at] += static_cast<float>(level * env * Oscillator(wave, phase));
    }
}

// Fixed pseudo-random noise in [-1, 1], so the files come out the same every run.
double Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return (static_cast<double>(state >> 8) / (1u << 24)) * 2 - 1;
}

// Scales the peak to `peak` (times HEADROOM) and fades the very edges so a one-shot starts and
// ends on zero.
std::vector<float> Finish(std::vector<float> s, double peak, bool fadeEdges = true) {
    float max = 0;
    for (float v : s) max = std::max(max, std::abs(v));
    if (max > 0) {
        for (float& v : s) v = static_cast<float>(v * peak * HEADROOM / max);
    }
    if (fadeEdges) {
        const size_t edge = std::min(s.size() / 2, Frames(0.002));
        for (size_t i = 0; i < edge; ++i) {
            float g = static_cast<float>(i) / static_cast<float>(edge);
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
    return s;
}

}  // namespace

std::vector<float> Click() {
    std::vector<float> s(Frames(0.05));
    // A woody tick: a fast-decaying high partial over a short low thump, plus fixed "noise".
    uint32_t noise = 0x1234567u;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double n = Noise(noise);
        s[i] = static_cast<float>(std::exp(-t * 300) * (0.6 * std::sin(TAU * 2400 * t) + 0.3 * n) +
                                  std::exp(-t * 80) * 0.5 * std::sin(TAU * 180 * t));
    }
    return Finish(std::move(s), 0.7);
}

std::vector<float> Correct() {
    std::vector<float> s(Frames(0.6));
    AddNote(s, 0.00, 0.10, Note(7), 0.8, Wave::soft, 12);   // E5
    AddNote(s, 0.09, 0.25, Note(12), 0.9, Wave::soft, 7);   // A5
    AddNote(s, 0.09, 0.25, Note(19), 0.25, Wave::sine, 9);  // E6 sparkle
    return Finish(std::move(s), 0.75);
}

std::vector<float> Wrong() {
    std::vector<float> s(Frames(0.7));
    AddNote(s, 0.00, 0.18, Note(-12), 0.7, Wave::saw, 6);                 // A3
    AddNote(s, 0.00, 0.18, Note(-12) * 1.01, 0.4, Wave::saw, 6);          // detuned
    AddNote(s, 0.20, 0.30, Note(-16), 0.8, Wave::saw, 5, false, Note(-18));  // F3 sliding down
    return Finish(std::move(s), 0.7);
}

std::vector<float> WinJingle() {
    std::vector<float> s(Frames(1.6));
    const int arpeggio[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) AddNote(s, 0.11 * i, 0.16, Note(arpeggio[i]), 0.7, Wave::square, 8);
    for (int n : {3, 7, 10, 15}) AddNote(s, 0.5, 0.7, Note(n), 0.35, Wave::soft, 2.5);
    AddNote(s, 0.5, 0.7, Note(-9), 0.5, Wave::sine, 2);  // C4 underneath
    return Finish(std::move(s), 0.8);
}

std::vector<float> MusicLoop() {
    const double beat = 0.5;
    std::vector<float> s(Frames(8 * beat));
    // Chords C, A minor, F, G, one per two beats, with a bass note on each beat.
    const int roots[] = {-9, -12, -16, -14};
    const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
    for (int bar = 0; bar < 4; ++bar) {
        double at = bar * 2 * beat;
        for (int n : chords[bar]) AddNote(s, at, 2 * beat - 0.05, Note(n), 0.12, Wave::soft, 1.5, true);
        AddNote(s, at, beat * 0.8, Note(roots[bar] - 12), 0.45, Wave::sine, 3, true);
        AddNote(s, at + beat, beat * 0.8, Note(roots[bar]), 0.3, Wave::sine, 3, true);
    }
    // A tune in eighths over it.
    const int tune[16] = {10, 12, 15, 12, 7, 10, 12, 10, 8, 7, 3, 7, 5, 7, 10, 14};
    for (int i = 0; i < 16; ++i) AddNote(s, i * beat / 2, beat / 2 - 0.04, Note(tune[i]), 0.22, Wave::square, 5, true);
    return Finish(std::move(s), MUSIC_PEAK, false);
}

std::vector<float> PlaceMusic(const Piece& piece) {
    const double beat = 60.0 / piece.tempo;
    const int bars = static_cast<int>(piece.chords.size());
    const int beatsPerBar = piece.beatsPerBar;
    std::vector<float> s(Frames(bars * beatsPerBar * beat));
    for (int bar = 0; bar < bars; ++bar) {
        const double at = bar * beatsPerBar * beat;
        const auto& chord = piece.chords[static_cast<size_t>(bar)];
        for (size_t i = 1; i < chord.size(); ++i) {
            AddNote(s, at, beatsPerBar * beat - 0.05, Note(chord[i]), piece.padLevel, piece.pad, 1.2, true);
        }
        // The bass on the bar's first beat, its fifth on the others.
        for (int b = 0; b < beatsPerBar; ++b) {
            const int note = chord[0] - 12 + (b == 0 ? 0 : 7);
            AddNote(s, at + b * beat, beat * 0.7, Note(note), b == 0 ? 0.45 : 0.25, Wave::sine, 3, true);
        }
    }
    const double step = bars * beatsPerBar * beat / static_cast<double>(piece.tune.size());
    for (size_t i = 0; i < piece.tune.size(); ++i) {
        if (piece.tune[i] == REST) continue;
        AddNote(s, static_cast<double>(i) * step, step - 0.03, Note(piece.tune[i]), 0.22, piece.lead, piece.leadDecay, true);
    }
    return Finish(std::move(s), MUSIC_PEAK, false);
}

Piece OrchardPiece() {
    // A slow waltz in G: G, E minor, C, D.
    return {96, 3, {{-2, 2, 5, 10}, {-5, -1, 2, 7}, {-9, -5, -2, 3}, {-7, -3, 0, 5}},
            {14, 17, 21, 19, 17, 14, 12, 14, 17, 19, REST, 14, 12, 10, 12, 14, 17, 14, 10, 12, 14, 9, REST, REST},
            Wave::sine, Wave::soft, 0.10, 3.5};
}

Piece WorkshopPiece() {
    // Busy and plucked, in D minor: Dm, Bb, C, A.
    return {132, 4, {{-7, 5, 8, 12}, {-11, 1, 5, 8}, {-9, 3, 7, 10}, {-12, 4, 7, 11}},
            {17, 20, 24, 20, 17, 20, 22, 20, 13, 17, 20, 17, 15, 19, 22, 19,
             15, 19, 22, 24, 22, 19, 15, 19, 16, 19, 23, 19, 16, 14, 12, 16},
            Wave::square, Wave::saw, 0.07, 9};
}

Piece HillPiece() {
    // A breezy pastoral walk in F over a drone-like bass: F, Bb, F, C.
    return {108, 4, {{-16, -4, 0, 3}, {-11, -4, 1, 5}, {-16, -4, 0, 3}, {-9, -2, 2, 7}},
            {15, 17, 20, 17, 15, 12, 10, 12, 13, 17, 20, 22, 20, REST, 17, 15,
             12, 15, 17, 20, 24, 22, 20, 17, 19, 17, 14, 10, 12, REST, REST, REST},
            Wave::soft, Wave::sine, 0.09, 4};
}

Piece MeadowPiece() {
    // Bright and hopping, in E flat, for flowers and bees: Eb, C minor, Ab, Bb.
    return {116, 4, {{-6, 6, 10, 13}, {-9, 3, 6, 10}, {-13, -1, 3, 6}, {-11, 1, 5, 8}},
            {10, 13, 18, 13, 10, REST, 8, 6, 15, 13, 10, 13, 15, REST, 18, 15,
             11, 15, 18, 15, 11, 10, 8, 6, 13, 17, 13, 10, 8, REST, 6, REST},
            Wave::soft, Wave::sine, 0.08, 5};
}

Piece PlaygroundPiece() {
    // A skipping march in C for a park full of games: C, A minor, F, G.
    return {126, 4, {{-9, 3, 7, 10}, {-12, 3, 7, 12}, {-16, 0, 3, 8}, {-14, 2, 5, 10}},
            {15, 19, 22, 19, 27, REST, 22, 19, 15, 19, 24, REST, 22, 19, 15, REST,
             12, 15, 20, 15, 24, 20, 15, 12, 14, 17, 22, 17, 26, 22, 17, REST},
            Wave::square, Wave::soft, 0.08, 8};
}

Piece StudioPiece() {
    // Light and curious, in A: A, F#m, D, E, with a lead that skips about.
    return {112, 4, {{0, 4, 7, 12}, {-3, 4, 9, 12}, {-7, 2, 6, 9}, {-5, 4, 8, 11}},
            {16, 19, 24, 19, REST, 21, 19, 16, 12, 16, 21, REST, 14, 17, 21, 17,
             14, REST, 18, 21, 26, 21, 18, 14, 16, 20, 23, 20, 16, REST, 11, 16},
            Wave::soft, Wave::sine, 0.09, 6};
}

Piece MarshPiece() {
    // Misty and hushed but never gloomy, in E minor: Em, C, Am, B7, a lead that peeks about.
    return {84, 4, {{-17, -5, -2, 2}, {-21, -5, -2, 3}, {-12, -5, 0, 3}, {-10, -6, -3, 0}},
            {7, REST, 10, 14, 12, 10, 7, REST, 3, 7, 10, 7, 3, REST, 2, 3,
             0, 3, 7, 12, 10, 7, 3, 0, 2, 6, 9, 6, 2, REST, REST, REST},
            Wave::sine, Wave::soft, 0.10, 3};
}

Piece EndingPiece() {
    // Slow and open, for the end of the story so far: F, C, Dm, Bb.
    return {70, 4, {{-4, 8, 12, 15}, {-9, 7, 10, 15}, {-7, 5, 8, 12}, {-11, 5, 8, 13}},
            {20, REST, 19, 15, 17, REST, 15, 12, 12, REST, 15, 17, 13, REST, REST, REST},
            Wave::soft, Wave::sine, 0.12, 2.5};
}


std::vector<float> CannonShot() {
    std::vector<float> s(Frames(0.45));
    uint32_t noise = 0xC0FFEEu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = 90 - 50 * std::min(1.0, t / 0.3);
        s[i] = static_cast<float>(std::exp(-t * 9) * std::sin(TAU * f * t) + std::exp(-t * 30) * 0.6 * Noise(noise));
    }
    return Finish(std::move(s), 0.8);
}

std::vector<float> Knock() {
    std::vector<float> s(Frames(0.25));
    uint32_t noise = 0xBEEFu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] = static_cast<float>(std::exp(-t * 25) * std::sin(TAU * 140 * t) + std::exp(-t * 120) * 0.3 * Noise(noise));
    }
    return Finish(std::move(s), 0.75);
}

std::vector<float> Slide() {
    std::vector<float> s(Frames(0.4));
    uint32_t noise = 0x5EEDu;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * (0.05 + 0.3 * t);  // a swish that brightens as it goes
        double env = std::sin(std::numbers::pi * std::min(1.0, t / 0.4));
        s[i] = static_cast<float>(env * low);
    }
    AddNote(s, 0.3, 0.05, Note(14), 0.3, Wave::sine, 40);  // the pin clicks home
    return Finish(std::move(s), 0.6);
}

std::vector<float> PlugSnap() {
    std::vector<float> s(Frames(0.5));
    AddNote(s, 0.00, 0.03, Note(24), 0.6, Wave::square, 60);
    AddNote(s, 0.06, 0.04, Note(19), 0.7, Wave::square, 50);
    AddNote(s, 0.10, 0.30, Note(7), 0.5, Wave::soft, 8, false, Note(12));  // power hums up
    return Finish(std::move(s), 0.7);
}

std::vector<float> Slap() {
    std::vector<float> s(Frames(0.22));
    // A flat-hand smack: a bright burst of fixed "noise" over a low body thump.
    uint32_t noise = 0x2468aceu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double n = Noise(noise);
        s[i] = static_cast<float>(std::exp(-t * 60) * 0.8 * n + std::exp(-t * 30) * 0.6 * std::sin(TAU * 110 * t));
    }
    return Finish(std::move(s), 0.7);
}

std::vector<float> Caw() {
    std::vector<float> s(Frames(0.55));
    // Two hoarse calls sliding down, a crow's "caw caw".
    AddNote(s, 0.00, 0.14, Note(2), 0.6, Wave::saw, 9, false, Note(-3));
    AddNote(s, 0.00, 0.14, Note(2) * 1.03, 0.35, Wave::square, 9, false, Note(-3) * 1.03);
    AddNote(s, 0.22, 0.16, Note(0), 0.6, Wave::saw, 8, false, Note(-5));
    AddNote(s, 0.22, 0.16, Note(0) * 1.03, 0.35, Wave::square, 8, false, Note(-5) * 1.03);
    return Finish(std::move(s), 0.6);
}

std::vector<float> FireflyChime() {
    std::vector<float> s(Frames(0.5));
    // A glassy "ting" rising by a fifth, for a firefly dropped into the jar.
    AddNote(s, 0.00, 0.12, Note(19), 0.5, Wave::sine, 10);
    AddNote(s, 0.06, 0.25, Note(26), 0.6, Wave::sine, 7);
    AddNote(s, 0.06, 0.25, Note(31), 0.2, Wave::sine, 9);
    return Finish(std::move(s), 0.6);
}

std::vector<float> Hoot() {
    std::vector<float> s(Frames(0.8));
    // "Hoo-hoo": two soft low notes, the second lower and longer.
    AddNote(s, 0.00, 0.18, Note(-14), 0.7, Wave::soft, 5, false, Note(-15));
    AddNote(s, 0.28, 0.32, Note(-16), 0.8, Wave::soft, 4, false, Note(-18));
    return Finish(std::move(s), 0.6);
}

std::vector<float> Rustle() {
    std::vector<float> s(Frames(0.35));
    // Leaves: fixed "noise" in a few soft bursts.
    uint32_t noise = 0x13579bdu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double n = Noise(noise);
        double bursts = 0.5 + 0.5 * std::sin(TAU * 14 * t);
        s[i] = static_cast<float>(n * bursts * std::exp(-t * 7));
    }
    return Finish(std::move(s), 0.55);
}

std::vector<float> BellDing() {
    std::vector<float> s(Frames(1.1));
    // A struck bell: a strike tone over inharmonic partials that ring on.
    AddNote(s, 0.00, 0.05, Note(24), 0.6, Wave::sine, 3);
    AddNote(s, 0.00, 0.05, Note(24) * 2.76, 0.25, Wave::sine, 5);
    AddNote(s, 0.00, 0.05, Note(24) * 5.40, 0.12, Wave::sine, 9);
    AddNote(s, 0.00, 0.03, Note(12), 0.3, Wave::sine, 4);
    return Finish(std::move(s), 0.65);
}

std::vector<float> Poof() {
    std::vector<float> s(Frames(0.35));
    // A ball swallowed by a cloud: a dull, breathy thud.
    uint32_t noise = 0xC10D5u;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * 0.08;
        s[i] = static_cast<float>(std::exp(-t * 14) * (low * 1.5 + 0.4 * std::sin(TAU * 90 * t)));
    }
    return Finish(std::move(s), 0.6);
}

std::vector<float> Pop() {
    std::vector<float> s(Frames(0.2));
    // A kernel bursting: a click and a quick upward chirp.
    AddNote(s, 0.00, 0.02, Note(19), 0.7, Wave::square, 80);
    AddNote(s, 0.01, 0.06, Note(14), 0.5, Wave::sine, 30, false, Note(26));
    return Finish(std::move(s), 0.6);
}

std::vector<float> Buzz() {
    std::vector<float> s(Frames(0.45));
    // Sparks: a harsh, crackling buzz that dies off.
    AddNote(s, 0.00, 0.25, Note(-5), 0.5, Wave::saw, 6);
    AddNote(s, 0.00, 0.25, Note(-5) * 1.5, 0.3, Wave::square, 6);
    uint32_t noise = 0xB0225u;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] += static_cast<float>(std::exp(-t * 10) * 0.25 * Noise(noise) * (std::sin(TAU * 23 * t) > 0 ? 1 : 0.2));
    }
    return Finish(std::move(s), 0.6);
}

// The burrow: a scrape of soil for a dig, a yawn rising into a chirp for a woken mole, a happy
// hop of two notes for a saved one, and a falling "oh" for one lost to the thorns.
std::vector<float> DigScrape() {
    std::vector<float> s(Frames(0.16));
    uint32_t noise = 0xD16D16u;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * 0.18;  // dull, earthy noise
        double grit = 0.6 + 0.4 * std::sin(TAU * 45 * t);
        s[i] = static_cast<float>(low * grit * std::exp(-t * 14));
    }
    AddNote(s, 0.0, 0.05, Note(-26), 0.35, Wave::soft, 40);  // the thud of the spade
    return Finish(std::move(s), 0.6);
}

std::vector<float> MoleWake() {
    std::vector<float> s(Frames(0.55));
    AddNote(s, 0.00, 0.28, Note(-5), 0.45, Wave::soft, 3, false, Note(2));
    AddNote(s, 0.32, 0.08, Note(14), 0.5, Wave::sine, 18);
    return Finish(std::move(s), 0.55);
}

std::vector<float> MoleSaved() {
    std::vector<float> s(Frames(0.45));
    AddNote(s, 0.00, 0.09, Note(7), 0.5, Wave::soft, 14);
    AddNote(s, 0.10, 0.16, Note(12), 0.6, Wave::soft, 9);
    AddNote(s, 0.10, 0.16, Note(19), 0.2, Wave::sine, 9);
    return Finish(std::move(s), 0.6);
}

std::vector<float> MoleLost() {
    std::vector<float> s(Frames(0.6));
    AddNote(s, 0.00, 0.40, Note(0), 0.6, Wave::soft, 3, false, Note(-9));
    AddNote(s, 0.00, 0.40, Note(3), 0.2, Wave::sine, 3, false, Note(-6));
    return Finish(std::move(s), 0.6);
}

std::vector<float> Pencil() {
    std::vector<float> s(Frames(0.3));
    // Chalk on a board: bright scratchy "noise", a few strokes' worth of grain.
    uint32_t noise = 0xC4A1Cu;
    double high = 0, last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double n = Noise(noise);
        high = 0.7 * (high + n - last);  // keep the hiss, drop the rumble
        last = n;
        double grain = 0.6 + 0.4 * std::sin(TAU * 31 * t);
        double env = std::min(1.0, t / 0.02) * std::exp(-t * 6);
        s[i] = static_cast<float>(high * grain * env);
    }
    return Finish(std::move(s), 0.55);
}

std::vector<float> BrushStroke() {
    std::vector<float> s(Frames(0.3));
    // A soft bristle swish that rises and ends in a dab of ink.
    uint32_t noise = 0xB125u;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * (0.08 + 0.4 * t);
        s[i] = static_cast<float>(std::sin(std::numbers::pi * std::min(1.0, t / 0.3)) * low);
    }
    AddNote(s, 0.2, 0.08, Note(10), 0.25, Wave::soft, 25);
    return Finish(std::move(s), 0.55);
}

std::vector<float> InkRub() {
    std::vector<float> s(Frames(0.28));
    // Ink rubbed away: two dry scrubs of fixed "noise", falling in brightness.
    uint32_t noise = 0x2B2Bu;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * (0.35 - 0.8 * t);
        double scrub = 0.5 + 0.5 * std::sin(TAU * 7 * t - std::numbers::pi / 2);
        s[i] = static_cast<float>(low * scrub);
    }
    return Finish(std::move(s), 0.55);
}

std::vector<float> Hop() {
    std::vector<float> s(Frames(0.18));
    // A light pluck that bends up, one per step on the board.
    AddNote(s, 0.0, 0.08, Note(3), 0.6, Wave::soft, 22, false, Note(10));
    return Finish(std::move(s), 0.6);
}

std::vector<float> Smudge() {
    std::vector<float> s(Frames(0.4));
    // A wet blot where no line belongs: a low wobble under a muffled splat.
    uint32_t noise = 0x5D6Eu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] = static_cast<float>(std::exp(-t * 40) * 0.5 * Noise(noise));
    }
    AddNote(s, 0.02, 0.22, Note(-17), 0.7, Wave::soft, 6, false, Note(-21));
    return Finish(std::move(s), 0.6);
}

std::vector<float> PipeTurn() {
    std::vector<float> s(Frames(0.3));
    // A metal elbow clanking round a quarter: a ringing knock with two close partials.
    AddNote(s, 0.0, 0.05, Note(-2), 0.6, Wave::sine, 18);
    AddNote(s, 0.0, 0.05, Note(-2) * 2.76, 0.35, Wave::sine, 22);
    AddNote(s, 0.0, 0.05, Note(-2) * 5.4, 0.15, Wave::sine, 30);
    return Finish(std::move(s), 0.6);
}

std::vector<float> WaterFlow() {
    std::vector<float> s(Frames(1.0));
    // Water running through the pipes: bubbling blips over a soft rush.
    uint32_t noise = 0x3A7E2u;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * 0.06;
        s[i] = static_cast<float>(0.6 * low * std::sin(std::numbers::pi * t));
    }
    const int blips[] = {12, 15, 10, 17, 14, 19};
    for (int k = 0; k < 6; ++k) AddNote(s, 0.08 + 0.13 * k, 0.05, Note(blips[k]), 0.35, Wave::sine, 30, false, Note(blips[k] + 5));
    return Finish(std::move(s), 0.6);
}

std::vector<float> SlingStretch() {
    std::vector<float> s(Frames(0.4));
    // Rubber drawn back: a creak rising in pitch.
    AddNote(s, 0.00, 0.30, Note(-20), 0.6, Wave::saw, 4, false, Note(-10));
    AddNote(s, 0.00, 0.30, Note(-20) * 1.02, 0.3, Wave::square, 4, false, Note(-10) * 1.02);
    return Finish(std::move(s), 0.6);
}

std::vector<float> SlingTwang() {
    std::vector<float> s(Frames(0.45));
    // The band let go: a plucked low note dropping away, with a snap on top.
    AddNote(s, 0.00, 0.20, Note(-5), 0.8, Wave::soft, 10, false, Note(-17));
    AddNote(s, 0.00, 0.03, Note(24), 0.4, Wave::square, 60);
    return Finish(std::move(s), 0.65);
}

std::vector<float> Thud() {
    std::vector<float> s(Frames(0.35));
    // A pebble landing on grass: a soft low thump and a little earthy noise.
    uint32_t noise = 0x2468aceu;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        s[i] = static_cast<float>(std::exp(-t * 18) * std::sin(TAU * (90 - 40 * t) * t) +
                                  0.25 * std::exp(-t * 40) * Noise(noise));
    }
    return Finish(std::move(s), 0.7);
}

std::vector<float> Boing() {
    std::vector<float> s(Frames(0.5));
    // A springy bounce: a tone gliding up, then a wobble down.
    AddNote(s, 0.00, 0.12, Note(-12), 0.7, Wave::sine, 6, false, Note(0));
    AddNote(s, 0.12, 0.25, Note(0), 0.6, Wave::soft, 7, false, Note(-7));
    return Finish(std::move(s), 0.6);
}

std::vector<float> Swish() {
    std::vector<float> s(Frames(0.4));
    // Noise smoothed more and more as it goes, so it brushes from bright to soft, swelling in
    // and dying away.
    uint32_t noise = 0x5157u;
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double smooth = 0.5 - 0.45 * t / 0.4;
        low += smooth * (Noise(noise) - low);
        double swell = std::min(1.0, t / 0.05) * std::exp(-t * 7);
        s[i] = static_cast<float>(swell * low);
    }
    return Finish(std::move(s), 0.5);
}

std::vector<float> Meow() {
    std::vector<float> s(Frames(0.6));
    // "Mi-aow": a nasal tone (a few sine partials, no sharp edges) that rises and falls away.
    for (int k = 1; k <= 3; ++k) {
        double level = 0.5 / k;
        AddNote(s, 0.00, 0.12, Note(12) * k, level, Wave::sine, 4, false, Note(17) * k);
        AddNote(s, 0.12, 0.22, Note(17) * k, level * 1.2, Wave::sine, 6, false, Note(9) * k);
    }
    return Finish(std::move(s), 0.5);
}

std::vector<float> Bark() {
    std::vector<float> s(Frames(0.5));
    // Two gruff barks: a low square burst dropping in pitch, with a breath of noise.
    uint32_t noise = 0xBA2Cu;
    for (double at : {0.0, 0.2}) {
        AddNote(s, at, 0.08, Note(-2), 0.7, Wave::square, 20, false, Note(-9));
        size_t first = Frames(at);
        for (size_t i = first; i < std::min(s.size(), first + Frames(0.1)); ++i) {
            double t = static_cast<double>(i - first) / SAMPLE_RATE;
            s[i] += static_cast<float>(std::exp(-t * 30) * 0.3 * Noise(noise));
        }
    }
    return Finish(std::move(s), 0.6);
}

std::vector<float> PaintSwish() {
    // Soft bristles on paper: dull noise that swells and fades, made to be played again and
    // again while the brush moves, each one ending on silence so none is ever cut.
    std::vector<float> s(Frames(0.32));
    uint32_t noise = 0xB2A5u;
    double low = 0, lower = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (Noise(noise) - low) * 0.12;
        lower += (low - lower) * 0.3;
        s[i] = static_cast<float>(lower * std::sin(std::numbers::pi * t / 0.32));
    }
    return Finish(std::move(s), 0.3);
}

std::vector<float> DotChime() {
    std::vector<float> s(Frames(0.35));
    // A bright drop of paint: a short bell-like "plip" with a higher sparkle.
    AddNote(s, 0.00, 0.06, Note(16), 0.6, Wave::sine, 16, false, Note(21));
    AddNote(s, 0.02, 0.10, Note(28), 0.25, Wave::sine, 14);
    return Finish(std::move(s), 0.5);
}

std::vector<float> ShapeSparkle() {
    std::vector<float> s(Frames(0.9));
    // A picture comes to life: a quick rising arpeggio that rings out.
    const int steps[] = {12, 16, 19, 24, 28};
    for (int k = 0; k < 5; ++k) AddNote(s, 0.06 * k, 0.12, Note(steps[k]), 0.45, Wave::sine, 6);
    AddNote(s, 0.30, 0.40, Note(31), 0.2, Wave::sine, 5);
    return Finish(std::move(s), 0.6);
}

std::vector<Sound> AllSounds() {
    return {{"click.wav", Click(), false},
            {"correct.wav", Correct(), false},
            {"wrong.wav", Wrong(), false},
            {"win.wav", WinJingle(), false},
            {"music_loop.wav", MusicLoop(), true},
            {"music_orchard.wav", PlaceMusic(OrchardPiece()), true},
            {"music_workshop.wav", PlaceMusic(WorkshopPiece()), true},
            {"music_ending.wav", PlaceMusic(EndingPiece()), true},
            {"music_studio.wav", PlaceMusic(StudioPiece()), true},
            {"cannon_shot.wav", CannonShot(), false},
            {"knock.wav", Knock(), false},
            {"pin_slide.wav", Slide(), false},
            {"plug_snap.wav", PlugSnap(), false},
            {"slap.wav", Slap(), false},
            {"caw.wav", Caw(), false},
            {"firefly.wav", FireflyChime(), false},
            {"hoot.wav", Hoot(), false},
            {"rustle.wav", Rustle(), false},
            {"bell.wav", BellDing(), false},
            {"poof.wav", Poof(), false},
            {"pop.wav", Pop(), false},
            {"buzz.wav", Buzz(), false},
            {"pencil.wav", Pencil(), false},
            {"music_hill.wav", PlaceMusic(HillPiece()), true},
            {"music_marsh.wav", PlaceMusic(MarshPiece()), true},
            {"music_meadow.wav", PlaceMusic(MeadowPiece()), true},
            {"brush.wav", BrushStroke(), false},
            {"ink_rub.wav", InkRub(), false},
            {"hop.wav", Hop(), false},
            {"smudge.wav", Smudge(), false},
            {"pipe_turn.wav", PipeTurn(), false},
            {"water_flow.wav", WaterFlow(), false},
            {"sling_stretch.wav", SlingStretch(), false},
            {"sling_twang.wav", SlingTwang(), false},
            {"thud.wav", Thud(), false},
            {"boing.wav", Boing(), false},
            {"meow.wav", Meow(), false},
            {"bark.wav", Bark(), false},
            {"dig_scrape.wav", DigScrape(), false},
            {"mole_wake.wav", MoleWake(), false},
            {"mole_saved.wav", MoleSaved(), false},
            {"mole_lost.wav", MoleLost(), false},
            {"paint_swish.wav", PaintSwish(), false},
            {"dot_chime.wav", DotChime(), false},
            {"shape_sparkle.wav", ShapeSparkle(), false},
            {"music_playground.wav", PlaceMusic(PlaygroundPiece()), true},
            {"swish.wav", Swish(), false}};
}

}  // namespace Tools::SoundGen
