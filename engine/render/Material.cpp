/*
 * Keeps a material's properties and builds materials from JSON. Three reserved names are views
 * onto the public fields, so a change by name and a change by field meet in the same value; other
 * names go into one map for vectors and one for textures. Colour and float access by other names
 * runs through the vector accessors, so one stored four-vector backs all three forms.
 */
#include "engine/render/Material.h"

#include "engine/platform/Files.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldCodec.h"

namespace Engine {

namespace {
constexpr std::string_view COLOR = "_Color";
constexpr std::string_view MAIN_TEX = "_MainTex";
constexpr std::string_view MAIN_TEX_ST = "_MainTex_ST";
}  // namespace

void Material::SetColor(std::string_view property, Color value) {
    if (property == COLOR) {
        color = value;
        return;
    }
    SetVector(property, {value.r, value.g, value.b, value.a});
}

Color Material::GetColor(std::string_view property) const {
    if (property == COLOR) return color;
    const Vec4 v = GetVector(property);
    return {v.x, v.y, v.z, v.w};
}

void Material::SetVector(std::string_view property, Vec4 value) {
    if (property == MAIN_TEX_ST) {
        mainTextureScale = {value.x, value.y};
        mainTextureOffset = {value.z, value.w};
    } else if (property == COLOR) {
        color = {value.x, value.y, value.z, value.w};
    } else {
        vectors_.insert_or_assign(std::string(property), value);
    }
}

// A name that was not set yields a default Vec4, not an error; HasProperty tells the two cases
// apart.
Vec4 Material::GetVector(std::string_view property) const {
    if (property == MAIN_TEX_ST)
        return {mainTextureScale.x, mainTextureScale.y, mainTextureOffset.x, mainTextureOffset.y};
    if (property == COLOR) return {color.r, color.g, color.b, color.a};
    // The maps compare with std::less<>, so a string_view is looked up without building a
    // std::string.
    auto it = vectors_.find(property);
    return it == vectors_.end() ? Vec4{} : it->second;
}

// Fills all four components, and GetFloat reads back x. On reserved names this reaches further:
// 0.5 on "_Color" also sets alpha to 0.5, and 2 on "_MainTex_ST" sets both scale and offset to (2,
// 2).
void Material::SetFloat(std::string_view property, float value) {
    SetVector(property, {value, value, value, value});
}

float Material::GetFloat(std::string_view property) const {
    return GetVector(property).x;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    if (property == MAIN_TEX)
        mainTexture = std::move(texture);
    else
        textures_.insert_or_assign(std::string(property), std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    if (property == MAIN_TEX) return mainTexture;
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

// The reserved names count as present even with no texture set, and so does a custom texture name
// that was set to null.
bool Material::HasProperty(std::string_view property) const {
    return property == COLOR || property == MAIN_TEX || property == MAIN_TEX_ST ||
           vectors_.count(property) || textures_.count(property);
}

// Copies field by field, so a new field has to be added here as well. The tint cache is left out,
// and the copy starts with its own.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(color);
    copy->name = name;
    copy->mainTexture = mainTexture;
    copy->mainTextureScale = mainTextureScale;
    copy->mainTextureOffset = mainTextureOffset;
    copy->repeatTexture = repeatTexture;
    copy->vectors_ = vectors_;
    copy->textures_ = textures_;
    return copy;
}

std::shared_ptr<Material> Material::Load(const std::string& contentPath, std::string& error) {
    // Answered before any asset is read, so the default material needs no file.
    if (contentPath == "builtin/default") {
        auto m = std::make_shared<Material>();
        m->name = contentPath;
        return m;
    }
    auto parsed = ReadAssetJson(contentPath, "material");
    if (!parsed) {
        error = parsed.Error();
        return nullptr;
    }
    const Json& json = parsed.Value();
    if (!json.is_object()) {
        error =
            "expected a JSON object such as {\"color\": [1, 1, 1, 1], \"mainTexture\": "
            "\"art/x.png\"}";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = contentPath;
    PlainReadContext ctx;
    // Members missing from the file keep their defaults. The first bad or unknown member abandons
    // the whole material, so a misspelt name is reported instead of ignored.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        bool ok = true;
        if (key == "color") {
            ok = FieldCodec<Color>::Read(v, m->color, ctx);
        } else if (key == "mainTextureScale") {
            ok = FieldCodec<Vec2>::Read(v, m->mainTextureScale, ctx);
        } else if (key == "mainTextureOffset") {
            ok = FieldCodec<Vec2>::Read(v, m->mainTextureOffset, ctx);
        } else if (key == "repeatTexture") {
            ok = FieldCodec<bool>::Read(v, m->repeatTexture, ctx);
        } else if (key == "mainTexture") {
            if (v.is_string()) {
                m->mainTexture = Texture::Load(v.get<std::string>());
            } else if (!v.is_null()) {
                // A JSON null skips this branch and leaves the material without a texture.
                ctx.Error("expected the content path of an image, got " + Describe(v));
                ok = false;
            }
        } else {
            error = "unknown member \"" + key +
                    "\" (members: color, mainTexture, mainTextureScale, mainTextureOffset, "
                    "repeatTexture)";
            return nullptr;
        }
        if (!ok) {
            // Uses the latest message the reader left, or "bad value" if it left none.
            error = "\"" + key + "\": " + (ctx.errors.empty() ? "bad value" : ctx.errors.back());
            return nullptr;
        }
    }
    return m;
}

}  // namespace Engine
