#pragma once
// The render system draws a frame at FramePhase::render (World.h): first every enabled camera
// with a target texture, then every camera of the screen, each group in order of depth; each
// camera clears as its flags say and draws its renderers and this frame's meshes
// (Graphics::DrawMesh) sorted as Renderer.h says. Then the UI canvases (engine/ui) draw over
// the screen, then the overlay passes in their order. One code path for headless runs and the
// window: the host shows or saves `screen()` after the frame.
//
// It also answers the Input subsystem's screen-to-world questions through the main camera
// (Camera::main; the input module's default view while there is none), so touches hit the
// world the player sees, and keeps Input's screen size equal to Screen's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/DrawSurface.h"
#include "engine/render/Picture.h"

namespace Engine {

class Camera;
class Material;
class Mesh;
class Renderer;
class UiPainter;

// A band of a 720-pixel-wide screen this high (180 KiB) stays in a core's second-level cache.
inline constexpr int DEFAULT_BAND_ROWS = 64;

class RenderSystem final : public WorldSubsystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem& Of(World& world) { return world.Subsystem<RenderSystem>(); }

    // The screen picture at Screen's size, as the last frame left it.
    const Picture& screen() const { return screen_; }
    // Off: the screen's cameras and the overlays are skipped (a headless run nobody looks at);
    // cameras with a target texture still draw, since game code reads their pictures.
    void SetScreenRendering(bool enabled) { screenRendering_ = enabled; }
    bool screenRendering() const { return screenRendering_; }

    // Draws everything now, as the frame loop does at its render phase.
    void Render();

    // Cameras draw their pictures in bands of this many target rows (DrawSurface::DrawInBands);
    // 0 draws each at once. The pixels are the same either way.
    void SetBandRows(int rows) { bandRows_ = rows; }
    int bandRows() const { return bandRows_; }

    // Drawn over the screen after every camera, lowest order first; ties in order of adding.
    using OverlayPass = std::function<void(DrawSurface&)>;
    int AddOverlay(int order, OverlayPass pass);
    void RemoveOverlay(int id);

    // A mesh drawn in the next rendered frame only (see Graphics::DrawMesh).
    void QueueMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vec3 position,
                   Quat rotation, Vec3 scale, int layer, const Camera* camera);

    struct FrameStats {
        uint64_t frame = 0;  // frameCount of the world when drawn
        int cameras = 0;
        int drawn = 0;  // renderers and meshes drawn, summed over cameras
        double milliseconds = 0;
        double cpuMilliseconds = 0;  // on the drawing thread's CPU clock
        // The one drawing that took longest (a renderer's or UI graphic's object, or an
        // overlay), on the wall clock: what to look at first in a slow frame.
        std::string slowest;
        double slowestMilliseconds = 0;
        void Note(const std::string& what, double ms) {
            if (ms > slowestMilliseconds) slowest = what, slowestMilliseconds = ms;
        }
    };
    const FrameStats& lastFrame() const { return stats_; }

    // Enabled cameras and renderers; kept by the components themselves (OnEnable, OnDisable).
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    void Add(Camera& camera);
    void Remove(Camera& camera);
    // Enabled cameras in drawing order.
    std::vector<Camera*> Cameras() const;
    // The enabled camera tagged "MainCamera" that was enabled first, or null.
    Camera* MainCamera() const;

private:
    struct QueuedMesh;
    struct Item;
    class MainCameraHook;
    void RenderCamera(Camera& camera, Picture& target);
    void EnsureScreen();

    World& world_;
    int handler_ = 0;
    Picture screen_;
    bool screenRendering_ = true;
    int bandRows_ = DEFAULT_BAND_ROWS;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<QueuedMesh> meshes_;
    std::vector<QueuedMesh> drawingMeshes_;
    struct Overlay {
        int id;
        int order;
        OverlayPass pass;
    };
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    uint64_t enableClock_ = 0;
    std::vector<Item> items_;
    FrameStats stats_;
    std::unique_ptr<UiPainter> ui_;
    std::unique_ptr<MainCameraHook> hook_;
    // Lets the camera provider handed to Input know when this system is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Engine
