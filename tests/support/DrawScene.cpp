/*
 * Builds a small drawing world in code and wires its parts by hand. The camera renders only the
 * brush layer into a texture, the canvas receives the camera, the brush and a clear texture, and
 * the game receives the canvas, the model and that same render texture. All objects are created
 * inside one Construction scope, so the links between them are complete before any of them wakes.
 * The scene owns the world, while its other members are plain pointers into it that the next Build
 * replaces.
 */
#include "tests/support/DrawScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "game/doodle/TensorModel.h"
#include "tests/support/Construction.h"

namespace TestSupport {

void DrawScene::Build(const std::string& target, bool withHud) {
    // Destroys the previous world before the next is constructed; a plain assignment would build
    // the new one while the old was still alive.
    world.reset();
    world = std::make_unique<Engine::World>();
    Engine::RenderSystem::Of(*world);
    Construction scene(*world);
    auto* camera = Engine::GameObject::Create("CanvasCamera")->AddComponent<Engine::Camera>();
    camera->transform().SetPosition({0, 0, -10});
    camera->targetTexture = std::make_shared<Engine::RenderTexture>(768, 768);
    // The mask has only bit 30 set, matching the layer given to the brush below, so the board and
    // the label stay out of the canvas texture.
    camera->cullingMask = 1 << BRUSH_LAYER;
    camera->backgroundColor = BOARD;
    camera->clearFlags = Engine::CameraClearFlags::depth;
    Engine::GameObject* brush = Engine::GameObject::Create("Brush");
    brush->SetLayer(BRUSH_LAYER);
    brush->transform().SetLocalScale({2, 2, 1});
    auto* stamp = brush->AddComponent<Engine::MeshRenderer>();
    stamp->mesh = Engine::Mesh::Circle();
    stamp->sharedMaterial = std::make_shared<Engine::Material>(Engine::Color::White());
    brush->SetActive(false);
    canvas = Engine::GameObject::Create("Board")->AddComponent<DrawAI::DrawCanvas>();
    canvas->canvasCamera = camera;
    canvas->brushObj = brush;
    canvas->clearTexture =
        std::make_shared<Engine::Texture>(Engine::Picture::Create(8, 8, Engine::PictureFormat::rgba32, BOARD));
    // Cleared on each Build, since a rebuild without a HUD would otherwise keep pointers into the
    // destroyed world.
    hud = nullptr;
    label = nullptr;
    if (withHud) {
        label = Engine::GameObject::Create("Guess")->AddComponent<Engine::TextLabel>();
        hud = Engine::GameObject::Create("HUD")->AddComponent<DrawAI::HUD>();
        hud->content = label;
    }
    model = Engine::GameObject::Create("Guesser")->AddComponent<DrawAI::TensorModel>();
    game = Engine::GameObject::Create("DrawGame")->AddComponent<DrawAI::Game>();
    game->canvasRenderer = canvas;
    game->tensorModel = model;
    game->renderTexture = camera->targetTexture;
    game->predictTexture = std::make_shared<Engine::RenderTexture>(64, 64, Engine::PictureFormat::rgb24);
    game->saveRenderTexture = std::make_shared<Engine::RenderTexture>(256, 256, Engine::PictureFormat::rgb24);
    game->hud = hud;
    game->itemName = target;
    scene.End();
    world->Step();
}

std::unique_ptr<Engine::PointerEventData> DrawScene::Pointer(Engine::Vec2 at, int id) {
    auto e = std::make_unique<Engine::PointerEventData>(nullptr);
    e->pointerId = id;
    e->position = at;
    return e;
}

}  // namespace TestSupport
