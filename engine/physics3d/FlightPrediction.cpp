#include "engine/physics3d/FlightPrediction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"

namespace Engine {

std::vector<Vec3> PredictFlight(const FlightStart& start, int steps) {
    std::vector<Vec3> points;
    if (steps < 1 || !(start.mass > 0) || !(start.dt > 0)) return points;
    points.reserve(static_cast<size_t>(steps));
    const float damping = std::pow(1.0f - std::clamp(start.drag, 0.0f, 1.0f), start.dt);
    Vec3 x = start.position, v = start.velocity;
    for (int i = 0; i < steps; ++i) {
        Vec3 force = i == 0 ? start.force : Vec3{};
        v = v * damping + (force / start.mass + start.gravity) * start.dt;
        x += v * start.dt;
        points.push_back(x);
    }
    return points;
}

FlightStart FlightOf(const Rigidbody& body, Vec3 force) {
    FlightStart start;
    World& world = body.world();
    // The transform, not the body: a body just put somewhere by its transform gets there only
    // at the next step, and the flight starts from where it is put.
    start.position = body.transform().position();
    start.velocity = body.isSimulated() && !body.isKinematic ? body.velocity() : Vec3{};
    start.force = force;
    start.mass = body.mass;
    start.drag = body.drag;
    start.dt = world.time().fixedDeltaTime;
    // A world not made yet has the gravity it will be made with.
    Vec3 g{0, -9.81f, 0};
    if (auto* physics = world.FindSubsystem<PhysicsWorld3D>()) g = physics->gravity();
    start.gravity = body.useGravity ? g * body.gravityScale : Vec3{};
    return start;
}

}  // namespace Engine
