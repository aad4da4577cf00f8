#pragma once
// Drawings the player made, kept per named slot so later HUB scenes can show them. Each slot is
// a two-colour PNG (opaque black ink, transparent background) in the persistent data folder,
// with its width in the preference store. Slots without a drawing show the designer's default.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {
class PreferenceStore;
class Texture;
}  // namespace Engine

namespace Data {

// The member names are part of the file and key names of a slot: never rename one.
enum class TextureSlots : int32_t {
    dog = 1,
    broom = 2,
    duck = 3,
    boat = 4,
    cannon = 5,
    window = 6,
    glass = 7,
    feather = 8,
    hand = 9,
    glue = 10,
    door = 11,
    gillete = 12,
    mobile = 13,
    flower = 14,
    loverFace = 15,
    Ticket = 16,
    Wine = 17,
    BaseballBat = 18,
};

// The member name; a value outside the enumeration gives its number, so it still names a
// slot of its own instead of colliding with another.
std::string TextureSlotName(TextureSlots slot);

struct TexSlotPair {
    TextureSlots slot = TextureSlots::dog;
    std::shared_ptr<Engine::Texture> texture;
};

class TexturesManager : public Engine::Component {
public:
    static constexpr int DEFAULT_RESOLUTION = 256;
    // What the caller of a failed save logs (as an error) before going on as if it had worked.
    static constexpr const char* SAVE_FAILED_MESSAGE = "Not enough space on device";

    // Raised after a drawing was saved, with its slot; never for a failed save.
    Engine::Event<TextureSlots> OnTextureUpdated;
    // Shown for slots that have no saved drawing; the first pair of a slot wins.
    std::vector<TexSlotPair> defaultTextures;
    // Kept for scenes that set it; nothing reads it.
    std::shared_ptr<Engine::Texture> temp;

    std::string GetFolderPath() const;
    std::string GetFilePath(TextureSlots slot) const;
    static std::string GetTextureResKey(TextureSlots slot);

    // Saves `texture` as the slot's drawing: exactly cyan pixels become transparent, all others
    // opaque black. The file is replaced atomically, so a failed save (a full disk) keeps the
    // previous drawing whole. Throws std::runtime_error naming the file when the save fails;
    // then neither the resolution is stored nor the event raised.
    void SaveTexture2D(TextureSlots slot, const Engine::Texture& texture);
    // SaveTexture2D for callers that must go on whatever happens (the drawing answers): a
    // failure is logged as SAVE_FAILED_MESSAGE, with the cause on a second line, and gives false.
    bool TrySaveTexture2D(TextureSlots slot, const Engine::Texture& texture);

    // A new texture decoded from the slot's saved drawing (the caller owns it), else the
    // slot's default, else null. A saved file that cannot be read or decoded is logged in one
    // line and treated as missing, so the designer's default shows instead of a blank image.
    std::shared_ptr<Engine::Texture> GetTexture2D(TextureSlots slot) const;

    // The store used for resolutions; the process-wide store unless a test sets another.
    Engine::PreferenceStore* preferences = nullptr;

private:
    Engine::PreferenceStore& Store() const;
    std::shared_ptr<Engine::Texture> DefaultTexture(TextureSlots slot) const;
};

}  // namespace Data
