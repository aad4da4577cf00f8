/*
 * Keeps a character walking by setting its horizontal velocity at each fixed step, after a ray
 * ahead has decided whether to turn. The sign in direction drives the ray, the velocity and the
 * mirrored look, so the three must change together.
 */
#include "game/minigames/dig/DigWalker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

void DigWalker::Start() {
    direction = goToRightOnStart ? 1.0f : -1.0f;
    if (!look) look = &transform();
    if (auto* t = look.Get()) {
        // Taking the absolute scale first makes the facing right even if the object was already
        // mirrored in the scene.
        Vec3 s = t->localScale();
        t->SetLocalScale({std::fabs(s.x) * direction, s.y, s.z});
    }
}

void DigWalker::ToggleDirection() {
    direction = -direction;
    if (auto* t = look.Get()) {
        Vec3 s = t->localScale();
        t->SetLocalScale({-s.x, s.y, s.z});
    }
}

void DigWalker::FixedUpdate() {
    auto* body = GetComponent<Rigidbody2D>();
    if (!body || !body->isSimulated()) return;
    Vec2 at = transform().position().xy();
    // Triggers are no walls (a goal, a sleeper to bump into and wake), nor is the walker itself.
    auto& physics = world().Subsystem<PhysicsWorld2D>();
    // Points into hits, which must therefore stay unchanged until the wall has been judged.
    const RaycastHit2D* wall = nullptr;
    auto hits = physics.RaycastAll(at, {direction, 0}, lookAhead, turnLayers);
    for (const auto& hit : hits) {
        Collider2D* c = hit.collider.Get();
        if (!c || c->isTrigger || &c->gameObject() == &gameObject()) continue;
        if (!wall || hit.distance < wall->distance) wall = &hit;
    }
    // 0.7071 is the sine of 45 degrees. Walking right, an upright wall has normal x of -1 and
    // turns the walker; a 30 degree slope has about -0.5 and is climbed. The sign test skips faces
    // that point the same way as the walk.
    if (wall && std::fabs(wall->normal.x) > 0.7071f && wall->normal.x * direction < 0) ToggleDirection();
    // Vertical speed is passed through, so falling goes on while walking.
    body->SetVelocity({speed * direction, body->velocity().y});
}

void DigWalker::OnDisable() {
    auto* body = GetComponent<Rigidbody2D>();
    if (body && body->isSimulated()) body->SetVelocity({0, body->velocity().y});
}

}  // namespace InGame

INKSTORY_COMPONENT(InGame::DigWalker, "DigWalker") {
    using InGame::DigWalker;
    type.Field("speed", &DigWalker::speed)
        .Field("goToRightOnStart", &DigWalker::goToRightOnStart)
        .Field("turnLayers", &DigWalker::turnLayers)
        .Field("lookAhead", &DigWalker::lookAhead)
        .Field("look", &DigWalker::look)
        .Operation("ToggleDirection", &DigWalker::ToggleDirection);
}
