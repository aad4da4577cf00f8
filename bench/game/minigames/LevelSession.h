#pragma once
// A world booted to a minigame of the story, for benchmarks of whole frames: the game boots
// to the level from a save, the autoplay bot presses through the cut scene and leaves, and a
// scripted finger does the rest.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/minigame/SequencedPuzzleManager.h"

namespace BenchSupport {

using namespace Engine;


// The level with this minigame scene, in the story's own order ("c_h_l"), or empty.
inline std::string LevelOf(const std::string& scene) {
    std::ifstream in(Paths::AssetsFolder() / "story/story.json");
    nlohmann::json story = nlohmann::json::parse(in, nullptr, false);
    if (story.is_discarded()) return {};
    const auto& chapters = story["chapters"];
    for (size_t c = 0; c < chapters.size(); ++c) {
        const auto& hubs = chapters[c]["hubs"];
        for (size_t h = 0; h < hubs.size(); ++h) {
            const auto& levels = hubs[h]["levels"];
            for (size_t l = 0; l < levels.size(); ++l) {
                if (levels[l].value("minigameSceneName", "") == scene) {
                    return std::to_string(c) + "_" + std::to_string(h) + "_" + std::to_string(l);
                }
            }
        }
    }
    return {};
}

// A world booted to the minigame, its cut scene pressed through and its cover lifted, with
// nothing touched yet. Null (and the bench skipped) when the story has no such level.
class LevelSession {
public:
    explicit LevelSession(const std::string& scene) {
        Log::SetConsoleEnabled(false);
        data_ = std::filesystem::temp_directory_path() / ("inkstory-level-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(data_);
        Paths::SetPersistentDataFolder(data_);
        PreferenceStore::CloseShared();
        std::string level = LevelOf(scene);
        if (level.empty()) return;
        PreferenceStore::Shared().SetString("CurrentLevelId", level);
        world_ = std::make_unique<World>();
        world_->Subsystem<Injector>();
        script_ = &world_->Subsystem<Input>().UseScript();
        world_->Subsystem<EventSystem>();
        RenderSystem::Of(*world_).SetScreenRendering(true);
        SceneManager::Of(*world_).LoadScene(0);
        world_->Step();
        GameObject* bot = GameObject::Create("Autoplay");
        world_->DontDestroyOnLoad(*bot);
        bot->AddComponent<::Utility::Autoplay>();
        for (int i = 0; i < 4000 && !Started(scene); ++i) world_->Step();
        // The bot looks at a new minigame a moment before it touches it: it leaves now.
        world_->Destroy(bot);
        world_->Step(45);
        if (!Started(scene)) world_.reset();
    }
    ~LevelSession() {
        world_.reset();
        PreferenceStore::CloseShared();
        Paths::SetPersistentDataFolder({});
        std::filesystem::remove_all(data_);
        Log::SetConsoleEnabled(true);
    }
    World* world() { return world_.get(); }
    Vec2 Screen(Vec3 p) {
        Vec3 s = world_->Subsystem<Input>().WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    void Touch(InputEventKind kind, Vec3 at) {
        uint64_t frame = world_->time().frameCount + 1;
        script_->At(frame, InputEvent::Touch(kind, 0, Screen(at)));
        world_->Step();
    }

private:
    bool Started(const std::string& scene) {
        for (auto* p : world_->FindObjectsOfType<InGame::SequencePuzzle::SequencedPuzzleManager>()) {
            Scene* s = p->gameObject().scene();
            if (s && s->name() == scene && p->hasStarted() && !p->IsFinished()) return true;
        }
        return false;
    }
    std::filesystem::path data_;
    std::unique_ptr<World> world_;
    ScriptedInput* script_ = nullptr;
};

}  // namespace BenchSupport
