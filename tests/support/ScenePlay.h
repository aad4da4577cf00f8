#pragma once
// The game in process on the virtual clock, for tests that read like play:
//
//   TestPlay::ScenePlay play;                  // the repository's content, a fresh data folder
//   ASSERT_TRUE(play.Boot());                  // the Boot scene, which loads the current HUB
//   ASSERT_TRUE(play.ToMinigame("Mini_TapLamp"));  // Next through the cut scenes
//   play.Tap("Lamp");                          // a finger on the object, through real input
//   EXPECT_TRUE(play.Find("WinBanner"));
//
// One ScenePlay at a time: the data and content folders are set for the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/story/StoryProgressionScript.h"

namespace TestPlay {

class ScenePlay {
public:
    // `content` relative to the repository root, where tests run.
    explicit ScenePlay(std::filesystem::path content = "content");
    ~ScenePlay();
    ScenePlay(const ScenePlay&) = delete;
    ScenePlay& operator=(const ScenePlay&) = delete;

    Engine::World& world() { return *world_; }
    Engine::LogCapture& log() { return log_; }
    const std::filesystem::path& dataFolder() const { return data_; }

    // Loads the manifest's first scene and runs the frame that completes the load.
    ::testing::AssertionResult Boot();
    void Frames(int count);
    void Seconds(double seconds);
    // Runs frames until `done` holds; a failure naming `what` after `seconds` of game time.
    ::testing::AssertionResult Until(const std::function<bool()>& done, const std::string& what, double seconds = 60);

    bool IsLoaded(std::string_view scene) const;
    // The active object with that name, or path from a root ("Minigame/Lamp"), in the loaded
    // scenes (the persistent one included); null when there is none.
    Engine::GameObject* Find(std::string_view name) const;
    template <class T>
    T* Get(std::string_view name) const {
        Engine::GameObject* g = Find(name);
        return g ? g->GetComponent<T>() : nullptr;
    }

    // The story's current level as the progression holds it; empty before one exists.
    Data::LevelId CurrentLevel();
    ::testing::AssertionResult ReachLevel(Data::LevelId level, double seconds = 60);

    // A finger taps the object where it is on screen and the frames of the tap run.
    ::testing::AssertionResult Tap(std::string_view name);
    // A finger down on the first world point, through the others one frame apart (or
    // `framesPerPoint`), up on the last; the frames of the stroke run.
    ::testing::AssertionResult Stroke(const std::vector<Engine::Vec3>& worldPoints, int framesPerPoint = 1);
    // Presses the Next a cut scene or the win screen waits on; false when none waits.
    bool PressNext();
    // The level of the story whose minigame is `scene`, or (-1, -1, -1).
    static Data::LevelId LevelOfMinigame(std::string_view scene, const std::filesystem::path& content = "content");
    // Boots with a save at the level whose minigame is `scene` and presses through to it.
    ::testing::AssertionResult PlayLevelOf(std::string_view scene);
    // Presses Next through cut scenes until the minigame scene has started (a puzzle of it not
    // yet won or lost) and its fade is over.
    ::testing::AssertionResult ToMinigame(std::string_view scene, double seconds = 60);

private:
    std::filesystem::path data_, content_;
    Engine::LogCapture log_;
    std::unique_ptr<Engine::World> world_;
    bool console_ = true;
};

}  // namespace TestPlay
