#pragma once
// A place's own music: when the place's scene starts, the sound service cross-fades to it (a
// minigame added over the place leaves it playing; the next place brings its own).
#include <memory>

#include "engine/core/Component.h"

namespace Engine {
class AudioClip;
}

namespace Audio {

class HUBMusic : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioClip> music;
    float volume = 1;

protected:
    void Start() override;
};

}  // namespace Audio
