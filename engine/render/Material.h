#pragma once
// Materials: how a mesh is coloured. A colour, an optional main texture and the texture's
// scale and offset, also reachable as named shader properties the way game code expects:
// "_Color", "_MainTex" and "_MainTex_ST" (a four-vector: scale x, scale y, offset x, offset y).
// Other names keep whatever is set on them (a custom property no drawing reads).
//
// Materials are shared assets: scene fields name a JSON file by content path, e.g.
// {"color": [0, 1, 0, 1], "mainTexture": "art/bricks.png", "mainTextureScale": [2, 2]}, or
// "builtin/default" (white, no texture). A renderer's `material()` is its own copy, made on
// first use, so changing it changes that renderer only; `sharedMaterial` changes everyone's.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Tint.h"

namespace Engine {

class Texture;

class Material {
public:
    Material() = default;
    explicit Material(Color color) : color(color) {}

    std::string name;
    Color color = Color::White();
    std::shared_ptr<Texture> mainTexture;
    Vec2 mainTextureScale{1, 1};
    Vec2 mainTextureOffset{0, 0};
    // Repeat the texture across uv outside 0..1 (tiling) or leave it transparent there.
    bool repeatTexture = true;

    // Named properties.
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, Vec4 value);
    Vec4 GetVector(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    // A copy with its own properties (the texture is still shared).
    std::shared_ptr<Material> Clone() const;

    static std::shared_ptr<Material> Load(const std::string& contentPath, std::string& error);

    // The main texture tinted by the colour, kept between frames (drawing only).
    TintCache& tintCache() const { return tint_; }

private:
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    mutable TintCache tint_;
};

}  // namespace Engine
