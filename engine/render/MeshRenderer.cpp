/*
 * Draws the mesh with whatever sharedMaterial holds, and gives out a private copy of that material
 * on request.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDraw.h"

namespace Engine {

Material& MeshRenderer::material() {
    // Assigning sharedMaterial directly makes the pointers differ, so the next call clones again
    // instead of returning the outdated copy.
    if (!own_ || own_ != sharedMaterial) {
        own_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        if (sharedMaterial) own_->name = sharedMaterial->name + " (Instance)";
        sharedMaterial = own_;
    }
    return *own_;
}

// The given material counts as this renderer's own, so material() returns it without cloning and
// edits reach everyone holding it. After null, material() makes a default one.
void MeshRenderer::SetMaterial(std::shared_ptr<Material> value) {
    sharedMaterial = std::move(value);
    own_ = sharedMaterial;
}

void MeshRenderer::Render(RenderContext& context) {
    if (!mesh) return;
    Affine2D toSurface;
    if (!context.view.LocalToSurface(transform(), toSurface)) return;
    DrawMeshWithMaterial(context.surface, *mesh, sharedMaterial.get(), toSurface);
}

}  // namespace Engine
