/*
 * Keeps a table from component type name to a function that readies what such a component draws,
 * and gives that function a read-only view of one component in a finished plan. The view reads
 * through the plan's flat lists: the component's range of fields for values, and the chain of
 * object parents for axes and visibility. It holds pointers to the plan and the context, so both
 * must outlive it.
 */
#include "engine/scene/PlanPreparation.h"

#include <cmath>
#include <map>

#include "engine/scene/Registry.h"
#include "engine/scene/ScenePlan.h"

namespace Engine {

namespace {

// Built on first use, so a registration that runs during static initialisation finds it ready. The
// std::less<> lets a string_view be looked up without making a string.
std::map<std::string, PlanComponentPreparer, std::less<>>& Preparers() {
    static std::map<std::string, PlanComponentPreparer, std::less<>> preparers;
    return preparers;
}

}  // namespace

void RegisterPlanComponentPreparer(std::string typeName, PlanComponentPreparer preparer) {
    Preparers()[std::move(typeName)] = std::move(preparer);
}

const PlanComponentPreparer* FindPlanComponentPreparer(std::string_view typeName) {
    const auto& preparers = Preparers();
    const auto it = preparers.find(typeName);
    // Map entries do not move, so this pointer stays good while other types are registered.
    return it == preparers.end() ? nullptr : &it->second;
}

PlannedComponent::PlannedComponent(const detail::ScenePlan& plan, uint32_t component,
                                   ReadContext& context)
    : plan_(&plan), component_(component), context_(&context) {}

std::any PlannedComponent::Field(std::string_view name) const {
    const detail::PlanComponent& c = plan_->components[component_];
    for (uint32_t i = c.firstField; i < c.firstField + c.fieldCount; ++i) {
        const detail::PlanField& f = plan_->fields[i];
        const FieldInfo& info = c.type->fields[f.field];
        if (info.name != name) continue;
        // A plain value or a reference found by id is kept without a Json, so there is nothing to
        // decode here; Get asks Plain first for that reason.
        if (!info.decode || !f.value) return {};
        try {
            std::any value;
            if (info.decode(*f.value, value, *context_)) return value;
        } catch (const std::exception&) {
            // The instantiation reads it again and reports it.
        }
        return {};
    }
    return {};
}

const void* PlannedComponent::Plain(std::string_view name, std::type_index type) const {
    const detail::PlanComponent& c = plan_->components[component_];
    for (uint32_t i = c.firstField; i < c.firstField + c.fieldCount; ++i) {
        const detail::PlanField& f = plan_->fields[i];
        const FieldInfo& info = c.type->fields[f.field];
        // Get casts this pointer to its T, so the types must match exactly.
        if (info.name == name) return f.plain && info.valueType == type ? f.plain : nullptr;
    }
    return nullptr;
}

std::optional<PlannedComponent::Axes> PlannedComponent::PlaneToWorld() const {
    Axes axes{{1, 0}, {0, 1}};
    for (int32_t o = static_cast<int32_t>(plan_->components[component_].object); o >= 0;
         o = plan_->objects[static_cast<size_t>(o)].parent) {
        const detail::PlanObject& object = plan_->objects[static_cast<size_t>(o)];
        const Quat& q = object.rotation;
        if (std::fabs(q.x) > 1e-6f || std::fabs(q.y) > 1e-6f) return std::nullopt;
        // A turn about z alone has z = sin(a/2) and w = cos(a/2): for 90 degrees both are 0.7071,
        // atan2 gives 45 and doubling gives 90 back.
        const float angle = 2.0f * std::atan2(q.z, q.w);
        const float c = std::cos(angle), s = std::sin(angle);
        // The parent's turn and scale apply after the child's: axes = R * S * axes.
        const auto apply = [&](Vec2 v) {
            const Vec2 scaled{v.x * object.scale.x, v.y * object.scale.y};
            // With scale (2, 3) and a turn of 90 degrees, the x axis (1, 0) becomes (2, 0), then
            // (0, 2).
            return Vec2{c * scaled.x - s * scaled.y, s * scaled.x + c * scaled.y};
        };
        axes = {apply(axes.x), apply(axes.y)};
    }
    return axes;
}

bool PlannedComponent::isShown() const {
    const detail::PlanComponent& c = plan_->components[component_];
    if (!c.enabled) return false;
    for (int32_t o = static_cast<int32_t>(c.object); o >= 0;
         o = plan_->objects[static_cast<size_t>(o)].parent)
        if (!plan_->objects[static_cast<size_t>(o)].active) return false;
    return true;
}

std::optional<PlannedComponent> PlannedComponent::Find(std::string_view typeName,
                                                       std::string_view tag) const {
    for (uint32_t i = 0; i < plan_->components.size(); ++i) {
        const detail::PlanComponent& c = plan_->components[i];
        if (c.type->name != typeName || plan_->objects[c.object].tag != tag) continue;
        PlannedComponent found(*plan_, i, *context_);
        // A hidden match does not end the search; a later shown one may still be found.
        if (found.isShown()) return found;
    }
    return std::nullopt;
}

}  // namespace Engine
