/*
 * Paints a mesh through a material onto a surface, as a flat colour or a textured fill.
 * DrawMeshWithMaterial first checks the mesh, because its lists are public and may have changed
 * since loading, and the helpers index them without checks of their own. For textures it chains
 * maps from picture pixels to uv, to the mesh plane, to the surface. When UvToLocal finds one map
 * for the whole mesh, all triangles go into a single fill; otherwise each gets its own.
 */
#include "engine/render/MeshDraw.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

constexpr Color MISSING_MATERIAL{1, 0, 1, 1};

// Keyed by mesh address and message, so a broken mesh drawn every frame logs once, while a
// different problem on it logs again.
void ReportOnce(const Mesh& mesh, const std::string& problem) {
    static std::set<std::pair<const Mesh*, std::string>> reported;
    if (reported.insert({&mesh, problem}).second)
        Log::Error("Mesh '" + (mesh.name.empty() ? std::string("unnamed") : mesh.name) +
                   "' cannot be drawn: " + problem);
}

// The affine map taking texture coordinates to the mesh's plane, if one map fits every
// vertex (quads, discs and polygons with planar coordinates do).
bool UvToLocal(const Mesh& mesh, Affine2D& out) {
    const size_t n = mesh.vertices.size();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        const Vec2 u0 = mesh.UvAt(a), u1 = mesh.UvAt(b), u2 = mesh.UvAt(c);
        const Vec2 p0 = mesh.vertices[a].xy(), p1 = mesh.vertices[b].xy(),
                   p2 = mesh.vertices[c].xy();
        const Vec2 du1 = u1 - u0, du2 = u2 - u0;
        const float det = du1.x * du2.y - du2.x * du1.y;
        // These coordinates lie on a line or a point, so the basis has no inverse; a later
        // triangle may still supply the map.
        if (std::fabs(det) < 1e-9f) continue;
        const Affine2D uvBasis{du1.x, du1.y, du2.x, du2.y, u0.x, u0.y};  // unit triangle -> uv
        const Vec2 dp1 = p1 - p0, dp2 = p2 - p0;
        const Affine2D posBasis{dp1.x, dp1.y, dp2.x, dp2.y, p0.x, p0.y};  // unit triangle -> plane
        // Read right to left: uv to the unit triangle, then unit triangle to the plane.
        out = posBasis * uvBasis.Inverted();
        // The allowed error scales with the largest coordinate: a unit quad reaches 0.5, so
        // vertices may miss by 0.00005. The small floor keeps the tolerance above zero.
        float extent = 1e-6f;
        for (size_t i = 0; i < n; ++i)
            extent =
                std::max({extent, std::fabs(mesh.vertices[i].x), std::fabs(mesh.vertices[i].y)});
        for (size_t i = 0; i < n; ++i) {
            const Vec2 mapped = out.Apply(mesh.UvAt(i));
            if ((mapped - mesh.vertices[i].xy()).Length() > 1e-4f * extent) return false;
        }
        return true;
    }
    return false;
}

void AddTriangle(DrawPath& path, Vec2 a, Vec2 b, Vec2 c) {
    // One winding for every triangle, so the non-zero fill is the union of the triangles.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(b, c);
    path.MoveTo(a);
    path.LineTo(b);
    path.LineTo(c);
    path.Close();
}

}  // namespace

void DrawMeshWithMaterial(DrawSurface& surface, const Mesh& mesh, const Material* material,
                          const Affine2D& localToSurface) {
    if (mesh.isEmpty()) return;
    const size_t n = mesh.vertices.size();
    if (mesh.triangles.size() % 3 != 0 || (!mesh.uv.empty() && mesh.uv.size() != n)) {
        ReportOnce(mesh, mesh.Problem());
        return;
    }
    for (int index : mesh.triangles) {
        if (index < 0 || static_cast<size_t>(index) >= n) {
            ReportOnce(mesh, mesh.Problem());
            return;
        }
    }
    const Color color = material ? material->color : MISSING_MATERIAL;
    // Written as a negation so that a NaN alpha also draws nothing.
    if (!(color.a > 0)) return;

    auto at = [&](int i) { return localToSurface.Apply(mesh.vertices[i].xy()); };
    // A material whose texture has no picture falls back to the flat colour. A non-null `texture`
    // also implies a non-null material, which the code after the flat fill relies on.
    const Texture* texture = material && material->mainTexture && material->mainTexture->picture()
                                 ? material->mainTexture.get()
                                 : nullptr;
    if (!texture) {
        DrawPath path;
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
            AddTriangle(path, at(mesh.triangles[t]), at(mesh.triangles[t + 1]),
                        at(mesh.triangles[t + 2]));
        surface.FillPath(path, color);
        return;
    }

    // Texture pixels (top-left origin) -> texture coordinates, after scale and offset.
    const Vec2 scale = material->mainTextureScale, offset = material->mainTextureOffset;
    // The map below divides by the scale.
    if (std::fabs(scale.x) < 1e-9f || std::fabs(scale.y) < 1e-9f) return;
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // Inverse of uv * scale + offset, with v flipped because pixel rows run downwards. For a
    // texture 64 pixels wide at scale 2 and offset 0, pixel 64 lands at u = 0.5, so a repeating
    // texture shows twice across 0 to 1.
    const Affine2D pixelToUv{
        1.0f / (w * scale.x),       0, 0, -1.0f / (h * scale.y), -offset.x / scale.x,
        (1.0f - offset.y) / scale.y};
    const Picture& picture =
        material->tintCache().Get(texture->picture(), texture->version(), color);
    const bool repeat = material->repeatTexture;

    Affine2D uvToLocal;
    if (UvToLocal(mesh, uvToLocal)) {
        // One fill for the union avoids seams along shared edges and double blending where
        // triangles overlap.
        DrawPath path;
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
            AddTriangle(path, at(mesh.triangles[t]), at(mesh.triangles[t + 1]),
                        at(mesh.triangles[t + 2]));
        surface.FillPathWithPicture(path, picture, localToSurface * uvToLocal * pixelToUv, color.a,
                                    repeat);
        return;
    }
    // Each triangle with its own map (texture coordinates that bend across the mesh).
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        const Vec2 u0 = mesh.UvAt(a), du1 = mesh.UvAt(b) - u0, du2 = mesh.UvAt(c) - u0;
        // No map exists for a triangle whose uv collapse, so it is left out.
        if (std::fabs(du1.x * du2.y - du2.x * du1.y) < 1e-9f) continue;
        const Vec2 p0 = mesh.vertices[a].xy(), dp1 = mesh.vertices[b].xy() - p0,
                   dp2 = mesh.vertices[c].xy() - p0;
        const Affine2D map = Affine2D{dp1.x, dp1.y, dp2.x, dp2.y, p0.x, p0.y} *
                             Affine2D{du1.x, du1.y, du2.x, du2.y, u0.x, u0.y}.Inverted();
        DrawPath path;
        AddTriangle(path, at(a), at(b), at(c));
        surface.FillPathWithPicture(path, picture, localToSurface * map * pixelToUv, color.a,
                                    repeat);
    }
}

}  // namespace Engine
