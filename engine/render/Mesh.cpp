/*
 * Builds triangle meshes from generated shapes, outlines or JSON, and reports bad input as text
 * instead of throwing it at the renderer. Load chooses a built-in shape or hands parsed JSON to
 * FromJson, which fills the vertex and index lists and lets Problem give the final verdict.
 * Outlines go through TriangulateOutline, which calls the ear clipper and then refreshes the
 * bounds. Those bounds are cached, and UvAt derives coordinates from them when there is no uv per
 * vertex, so code that edits the vertices must call RecalculateBounds before drawing.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Files.h"

namespace Engine {

namespace {

// Twice the signed area of triangle o, a, b: positive when the turn is counter-clockwise with y
// up, zero when the points are in line. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Counter-clockwise triangle: inside or on an edge.
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool ReadPoint(const Json& v, Vec2& out) {
    // An optional third element is accepted but dropped, so [x, y, z] lists load too.
    if (!v.is_array() || v.size() < 2 || v.size() > 3 || !v[0].is_number() || !v[1].is_number())
        return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    // Checked after narrowing to float, so that a number which is finite in the file but too large
    // for a float, such as 1e39, is rejected as well.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The key must exist, because the lookup is on a const object; the callers test contains() first.
// On failure `out` may be partly filled.
bool ReadPoints(const Json& json, const char* key, std::vector<Vec2>& out, std::string& error) {
    const Json& list = json[key];
    if (!list.is_array()) {
        error = std::string("\"") + key + "\" must be a list of [x, y] points";
        return false;
    }
    out.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (!ReadPoint(list[i], out[i])) {
            error = std::string("\"") + key + "\"[" + std::to_string(i) +
                    "] must be [x, y] with finite numbers, not " + Describe(list[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<int> TriangulatePolygon(std::span<const Vec2> outline) {
    std::vector<int> out;
    const int n = static_cast<int>(outline.size());
    if (n < 3) return out;
    // Shoelace sum, twice the signed area, of which just the sign is used. Doubles keep nearly
    // equal float products from cancelling badly.
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    std::vector<int> ring(n);
    // The clipper needs a counter-clockwise ring, so a clockwise outline is walked backwards. The
    // square (0,0), (0,1), (1,1), (1,0) sums to -2 and gives the ring 3, 2, 1, 0; the indices
    // still refer to the caller's order.
    for (int i = 0; i < n; ++i) ring[i] = area >= 0 ? i : n - 1 - i;
    // Each clipped ear removes one corner and the rest closes with two triangles fewer than its
    // corners, so n points give n - 2 triangles, also when the fan is used.
    out.reserve(static_cast<size_t>(n - 2) * 3);
    // Every pass removes one corner or returns, so the loop ends. The search restarts at the front
    // after each ear, which makes large outlines costly.
    while (ring.size() > 3) {
        const size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m; ++i) {
            const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 a = outline[ia], b = outline[ib], c = outline[ic];
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner: not an ear
            bool empty = true;
            for (size_t j = 0; j < m && empty; ++j) {
                const int k = ring[j];
                if (k == ia || k == ib || k == ic) continue;
                const Vec2 p = outline[k];
                // A different corner at the same position, as in an outline that touches itself,
                // would count as inside because InTriangle includes the edges, and would block a
                // usable ear.
                if (p == a || p == b || p == c) continue;
                empty = !InTriangle(p, a, b, c);
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Self-touching or degenerate outline: close what is left as a fan rather than lose it.
            for (size_t i = 1; i + 1 < ring.size(); ++i)
                out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
            return out;
        }
    }
    out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    const float w = width / 2, h = height / 2;
    // Counter-clockwise from the bottom left corner, in the same order as the uv below.
    mesh->vertices = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Circle(float radius, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "circle";
    // Three is the fewest segments that enclose an area.
    segments = std::clamp(segments, 3, 1024);
    mesh->vertices.push_back({0, 0, 0});
    mesh->uv.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * PI * i / segments, c = std::cos(a), s = std::sin(a);
        mesh->vertices.push_back({radius * c, radius * s, 0});
        mesh->uv.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * s});
        // Vertex 0 is the centre and the rim starts at 1. The remainder closes the disc: with 32
        // segments the last triangle is 0, 32, 1.
        mesh->triangles.insert(mesh->triangles.end(), {0, 1 + i, 1 + (i + 1) % segments});
    }
    mesh->RecalculateBounds();
    return mesh;
}

// Leaves uv empty, so UvAt works from the bounds that TriangulateOutline sets.
std::shared_ptr<Mesh> Mesh::Polygon(std::span<const Vec2> outline) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "polygon";
    for (Vec2 p : outline) mesh->vertices.push_back(p);
    mesh->TriangulateOutline();
    return mesh;
}

// Takes the vertices in stored order as the corners and replaces the whole index list. The uv list
// is left alone, so if the vertex count changed, a filled uv list must be changed to match or
// Problem rejects the mesh.
void Mesh::TriangulateOutline() {
    std::vector<Vec2> outline;
    outline.reserve(vertices.size());
    for (const Vec3& v : vertices) outline.push_back(v.xy());
    triangles = TriangulatePolygon(outline);
    RecalculateBounds();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin_ = boundsMax_ = {};
        return;
    }
    // Starts from a real vertex rather than zero, so a mesh spanning x 5 to 7 gets exactly that
    // range and not 0 to 7.
    boundsMin_ = boundsMax_ = vertices[0].xy();
    for (const Vec3& v : vertices) {
        boundsMin_ = {std::min(boundsMin_.x, v.x), std::min(boundsMin_.y, v.y)};
        boundsMax_ = {std::max(boundsMax_.x, v.x), std::max(boundsMax_.y, v.y)};
    }
}

// The index is not checked; callers must pass one below vertices.size(). With bounds from -1 to 1,
// a vertex at 0.5 gets 0.75. An axis without extent gives 0 instead of dividing by zero.
Vec2 Mesh::UvAt(size_t vertex) const {
    if (uv.size() == vertices.size()) return uv[vertex];
    const Vec2 size = boundsMax_ - boundsMin_;
    const Vec3 v = vertices[vertex];
    return {size.x > 0 ? (v.x - boundsMin_.x) / size.x : 0,
            size.y > 0 ? (v.y - boundsMin_.y) / size.y : 0};
}

// Returns the first fault found. A mesh without triangles has none, so emptiness is a separate
// question for isEmpty.
std::string Mesh::Problem() const {
    if (triangles.size() % 3 != 0)
        return "the triangle list has " + std::to_string(triangles.size()) +
               " indices, not a whole number of triples";
    if (!uv.empty() && uv.size() != vertices.size())
        return "there are " + std::to_string(uv.size()) + " uv entries for " +
               std::to_string(vertices.size()) + " vertices";
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangles[" + std::to_string(i) + "] = " + std::to_string(triangles[i]) +
                   " is not a vertex index (0 to " +
                   std::to_string(static_cast<long>(vertices.size()) - 1) + ")";
    }
    return {};
}

std::shared_ptr<Mesh> Mesh::FromJson(const Json& json, std::string& error) {
    if (!json.is_object()) {
        error = "expected a JSON object with \"vertices\" and \"triangles\", or \"polygon\"";
        return nullptr;
    }
    // Unknown members are errors, so a misspelt "uv" is reported rather than silently ignored.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "vertices" && it.key() != "uv" && it.key() != "triangles" &&
            it.key() != "polygon") {
            error =
                "unknown member \"" + it.key() + "\" (members: vertices, uv, triangles, polygon)";
            return nullptr;
        }
    }
    std::vector<Vec2> points;
    if (json.contains("polygon")) {
        if (json.contains("vertices") || json.contains("triangles")) {
            error = "give either \"polygon\" or \"vertices\" with \"triangles\", not both";
            return nullptr;
        }
        if (!ReadPoints(json, "polygon", points, error)) return nullptr;
        if (points.size() < 3) {
            error = "a polygon needs at least 3 points";
            return nullptr;
        }
        auto mesh = Polygon(points);
        if (json.contains("uv")) {
            std::vector<Vec2> uv;
            if (!ReadPoints(json, "uv", uv, error)) return nullptr;
            mesh->uv = std::move(uv);
        }
        // Still needed for a polygon, since the uv list from the file may have the wrong length.
        error = mesh->Problem();
        return error.empty() ? mesh : nullptr;
    }
    if (!json.contains("vertices") || !json.contains("triangles")) {
        error = "a mesh needs \"vertices\" and \"triangles\" (or a \"polygon\" outline)";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    if (!ReadPoints(json, "vertices", points, error)) return nullptr;
    for (Vec2 p : points) mesh->vertices.push_back(p);
    if (json.contains("uv")) {
        if (!ReadPoints(json, "uv", mesh->uv, error)) return nullptr;
    }
    const Json& tris = json["triangles"];
    if (!tris.is_array()) {
        error = "\"triangles\" must be a list of vertex indices";
        return nullptr;
    }
    for (const Json& t : tris) {
        if (!t.is_number_integer()) {
            error = "\"triangles\" must hold whole vertex indices, not " + Describe(t);
            return nullptr;
        }
        const long long index = t.get<long long>();
        // Out-of-range values become -1 for Problem to reject. A plain cast could turn 4294967296
        // into 0, a valid-looking index.
        mesh->triangles.push_back(index < 0 || index > 1 << 30 ? -1 : static_cast<int>(index));
    }
    mesh->RecalculateBounds();
    error = mesh->Problem();
    return error.empty() ? mesh : nullptr;
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& contentPath, std::string& error) {
    if (contentPath == "builtin/quad") return Quad();
    if (contentPath == "builtin/circle") return Circle();
    auto json = ReadAssetJson(contentPath, "mesh");
    if (!json) {
        error = json.Error();
        return nullptr;
    }
    auto mesh = FromJson(json.Value(), error);
    // File meshes carry their path as name, which the drawing errors print; built-in shapes keep
    // "quad" and "circle".
    if (mesh) mesh->name = contentPath;
    return mesh;
}

}  // namespace Engine
