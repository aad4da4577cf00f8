#pragma once
// Draws a mesh on its object's local x-y plane with a material: filled with the material's
// colour, or with its main texture (placed by the mesh's uv, the texture scale and offset)
// multiplied by that colour. Without a mesh nothing is drawn; without a material the mesh is
// drawn magenta, the colour of a missing material, so the fault shows.
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Engine {

class Mesh;

class MeshRenderer final : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;

    // This renderer's own material: made on first use as a copy of sharedMaterial (or a
    // default white one), so changing it changes this renderer only.
    Material& material();
    void SetMaterial(std::shared_ptr<Material> value);
    // Tween::Fade works on the own material's colour.
    float alpha() { return material().color.a; }
    void SetAlpha(float value) { material().color.a = value; }

    void Render(RenderContext& context) override;

private:
    std::shared_ptr<Material> own_;
};

template <>
struct ColorAccess<MeshRenderer> {
    static Color Get(MeshRenderer& r) { return r.material().color; }
    static void Set(MeshRenderer& r, Color c) { r.material().color = c; }
};

}  // namespace Engine
