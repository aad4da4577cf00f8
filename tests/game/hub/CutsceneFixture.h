#pragma once
// A cut scene on the virtual clock of the HUB timeline tests: one director that plays a
// timeline given as JSON and counts its stopped notifications. Frames last 1/16 s so every
// time the tests name is exact.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "tests/support/Construction.h"

namespace HubTimelineTests {

constexpr double FRAME = 1.0 / 16;

class CutsceneFixture : public ::testing::Test {
protected:
    Engine::World world{Engine::WorldOptions{true, FRAME}};
    Engine::PlayableDirector* director = nullptr;
    int stoppedCount = 0;

    void SetUp() override {
        Engine::Log::SetConsoleEnabled(false);
        TestSupport::Construction buildCutscene(world);
        auto* cutscene = Engine::GameObject::Create("Cutscene");
        director = cutscene->AddComponent<Engine::PlayableDirector>();
        director->playOnAwake = false;
        director->wrapMode = Engine::DirectorWrapMode::none;
        director->stopped.Add(this, "count", [this](Engine::PlayableDirector&) { ++stoppedCount; });
        buildCutscene.End();
    }
    void TearDown() override { Engine::Log::SetConsoleEnabled(true); }

    void Play(const std::string& json) {
        std::string error;
        director->asset =
            Engine::TimelineAsset::FromJson(Engine::Json::parse(json), "cutscene.json", error);
        ASSERT_TRUE(director->asset) << error;
        director->Play();
    }
    // Steps until the director shows `t` or stops; false when it stopped first.
    bool PlayUntil(double t, int maxFrames = 4000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!director->isPlaying()) return false;
            if (director->time() >= t - 1e-9) return true;
            world.Step();
        }
        return false;
    }
};

}  // namespace HubTimelineTests
