#pragma once
// What the game draws when nobody may be looking: the screen is rendered in a window or when a
// screenshot is asked for, and skipped otherwise (cameras drawing into textures always draw,
// since game code reads them). A screenshot is the screen of the last frame as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class World;
}

namespace Host {

// Turns the render system's screen on or off for this run.
void ConfigureRendering(Engine::World& world, bool window, bool screenshot);

// Writes the last rendered screen; false with a log line when there is none or the write fails.
bool WriteScreenshot(Engine::World& world, const std::filesystem::path& file);

// A hash of the last rendered screen's pixels, so two runs can be compared frame by frame
// without storing pictures; 0 when nothing was rendered.
uint64_t ScreenDigest(Engine::World& world);

// Loads one scene file (a path on disk, not a build scene) as the active scene, for looking at
// or taking a screenshot of any scene. Its template paths are read from the content folder.
// Returns the load's errors (empty on success), each of them logged.
std::vector<std::string> LoadSceneFileAsActive(Engine::World& world,
                                               const std::filesystem::path& file);

}  // namespace Host
