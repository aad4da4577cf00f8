/*
 * Turns the JSON action lists of a scene into callable entries and writes them back.
 * ReadActionEntries goes through a list and hands each item to ReadActionEntry, which checks its
 * shape, resolves the target and binds either a GameObject operation or a component's registered
 * one as a closure in entry.call. Names and fixed arguments are checked while reading, so the
 * closure has only to look its target up again and choose the value to pass; once the target is
 * gone it does nothing. WriteActionEntries works from the target, names and argument kept beside
 * the closure.
 */
#include "engine/scene/ActionBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Engine {

namespace {

// Operations a wired action may call on a GameObject itself.
bool BindGameObjectOperation(ActionEntry& entry, ReadContext& ctx, bool listPassesValue) {
    if (entry.operation == "SetActive") {
        if (!entry.argument.is_null() && !entry.argument.is_boolean()) {
            ctx.Error("GameObject.SetActive takes true or false, got " + Describe(entry.argument));
            return false;
        }
        // With no fixed value and none from the list, the call could never get its bool, so the
        // wiring is refused while loading.
        if (entry.argument.is_null() && !listPassesValue) {
            ctx.Error("GameObject.SetActive needs an \"argument\" (true or false); this action list passes none");
            return false;
        }
        Ref<Object> target = entry.target;
        Json fixed = entry.argument;
        // Captures copies of the reference and the argument, not `entry`, which ReadActionEntries
        // moves into its list after this returns.
        entry.call = [target, fixed](const std::any* dynamic) {
            auto* g = dynamic_cast<GameObject*>(target.Get());
            if (!g) return;
            const bool* value = nullptr;
            // A fixed argument wins over the passed value: with a fixed false and a passed true,
            // SetActive(false) runs.
            if (fixed.is_boolean()) {
                value = fixed.get_ptr<const bool*>();
            } else if (dynamic) {
                // The pointer form of any_cast yields null for a value of another type instead of
                // throwing, so a passed int ends in the error below.
                value = std::any_cast<bool>(dynamic);
            }
            if (!value) {
                Log::Error("The wired action SetActive on '" + g->name + "' needs true or false.");
                return;
            }
            g->SetActive(*value);
        };
        return true;
    }
    ctx.Error("a GameObject has no operation '" + entry.operation +
              "' (it has SetActive); for an operation of one of its components, name the type in \"component\"");
    return false;
}

// May leave `entry` partly filled when it returns false; the caller then drops it.
bool ReadActionEntry(const Json& item, ActionEntry& entry, ReadContext& ctx, bool listPassesValue) {
    if (!item.is_object() || !item.contains("target") || !item.contains("operation") || !item["operation"].is_string()) {
        ctx.Error("expected {\"target\": {\"ref\": ...}, \"operation\": \"...\"}, got " + Describe(item));
        return false;
    }
    // Refusing unknown keys turns a misspelt "argument" into an error instead of a silently
    // missing value.
    for (auto it = item.begin(); it != item.end(); ++it) {
        if (it.key() != "target" && it.key() != "component" && it.key() != "operation" && it.key() != "argument") {
            ctx.Error("unknown key '" + it.key() + "' in an action (an action has target, component, operation, argument)");
            return false;
        }
    }
    entry.operation = item["operation"].get<std::string>();
    if (item.contains("component")) {
        if (!item["component"].is_string()) {
            ctx.Error("\"component\" must be a type name, got " + Describe(item["component"]));
            return false;
        }
        entry.component = item["component"].get<std::string>();
    }
    if (item.contains("argument")) entry.argument = item["argument"];
    Object* target = ctx.ResolveReference(item["target"]);
    if (!target) return false;
    auto* targetComponent = dynamic_cast<Component*>(target);
    // A target that is not a Component is taken to be a GameObject without a check, so
    // ResolveReference must yield one of these two.
    GameObject& object = targetComponent ? targetComponent->gameObject() : static_cast<GameObject&>(*target);
    if (entry.component.empty() && targetComponent) {
        const ComponentType* own = ComponentRegistry::Instance().TypeOf(*targetComponent);
        if (!own) {
            ctx.Error("the target is a " + targetComponent->TypeName() + ", which is not a registered component type");
            return false;
        }
        entry.component = own->name;
    }
    // Naming "GameObject" explicitly acts on the owning object even when the reference is to one
    // of its components.
    if (entry.component.empty() || entry.component == "GameObject") {
        entry.target = &object;
        entry.component = "GameObject";
        return BindGameObjectOperation(entry, ctx, listPassesValue);
    }
    const ComponentType* type = ComponentRegistry::Instance().Find(entry.component);
    if (!type) {
        ctx.Error("unknown component type '" + entry.component + "'");
        return false;
    }
    // A referenced component is used directly if it is of the named type. Otherwise the search
    // moves to its object: a reference to an A with "component": "B" binds the object's single B.
    Component* component = targetComponent && type->isInstance(*targetComponent) ? targetComponent : nullptr;
    if (!component) {
        component = SingleComponent(object, entry.component, type->isInstance, "'" + object.name + "'",
                                    "make that id the target", ctx);
        if (!component) return false;
    }
    const OperationInfo* op = type->FindOperation(entry.operation);
    std::string label = entry.component + "." + entry.operation;
    if (!op) {
        std::string names;
        for (const auto& o : type->operations) names += (names.empty() ? "" : ", ") + o.name;
        ctx.Error(entry.component + " has no operation '" + entry.operation + "'" +
                  (names.empty() ? " (it has none)" : " (it has " + names + ")"));
        return false;
    }
    bool hasFixed = !entry.argument.is_null();
    std::any fixed;
    if (!op->takesArgument && hasFixed) {
        ctx.Error(label + " takes no argument, got " + Describe(entry.argument));
        return false;
    }
    if (op->takesArgument && hasFixed) {
        ReadContext::Nested nested(ctx, "argument");
        if (!op->decodeArgument(entry.argument, fixed, ctx)) return false;
    }
    if (op->takesArgument && !hasFixed && !listPassesValue) {
        ctx.Error(label + " needs an \"argument\" (" + op->argumentLabel + "); this action list passes none");
        return false;
    }
    entry.target = component;
    Ref<Component> ref = component;
    // `op` is a bare pointer to the registered operation, so that operation must stay in place for
    // as long as the entry can be called.
    entry.call = [ref, op, hasFixed, fixed = std::move(fixed), label](const std::any* dynamic) {
        Component* c = ref.Get();
        if (!c) return;
        // A FieldError, from invokeValue or from the throw below, is logged here and does not stop
        // the caller; other exceptions pass through.
        try {
            if (!op->takesArgument) {
                op->invokeValue(*c, std::any());
            } else if (hasFixed) {
                op->invokeValue(*c, fixed);
            } else if (dynamic) {
                op->invokeValue(*c, *dynamic);
            } else {
                throw FieldError("it needs an argument and none was passed");
            }
        } catch (const FieldError& e) {
            Log::Error("The wired action " + label + " on '" + c->gameObject().name + "' was not called: " + e.what());
        }
    };
    return true;
}

}  // namespace

