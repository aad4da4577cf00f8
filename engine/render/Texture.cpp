/*
 * Turns image, SVG and JSON content into shared textures and settles what a caller gets when that
 * fails. Texture::Load gives back a texture in every case, with the placeholder picture standing
 * in, while Decode and LoadFile give null so the caller can skip the picture. LoadFile only reads
 * the bytes and hands them to Decode. RenderTexture::Load checks its description strictly and
 * reports through `error`, then calls the constructor, which replaces bad arguments instead of
 * failing.
 */
#include "engine/render/Texture.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Svg.h"

namespace Engine {

namespace {

// Folds only the letters A to Z of `text`, so "Icon.SVG" matches ".svg"; `suffix` itself has to be
// given in lower case.
bool EndsWith(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

Texture::Texture(Picture picture, std::string name)
    : picture_(std::move(picture)), name_(std::move(name)) {}

// The version has to rise with the swap: holders of copies, such as TintCache, compare versions
// and would otherwise go on showing the old pixels.
void Texture::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    MarkChanged();
}

std::shared_ptr<Texture> Texture::Load(const std::string& contentPath) {
    auto texture = std::make_shared<Texture>(Picture(), contentPath);
    auto bytes = ReadAssetBytes(contentPath);
    if (!bytes) {
        Log::Error("Texture '" + contentPath + "' cannot be read (" + bytes.Error() +
                   "); it is drawn as the placeholder");
    } else if (EndsWith(contentPath, ".svg")) {
        const SvgArt art = SvgArt::Parse(bytes.Value(), contentPath);
        if (art.isValid()) {
            // Adding 0.5 before the cast rounds to the nearest pixel, so a width of 63.5 gives 64.
            // A side below 1 becomes 100, each side on its own.
            const int w =
                art.IntrinsicWidth() >= 1 ? static_cast<int>(art.IntrinsicWidth() + 0.5f) : 100;
            const int h =
                art.IntrinsicHeight() >= 1 ? static_cast<int>(art.IntrinsicHeight() + 0.5f) : 100;
            texture->picture_ = art.Render(w, h);
        }
    } else {
        texture->picture_ = DecodeImage(bytes.Value(), contentPath);
    }
    // An unreadable file, invalid SVG and an undecodable image all arrive here with an empty
    // picture, so this one check covers them.
    if (!texture->picture_) {
        texture->picture_ = Picture::Placeholder();
        texture->placeholder_ = true;
    }
    return texture;
}

std::shared_ptr<Texture> Texture::Decode(std::span<const uint8_t> bytes, std::string name) {
    // The decoder needs `name` too, so it is moved into the texture only after this call.
    Picture picture = DecodeImage(bytes, name);
    if (!picture) return nullptr;
    return std::make_shared<Texture>(std::move(picture), std::move(name));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) {
        Log::Error("Picture '" + file.string() + "' cannot be read (" + bytes.Error() + ")");
        return nullptr;
    }
    return Decode(bytes.Value(), file.filename().string());
}

RenderTexture::RenderTexture(int width, int height, PictureFormat format, std::string name)
    : Texture(Picture(), std::move(name)) {
    // One bad side replaces both: 0x768 becomes 64x64. The parameter `name` was already moved into
    // the base, which is why the messages read this->name().
    if (!IsPictureSizeAllowed(width, height)) {
        Log::Error("RenderTexture '" + this->name() + "': " + std::to_string(width) + "x" +
                   std::to_string(height) + " is not an allowed picture size; using 64x64");
        width = height = 64;
    }
    if (format == PictureFormat::r8) {
        Log::Error("RenderTexture '" + this->name() +
                   "': cameras cannot draw into one-channel pictures; using rgba32");
        format = PictureFormat::rgba32;
    }
    picture() = Picture::Create(width, height, format);
}

std::shared_ptr<RenderTexture> RenderTexture::Load(const std::string& contentPath,
                                                   std::string& error) {
    auto parsed = ReadAssetJson(contentPath, "render texture");
    if (!parsed) {
        error = parsed.Error();
        return nullptr;
    }
    const Json& json = parsed.Value();
    if (!json.is_object()) {
        error = "expected a JSON object such as {\"width\": 768, \"height\": 768}";
        return nullptr;
    }
    // Looked up with contains first, because operator[] on a const Json must not be given a
    // missing key.
    const Json* w = json.contains("width") ? &json["width"] : nullptr;
    const Json* h = json.contains("height") ? &json["height"] : nullptr;
    if (!w || !h || !w->is_number_integer() || !h->is_number_integer()) {
        error = "\"width\" and \"height\" must be whole numbers of pixels";
        return nullptr;
    }
    // Held as long long until the range is checked; the casts to int at the end rely on that
    // check.
    const long long width = w->get<long long>(), height = h->get<long long>();
    if (!IsPictureSizeAllowed(width, height)) {
        error = std::to_string(width) + "x" + std::to_string(height) +
                " is not an allowed picture size (1 to " + std::to_string(MAX_PICTURE_SIDE) +
                " per side)";
        return nullptr;
    }
    PictureFormat format = PictureFormat::rgba32;
    if (json.contains("format")) {
        // A format that is not a string ends in the same error as an unknown name; leaving the
        // member out keeps rgba32.
        const std::string f = json["format"].is_string() ? json["format"].get<std::string>() : "";
        if (f == "rgb24") {
            format = PictureFormat::rgb24;
        } else if (f != "rgba32") {
            error = "\"format\" must be \"rgba32\" or \"rgb24\", not " + Describe(json["format"]);
            return nullptr;
        }
    }
    // Unknown members are refused so that a misspelt "format" is reported instead of silently
    // giving rgba32.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "width" && it.key() != "height" && it.key() != "format") {
            error = "unknown member \"" + it.key() + "\" (members: width, height, format)";
            return nullptr;
        }
    }
    return std::make_shared<RenderTexture>(static_cast<int>(width), static_cast<int>(height),
                                           format, contentPath);
}

}  // namespace Engine
