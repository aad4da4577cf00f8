#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace Engine {

struct RenderSystem::QueuedMesh {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    int layer = 0;
    const Camera* camera = nullptr;
};

struct RenderSystem::Item {
    Renderer* renderer;
    const QueuedMesh* mesh;
    int order;
    float depth;
    uint64_t sequence;
};

RenderSystem::RenderSystem(World& world) : world_(world) {
    handler_ = world_.AddPhaseHandler(FramePhase::render, [this] { Render(); });
}

RenderSystem::~RenderSystem() {
    world_.RemovePhaseHandler(handler_);
}

void RenderSystem::Add(Renderer& renderer) {
    if (renderer.slot_ >= 0) return;
    renderer.slot_ = static_cast<int32_t>(renderers_.size());
    renderer.enableOrder_ = ++enableClock_;
    renderers_.push_back(&renderer);
}

void RenderSystem::Remove(Renderer& renderer) {
    const int32_t slot = renderer.slot_;
    if (slot < 0 || static_cast<size_t>(slot) >= renderers_.size() || renderers_[slot] != &renderer)
        return;
    renderers_[slot] = renderers_.back();
    renderers_[slot]->slot_ = slot;
    renderers_.pop_back();
    renderer.slot_ = -1;
}

void RenderSystem::Add(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) != cameras_.end()) return;
    camera.enableOrder_ = ++enableClock_;
    cameras_.push_back(&camera);
}

void RenderSystem::Remove(Camera& camera) {
    std::erase(cameras_, &camera);
}

std::vector<Camera*> RenderSystem::Cameras() const {
    std::vector<Camera*> out = cameras_;
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;  // cameras of textures first
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

int RenderSystem::AddOverlay(int order, OverlayPass pass) {
    const int id = nextOverlay_++;
    overlays_.push_back({id, order, std::move(pass)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::QueueMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                             Vec3 position, Quat rotation, Vec3 scale, int layer,
                             const Camera* camera) {
    if (!mesh) return;
    meshes_.push_back(
        {std::move(mesh), std::move(material), position, rotation, scale, layer, camera});
}

void RenderSystem::EnsureScreen() {
    if (screen_.Width() != Screen::width() || screen_.Height() != Screen::height())
        screen_ = Picture::Create(Screen::width(), Screen::height(), PictureFormat::rgba32,
                                  Color::Black());
}

void RenderSystem::Render() {
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    stats_.frame = world_.time().frameCount;
    for (Renderer* r : renderers_) r->visible_ = false;
    // Meshes queued while this frame draws (by an overlay, say) wait for the next frame.
    drawingMeshes_.swap(meshes_);
    meshes_.clear();

    bool screenDrawn = false;
    for (Camera* camera : Cameras()) {
        if (camera->targetTexture) {
            Picture& target = camera->targetTexture->picture();
            if (!target) continue;
            RenderCamera(*camera, target);
            camera->targetTexture->MarkChanged();
        } else if (screenRendering_) {
            EnsureScreen();
            RenderCamera(*camera, screen_);
            screenDrawn = true;
        }
        ++stats_.cameras;
    }
    if (screenRendering_) {
        EnsureScreen();
        DrawSurface surface(screen_);
        if (!screenDrawn) surface.Clear(Color::Black());
        // Overlays may add or remove overlays; run over the list as it was.
        const std::vector<Overlay> passes = overlays_;
        for (const Overlay& o : passes) {
            surface.PushState();
            o.pass(surface);
            surface.PopState();
        }
    }
    drawingMeshes_.clear();
    stats_.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void RenderSystem::RenderCamera(Camera& camera, Picture& target) {
    CameraView view = camera.View();
    view.targetWidth = target.Width();
    view.targetHeight = target.Height();
    view.Prepare();
    DrawSurface surface(target);
    if (!surface.IsValid()) return;
    if (camera.clearFlags == CameraClearFlags::solidColor) surface.Clear(camera.backgroundColor);

    items_.clear();
    items_.reserve(renderers_.size() + drawingMeshes_.size());
    for (Renderer* r : renderers_) {
        if (!camera.SeesLayer(r->gameObject().layer())) continue;
        items_.push_back({r, nullptr, r->sortingOrder, view.ToView(r->transform().position()).z,
                          r->enableOrder_});
    }
    uint64_t sequence = UINT64_MAX / 2;
    for (const QueuedMesh& m : drawingMeshes_) {
        if ((m.camera && m.camera != &camera) || !camera.SeesLayer(m.layer)) continue;
        items_.push_back({nullptr, &m, 0, view.ToView(m.position).z, ++sequence});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        return a.sequence < b.sequence;
    });

    RenderContext context{surface, view, &camera};
    for (const Item& item : items_) {
        if (item.renderer) {
            item.renderer->visible_ = true;
            item.renderer->Render(context);
        } else {
            const QueuedMesh& m = *item.mesh;
            Affine2D toSurface;
            const Vec3 ax = m.rotation * Vec3{m.scale.x, 0, 0},
                       ay = m.rotation * Vec3{0, m.scale.y, 0};
            if (view.PlaneToSurface(m.position, ax, ay, toSurface))
                DrawMeshWithMaterial(surface, *m.mesh, m.material.get(), toSurface);
        }
        ++stats_.drawn;
    }
}

}  // namespace Engine
