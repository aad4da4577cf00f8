#pragma once
// Readying what a scene will show while it is being prepared: a module that knows a component
// type registers how to ready what such a component draws (a picture rendered at the size it
// will take on screen) from the component's values in the scene's plan. Nothing is created;
// the preparation runs these once it has read a component's fields. Main thread.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Math.h"

namespace Engine {

class ReadContext;
namespace detail {
struct ScenePlan;
}

class PlannedComponent {
public:
    PlannedComponent(const detail::ScenePlan& plan, uint32_t component, ReadContext& context);

    // The field as its codec decodes it (a std::any of the member's type); empty when the plan
    // does not set it or it does not decode.
    std::any Field(std::string_view name) const;
    // The field as a T, or `fallback` when the plan does not set it or it does not decode.
    template <class T>
    T Get(std::string_view name, T fallback) const {
        if (const void* plain = Plain(name, typeid(T))) return *static_cast<const T*>(plain);
        const std::any value = Field(name);
        const T* given = std::any_cast<T>(&value);
        return given ? *given : std::move(fallback);
    }
    // The object's x and y axes in the world's x-y plane, with the scales and turns about z of
    // the object and its parents as the plan places them; empty when one of them is turned
    // about another axis.
    struct Axes {
        Vec2 x, y;
    };
    std::optional<Axes> PlaneToWorld() const;
    // Whether the component is enabled on an object active with all its parents.
    bool isShown() const;
    // The first component of `typeName` that is shown, on an object tagged `tag`.
    std::optional<PlannedComponent> Find(std::string_view typeName, std::string_view tag) const;

private:
    // The value a compile kept as the member's own type, when that type is `type`.
    const void* Plain(std::string_view name, std::type_index type) const;

    const detail::ScenePlan* plan_;
    uint32_t component_;
    ReadContext* context_;
};

using PlanComponentPreparer = std::function<void(const PlannedComponent&)>;
// One per type name; a later registration replaces the earlier.
void RegisterPlanComponentPreparer(std::string typeName, PlanComponentPreparer preparer);
const PlanComponentPreparer* FindPlanComponentPreparer(std::string_view typeName);

}  // namespace Engine
