#pragma once
// The drawing canvas: brush stamps drawn through the canvas camera into its render texture,
// the canvas picture. A stamp is a one-frame mesh; while a game runs the camera keeps its
// colours, so stamps accumulate. The picture is only read back when a drawing is captured.
//
// The scene geometry the capture needs (and the doodle model was trained on): a 768-pixel-tall
// canvas picture, brushSize 0.25 and mainCameraOrthoSize 12, so 32 canvas pixels per world
// unit; the brush object's scale gives the stamp's size in canvas units.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/doodle/DrawGameItem.h"
#include "game/doodle/StrokeCapture.h"

namespace Engine {
class Camera;
class GameObject;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;
}  // namespace Engine

namespace DrawAI {

class DrawCanvas : public GameItem {
public:
    Engine::Ref<Engine::Camera> canvasCamera;
    Engine::Ref<Engine::GameObject> brushObj;
    float maxBrushDistance = BrushSettings{}.maxBrushDistance;
    float brushSize = BrushSettings{}.brushSize;
    float mainCameraOrthoSize = CanvasView{}.orthoHalfHeight * BrushSettings{}.brushSize;
    std::shared_ptr<Engine::Material> brushMaterial;
    std::shared_ptr<Engine::Mesh> brushMesh;
    int brushLayer = 0;
    Engine::Ref<Engine::Renderer> drawCanvasRenderer;
    std::shared_ptr<Engine::Texture> clearTexture;

    void Init();
    void BeginGame() override;
    void EndGame() override;

    // Stamps the segment between two world points (a single stamp when they are close).
    void Draw(Engine::Vec3 lastPosition, Engine::Vec3 position);
    // One stamp at `pos` canvas units from the canvas camera, kept for this frame's drawing.
    void DrawMesh(Engine::Vec2 pos);
    // The capture square around a world bounding box, in canvas-picture pixels (y down).
    CaptureRect GenerateRect(Engine::Vec2 minVector, Engine::Vec2 maxVector) const;
    void ClearImage();
    void SetTouchForce(float force) {}

    // The canvas picture (the camera's target), or null when the scene gave it none.
    Engine::RenderTexture* CanvasTexture() const;
    // The canvas camera's view as the capture math sees it.
    CanvasView View() const;
    // Stamps submitted since the canvas was created (for tests and the benchmark).
    uint64_t StampCount() const { return stampCount_; }

protected:
    void OnItemCreated() override { Init(); }
    void Start() override { ClearImage(); }

private:
    std::vector<Point2> stamps_;
    Engine::Vec3 brushScale_ = Engine::Vec3::One();
    uint64_t stampCount_ = 0;
};

}  // namespace DrawAI
