/*
 * Turns finger segments into a picture that builds up over many frames. Each segment becomes a row
 * of brush stamps, submitted as meshes to the canvas camera alone, and that camera's target
 * texture is what the player sees. Init must run before drawing, since it fetches the brush and
 * sizes the camera. Between BeginGame and EndGame the camera keeps its colours from frame to
 * frame, so earlier stamps stay until ClearImage overwrites them.
 */
#include "game/doodle/DrawCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"

namespace DrawAI {

void DrawCanvas::Init() {
    if (Engine::GameObject* brush = brushObj.Get()) {
        if (auto* renderer = brush->GetComponent<Engine::MeshRenderer>()) {
            brushMesh = renderer->mesh;
            brushMaterial = renderer->sharedMaterial;
        }
        // Replaces the brushLayer set through the registered field whenever a brush object exists.
        brushLayer = brush->layer();
        brushScale_ = brush->transform().localScale();
    } else {
        Engine::Log::Error("DrawCanvas on '" + gameObject().name + "': no brushObj is set; strokes draw nothing.");
    }
    // Also covers a brush object without a renderer or whose renderer has no mesh.
    if (!brushMesh) brushMesh = Engine::Mesh::Circle();
    Engine::Camera* camera = canvasCamera.Get();
    if (!camera) {
        Engine::Log::Error("DrawCanvas on '" + gameObject().name + "': no canvasCamera is set; strokes draw nothing.");
        return;
    }
    camera->orthographic = true;
    // A bigger brush narrows the view, so each stamp fills more of the picture: 5 / 0.5 gives a
    // half-height of 10, 5 / 1 gives 5.
    camera->orthographicSize = mainCameraOrthoSize / brushSize;
    // The player sees the canvas picture itself, on the renderer the scene chose.
    if (auto* shown = dynamic_cast<Engine::MeshRenderer*>(drawCanvasRenderer.Get())) {
        // A texture the material already has is kept.
        if (camera->targetTexture && !shown->material().mainTexture)
            shown->material().mainTexture = camera->targetTexture;
    }
}

Engine::RenderTexture* DrawCanvas::CanvasTexture() const {
    Engine::Camera* camera = canvasCamera.Get();
    return camera ? camera->targetTexture.get() : nullptr;
}

// Read afresh from the camera on each call; without a camera or texture the matching fields keep
// their defaults.
CanvasView DrawCanvas::View() const {
    CanvasView view;
    if (Engine::Camera* camera = canvasCamera.Get()) {
        if (camera->targetTexture) {
            view.pictureWidth = camera->targetTexture->width();
            view.pictureHeight = camera->targetTexture->height();
        }
        view.orthoHalfHeight = camera->orthographicSize;
        const Engine::Vec3 p = camera->transform().position();
        view.cameraPosition = {p.x, p.y};
    }
    return view;
}

void DrawCanvas::BeginGame() {
    GameItem::BeginGame();
    // Clearing depth only lets stamps of past frames survive, which is why the old picture must be
    // wiped by hand next.
    if (Engine::Camera* camera = canvasCamera.Get()) camera->clearFlags = Engine::CameraClearFlags::depth;
    ClearImage();
}

void DrawCanvas::EndGame() {
    GameItem::EndGame();
    // From here the camera's next render wipes the drawing.
    if (Engine::Camera* camera = canvasCamera.Get()) camera->clearFlags = Engine::CameraClearFlags::solidColor;
}

void DrawCanvas::Draw(Engine::Vec3 lastPosition, Engine::Vec3 position) {
    BrushSettings brush;
    brush.maxBrushDistance = maxBrushDistance;
    brush.brushSize = brushSize;
    stamps_.clear();
    AppendSegmentStamps({lastPosition.x, lastPosition.y}, {position.x, position.y}, brush, stamps_);
    for (Point2 s : stamps_) DrawMesh({s.x, s.y});
}

// `pos` is relative to the camera: with the camera at (100, 0), (2, -1) lands at (102, -1, 0).
// Stamps dropped for want of a camera or mesh are not counted.
void DrawCanvas::DrawMesh(Engine::Vec2 pos) {
    Engine::Camera* camera = canvasCamera.Get();
    if (!camera || !brushMesh) return;
    const Engine::Vec3 c = camera->transform().position();
    ++stampCount_;
    // Only the canvas camera draws stamps: the player's camera shows the picture instead.
    Engine::Graphics::DrawMesh(brushMesh, {c.x + pos.x, c.y + pos.y, 0}, Engine::Quat::Identity(), brushMaterial,
                               brushLayer, camera, brushScale_);
}

CaptureRect DrawCanvas::GenerateRect(Engine::Vec2 minVector, Engine::Vec2 maxVector) const {
    // The qualifier is needed: the member's name hides the free function.
    return DrawAI::GenerateRect(View(), {minVector.x, minVector.y}, {maxVector.x, maxVector.y});
}

void DrawCanvas::ClearImage() {
    Engine::RenderTexture* target = CanvasTexture();
    // Without either texture the old drawing stays.
    if (!clearTexture || !target) return;
    Engine::Picture::CopyScaled(clearTexture->picture(), target->picture());
    target->MarkChanged();
}

INKSTORY_COMPONENT(DrawCanvas, "DrawCanvas") {
    type.Field("canvasCamera", &DrawCanvas::canvasCamera)
        .Field("brushObj", &DrawCanvas::brushObj)
        .Field("maxBrushDistance", &DrawCanvas::maxBrushDistance)
        .Field("brushSize", &DrawCanvas::brushSize)
        .Field("mainCameraOrthoSize", &DrawCanvas::mainCameraOrthoSize)
        .Field("brushLayer", &DrawCanvas::brushLayer)
        .Field("drawCanvasRenderer", &DrawCanvas::drawCanvasRenderer)
        .Field("clearTexture", &DrawCanvas::clearTexture)
        .Operation("ClearImage", &DrawCanvas::ClearImage)
        .Operation("SetTouchForce", &DrawCanvas::SetTouchForce);
}

}  // namespace DrawAI
