#pragma once
// Inside engine/render only: drawing a mesh with a material, shared by MeshRenderer and the
// one-frame meshes of Graphics::DrawMesh.
#include "engine/render/DrawSurface.h"

namespace Engine {

class Material;
class Mesh;

// `localToSurface` maps the mesh's x-y plane onto the surface. A null material draws magenta.
void DrawMeshWithMaterial(DrawSurface& surface, const Mesh& mesh, const Material* material,
                          const Affine2D& localToSurface);

}  // namespace Engine
