#pragma once
// Immediate drawing for one frame.
#include <memory>

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class Material;
class Mesh;

namespace Graphics {
// Draws `mesh` with `material` at a world position, rotation and scale in the next frame the
// current World renders, by every camera whose culling mask has `layer` (or by `camera` alone),
// sorted with the renderers at sorting order 0. It is drawn once: a camera that keeps its
// colours (clear flags depth or nothing) keeps the stamp in its picture.
void DrawMesh(std::shared_ptr<Mesh> mesh, Vec3 position, Quat rotation,
              std::shared_ptr<Material> material, int layer = 0, const Camera* camera = nullptr,
              Vec3 scale = Vec3::One());
}  // namespace Graphics

}  // namespace Engine
