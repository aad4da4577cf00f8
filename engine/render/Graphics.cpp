/*
 * Forwards a one-frame mesh request to the render system of the current World, handing over its
 * references to the mesh and material; without a current World it logs an error and queues
 * nothing.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Engine::Graphics {

void DrawMesh(std::shared_ptr<Mesh> mesh, Vec3 position, Quat rotation,
              std::shared_ptr<Material> material, int layer, const Camera* camera, Vec3 scale) {
    World* world = World::Current();
    if (!world) {
        Log::Error("Graphics::DrawMesh: there is no World to draw in; the mesh is not drawn");
        return;
    }
    RenderSystem::Of(*world).QueueMesh(std::move(mesh), std::move(material), position, rotation,
                                       scale, layer, camera);
}

}  // namespace Engine::Graphics
