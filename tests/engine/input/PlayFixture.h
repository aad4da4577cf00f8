#pragma once
// A World with scripted input, for tests that read like play: place things, tap, step frames,
// check. Taps and drags are queued from the next frame on.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchArea.h"

namespace InputTest {

using namespace Engine;

class PlayFixture : public ::testing::Test {
protected:
    World world;
    Input& input = world.Subsystem<Input>();
    ScriptedInput& script = input.UseScript();

    uint64_t Now() { return world.time().frameCount; }
    uint64_t Next() { return Now() + 1; }
    void StepTo(uint64_t frame) {
        while (Now() < frame) world.Step();
    }
    // Down in the next frame, up `hold` frames later; returns once the up has been read.
    void Tap(Vec2 screen, int64_t touchId = 0, uint64_t hold = 1) {
        StepTo(script.Tap(Next(), touchId, screen, hold));
    }
    // Each of these queues one event for the next frame and steps that frame.
    void Down(Vec2 screen, int64_t touchId = 0) {
        Play(InputEvent::Touch(InputEventKind::touchDown, touchId, screen));
    }
    void Move(Vec2 screen, int64_t touchId = 0) {
        Play(InputEvent::Touch(InputEventKind::touchMove, touchId, screen));
    }
    void Up(Vec2 screen, int64_t touchId = 0) {
        Play(InputEvent::Touch(InputEventKind::touchUp, touchId, screen));
    }
    void Cancel() { Play(InputEvent::Of(InputEventKind::touchCancel)); }
    void LoseFocus() { Play(InputEvent::Of(InputEventKind::focusLost)); }
    void Play(const InputEvent& event) {
        uint64_t frame = Next();
        script.At(frame, event);
        StepTo(frame);
    }

    Vec2 ScreenOf(Vec3 worldPoint) {
        Vec3 s = input.WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    // A root object with a circle TouchArea.
    GameObject* Place(const char* name, Vec3 position, float radius = 0.5f) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        g->AddComponent<TouchArea>()->radius = radius;
        return g;
    }
};

}  // namespace InputTest
