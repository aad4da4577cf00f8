#pragma once
// The headless backend: no window, no sound device, no input but scripted input. The world
// steps on its own clock (the virtual one makes every run repeat exactly); --realtime pacing is
// the frame loop's, outside the frame.
#include "host/inkstory/Backend.h"

namespace Host {

class HeadlessBackend final : public Backend {
public:
    bool Open(Engine::World& world) override;
    bool Frame() override;
    void Close() override {}
    bool windowed() const override { return false; }

private:
    Engine::World* world_ = nullptr;
};

}  // namespace Host
