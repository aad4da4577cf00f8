/*
 * Puts one slot's drawing from the textures manager on a material at start, and again when the
 * manager's update event names that slot; events for other slots are ignored.
 */
#include "game/util/TextureLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/Registry.h"

namespace Utility {

void TextureLoader::Start() {
    if (!texturesManager) return;  // the injector has already said which binding is missing
    texturesManager->OnTextureUpdated.Add(this, &TextureLoader::OnTextureUpdated);
    // Remembered apart from the injected pointer, so that OnDestroy detaches from the manager
    // really subscribed to and does nothing when Start returned early.
    subscribed_ = texturesManager;
    LoadTexture();
}

void TextureLoader::OnDestroy() {
    if (auto* manager = subscribed_.Get()) manager->OnTextureUpdated.Remove(this, &TextureLoader::OnTextureUpdated);
    subscribed_.Reset();
}

void TextureLoader::LoadTexture() {
    // Checked here as well as in Start, because this is also a registered operation that can be
    // called from outside.
    if (!texturesManager) return;
    if (!material) {
        Engine::Log::Warning("TextureLoader on '" + gameObject().name +
                             "' has no material set; the drawing of slot " + Data::TextureSlotName(textureSlot) +
                             " is not shown.");
        return;
    }
    material->SetTexture("_MainTex", texturesManager->GetTexture2D(textureSlot));
}

void TextureLoader::OnTextureUpdated(Data::TextureSlots slot) {
    if (slot == textureSlot) LoadTexture();
}

}  // namespace Utility

using namespace Utility;

INKSTORY_COMPONENT(TextureLoader, "TextureLoader") {
    type.Field("textureSlot", &TextureLoader::textureSlot)
        .Field("material", &TextureLoader::material)
        .Inject("texturesManager", &TextureLoader::texturesManager)
        .Operation("LoadTexture", &TextureLoader::LoadTexture);
}
