#pragma once
// Shows the saved drawing of one texture slot on a material, and shows it again whenever that
// slot is saved anew (the player redraws while the scene is open).
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Component.h"
#include "game/story/TexturesManager.h"

namespace Engine {
class Material;
}

namespace Utility {

class TextureLoader : public Engine::Component {
public:
    Data::TextureSlots textureSlot = Data::TextureSlots::dog;
    // Set as its "_MainTex". A shared material asset changes on everything that uses it.
    std::shared_ptr<Engine::Material> material;
    // Injected; outlives the scene.
    Data::TexturesManager* texturesManager = nullptr;

    void LoadTexture();
    void OnTextureUpdated(Data::TextureSlots slot);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // The manager we subscribed to; a reference, since it may be gone by the time we are.
    Engine::Ref<Data::TexturesManager> subscribed_;
};

}  // namespace Utility
