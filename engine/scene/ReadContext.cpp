/*
 * Builds the path text for messages, picks the one component an object reference can mean, and
 * supplies the contexts for values read or written outside a scene.
 */
#include "engine/scene/ReadContext.h"

#include "engine/scene/Registry.h"

namespace Engine {

std::string ReadContext::ValuePath() const {
    std::string out;
    for (const PathPart& part : valuePath_) {
        if (part.name.empty()) {
            // The parts {index 3} and {name "x"} give "[3].x"; a struct field at the top gives
            // ".x", with its dot.
            out += "[" + std::to_string(part.index) + "]";
        } else {
            out += ".";
            out += part.name;
        }
    }
    return out;
}

Component* SingleComponent(const GameObject& object, std::string_view typeName,
                           const std::function<bool(const Component&)>& isInstance, const std::string& who,
                           std::string_view use, ReadContext& ctx) {
    Component* match = nullptr;
    size_t count = 0;
    for (const auto& c : object.components()) {
        if (!isInstance(*c)) continue;
        if (!match) match = c.get();
        // Counting goes on past the first match, so the message can say how many there are.
        ++count;
    }
    if (count == 1) return match;
    if (count == 0) {
        ctx.Error(who + " has no " + std::string(typeName));
    } else {
        ctx.Error(who + " has " + std::to_string(count) + " components of type " + std::string(typeName) +
                  "; give the one you mean an \"id\" and " + std::string(use));
    }
    return nullptr;
}

Object* PlainReadContext::ResolveReference(const Json& reference) {
    Error("references cannot be used here (" + Describe(reference) + ")");
    return nullptr;
}

Json PlainWriteContext::ReferenceTo(const Object* target) {
    // A null target fails both casts and ends as a JSON null below.
    if (auto* g = dynamic_cast<const GameObject*>(target)) return Json{{"object", g->name}};
    if (auto* c = dynamic_cast<const Component*>(target)) {
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(*c);
        // A component whose type has no registered match is written under its own TypeName.
        return Json{{"object", c->gameObject().name}, {"component", type ? type->name : c->TypeName()}};
    }
    return nullptr;
}

}  // namespace Engine
