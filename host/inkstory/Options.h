#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Host {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int mistakes = 0;                // wrong answers the bot tries first in each minigame
    bool keys = false;               // the bot plays with the keyboard alone
    bool realtime = false;           // headless frames paced to the wall clock
    std::optional<long> frames;      // stop after this many frames
    std::string dataDir;             // empty: the platform default
    std::string contentDir;          // empty: the repository's content folder
    std::string scene;               // empty: the first scene of the build
    std::string screenshot;          // a PNG written at the last frame
    std::string sceneFile;           // a scene file on disk to start in (instead of a build scene)
    std::optional<uint32_t> seed;    // the random seed; headless runs default to a fixed one
    std::string frameDigests;        // a file that gets one line per frame: its number and a hash of its pixels
    bool stats = false;              // print frame-time statistics at exit (drawing turned on)
    bool mixReport = false;          // headless: mix the sound and print at exit what a listener would hear wrong
    std::optional<std::string> language;  // a column id or tag of the texts; none: the saved choice, else the device's
    std::string backend;             // empty: the settings asset's backend
    bool offline = false;            // the device reports no network
    std::vector<std::pair<std::string, std::string>> adFaults;  // ad kind, fault of the desktop ad network
    bool help = false;
};

// Parses argv; on a bad argument returns nothing and fills `error` with a line for the user.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace Host
