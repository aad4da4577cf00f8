/*
 * Derives one scale factor from the screen size, then computes the canvas size, centred rectangle
 * and screen map from it, so that they agree. Enabling a canvas adds it to the world's UiSystem
 * and disabling removes it. The root searches walk up the parent chain and skip disabled canvases.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

INKSTORY_COMPONENT(Canvas, "Canvas") {
    type.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
}

float Canvas::ScaleFactorFor(Vec2 screen) const {
    if (!scaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1;
    // Blending logarithms lets opposite ratios cancel: at match 0.5, double width and half height
    // give 1 and -1, so the factor is 2^0 = 1, where a plain average would give 1.25.
    double w = std::log2(static_cast<double>(screen.x) / referenceResolution.x);
    double h = std::log2(static_cast<double>(screen.y) / referenceResolution.y);
    double match = std::clamp(static_cast<double>(matchWidthOrHeight), 0.0, 1.0);
    return static_cast<float>(std::exp2(w + (h - w) * match));
}

Vec2 Canvas::SizeFor(Vec2 screen) const {
    float k = ScaleFactorFor(screen);
    return {screen.x / k, screen.y / k};
}

UiRect Canvas::RootRect(Vec2 screen) const {
    Vec2 s = SizeFor(screen);
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

UiMatrix Canvas::RootToScreen(Vec2 screen) const {
    Vec2 s = SizeFor(screen);
    return UiMatrix::Scale({ScaleFactorFor(screen), ScaleFactorFor(screen)}) *
           UiMatrix::Translate({s.x * 0.5f, s.y * 0.5f});
}

// Starts at the parent, so this canvas's own enabled state plays no part.
bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent()) {
        if (auto* c = g->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    }
    return true;
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const GameObject* g = &object; g; g = g->parent()) {
        // Each later match is higher up, so the last one kept is the outermost.
        if (auto* c = g->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    }
    return root;
}

void Canvas::OnEnable() {
    world().Subsystem<UiSystem>().Add(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = world().FindSubsystem<UiSystem>()) ui->Remove(*this);
}

}  // namespace Engine::UI
