// Scene-file names of the renderer's components, enumerations and asset kinds.
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/scene/PlanPreparation.h"
#include "engine/scene/Registry.h"
#include "engine/ui/TextureImage.h"

namespace Engine {

namespace {

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than the suffix. For "hud.rendertexture" (17 characters) and ".rendertexture" (14) the
// comparison starts at index 3.
bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Each pair ties the text in a scene file to a value. The enumerator can be renamed freely, but
// changing the string breaks scenes that use it.
INKSTORY_ENUM(CameraClearFlags, "CameraClearFlags", {"solidColor", CameraClearFlags::solidColor},
              {"depth", CameraClearFlags::depth}, {"nothing", CameraClearFlags::nothing});
INKSTORY_ENUM(TextAlignment, "TextAlignment", {"start", TextAlignment::start},
              {"center", TextAlignment::center}, {"end", TextAlignment::end});
INKSTORY_ENUM(TextVerticalAlignment, "TextVerticalAlignment", {"top", TextVerticalAlignment::top},
              {"middle", TextVerticalAlignment::middle}, {"bottom", TextVerticalAlignment::bottom});

// Sprites never fail to load: a missing or broken file is logged and drawn as the placeholder,
// so one bad picture does not stop a whole scene.
[[maybe_unused]] static const bool spriteLoader = RegisterAssetLoader<Sprite>(
    "sprite", [](const std::string& path, std::string&) { return Sprite::Load(path); });

// Unlike the sprite loader above, this one passes `error` on, so a failed load can say why.
[[maybe_unused]] static const bool renderTextureLoader = RegisterAssetLoader<RenderTexture>(
    "render texture",
    [](const std::string& path, std::string& error) { return RenderTexture::Load(path, error); });

// A texture field may name a render texture description; it then gets the very texture the
// camera draws into.
[[maybe_unused]] static const bool textureLoader = RegisterAssetLoader<Texture>(
    "texture", [](const std::string& path, std::string& error) -> std::shared_ptr<Texture> {
        // The lookup goes through the library under the RenderTexture type, not straight to
        // RenderTexture::Load, because a separate load would make a second texture that no camera
        // draws into.
        if (EndsWith(path, ".rendertexture")) {
            auto asset = AssetLibrary::Instance().Load(typeid(RenderTexture), path, error);
            // The pointer is cast back to the type that was asked for and only then converted to
            // its base Texture, so the compiler does the upcast. The result shares ownership with
            // the library's pointer; a failed load gives null, with the reason left in `error`.
            return asset ? std::shared_ptr<Texture>(std::static_pointer_cast<RenderTexture>(asset))
                         : nullptr;
        }
        // Nothing is written to `error` on this path; the caller gets just what Texture::Load
        // returns.
        return Texture::Load(path);
    });

[[maybe_unused]] static const bool meshLoader = RegisterAssetLoader<Mesh>(
    "mesh", [](const std::string& path, std::string& error) { return Mesh::Load(path, error); });

[[maybe_unused]] static const bool materialLoader = RegisterAssetLoader<Material>(
    "material",
    [](const std::string& path, std::string& error) { return Material::Load(path, error); });

// Camera names no base, so it has no sortingOrder; its own `depth` field sets the order in which
// cameras draw.
INKSTORY_COMPONENT(Camera, "Camera") {
    type.Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("targetTexture", &Camera::targetTexture);
}

// Holds what the renderers below have in common. They refer to it with Base<Renderer>() and do not
// list sortingOrder again.
INKSTORY_COMPONENT(Renderer, "Renderer") {
    type.Field("sortingOrder", &Renderer::sortingOrder);
}

INKSTORY_COMPONENT(SpriteRenderer, "SpriteRenderer") {
    type.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
}

// Scenes being prepared ready the art and the texts they will show first.
[[maybe_unused]] static const bool spriteRendererPrepared =
    (RegisterPlanComponentPreparer("SpriteRenderer", &ReadyPlannedSpriteRenderer), true);
// The comma expression runs the registration during static initialisation and then yields true,
// which gives the variable its value. The string repeats the component's registered name, so the
// two have to change together.
[[maybe_unused]] static const bool textLabelPrepared =
    (RegisterPlanComponentPreparer("TextLabel", &ReadyPlannedTextLabel), true);

// The renderer's scratch buffer is left out because each Render call rebuilds it from `points`.
INKSTORY_COMPONENT(PolylineRenderer, "PolylineRenderer") {
    type.Base<Renderer>()
        .Field("points", &PolylineRenderer::points)
        .Field("width", &PolylineRenderer::width)
        .Field("color", &PolylineRenderer::color)
        .Field("loop", &PolylineRenderer::loop)
        .Field("useWorldSpace", &PolylineRenderer::useWorldSpace);
}

// The scene name "material" is bound to the member sharedMaterial, so a search for one name does
// not find the other.
INKSTORY_COMPONENT(MeshRenderer, "MeshRenderer") {
    type.Base<Renderer>()
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::sharedMaterial);
}

// Besides its fields this type registers an operation, which binds the name "SetText" to a method;
// the field "text" is bound straight to the member.
INKSTORY_COMPONENT(TextLabel, "TextLabel") {
    type.Base<Renderer>()
        .Field("text", &TextLabel::text)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("color", &TextLabel::color)
        .Field("boxSize", &TextLabel::boxSize)
        .Field("alignment", &TextLabel::alignment)
        .Field("verticalAlignment", &TextLabel::verticalAlignment)
        .Field("bold", &TextLabel::bold)
        .Field("fontFamily", &TextLabel::fontFamily)
        .Field("language", &TextLabel::language)
        .Field("balanceLines", &TextLabel::balanceLines)
        .Field("visibleCharacters", &TextLabel::visibleCharacters)
        .Field("shrinkToFit", &TextLabel::shrinkToFit)
        .Operation("SetText", &TextLabel::SetText);
}

// Registered with the renderer because its texture is a render asset; a scene usually leaves
// the texture empty and code hands it a picture made at run time.
INKSTORY_STRUCT(UI::UiRect, "UiRect") {
    s.Field("x", &UI::UiRect::x)
        .Field("y", &UI::UiRect::y)
        .Field("width", &UI::UiRect::width)
        .Field("height", &UI::UiRect::height);
}

// The base here is UI::Graphic, not Renderer, so this component takes no sortingOrder from the
// registration above.
INKSTORY_COMPONENT(UI::TextureImage, "TextureImage") {
    type.Base<UI::Graphic>()
        .Field("texture", &UI::TextureImage::texture)
        .Field("uvRect", &UI::TextureImage::uvRect);
}

}  // namespace Engine
