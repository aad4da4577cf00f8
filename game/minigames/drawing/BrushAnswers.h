#pragma once
// The answers of the tracing minigames. A trigger probe (a 2D collision detector) follows the
// brush tip while a stroke is open; each dot of the shape it touches is collected as correct,
// anything else as wrong, each object once. When a stroke is finished the answer decides:
// connect the dots submits at once, face paint unlocks a finishing button and a closing
// sequence and submits when that button is pressed.
//
// The probe is also swept along the way between two tips and queried where a stroke opens, so a
// quick finger collects every dot it passes even between two physics steps.
//
// An answer that has been given (connect the dots submitted right, face paint unlocked) judges
// no further strokes, and a disabled one watches nothing: strokes meant for the next shape are
// not held against a finished one.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace Halvorn::Sequences::Detail {
class Sequencer;
}

namespace InGame {

class Brush;

// What both answers share.
class DottedPathAnswer : public PuzzleAnswer {
public:
    std::vector<Engine::Ref<Engine::GameObject>> dottedPath;
    Engine::Ref<CollisionDetector2D> detector;
    int maxWrongCount = 0;
    bool intermittentConnect = false;
    Engine::Ref<Brush> brush;
    std::vector<Engine::Ref<Engine::GameObject>> correctCollected, wrongCollected;

    // An object collected for the first time since the last reset, and whether it is a dot.
    Engine::Event<Engine::GameObject*, bool> OnCollected;
    // Both lists were emptied (after a decision).
    Engine::Event<> OnCollectedCleared;

    int CorrectCount() const { return static_cast<int>(correctCollected.size()); }
    int WrongCount() const { return static_cast<int>(wrongCollected.size()); }
    int DotCount() const { return static_cast<int>(dottedPath.size()); }
    bool IsDot(const Engine::GameObject& object) const;
    bool WasCollected(const Engine::GameObject& object) const;
    // True while the answer still judges strokes.
    virtual bool Judging() const { return !Completed(); }

    void OnTriggered(std::shared_ptr<TriggeredInfoObject2D> info);
    void OnStartDrawing();
    virtual void OnFinishDrawing() = 0;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void ClearCollected();

private:
    void Subscribe();
    void Unsubscribe();
    void FollowTip();
    void Collect(Engine::GameObject& other);
    // Collects what the probe's shapes would overlap with the probe at `tip`.
    void CollectUnder(Engine::Vec2 tip);
    // The step the way between two tips is swept in: the probe's own half size.
    float ProbeReach() const;
    Engine::Ref<CollisionDetector2D> subscribedDetector_;
    Engine::Ref<Brush> subscribedBrush_;
};

namespace ConnectDots {

class ConnectDotsAnswer : public DottedPathAnswer {
public:
    void OnFinishDrawing() override;
};

}  // namespace ConnectDots

namespace FacePaint {

class FacePaintAnswer : public DottedPathAnswer {
public:
    Engine::Ref<Engine::GameObject> endSequenceButton;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> sequence;
    bool canSubmit = false;

    bool Judging() const override { return !canSubmit && !Completed(); }
    void OnFinishDrawing() override;
    // Wired to the finishing button: submits the painted face as right once it is unlocked.
    void EndSubmit();
};

}  // namespace FacePaint

}  // namespace InGame
