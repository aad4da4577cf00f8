#include "game/minigames/drawing/BrushFeedback.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Registry.h"
#include "game/minigames/drawing/Brush.h"
#include "game/minigames/drawing/BrushAnswers.h"

namespace InGame {

void BrushFeedback::Start() {
    for (const auto& ref : answers) {
        DottedPathAnswer* answer = ref.Get();
        if (!answer) continue;
        answer->OnCollected.Add(this, &BrushFeedback::OnCollected);
        answer->OnCollectedCleared.Add(this, &BrushFeedback::OnCollectedCleared);
        subscribed_.push_back(answer);
    }
}

void BrushFeedback::OnDestroy() {
    for (const auto& ref : subscribed_) {
        if (DottedPathAnswer* answer = ref.Get()) {
            answer->OnCollected.RemoveReceiver(this);
            answer->OnCollectedCleared.RemoveReceiver(this);
        }
    }
    subscribed_.clear();
}

void BrushFeedback::Light(Engine::GameObject& dot, bool on) {
    if (Engine::Transform* lit = dot.transform().Find(litChild)) lit->gameObject().SetActive(on);
}

void BrushFeedback::OnCollected(Engine::GameObject* object, bool correct) {
    if (!object) return;
    if (auto* animator = object->GetComponent<Engine::Animator>()) animator->SetTrigger(correct ? "Pop" : "Shake");
    if (correct) Light(*object, true);
    if (Engine::AudioSource* sound = (correct ? dotAudio : wrongAudio).Get()) sound->Play();
}

void BrushFeedback::OnCollectedCleared() {
    // Whichever answer cleared: a finished one keeps its dots lit and settled, one that still
    // judges strokes starts again with dark dots.
    for (const auto& ref : subscribed_) {
        DottedPathAnswer* answer = ref.Get();
        if (!answer) continue;
        const bool done = !answer->Judging();
        for (const auto& dotRef : answer->dottedPath) {
            Engine::GameObject* dot = dotRef.Get();
            if (!dot) continue;
            if (done) {
                if (auto* animator = dot->GetComponent<Engine::Animator>()) animator->SetBool("Done", true);
            } else if (!answer->WasCollected(*dot)) {
                Light(*dot, false);
            }
        }
    }
}

void BrushFeedback::Update() {
    Engine::AudioSource* sound = strokeAudio.Get();
    const Brush* b = brush.Get();
    if (!sound || !b) return;
    const float now = Engine::Time::time();
    if (b->IsDrawing() && (b->DrawPos() - lastTip_).Length() > 1e-4f) lastMove_ = now;
    lastTip_ = b->DrawPos();
    // A swish starts again while the tip moves and is never cut: each one ends on silence, so
    // the paint is heard as long as the brush moves and no click comes when it stops.
    const bool moving = b->IsDrawing() && lastMove_ >= 0 && now - lastMove_ <= STROKE_SOUND_LINGER;
    if (moving && !sound->isPlaying()) sound->Play();
}

INKSTORY_COMPONENT(BrushFeedback, "BrushFeedback") {
    type.Field("answers", &BrushFeedback::answers)
        .Field("brush", &BrushFeedback::brush)
        .Field("strokeAudio", &BrushFeedback::strokeAudio)
        .Field("dotAudio", &BrushFeedback::dotAudio)
        .Field("wrongAudio", &BrushFeedback::wrongAudio)
        .Field("litChild", &BrushFeedback::litChild);
}

}  // namespace InGame
