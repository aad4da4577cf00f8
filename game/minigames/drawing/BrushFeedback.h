#pragma once
// What the player sees and hears of a tracing minigame: a dot the brush touches pops and lights
// up with a chime, a wrong object shakes with a thud, the paint sounds while the brush moves,
// and dots go dark again when a stroke was judged wrong (they stay lit once the shape is done).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class AudioSource;
class GameObject;
}  // namespace Engine

namespace InGame {

class Brush;
class DottedPathAnswer;

class BrushFeedback : public Engine::Component {
public:
    static constexpr float STROKE_SOUND_LINGER = 0.12f;  // seconds after the last move a new swish may start

    std::vector<Engine::Ref<DottedPathAnswer>> answers;
    Engine::Ref<Brush> brush;
    Engine::Ref<Engine::AudioSource> strokeAudio, dotAudio, wrongAudio;
    // The child of a dot shown while it is collected.
    std::string litChild = "Lit";

    void OnCollected(Engine::GameObject* object, bool correct);
    void OnCollectedCleared();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Light(Engine::GameObject& dot, bool on);
    std::vector<Engine::Ref<DottedPathAnswer>> subscribed_;
    Engine::Vec3 lastTip_;
    float lastMove_ = -1;
};

}  // namespace InGame
