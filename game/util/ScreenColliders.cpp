/*
 * Measures the main camera's visible area once, in Start, and creates four child objects with box
 * colliders around it. The half extents kept in screenSize drive both the size and the place of
 * the walls. Later changes to the camera, the screen size or the fields do not move them.
 */
#include "game/util/ScreenColliders.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Registry.h"

namespace Utility {

using namespace Engine;

void CreateScreenColliders::Start() {
    Camera* camera = Camera::main();
    if (!camera) {
        Log::Error("CreateScreenColliders on '" + gameObject().name + "': there is no main camera; no walls are made");
        return;
    }
    Vec3 c = camera->transform().position();
    Vec3 origin = camera->ScreenToWorldPoint({0, 0, 0});
    Vec3 right = camera->ScreenToWorldPoint({float(Screen::width()), 0, 0});
    Vec3 up = camera->ScreenToWorldPoint({0, float(Screen::height()), 0});
    // Half the length of each screen edge: a view 10 units wide gives screenSize.x = 5.
    screenSize = {Vec3::Distance(origin, right) / 2, Vec3::Distance(origin, up) / 2};

    const char* keys[] = {"Top", "Bottom", "Right", "Left"};
    for (const char* key : keys) {
        std::string k = key;
        GameObject* wall = GameObject::Create(k + "Collider", &transform());
        auto* box = wall->AddComponent<BoxCollider2D>();
        if (physicsMaterial) box->sharedMaterial = physicsMaterial;
        bool side = k == "Left" || k == "Right";
        // The side walls are centred on the camera's height, so topPadding is added twice to make
        // them reach a top wall that the padding has raised.
        Vec3 scale = side ? Vec3{colThickness, 2 * screenSize.y + 2 * topPadding, colThickness}
                          : Vec3{2 * screenSize.x, colThickness, colThickness};
        wall->transform().SetLocalScale(scale);
        Vec3 at;
        // Half the wall's thickness is added so that its inner face, not its centre, meets the
        // padded edge. With the camera at x = 0, screenSize.x = 5, thickness 2 and rightPadding 1,
        // the right wall is centred at 7 and its face is at 6.
        if (k == "Right") at = {c.x + screenSize.x + scale.x / 2 + rightPadding, c.y, zPosition};
        else if (k == "Left") at = {c.x - screenSize.x - scale.x / 2 - leftPadding, c.y, zPosition};
        else if (k == "Top") at = {c.x, c.y + screenSize.y + scale.y / 2 + topPadding, zPosition};
        else at = {c.x, c.y - screenSize.y - scale.y / 2, zPosition};
        wall->transform().SetPosition(at);
    }
}

}  // namespace Utility

INKSTORY_COMPONENT(Utility::CreateScreenColliders, "CreateScreenColliders") {
    using Utility::CreateScreenColliders;
    type.Field("colThickness", &CreateScreenColliders::colThickness)
        .Field("zPosition", &CreateScreenColliders::zPosition)
        .Field("physicsMaterial", &CreateScreenColliders::physicsMaterial)
        .Field("topPadding", &CreateScreenColliders::topPadding)
        .Field("rightPadding", &CreateScreenColliders::rightPadding)
        .Field("leftPadding", &CreateScreenColliders::leftPadding);
}
