/*
 * Turns puzzle pieces in quarter steps, judges them together and shows a running count.
 * ToggleDirection changes a piece's logical direction at once and animates the angle after it;
 * when the turn comes to rest, OnDirectionUpdated reaches both PipesPuzzleAnswer and
 * PipesProgress. The answer then recounts the pieces and either reports progress or locks them and
 * submits. The progress text takes its two numbers from the same counting methods, so it agrees
 * with the judgement whichever listener runs first.
 */
#include "game/minigames/grid/Pipes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"

namespace InGame::Pipes {

using namespace Engine;

// Tests the logical direction, which changes when a turn begins, so a piece still turning already
// counts by where it is going. With an empty list the answer is never true.
bool PipesObject::IsCorrect() const {
    return std::find(correctDirections.begin(), correctDirections.end(), currentDirection) != correctDirections.end();
}

void PipesObject::Start() {
    currentDirection = startDirection;
    SetShownDegrees(90.0f * static_cast<float>(currentDirection));
}

void PipesObject::SetShownDegrees(float degrees) {
    shownDegrees_ = degrees;
    transform().SetLocalEulerAngles({0, 0, degrees});
}

void PipesObject::ToggleDirection() {
    if (!enabled_) return;
    currentDirection = static_cast<PipeDirection>((static_cast<int>(currentDirection) + 1) % 4);
    // The old turn is stopped first so that two tweens do not write the angle together; the new
    // one starts from the angle shown at this moment.
    rotation_.Kill();
    // The shorter arc from where the piece shows now: from left (270) one turn goes on to 360,
    // never back three quarters. The angle is folded into [0, 360) once the piece is at rest.
    float delta = std::fmod(90.0f * static_cast<float>(currentDirection) - shownDegrees_, 360.0f);
    // fmod keeps the sign of its input, so the raw difference lies between -360 and 360 and needs
    // both corrections to land in (-180, 180]. From left to up, 0 - 270 = -270 becomes 90. A call
    // at 45 degrees on the way to right asks for down: 180 - 45 = 135, covered in the same
    // ROTATION_SECONDS.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    rotation_ = Tween::To([this] { return shownDegrees_; }, [this](float z) { SetShownDegrees(z); },
                          shownDegrees_ + delta, ROTATION_SECONDS)
                    .SetTarget(this)
                    .SetEase(Ease::outQuad)
                    .OnComplete([this] {
                        // The exact angle is written before the event goes out, so listeners read
                        // a multiple of 90 from 0 to 270.
                        SetShownDegrees(90.0f * static_cast<float>(currentDirection));
                        OnDirectionUpdated.Raise();
                    });
}

void PipesPuzzleAnswer::Start() {
    for (const auto& ref : pipes) {
        PipesObject* pipe = ref.Get();
        if (!pipe) {
            Log::Warning("PipesPuzzleAnswer on '" + gameObject().name + "' lists a missing pipe; it is left out");
            continue;
        }
        if (pipe->correctDirections.empty()) {
            Log::Error("Pipe '" + pipe->gameObject().name + "' of '" + gameObject().name +
                       "' accepts no direction: it is left out of the solution");
            ignored_.push_back(pipe);
        }
        // An ignored piece is listened to as well: its turns cause a recount but cannot change the
        // result.
        pipe->OnDirectionUpdated.Add(this, &PipesPuzzleAnswer::OnPipeRotated);
    }
}

void PipesPuzzleAnswer::OnDestroy() {
    for (const auto& ref : pipes) {
        if (PipesObject* pipe = ref.Get()) pipe->OnDirectionUpdated.RemoveReceiver(this);
    }
}

// Both counts use this test, so a missing or ignored piece drops out of the total as well as out
// of the correct ones. Start fills ignored_; until then a present piece counts even if it accepts
// no direction.
bool PipesPuzzleAnswer::Judged(const Ref<PipesObject>& pipe) const {
    return pipe && std::find(ignored_.begin(), ignored_.end(), pipe) == ignored_.end();
}

int PipesPuzzleAnswer::JudgedCount() const {
    return static_cast<int>(std::count_if(pipes.begin(), pipes.end(), [this](const auto& p) { return Judged(p); }));
}

int PipesPuzzleAnswer::CorrectCount() const {
    return static_cast<int>(
        std::count_if(pipes.begin(), pipes.end(), [this](const auto& p) { return Judged(p) && p->IsCorrect(); }));
}

void PipesPuzzleAnswer::OnPipeRotated() {
    const int judged = JudgedCount(), correct = CorrectCount();
    // In this branch judged is at least 1, so the division cannot be by zero; 3 right out of 4
    // gives 0.75.
    if (correct < judged) {
        // How many pieces point right already, for the progress display.
        SetNormalizedProgress(static_cast<float>(correct) / static_cast<float>(judged));
        return;
    }
    // Locking comes before the submission and covers ignored pieces too; ToggleDirection then
    // returns at its first line.
    for (const auto& ref : pipes) {
        if (PipesObject* pipe = ref.Get()) pipe->SetEnabled(false);
    }
    SubmitAnswer(true);
}

void PipesProgress::Start() {
    // Every finished turn, also one that takes a piece away from right (the answer's progress
    // would not change when none was right before).
    if (PipesPuzzleAnswer* a = answer.Get()) {
        a->OnProgressed.Add(this, &PipesProgress::UpdateProgress);
        for (const auto& pipe : a->pipes) {
            if (pipe) pipe->OnDirectionUpdated.Add(this, &PipesProgress::UpdateProgress);
        }
    }
    UpdateProgress();
}

void PipesProgress::OnDestroy() {
    if (PipesPuzzleAnswer* a = answer.Get()) {
        a->OnProgressed.RemoveReceiver(this);
        for (const auto& pipe : a->pipes) {
            if (pipe) pipe->OnDirectionUpdated.RemoveReceiver(this);
        }
    }
}

void PipesProgress::UpdateProgress() {
    PipesPuzzleAnswer* a = answer.Get();
    TextLabel* label = progressText.Get();
    if (!a || !label) return;
    label->SetText(std::to_string(a->CorrectCount()) + "/" + std::to_string(a->JudgedCount()));
}

}  // namespace InGame::Pipes

using namespace InGame::Pipes;

INKSTORY_ENUM(PipeDirection, "PipeDirection", {"up", PipeDirection::up}, {"right", PipeDirection::right},
              {"down", PipeDirection::down}, {"left", PipeDirection::left});

// currentDirection is not registered as a field: Start overwrites it with startDirection.
INKSTORY_COMPONENT(PipesObject, "PipesObject") {
    type.Field("correctDirections", &PipesObject::correctDirections)
        .Field("startDirection", &PipesObject::startDirection)
        .Operation("ToggleDirection", &PipesObject::ToggleDirection);
}

INKSTORY_COMPONENT(PipesPuzzleAnswer, "PipesPuzzleAnswer") {
    type.Base<InGame::PuzzleAnswer>()
        .Field("pipes", &PipesPuzzleAnswer::pipes)
        .Operation("OnPipeRotated", &PipesPuzzleAnswer::OnPipeRotated);
}

INKSTORY_COMPONENT(PipesProgress, "PipesProgress") {
    type.Field("answer", &PipesProgress::answer)
        .Field("progressText", &PipesProgress::progressText)
        .Operation("UpdateProgress", &PipesProgress::UpdateProgress);
}
