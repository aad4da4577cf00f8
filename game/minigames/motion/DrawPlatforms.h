#pragma once
// Drawn platforms: lines drawn with a finger on a drawing surface become 2D edge colliders, and
// a character walks left and right on its own, turning at obstacles, over what is drawn. The
// lines are counted: one more than allowed fails the minigame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/scene/Instantiate.h"
#include "game/minigame/PuzzleAnswer.h"

namespace InGame::DrawPlatforms {

class Line : public Engine::Component {
public:
    static constexpr float MIN_POINT_DISTANCE = 0.1f;

    Engine::Ref<Engine::PolylineRenderer> lineRenderer;
    Engine::Ref<Engine::EdgeCollider2D> edgeCol;
    std::vector<Engine::Vec2> points;

    void UpdateLine(Engine::Vec2 mousePos);
    void SetPoint(Engine::Vec2 point);
    // The ink the line used: its length along every recorded point.
    float Length() const;

protected:
    void Awake() override;
};

class LineCreator : public Engine::Component {
public:
    Engine::ObjectTemplate lineTemplate;
    Engine::Ref<Engine::Camera> lineCreatorCamera;  // empty: the main camera
    uint32_t layerToDraw = 1;
    Engine::Event<> OnLineDrawn;
    Engine::ActionList<> OnLineStartedActions, OnLineDrawnActions;
    Engine::Ref<Line> activeLine;
    bool Enabled = true;

    // Where a screen point meets the drawing surface, in world x and y; false off the surface.
    bool SurfacePoint(Engine::Vec2 screen, Engine::Vec2& out) const;
    int LinesMade() const { return linesMade_; }

protected:
    void Update() override;

private:
    void EndLine();
    int linesMade_ = 0;
};

class ObstacleDetector;

class CharacterMovementController : public Engine::Component {
public:
    float movementSpeed = 1;
    bool goToRightOnStart = true;
    float movementSmoothing = 0.05f;
    Engine::Ref<ObstacleDetector> obstacleDetector;
    float timeToStop = 1.5f;
    float direction = 1;
    Engine::Vec3 velocity;

    void ToggleDirection();
    void StopCharacterMovement();
    Engine::Routine StopRoutine();

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    void FaceSensor();
    Engine::Ref<Engine::Rigidbody2D> body_;
};

class ObstacleDetector : public Engine::Component, public Engine::CollisionListener2D {
public:
    Engine::Ref<Engine::Collider2D> obstacleColliderDetector;
    Engine::Ref<CharacterMovementController> movementController;
    uint32_t layerToDetect = 0;
    bool detectObstacles = true;
    bool DetectObstacles() const { return detectObstacles; }
    void SetDetectObstacles(bool on) { detectObstacles = on; }

    void OnTriggerEnter2D(const Engine::Trigger2D& trigger) override;
};

class DrawPlatformAttemptAnswer : public PuzzleAnswer {
public:
    Engine::Ref<LineCreator> lineCreator;
    int maxLinesToDraw = 1;
    int currentLinesDrawn = 0;

    int LinesLeft() const { return maxLinesToDraw - currentLinesDrawn; }
    void OnLineDrawn();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace InGame::DrawPlatforms
