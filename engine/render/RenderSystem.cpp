/*
 * Draws one frame each time the world reaches its render phase. Enabled cameras are visited in a
 * fixed order, and for each one the renderers and queued meshes it can see are gathered into a
 * shared item list, sorted and painted into its texture or the screen picture. The UI, the
 * keyboard marks and the overlays then go on top of the screen. The same object gives Input its
 * view of the main camera, and collects timings as it draws.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The keyboard's finger as a ring over everything but the overlays: light on a dark rim so it
// reads on any backdrop, filled and a little smaller while pressed.
void DrawKeyboardFinger(DrawSurface& surface, const KeyboardFinger& finger) {
    if (!finger.visible()) return;
    const float h = static_cast<float>(surface.Height());
    const float w = static_cast<float>(surface.Width());
    // Finger positions count up from the bottom and the surface counts down from the top: on a
    // surface 600 high, y 100 becomes 500.
    const Vec2 centre{finger.position().x, h - finger.position().y};
    // The size follows the shorter side: 1280 by 720 gives 0.036 * 720 = 25.92 pixels, or about
    // 20.7 while pressed. The pressed factor comes after the floor of 10, so a pressed ring can
    // shrink to 8.
    const float radius = std::max(10.0f, 0.036f * std::min(w, h)) * (finger.isDown() ? 0.8f : 1.0f);
    DrawPath ring;
    ring.AddCircle(centre, radius);
    if (finger.isDown()) surface.FillPath(ring, Color{1.0f, 0.86f, 0.3f, 0.55f});
    // The dark stroke goes first and is wider, so 0.08 of the radius stays visible on either side
    // of the light one.
    surface.StrokePath(ring, StrokeStyle{Color{0.08f, 0.1f, 0.22f, 0.9f}, radius * 0.3f});
    surface.StrokePath(ring, StrokeStyle{Color{1.0f, 0.92f, 0.55f, 1.0f}, radius * 0.14f});
    DrawPath dot;
    dot.AddCircle(centre, radius * 0.14f);
    surface.FillPath(dot, Color{0.08f, 0.1f, 0.22f, 0.9f});
}

// The control the keyboard's focus is on, outlined in the ring's colours, while the keys are
// what the player uses (a mouse player sees no outline).
void DrawKeyboardFocus(DrawSurface& surface, World& world, const Input& input) {
    // The outline gives way to the finger ring, so the two are not shown together.
    if (!input.keysUsedLast() || input.keyboardFinger().visible()) return;
    auto* events = world.FindSubsystem<EventSystem>();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    UI::UiRect rect;
    UI::UiMatrix toScreen;
    if (!selected || !UI::UiSystem::Resolve(*selected, input.screenSize(), rect, toScreen)) return;
    const float h = static_cast<float>(surface.Height());
    const float margin = std::max(4.0f, 0.01f * static_cast<float>(surface.Width()));
    const Vec2 corners[] = {{rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
    Vec2 centre = toScreen.Apply(rect.center());
    std::vector<Vec2> outline;
    for (Vec2 c : corners) {
        Vec2 p = toScreen.Apply(c);
        // Each corner moves outward from the centre by `margin`. This happens after the transform,
        // so the gap is in screen pixels however the control is scaled or turned. With centre
        // (100,100), corner (130,140) and margin 10, the length is 50 and the corner lands on
        // (136,148). A corner lying on the centre stays put, which avoids dividing by zero.
        Vec2 out = p - centre;
        float length = std::sqrt(out.x * out.x + out.y * out.y);
        if (length > 0) p = p + out * (margin / length);
        outline.push_back({p.x, h - p.y});
    }
    surface.StrokePolyline(outline, StrokeStyle{Color{0.08f, 0.1f, 0.22f, 0.9f}, margin * 1.4f}, true);
    surface.StrokePolyline(outline, StrokeStyle{Color{1.0f, 0.92f, 0.55f, 1.0f}, margin * 0.6f}, true);
}

}  // namespace

// Input's view of the main camera. Input screen positions are scaled onto the camera's
// target, so a camera drawing into a texture of another size still maps the whole screen.
class RenderSystem::MainCameraHook final : public ScreenToWorld {
public:
    // Filled in by the camera provider before the hook is handed out. The methods below use it
    // without a null check.
    const Camera* camera = nullptr;

    Ray ScreenPointToRay(Vec2 screen, Vec2 screenSize) const override {
        const Vec2 p = ToTarget(screen, screenSize);
        return camera->ScreenPointToRay({p.x, p.y, 0});
    }
    Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const override {
        const Vec3 p = camera->WorldToScreenPoint(world);
        // The reverse of ToTarget: with a target 320 wide and a screen 1280 wide, target x 80
        // becomes screen x 320. The depth in z is passed on unscaled.
        return {p.x * screenSize.x / camera->pixelWidth(),
                p.y * screenSize.y / camera->pixelHeight(), p.z};
    }
    uint32_t cullingMask() const override { return static_cast<uint32_t>(camera->cullingMask); }

private:
    Vec2 ToTarget(Vec2 screen, Vec2 screenSize) const {
        // Without a usable screen size there is no ratio to apply, so the point is returned as it
        // came.
        if (!(screenSize.x > 0) || !(screenSize.y > 0)) return screen;
        return {screen.x * camera->pixelWidth() / screenSize.x,
                screen.y * camera->pixelHeight() / screenSize.y};
    }
};

// The shared pointers keep the mesh and material alive until the frame that draws them. A null
// camera means any camera that sees the layer.
struct RenderSystem::QueuedMesh {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    int layer = 0;
    const Camera* camera = nullptr;
};

// One of `renderer` and `mesh` is set and the other is null. `mesh` points into drawingMeshes_, so
// that list must not change while items are in use.
struct RenderSystem::Item {
    Renderer* renderer;
    const QueuedMesh* mesh;
    int order;
    float depth;
    uint64_t sequence;
};

RenderSystem::RenderSystem(World& world)
    : world_(world), ui_(std::make_unique<UiPainter>()), hook_(std::make_unique<MainCameraHook>()) {
    handler_ = world_.AddPhaseHandler(FramePhase::render, [this] { Render(); });
    Input& input = world_.Subsystem<Input>();
    input.SetScreenSize(
        {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    // Input may keep this callback longer than the system lives, so the weak pointer is tested
    // before `this` is touched. The main camera is looked up on every call, which lets tag and
    // enable changes take effect at once; the one hook object is reused and describes the latest
    // answer.
    input.SetCameraProvider([this, alive = std::weak_ptr<int>(alive_)]() -> const ScreenToWorld* {
        if (alive.expired()) return nullptr;
        const Camera* main = MainCamera();
        if (!main) return nullptr;
        hook_->camera = main;
        return hook_.get();
    });
}

RenderSystem::~RenderSystem() {
    world_.RemovePhaseHandler(handler_);
}

// Among cameras tagged "MainCamera" the one enabled earliest wins; with none the result is null.
Camera* RenderSystem::MainCamera() const {
    Camera* found = nullptr;
    for (Camera* c : cameras_) {
        if (c->gameObject().tag == "MainCamera" &&
            (!found || c->enableOrder_ < found->enableOrder_))
            found = c;
    }
    return found;
}

void RenderSystem::Add(Renderer& renderer) {
    // A slot of 0 or more means already registered, so adding twice does nothing. Re-enabling
    // after a removal gives a fresh enable order, which puts the renderer behind others that tie
    // with it.
    if (renderer.slot_ >= 0) return;
    renderer.slot_ = static_cast<int32_t>(renderers_.size());
    renderer.enableOrder_ = ++enableClock_;
    renderers_.push_back(&renderer);
}

void RenderSystem::Remove(Renderer& renderer) {
    const int32_t slot = renderer.slot_;
    if (slot < 0 || static_cast<size_t>(slot) >= renderers_.size() || renderers_[slot] != &renderer)
        return;
    // The last entry fills the gap, so removal needs no search: taking B from [A, B, C, D] leaves
    // [A, D, C] with D in slot 1. List order may change freely because drawing sorts by
    // enableOrder_.
    renderers_[slot] = renderers_.back();
    renderers_[slot]->slot_ = slot;
    renderers_.pop_back();
    // Must come last: when the removed renderer is itself the last entry, the lines above write
    // its old slot back into it.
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

// Returns a sorted copy and leaves cameras_ in enable order. Texture cameras come first so that a
// screen camera showing such a texture gets this frame's image.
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
    // The stable sort keeps overlays of equal order in the order they were added, so the later one
    // paints on top.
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
    // A null mesh is dropped here, while a null material is accepted and reaches the mesh drawing
    // as null.
    if (!mesh) return;
    meshes_.push_back(
        {std::move(mesh), std::move(material), position, rotation, scale, layer, camera});
}

void RenderSystem::EnsureScreen() {
    if (screen_.Width() == Screen::width() && screen_.Height() == Screen::height()) return;
    // A change of size replaces the picture, so the old contents are lost and Input has to be told
    // the new size.
    screen_ =
        Picture::Create(Screen::width(), Screen::height(), PictureFormat::rgba32, Color::Black());
    if (Input* input = world_.FindSubsystem<Input>())
        input->SetScreenSize(
            {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

void RenderSystem::Render() {
    const auto start = std::chrono::steady_clock::now();
    const int64_t cpuStart = ThreadCpuNanoseconds();
    stats_ = {};
    stats_.frame = world_.time().frameCount;
    // Cleared once per frame, not per camera, so afterwards the flag tells whether at least one
    // camera drew the renderer.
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
        // Needed again here because a frame without a screen camera has not reached the call in
        // the loop.
        EnsureScreen();
        DrawSurface surface(screen_);
        // No camera painted the screen, so last frame's image would otherwise show through under
        // the UI.
        if (!screenDrawn) surface.Clear(Color::Black());
        if (const auto* ui = world_.FindSubsystem<UI::UiSystem>())
            ui_->Paint(surface, *ui, stats_);
        if (const auto* input = world_.FindSubsystem<Input>()) {
            DrawKeyboardFocus(surface, world_, *input);
            DrawKeyboardFinger(surface, input->keyboardFinger());
        }
        // Overlays may add or remove overlays; run over the list as it was.
        const std::vector<Overlay> passes = overlays_;
        for (const Overlay& o : passes) {
            const auto passStart = std::chrono::steady_clock::now();
            // Saving and restoring the state around each pass keeps one overlay's settings from
            // leaking into the next. A pass removed by an earlier one still runs this frame, since
            // the loop walks the copy.
            surface.PushState();
            o.pass(surface);
            surface.PopState();
            stats_.Note("overlay " + std::to_string(o.order), MillisecondsSince(passStart));
        }
    }
    // Releases this frame's hold on the meshes and materials. items_ may still point at the old
    // entries, and is cleared before its next use.
    drawingMeshes_.clear();
    stats_.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    stats_.cpuMilliseconds = static_cast<double>(ThreadCpuNanoseconds() - cpuStart) / 1e6;
}

void RenderSystem::RenderCamera(Camera& camera, Picture& target) {
    CameraView view = camera.View();
    // The size must be set before Prepare, so that the view is prepared for this target.
    view.targetWidth = target.Width();
    view.targetHeight = target.Height();
    view.Prepare();
    DrawSurface surface(target);
    if (!surface.isValid()) return;
    surface.DrawInBands(bandRows_);

    items_.clear();
    items_.reserve(renderers_.size() + drawingMeshes_.size());
    for (Renderer* r : renderers_) {
        if (!camera.SeesLayer(r->gameObject().layer())) continue;
        items_.push_back({r, nullptr, r->sortingOrder, view.ToView(r->transform().position()).z,
                          r->enableOrder_});
    }
    // Starts halfway up the range, far above any enable order the clock will reach. At equal order
    // and depth, queued meshes therefore draw after renderers and keep the order they were queued
    // in.
    uint64_t sequence = UINT64_MAX / 2;
    for (const QueuedMesh& m : drawingMeshes_) {
        if ((m.camera && m.camera != &camera) || !camera.SeesLayer(m.layer)) continue;
        items_.push_back({nullptr, &m, 0, view.ToView(m.position).z, ++sequence});
    }
    // Items of order 0 at depths 10 and 5 and one of order 1 at depth 50 draw in just that
    // sequence, since depth counts only within one order. Sequence numbers do not repeat, so every
    // tie is settled and the unstable sort gives the same result each frame.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        return a.sequence < b.sequence;
    });

    RenderContext context{surface, view, &camera};
    // A backdrop that covers the whole target opaquely hides the clear and everything drawn
    // before it (a HUB under its minigame, the scene under a cover fade): those still run, so
    // they keep what they keep between frames, but paint nothing.
    size_t cover = items_.size();
    // Searches from the front of the picture backwards for the last item that covers the target.
    // With five items of which 1 and 3 cover it, the search stops at 3 and items 0 to 2 paint
    // nothing. If none covers, `cover` stays at the item count and nothing is discarded.
    for (size_t i = items_.size(); i-- > 0;) {
        if (items_[i].renderer && items_[i].renderer->CoversTarget(context)) {
            cover = i;
            break;
        }
    }
    surface.SetDiscarding(cover < items_.size());
    if (camera.clearFlags == CameraClearFlags::solidColor) surface.Clear(camera.backgroundColor);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // Painting resumes before the covering item renders, because that item has to be seen.
        if (i == cover) surface.SetDiscarding(false);
        const auto itemStart = std::chrono::steady_clock::now();
        if (item.renderer) {
            item.renderer->visible_ = true;
            item.renderer->Render(context);
            stats_.Note(item.renderer->gameObject().name, MillisecondsSince(itemStart));
        } else {
            const QueuedMesh& m = *item.mesh;
            Affine2D toSurface;
            // The mesh's x and y axes, scaled and then turned into world space, span the plane
            // that is mapped onto the surface. When the plane has no such mapping the mesh is not
            // drawn.
            const Vec3 ax = m.rotation * Vec3{m.scale.x, 0, 0},
                       ay = m.rotation * Vec3{0, m.scale.y, 0};
            if (view.PlaneToSurface(m.position, ax, ay, toSurface))
                DrawMeshWithMaterial(surface, *m.mesh, m.material.get(), toSurface);
            stats_.Note("a queued mesh", MillisecondsSince(itemStart));
        }
        ++stats_.drawn;
    }
    if (surface.holdsPictures()) {
        const auto bandsStart = std::chrono::steady_clock::now();
        // Pictures held back for drawing in bands are painted here, while the surface still
        // exists. They get a timing entry of their own because the work belongs to no single item.
        surface.Flush();
        stats_.Note("pictures drawn in bands", MillisecondsSince(bandsStart));
    }
}

}  // namespace Engine
