#pragma once
// Simple 2D meshes for mesh renderers and one-frame mesh drawing: vertices in the object's
// local space (z ignored when drawing), texture coordinates (0..1, v up) and triangles as
// index triples. Meshes are shared assets; scene fields name them by content path: a JSON file
// ({"vertices": [[x, y], ...], "uv": [[u, v], ...], "triangles": [0, 1, 2, ...]} or
// {"polygon": [[x, y], ...]}) or one of the built-in shapes "builtin/quad" (1 by 1, centred)
// and "builtin/circle" (diameter 1, centred).
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace Engine {

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    // One per vertex, or empty (then the texture is spread over the mesh's bounds).
    std::vector<Vec2> uv;
    std::vector<int> triangles;

    // A width x height rectangle centred on the origin, uv covering 0..1.
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
    // A disc of `segments` triangles around the centre.
    static std::shared_ptr<Mesh> Circle(float radius = 0.5f, int segments = 32);
    // A simple polygon (convex or not, either winding), triangulated by ear clipping; uv map
    // the polygon's bounds onto 0..1. Fewer than 3 points give an empty mesh.
    static std::shared_ptr<Mesh> Polygon(std::span<const Vec2> outline);

    // Rebuilds `triangles` for the vertices as one simple polygon (the destructible-terrain
    // path: outline changed, triangulate again).
    void TriangulateOutline();
    // Texture coordinates for a vertex: its own, or its place in the mesh's bounds.
    Vec2 UvAt(size_t vertex) const;
    // Empty when the mesh can be drawn; otherwise what is wrong (an index out of range, a
    // triangle list that is not whole triples, a uv list of the wrong length).
    std::string Problem() const;
    bool isEmpty() const { return triangles.size() < 3; }

    // Parses the JSON form above; null with `error` set when it is malformed.
    static std::shared_ptr<Mesh> FromJson(const Json& json, std::string& error);
    // Built-in shapes and content files, for the asset loader.
    static std::shared_ptr<Mesh> Load(const std::string& contentPath, std::string& error);

    void RecalculateBounds();
    Vec2 boundsMin() const { return boundsMin_; }
    Vec2 boundsMax() const { return boundsMax_; }

private:
    Vec2 boundsMin_{}, boundsMax_{};
};

// Ear clipping of a simple polygon: index triples into `outline`, counter-clockwise.
std::vector<int> TriangulatePolygon(std::span<const Vec2> outline);

}  // namespace Engine
