/*
 * Turns a drawing into a two-colour picture, stores it as a PNG under the slot's name and reads it
 * back on request. Saving goes in a fixed order: recolour, encode, replace the file, store the
 * width, then raise the event, and a throw at one step skips those after it. Reading uses the file
 * alone and falls back to the designer's default when the file is absent, unreadable or cannot be
 * decoded. File name, preference key and texture name all come from TextureSlotName.
 */
#include "game/story/TexturesManager.h"

#include <cmath>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"

namespace Data {

namespace {

// Indexed by the numeric value of TextureSlots. Values start at 1, so entry 0 is a null filler
// that TextureSlotName must not return. The order has to follow the enumeration, or a slot would
// read and write another slot's file.
constexpr const char* SLOT_NAMES[] = {
    nullptr, "dog",    "broom",  "duck",  "boat",   "cannon",    "window", "glass", "feather", "hand",
    "glue",  "door",   "gillete", "mobile", "flower", "loverFace", "Ticket", "Wine",  "BaseballBat",
};

// Colours compare equal when they are within a rounding error of each other, so an 8-bit cyan
// read back from a picture still counts as cyan.
bool ApproximatelyEqual(Engine::Color a, Engine::Color b) {
    // The sum is a squared distance, so the limit of 1e-10 allows a distance of 0.00001. One 8-bit
    // step is 1/255, about 0.0039, whose square is about 0.000015: a channel of 254 instead of 255
    // is already a different colour.
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

constexpr Engine::Color CYAN{0, 1, 1, 1};

}  // namespace

// Slot 1 gives "dog"; 0 and 19 lie outside the table and give "0" and "19". The lower bound keeps
// the null entry from being turned into a std::string.
std::string TextureSlotName(TextureSlots slot) {
    auto value = static_cast<int32_t>(slot);
    if (value >= 1 && value < static_cast<int32_t>(std::size(SLOT_NAMES))) return SLOT_NAMES[value];
    return std::to_string(value);
}

Engine::PreferenceStore& TexturesManager::Store() const {
    return preferences ? *preferences : Engine::PreferenceStore::Shared();
}

std::string TexturesManager::GetFolderPath() const {
    return Engine::Paths::PersistentDataFolder().string() + "/Textures";
}

// For the slot dog the name is "dog_Texture Slot", without an extension although the content is a
// PNG. Changing the pattern would orphan drawings that players have already saved.
std::string TexturesManager::GetFilePath(TextureSlots slot) const {
    return GetFolderPath() + "/" + TextureSlotName(slot) + "_Texture Slot";
}

// The slot dog gives "text_dog_res". Like the file name, this key must stay stable between
// releases.
std::string TexturesManager::GetTextureResKey(TextureSlots slot) { return "text_" + TextureSlotName(slot) + "_res"; }

void TexturesManager::SaveTexture2D(TextureSlots slot, const Engine::Texture& texture) {
    const Engine::Picture& source = texture.picture();
    if (source.isEmpty()) {
        throw std::runtime_error("The drawing for slot " + TextureSlotName(slot) + " has no pixels to save.");
    }
    std::vector<Engine::Color> pixels = source.GetPixels();
    // There is no middle ground: a pixel halfway between cyan and another colour becomes solid
    // ink, and so does one that was already transparent.
    for (Engine::Color& c : pixels) c = ApproximatelyEqual(c, CYAN) ? Engine::Color::Clear() : Engine::Color::Black();
    auto mapped = Engine::Picture::Create(source.Width(), source.Height(), Engine::PictureFormat::rgba32);
    mapped.SetPixels(pixels);
    Engine::Texture result(std::move(mapped), TextureSlotName(slot));
    result.Apply();

    std::string folder = GetFolderPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories reports no error when the folder already exists, so this throws only when
    // it really could not be made.
    if (ec) throw std::runtime_error("Cannot create the folder '" + folder + "': " + ec.message());
    // Fast compression: the drawing is saved while the player waits on the Submit press.
    std::vector<uint8_t> png = Engine::EncodePng(result.picture(), Engine::PngCompression::fast);
    if (png.empty()) throw std::runtime_error("Cannot encode the drawing for slot " + TextureSlotName(slot) + ".");
    // Written whole or not at all: a crash or a full disk keeps the previous drawing readable.
    std::string file = GetFilePath(slot);
    auto written = Engine::WriteFileAtomic(file, png);
    if (!written) throw std::runtime_error(written.Error());
    if (!Store().SetInt(GetTextureResKey(slot), texture.width())) {
        throw std::runtime_error("Cannot store the resolution of the drawing '" + file + "'.");
    }
    Engine::Log::Info(file);
    // Raised last, so a listener that calls GetTexture2D from its handler finds the new file in
    // place.
    OnTextureUpdated.Raise(slot);
}

// The fixed message is logged whatever the cause was; the second line holds the real one. Only
// exceptions derived from std::exception are turned into false.
bool TexturesManager::TrySaveTexture2D(TextureSlots slot, const Engine::Texture& texture) {
    try {
        SaveTexture2D(slot, texture);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Error(SAVE_FAILED_MESSAGE);
        Engine::Log::Error(e.what());
        return false;
    }
}

// Stops at the first pair with this slot even if its texture is null, so a later pair does not
// fill the gap. The texture returned is the one held in defaultTextures, not a copy: changing it
// changes the default for later callers too.
std::shared_ptr<Engine::Texture> TexturesManager::DefaultTexture(TextureSlots slot) const {
    for (const auto& pair : defaultTextures) {
        if (pair.slot == slot) return pair.texture;
    }
    return nullptr;
}

// Nothing is cached: each call reads and decodes the file again, so callers that need the picture
// often should keep the result. A slot without a file is the normal case and falls back without a
// log line.
std::shared_ptr<Engine::Texture> TexturesManager::GetTexture2D(TextureSlots slot) const {
    std::string file = GetFilePath(slot);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return DefaultTexture(slot);
    auto bytes = Engine::ReadFileBytes(file);
    if (!bytes) {
        Engine::Log::Warning("The saved drawing '" + file + "' cannot be read (" + bytes.Error() +
                             "); showing the default texture of slot " + TextureSlotName(slot) + ".");
        return DefaultTexture(slot);
    }
    // The PNG carries its own size, so the stored width is not needed to read it back. The
    // decoder names the file and the cause in its one log line.
    Engine::Picture picture = Engine::DecodePng(bytes.Value(), file);
    if (picture.isEmpty()) return DefaultTexture(slot);
    return std::make_shared<Engine::Texture>(std::move(picture), TextureSlotName(slot));
}

}  // namespace Data

using namespace Data;

// The spellings repeat those in SLOT_NAMES. A new slot needs an entry here, in that table and in
// the enumeration.
INKSTORY_ENUM(TextureSlots, "TextureSlots", {"dog", TextureSlots::dog}, {"broom", TextureSlots::broom},
              {"duck", TextureSlots::duck}, {"boat", TextureSlots::boat}, {"cannon", TextureSlots::cannon},
              {"window", TextureSlots::window}, {"glass", TextureSlots::glass}, {"feather", TextureSlots::feather},
              {"hand", TextureSlots::hand}, {"glue", TextureSlots::glue}, {"door", TextureSlots::door},
              {"gillete", TextureSlots::gillete}, {"mobile", TextureSlots::mobile}, {"flower", TextureSlots::flower},
              {"loverFace", TextureSlots::loverFace}, {"Ticket", TextureSlots::Ticket}, {"Wine", TextureSlots::Wine},
              {"BaseballBat", TextureSlots::BaseballBat});
INKSTORY_STRUCT(TexSlotPair, "TexSlotPair") { s.Field("slot", &TexSlotPair::slot).Field("texture", &TexSlotPair::texture); }
INKSTORY_COMPONENT(TexturesManager, "TexturesManager") {
    type.Field("defaultTextures", &TexturesManager::defaultTextures).Field("temp", &TexturesManager::temp);
}
