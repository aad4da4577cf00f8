#pragma once
// Textures: pictures shared by materials, sprites and cameras. Everyone holding the same
// shared_ptr sees the same pixels, the way a texture asset is shared in a mainstream engine.
// `version()` grows whenever the pixels change through this API (or after MarkChanged), so
// copies made from them (tinted or scaled) know when to rebuild.
//
// A RenderTexture is a texture that a camera draws into; it is described in content by a small
// JSON file ({"width": 768, "height": 768, "format": "rgba32"}), and every scene field naming the
// same file gets the same texture.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/render/Picture.h"

namespace Engine {

class Texture {
public:
    Texture() = default;
    explicit Texture(Picture picture, std::string name = {});
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const Picture& picture() const { return picture_; }
    // Edits through this reference are seen at once; call MarkChanged() after them so cached
    // copies are rebuilt.
    Picture& picture() { return picture_; }
    void SetPicture(Picture picture);
    void MarkChanged() { ++version_; }
    // Mainstream name for "my pixels changed".
    void Apply() { MarkChanged(); }
    uint64_t version() const { return version_; }

    int width() const { return picture_.Width(); }
    int height() const { return picture_.Height(); }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // True for the stand-in of art that failed to load.
    bool isPlaceholder() const { return placeholder_; }

    // Loads an image (PNG or JPEG) or SVG art (at its own size) by content path. Never null: a
    // missing or broken file logs one line naming it and gives the placeholder picture.
    static std::shared_ptr<Texture> Load(const std::string& contentPath);

    // Pictures that arrive while the game runs (a downloaded PNG or JPEG, a file in the data
    // folder): decoded as hostile bytes, null with one log line naming `name` or the file when
    // they cannot be read, so the caller can skip them instead of showing the placeholder.
    static std::shared_ptr<Texture> Decode(std::span<const uint8_t> bytes, std::string name);
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file);

private:
    friend class Sprite;
    Picture picture_;
    std::string name_;
    uint64_t version_ = 1;
    bool placeholder_ = false;
};

class RenderTexture final : public Texture {
public:
    // A cleared (transparent) target; sizes outside the picture bounds log and give the
    // placeholder size instead, so a camera always has somewhere to draw.
    RenderTexture(int width, int height, PictureFormat format = PictureFormat::rgba32,
                  std::string name = {});

    // Reads a description file by content path (see above). Null with `error` set when it is
    // missing or malformed.
    static std::shared_ptr<RenderTexture> Load(const std::string& contentPath, std::string& error);
};

}  // namespace Engine
