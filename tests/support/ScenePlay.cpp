/*
 * Runs the whole game in process for tests, with a temporary data folder, a virtual clock and
 * scripted input set up by the constructor. Until is the base of the waiting methods: it checks a
 * condition, steps one frame and repeats, while ReachLevel and ToMinigame supply the conditions.
 * Tap and Stroke write touches for coming frames into the script and then run those frames.
 * PlayLevelOf joins the parts by finding a level in the story file, saving it as current, booting
 * and pressing through to its minigame.
 */
#include "tests/support/ScenePlay.h"

#include "engine/ui/RectTransform.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "game/hub/HUBTimelineUIManager.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/RemoteConfig.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "game/story/ProgressionManager.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/WinScreenManager.h"
#include "game/util/GameRandom.h"

namespace TestPlay {

namespace fs = std::filesystem;

// The process-wide folders, seed and overrides are set before the world is made, so nothing
// created in it can read the earlier values.
ScenePlay::ScenePlay(fs::path content) : content_(content) {
    // mkdtemp replaces the X characters in place and so needs a writable buffer; the string holds
    // the folder's real name only after the call, which is why data_ is assigned below it.
    std::string pattern = (fs::temp_directory_path() / "inkstory-play-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary data folder could be made";
    data_ = pattern;
    console_ = Engine::Log::SetConsoleEnabled(false);
    Engine::Paths::SetPersistentDataFolder(data_);
    Engine::PreferenceStore::CloseShared();  // so the shared store opens in this data folder
    Engine::Paths::SetAssetsFolder(fs::absolute(content));
    // As a headless run of the game: the virtual clock and the fixed seed, so plays repeat.
    Utility::GameRandom::Seed(Utility::GameRandom::HEADLESS_SEED);
    // Offline, like a headless run of the game, and the publisher services as in a new process.
    Engine::DesktopDeviceFacts::SetReachabilityOverride([] { return Engine::NetworkReachability::notReachable; });
    Korvane::SDK::DeviceInfo::ResetForTesting();
    Korvane::SDK::RemoteConfig::ResetForTesting();
    Engine::WorldOptions options;
    options.virtualClock = true;
    world_ = std::make_unique<Engine::World>(options);
    world_->Subsystem<Engine::Injector>();
    world_->Subsystem<Engine::Input>().UseScript();
    world_->Subsystem<Engine::EventSystem>();
    Engine::SceneManager::Of(*world_).SetContentFolder(fs::absolute(content));
}

// The world goes first and the shared store is closed next, so both are done with the data folder
// before it is deleted. The error_code overload keeps a failed removal from throwing out of the
// destructor.
ScenePlay::~ScenePlay() {
    world_.reset();
    Engine::DesktopDeviceFacts::SetReachabilityOverride({});
    Engine::PreferenceStore::CloseShared();
    Engine::Log::SetConsoleEnabled(console_);
    std::error_code ec;
    fs::remove_all(data_, ec);
}

::testing::AssertionResult ScenePlay::Boot() {
    auto op = Engine::SceneManager::Of(*world_).LoadScene(0);
    world_->Step();
    // The load has to complete within the single frame stepped above; an operation still pending
    // counts as a failure, just like one that ended badly.
    if (!op->isDone() || !op->succeeded()) {
        return ::testing::AssertionFailure() << "the first scene did not load:\n" << log_.Dump();
    }
    return ::testing::AssertionSuccess();
}

void ScenePlay::Frames(int count) { world_->Step(count); }

void ScenePlay::Seconds(double seconds) { world_->StepSeconds(seconds); }

::testing::AssertionResult ScenePlay::Until(const std::function<bool()>& done, const std::string& what, double seconds) {
    // The deadline is in game time, so at time 5 a limit of 60 fails once the clock passes 65. The
    // condition is tested before the clock, so one that comes true in the last frame still passes,
    // and one that already holds costs no frame. It runs once per frame and may have side effects,
    // as the one in ToMinigame does.
    double until = world_->time().time + seconds;
    while (!done()) {
        if (world_->time().time > until) {
            return ::testing::AssertionFailure() << what << " did not happen within " << seconds << " s; the log:\n"
                                                 << log_.Dump();
        }
        world_->Step();
    }
    return ::testing::AssertionSuccess();
}

Data::LevelId ScenePlay::CurrentLevel() {
    auto progression = world().FindObjectsOfType<Data::ProgressionManager>();
    return progression.empty() ? Data::LevelId{} : progression.front()->CurrentLevelIndex();
}

Data::LevelId ScenePlay::LevelOfMinigame(std::string_view scene, const fs::path& content) {
    std::ifstream in(content / "story/story.json");
    // With exceptions turned off, a missing or malformed file gives a discarded value, which
    // becomes the (-1, -1, -1) result.
    nlohmann::json story = nlohmann::json::parse(in, nullptr, false);
    if (story.is_discarded()) return {-1, -1, -1};
    const auto& chapters = story["chapters"];
    for (int c = 0; c < static_cast<int>(chapters.size()); ++c) {
        const auto& hubs = chapters[c]["hubs"];
        for (int h = 0; h < static_cast<int>(hubs.size()); ++h) {
            const auto& levels = hubs[h]["levels"];
            for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
                // The indices are positions in the story's arrays, counted from zero, and the
                // first match wins. A level without a minigame scene reads as an empty name.
                if (levels[l].value("minigameSceneName", "") == scene) return {c, h, l};
            }
        }
    }
    return {-1, -1, -1};
}

::testing::AssertionResult ScenePlay::PlayLevelOf(std::string_view scene) {
    const Data::LevelId level = LevelOfMinigame(scene, content_);
    if (level.chapter < 0) return ::testing::AssertionFailure() << scene << " is not in the story";
    // The save must be written before Boot so that the story starts from it. Chapter 1, hub 0,
    // level 2 is stored as "1_0_2".
    Engine::PreferenceStore::Shared().SetString("CurrentLevelId", std::to_string(level.chapter) + "_" +
                                                                      std::to_string(level.hub) + "_" +
                                                                      std::to_string(level.level));
    if (auto booted = Boot(); !booted) return booted;
    return ToMinigame(scene);
}

::testing::AssertionResult ScenePlay::ReachLevel(Data::LevelId level, double seconds) {
    return Until([&] { return CurrentLevel() == level; }, "the level " + level.ToString() + " becoming current", seconds);
}

bool ScenePlay::IsLoaded(std::string_view scene) const {
    for (Engine::Scene* s : world_->LoadedScenes()) {
        if (s->name() == scene) return true;
    }
    return false;
}

Engine::GameObject* ScenePlay::Find(std::string_view name) const {
    // Without a slash, find gives npos and `first` is the whole name, so the size comparison below
    // tells paths from plain names. "Minigame/Lamp" gives the root "Minigame" and, from position
    // 9, the rest "Lamp".
    std::string_view first = name.substr(0, name.find('/'));
    std::vector<Engine::GameObject*> roots;
    for (Engine::Scene* s : world_->LoadedScenes()) {
        for (Engine::GameObject* root : s->GetRootGameObjects()) roots.push_back(root);
    }
    // Added last, so an object in a loaded scene is preferred to a persistent one of the same
    // name.
    for (Engine::GameObject* root : world_->PersistentScene().GetRootGameObjects()) roots.push_back(root);
    for (Engine::GameObject* root : roots) {
        if (first.size() < name.size()) {
            if (root->name != first) continue;
            Engine::Transform* t = root->transform().Find(std::string(name.substr(first.size() + 1)));
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            // Several roots may share a name, so a missing or inactive object under one of them
            // moves the search on to the next.
            continue;
        }
        for (Engine::Transform* t : root->GetComponentsInChildren<Engine::Transform>()) {
            if (t->gameObject().name == name) return &t->gameObject();
        }
    }
    return nullptr;
}

::testing::AssertionResult ScenePlay::Tap(std::string_view name) {
    Engine::GameObject* target = Find(name);
    if (!target) return ::testing::AssertionFailure() << "there is no active object '" << name << "' to tap";
    auto& input = world_->Subsystem<Engine::Input>();
    auto* script = dynamic_cast<Engine::ScriptedInput*>(input.backend());
    if (!script) return ::testing::AssertionFailure() << "the input is not scripted";
    Engine::Vec3 screen = input.WorldToScreenPoint(target->transform().position());
    // Interface elements are tapped at the middle of their rectangle on screen.
    if (auto* rect = target->GetComponent<Engine::UI::RectTransform>()) {
        Engine::Vec2 corners[4];
        rect->GetScreenCorners(corners);
        // Corners 0 and 2 are opposite, so their average is the middle wherever the pivot lies:
        // (100, 50) and (300, 150) give (200, 100).
        screen = {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
    }
    uint64_t up = script->Tap(world_->time().frameCount + 1, 0, {screen.x, screen.y}, 2);
    // Runs one frame beyond the one Tap returned, so the game has handled the whole tap on return.
    // With the count at 10 and a returned frame of 13, it steps 4 frames.
    world_->Step(static_cast<int>(up - world_->time().frameCount) + 1);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScenePlay::Stroke(const std::vector<Engine::Vec3>& worldPoints, int framesPerPoint) {
    if (worldPoints.empty()) return ::testing::AssertionFailure() << "a stroke needs at least one point";
    auto& input = world_->Subsystem<Engine::Input>();
    auto* script = dynamic_cast<Engine::ScriptedInput*>(input.backend());
    if (!script) return ::testing::AssertionFailure() << "the input is not scripted";
    // Every point is projected before the first frame of the stroke runs, so a camera that moves
    // during the stroke does not shift the later points.
    auto screen = [&](Engine::Vec3 world) {
        Engine::Vec3 s = input.WorldToScreenPoint(world);
        return Engine::Vec2{s.x, s.y};
    };
    uint64_t frame = world_->time().frameCount + 1;
    // Zero or a negative value becomes 1, which keeps the moves on separate frames and the cast to
    // unsigned in range.
    const uint64_t step = static_cast<uint64_t>(std::max(framesPerPoint, 1));
    script->TouchDown(frame, 0, screen(worldPoints.front()));
    for (size_t i = 1; i < worldPoints.size(); ++i) script->TouchMove(frame += step, 0, screen(worldPoints[i]));
    // With the count at 10, three points and 2 frames per point, the touch goes down at 11, moves
    // at 13 and 15 and lifts at 16; the step below then runs 7 frames, one past the lift.
    script->TouchUp(frame += 1, 0, screen(worldPoints.back()));
    world_->Step(static_cast<int>(frame - world_->time().frameCount) + 1);
    return ::testing::AssertionSuccess();
}

// Presses at most one button per call, trying win screens before the hub timeline.
bool ScenePlay::PressNext() {
    for (auto* win : world_->FindObjectsOfType<UI::WinScreenManager>()) {
        if (UI::ActionButton* next = win->WaitingNextButton()) {
            next->Submit();
            return true;
        }
    }
    UI::HUBTimelineUIManager* ui = UI::HUBTimelineUIManager::Instance();
    UI::ActionButton* waiting = ui ? ui->WaitingButton() : nullptr;
    if (!waiting) return false;
    waiting->Submit();
    return true;
}

::testing::AssertionResult ScenePlay::ToMinigame(std::string_view scene, double seconds) {
    // The start is checked before pressing, so no button is pressed once the puzzle runs.
    // Otherwise each frame of the wait tries one press, which carries the game through consecutive
    // cut scenes.
    auto started = [&] {
        for (auto* puzzle : world_->FindObjectsOfType<InGame::SequencePuzzle::SequencedPuzzleManager>()) {
            Engine::Scene* s = puzzle->gameObject().scene();
            if (s && s->name() == scene && puzzle->hasStarted() && !puzzle->IsFinished()) return true;
        }
        PressNext();
        return false;
    };
    auto result = Until(started, "the minigame '" + std::string(scene) + "' starting", seconds);
    if (!result) return result;
    auto uncovered = [&] {
        for (auto* t : world_->FindObjectsOfType<SceneLoading::SceneTransitionsManager>()) {
            if (t->IsFading()) return false;
        }
        return true;
    };
    // This wait has its own allowance of `seconds`, so the two together may take twice that. With
    // no transitions manager present it passes at once.
    return Until(uncovered, "the fade over '" + std::string(scene) + "' ending", seconds);
}

}  // namespace TestPlay
