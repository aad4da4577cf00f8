/*
 * Keeps the render system's list of renderers in step with enabling and disabling.
 */
#include "engine/render/Renderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

Renderer::~Renderer() = default;

void Renderer::OnEnable() {
    RenderSystem::Of(world()).Add(*this);
}

void Renderer::OnDisable() {
    visible_ = false;
    // With no render system found there is no list to leave.
    if (auto* system = world().FindSubsystem<RenderSystem>()) system->Remove(*this);
}

}  // namespace Engine
