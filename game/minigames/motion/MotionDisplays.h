#pragma once
// Small displays of the motion minigames: a line kept through moving points (a sling's bands),
// and a row of icons showing how many tries or lines are left.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/PolylineRenderer.h"

namespace InGame {

namespace SequencePuzzle {
class SequencedPuzzleManager;
}

// Sets its polyline's points to the positions of `points`, after everything has moved.
class PolylineThrough : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Transform>> points;
    Engine::Ref<Engine::PolylineRenderer> line;

protected:
    void Awake() override;
    void LateUpdate() override;
};

// Shows the first N of `icons` and hides the rest, N being the wrong answers the puzzle still
// accepts before it is lost, plus one (the try in hand).
class TriesLeftIcons : public Engine::Component {
public:
    Engine::Ref<SequencePuzzle::SequencedPuzzleManager> puzzle;
    std::vector<Engine::Ref<Engine::GameObject>> icons;
    int Left() const;

protected:
    void LateUpdate() override;
};

namespace DrawPlatforms {
class DrawPlatformAttemptAnswer;
}

// Shows one icon for each line that may still be drawn.
class LinesLeftIcons : public Engine::Component {
public:
    Engine::Ref<DrawPlatforms::DrawPlatformAttemptAnswer> answer;
    std::vector<Engine::Ref<Engine::GameObject>> icons;

protected:
    void LateUpdate() override;
};

// Turns a flat picture in the screen plane to face the way its object moves (its top edge
// leading), easing round at `turnSpeed` degrees a second.
class FaceTravelDirection : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> picture;
    float turnSpeed = 540;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Vec3 last_;
};

// Shows something that travels into the screen on a screen that shows only x and y: its picture
// (the object this sits on) is kept where the source's depth becomes height, at (x, y + z *
// depthScale) of the source's world position, so a ball shot along +z runs up the screen. The
// picture keeps its own z.
class DepthView : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> source;  // empty: the parent
    float depthScale = 1;

    static Engine::Vec3 Shown(Engine::Vec3 at, float depthScale) { return {at.x, at.y + at.z * depthScale, 0}; }

protected:
    void LateUpdate() override;
};

void ShowFirstIcons(const std::vector<Engine::Ref<Engine::GameObject>>& icons, int count);

}  // namespace InGame