bool ReadActionEntries(const Json& value, std::vector<ActionEntry>& out, ReadContext& ctx, bool listPassesValue) {
    if (value.is_null()) {
        out.clear();
        return true;
    }
    if (!value.is_array()) {
        ctx.Error("expected a list of actions, got " + Describe(value));
        return false;
    }
    std::vector<ActionEntry> entries;
    bool ok = true;
    for (size_t i = 0; i < value.size(); ++i) {
        ReadContext::Nested nested(ctx, i);
        ActionEntry entry;
        // Reading goes on after a bad entry, so one load reports the errors of the whole list.
        if (ReadActionEntry(value[i], entry, ctx, listPassesValue)) {
            entries.push_back(std::move(entry));
        } else {
            ok = false;
        }
    }
    // All or nothing: one bad entry leaves `out` as it was.
    if (ok) out = std::move(entries);
    return ok;
}

Json WriteActionEntries(const std::vector<ActionEntry>& entries, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& e : entries) {
        // An entry whose target is gone would never run again; it is not written.
        Object* target = e.target.Get();
        if (!target) continue;
        Json item;
        item["target"] = ctx.ReferenceTo(target);
        // Written even if the scene left it out, because reading filled in the type name.
        item["component"] = e.component;
        item["operation"] = e.operation;
        if (!e.argument.is_null()) item["argument"] = e.argument;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace Engine
