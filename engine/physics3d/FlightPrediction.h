#pragma once
// Where a body will fly: the positions it reaches at the end of each coming fixed step, worked
// out with the same integration the 3D physics world runs (velocity damped by `drag`, then
// forces and gravity added for the step, then the position moved by the new velocity), so a
// preview drawn from it lies on the flight the world then produces while nothing is hit.
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Rigidbody;

struct FlightStart {
    Vec3 position;
    Vec3 velocity;
    Vec3 force;  // added over the first step only, as Rigidbody::AddForce does
    float mass = 1;
    Vec3 gravity;  // the acceleration the body feels (world gravity times its scale), or zero
    float drag = 0;  // 0 to 1, as the body's drag field
    float dt = 0.02f;
};

// The positions after steps 1 to `steps` (none for a step count below 1, a mass that is not
// positive or a step that is not positive).
std::vector<Vec3> PredictFlight(const FlightStart& start, int steps);

// The flight of `body` when `force` is added to it now and it moves as a dynamic body from here
// on (a kinematic body about to be let go flies so), in its world's gravity and fixed step.
FlightStart FlightOf(const Rigidbody& body, Vec3 force);

}  // namespace Engine
