// Whole frames (logic, physics and drawing) of the meadow's motion minigames at their busiest:
// the sling held back with its preview shown, and a drawn-platform level with its one line
// drawn (the limit reached) and the hedgehog walking over it. The game boots to the level from
// a save, the autoplay bot presses through the cut scene, and a scripted finger does the rest.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/motion/DoodleDunk.h"
#include "game/minigames/motion/DrawPlatforms.h"
#include "game/minigames/motion/ReachGoalAnswer.h"
#include "game/minigames/motion/Sling.h"

namespace {

using namespace Engine;

// The level with this minigame scene, in the story's own order ("c_h_l"), or empty.
std::string LevelOf(const std::string& scene) {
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
class Session {
public:
    explicit Session(const std::string& scene) {
        Log::SetConsoleEnabled(false);
        data_ = std::filesystem::temp_directory_path() / ("inkstory-motion-bench-" + std::to_string(getpid()));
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
    ~Session() {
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

void BM_SlingHeldWithPreview(benchmark::State& state) {
    Session session("Mini_MeadowSling");
    World* world = session.world();
    auto slings = world ? world->FindObjectsOfType<InGame::SlingPull>() : std::vector<InGame::SlingPull*>{};
    if (slings.empty()) {
        state.SkipWithError("the sling level is not in the story, or did not start");
        return;
    }
    InGame::SlingPull& sling = *slings.front();
    Vec3 grab = sling.DragPointPosition();
    session.Touch(InputEventKind::touchDown, grab);
    for (int i = 1; i <= 6; ++i) session.Touch(InputEventKind::touchMove, grab + Vec3{-0.9f, -0.9f, 0} * (i / 6.0f));
    world->Step(3);
    auto* stone = world->FindObjectsOfType<InGame::SlingedProyectile>().front();
    if (!sling.Selected() || !stone->path || stone->path->VisibleDots() == 0) {
        state.SkipWithError("the sling is not held with its preview showing");
        return;
    }
    for (auto _ : state) world->Step();
    state.counters["dots"] = stone->path->VisibleDots();
}
BENCHMARK(BM_SlingHeldWithPreview)->Unit(benchmark::kMillisecond);

void BM_DrawnPlatformAtTheLineLimit(benchmark::State& state) {
    Session session("Mini_MeadowPlatforms");
    World* world = session.world();
    using namespace InGame::DrawPlatforms;
    auto answers = world ? world->FindObjectsOfType<DrawPlatformAttemptAnswer>() : std::vector<DrawPlatformAttemptAnswer*>{};
    if (answers.empty()) {
        state.SkipWithError("the drawn-platform level is not in the story, or did not start");
        return;
    }
    // The one line allowed: a long wavy bridge from the hedgehog's ledge down to the far one,
    // many points and many edge segments.
    Vec3 from{-0.95f, -1.04f, 0}, to{1.25f, -2.24f, 0};
    session.Touch(InputEventKind::touchDown, from);
    for (int i = 1; i <= 60; ++i) {
        float t = i / 60.0f;
        session.Touch(InputEventKind::touchMove, Vec3::Lerp(from, to, t) + Vec3{0, 0.08f * std::sin(t * 40.0f), 0});
    }
    session.Touch(InputEventKind::touchUp, to);
    // The hedgehog walks on over the bridge and back without ever being home, so the screen
    // stays as it is for as long as the measurement runs.
    for (auto* goal : world->FindObjectsOfType<InGame::ReachGoalAnswer>()) goal->reachDistance = 0;
    DrawPlatformAttemptAnswer& answer = *answers.front();
    if (answer.LinesLeft() != 0) {
        state.SkipWithError("the line did not count");
        return;
    }
    Ref<DrawPlatformAttemptAnswer> held(&answer);
    for (auto _ : state) world->Step();
    if (!held) state.SkipWithError("the level ended while measured");
    auto lines = world->FindObjectsOfType<Line>();
    state.counters["linePoints"] = lines.empty() ? 0 : static_cast<double>(lines.front()->points.size());
}
BENCHMARK(BM_DrawnPlatformAtTheLineLimit)->Unit(benchmark::kMillisecond);

// Doodle dunk while the player draws: a long route round the bees shown with its width and caps,
// the ink gauge filled to what is left, the pen held, the ball's body in the physics world.
void BM_DoodleDunkDrawing(benchmark::State& state) {
    Session session("Mini_PlaygroundDunk");
    World* world = session.world();
    auto balls = world ? world->FindObjectsOfType<InGame::DoodleDunk::DoodleDunkBall>() : std::vector<InGame::DoodleDunk::DoodleDunkBall*>{};
    if (balls.empty()) {
        state.SkipWithError("the doodle-dunk level is not in the story, or did not start");
        return;
    }
    InGame::DoodleDunk::DoodleDunkBall& ball = *balls.front();
    Vec3 pen = ball.selectable->transform().position();
    session.Touch(InputEventKind::touchDown, pen);
    Vec3 corners[] = {pen, {-1.65f, -0.5f, 0}, {0.15f, -1.35f, 0}, {0.6f, -1.35f, 0}};
    for (int c = 1; c < 4; ++c) {
        for (int i = 1; i <= 20; ++i) session.Touch(InputEventKind::touchMove, Vec3::Lerp(corners[c - 1], corners[c], i / 20.0f));
    }
    if (!ball.selectable->isSelected() || ball.Rolling() || ball.line->Path.size() < 10) {
        state.SkipWithError("the route is not being drawn");
        return;
    }
    for (auto _ : state) world->Step();
    state.counters["routePoints"] = static_cast<double>(ball.line->Path.size());
    state.counters["inkLeft"] = ball.energyManager->Fraction();
}
BENCHMARK(BM_DoodleDunkDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
