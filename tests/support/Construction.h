#pragma once
// Objects made between its start and End() wake only at End(), so a test sets their fields
// before Awake the way a scene file does, instead of switching the object off and on (which
// also runs OnDisable and OnEnable):
//
//   TestSupport::Construction lamp(world);
//   auto* light = Engine::GameObject::Create("Lamp")->AddComponent<Light>();
//   light->intensity = 2;
//   lamp.End();  // Awake, OnEnable
#include <optional>

#include "engine/core/World.h"

namespace TestSupport {

class Construction {
public:
    explicit Construction(Engine::World& world) { scope_.emplace(world); }
    // Wakes what was made; the destructor does it when End was not called.
    void End() { scope_.reset(); }

private:
    std::optional<Engine::ConstructionScope> scope_;
};

}  // namespace TestSupport
