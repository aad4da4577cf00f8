#include "host/inkstory/Headless.h"

#include "engine/core/World.h"

namespace Host {

bool HeadlessBackend::Open(Engine::World& world) {
    world_ = &world;
    return true;
}

bool HeadlessBackend::Frame() {
    world_->Step();
    return true;  // the frame loop itself stops when the game asks to quit
}

}  // namespace Host
