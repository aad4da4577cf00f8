#pragma once
// A puppet component whose fields and operations clips animate and call, and a content
// folder of its own for the clip and controller files of one test.
#include <string>
#include <vector>

#include "engine/animation/AnimationFiles.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "tests/engine/support/TempAssets.h"

namespace AnimationTest {

struct Puppet : Engine::Component {
    float glow = 0;
    Engine::Color tint = Engine::Color::White();
    Engine::Vec3 offset{};
    std::string label = "rest";
    int hits = 0;
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& word) { calls.push_back("Say " + word); }
};

}  // namespace AnimationTest
