/*
 * Builds live objects from a compiled plan, and can read the plan's text-bearing values ahead of
 * time. Instantiate first creates objects and components into vectors indexed like the plan's own
 * arrays, then sets the fields, so a reference may point at an object later in the plan. During
 * that second pass InstanceContext turns references into live pointers and faults into full
 * messages, both based on the field last given to SetField. PreloadPlanAssets sends fields through
 * PreloadContext instead, which has no objects to offer. CurrentContentFolder serves codecs under
 * either context.
 */
#include "engine/scene/PlanInstance.h"

#include <any>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/PlanPreparation.h"
#include "engine/scene/Registry.h"

namespace fs = std::filesystem;

namespace Engine::detail {
namespace {

// Holds references to the plan and to Instantiate's vectors, so it sees objects as they are
// created and must not outlive that call.
class InstanceContext final : public ReadContext {
public:
    InstanceContext(const ScenePlan& plan, const std::vector<GameObject*>& objects,
                    const std::vector<Component*>& components, const std::vector<ObjectId>* externals)
        : plan_(plan), objects_(objects), components_(components), externals_(externals) {}

    void SetField(const PlanField& field) { field_ = &field; }
    const fs::path& ContentFolder() const { return plan_.contentFolder; }
    ErrorList errors;

    std::string ObjectPath(uint32_t index) const {
        std::string path;
        // Climbs from the object to its root, putting each name in front: a Wheel under Car gives
        // "Car/Wheel". A negative parent ends the walk. The live names are used, so a root that
        // got "(Clone)" shows it here.
        for (int32_t i = static_cast<int32_t>(index); i >= 0; i = plan_.objects[static_cast<size_t>(i)].parent) {
            path = objects_[static_cast<size_t>(i)]->name + (path.empty() ? "" : "/" + path);
        }
        return path;
    }

    void Error(const std::string& message) override {
        // Needs a field set by SetField, because the file, object, component and field name in the
        // message all come from it.
        std::string text = plan_.files[field_->file] + ": ";
        const PlanComponent& c = plan_.components[field_->component];
        text += "object " + Quote(ObjectPath(c.object)) + ", component " + c.type->name;
        if (!c.id.empty()) text += " (id " + Quote(c.id) + ")";
        text += ", field " + Quote(c.type->fields[field_->field].name + ValuePath()) + ": " + message;
        errors.Add(std::move(text));
    }

    // A reference the plan found ahead; false after reporting an external object that is gone.
    bool Target(const PlanReference& reference, Object*& target) {
        // The plan already holds an index for these kinds, so no id is looked up. An external is
        // an ObjectId and is resolved at this moment, as the live object may have been destroyed
        // since the plan was made.
        switch (reference.kind) {
            case PlanReference::Kind::object: target = objects_[reference.index]; break;
            case PlanReference::Kind::component: target = components_[reference.index]; break;
            case PlanReference::Kind::transform: target = &objects_[reference.index]->transform(); break;
            case PlanReference::Kind::external:
                target = Object::Resolve((*externals_)[reference.index]);
                if (!target) {
                    Error("the referenced object no longer exists");
                    return false;
                }
                break;
            case PlanReference::Kind::none:
            case PlanReference::Kind::empty: target = nullptr; break;
        }
        return true;
    }

    Object* ResolveReference(const Json& reference) override {
        // {"external": 2} names the third entry of externals_. With no externals, or a number out
        // of range, it falls through to the ordinary checks, where "external" is reported as an
        // unknown key.
        if (externals_ && reference.is_object() && reference.size() == 1 && reference.contains("external")) {
            const Json& n = reference["external"];
            if (n.is_number_unsigned() && n.get<size_t>() < externals_->size()) {
                if (Object* o = Object::Resolve((*externals_)[n.get<size_t>()])) return o;
                Error("the referenced object no longer exists");
                return nullptr;
            }
        }
        if (!reference.is_object()) {
            Error("a reference is {\"ref\": \"<id>\"} (optionally with \"component\": \"<type>\"), got " + Describe(reference));
            return nullptr;
        }
        const Json* id = nullptr;
        const Json* componentType = nullptr;
        for (auto it = reference.begin(); it != reference.end(); ++it) {
            if (it.key() == "ref") {
                id = &*it;
            } else if (it.key() == "component") {
                componentType = &*it;
            } else {
                Error("unknown key " + Quote(it.key()) + " in a reference (a reference has \"ref\" and \"component\")");
                return nullptr;
            }
        }
        if (!id || !id->is_string()) {
            Error("a reference needs \"ref\": \"<id>\", got " + Describe(reference));
            return nullptr;
        }
        if (componentType && !componentType->is_string()) {
            Error("\"component\" in a reference must be a type name, got " + Describe(*componentType));
            return nullptr;
        }
        // Ids are looked up in the scope of the field that holds the reference, so the same id in
        // another scope does not clash with it.
        const PlanScope& scope = plan_.scopes[field_->scope];
        const std::string& name = id->get_ref<const std::string&>();
        auto found = scope.ids.find(name);
        if (found == scope.ids.end()) {
            Error("there is no object or component with the id " + Quote(name) + " in " + plan_.files[scope.file]);
            return nullptr;
        }
        // An id that names a component already settles the target; a "component" type beside it is
        // only a check that the target is of that type.
        if (found->second.component) {
            Component* c = components_[found->second.index];
            if (componentType) {
                const ComponentType* type = ComponentRegistry::Instance().Find(componentType->get_ref<const std::string&>());
                if (!type || !type->isInstance(*c)) {
                    Error("the id " + Quote(name) + " names a " + plan_.components[found->second.index].type->name +
                          ", not a " + componentType->get<std::string>());
                    return nullptr;
                }
            }
            return c;
        }
        GameObject* g = objects_[found->second.index];
        if (!componentType) return g;
        const std::string& typeName = componentType->get_ref<const std::string&>();
        // Transform and GameObject are answered from the object itself, before the registry is
        // asked for the type.
        if (typeName == "Transform") return &g->transform();
        if (typeName == "GameObject") return g;
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (!type) {
            Error("unknown component type " + Quote(typeName) + " in a reference to " + Quote(name));
            return nullptr;
        }
        return SingleComponent(*g, typeName, type->isInstance, Quote(g->name) + " (id " + Quote(name) + ")",
                               "reference that id", *this);
    }

private:
    const ScenePlan& plan_;
    const std::vector<GameObject*>& objects_;
    const std::vector<Component*>& components_;
    const std::vector<ObjectId>* externals_;
    // Null until the first SetField; Error and ResolveReference both read through it.
    const PlanField* field_ = nullptr;
};

// References read as empty and faults are dropped: a preload only wants what values load.
class PreloadContext final : public ReadContext {
public:
    explicit PreloadContext(const ScenePlan& plan) : plan_(plan) {}
    Object* ResolveReference(const Json&) override { return nullptr; }
    void Error(const std::string&) override {}
    const fs::path& ContentFolder() const { return plan_.contentFolder; }

private:
    const ScenePlan& plan_;
};

// Assets and templates are named by content path, so a value without text loads nothing.
bool HoldsText(const Json& value) {
    // Searches lists and objects to any depth. Looping over a Json object visits its values and
    // not its keys, so {"x": 1} holds no text while [1, "a"] does.
    if (value.is_string()) return true;
    if (!value.is_array() && !value.is_object()) return false;
    for (const Json& item : value) {
        if (HoldsText(item)) return true;
    }
    return false;
}

}  // namespace

const fs::path* CurrentContentFolder(const ReadContext& ctx) {
    // Tells the contexts apart by their real type; a context of another type gives null.
    if (auto* instance = dynamic_cast<const InstanceContext*>(&ctx)) return &instance->ContentFolder();
    if (auto* preload = dynamic_cast<const PreloadContext*>(&ctx)) return &preload->ContentFolder();
    return nullptr;
}

size_t PreloadPlanAssets(const ScenePlan& plan, size_t next, const std::function<bool()>& more) {
    PreloadContext ctx(plan);
    while (next < plan.fields.size()) {
        // `next` moves on before the field is read, so a stop further down returns the field after
        // this one and a later call resumes there without repeating work.
        const PlanField& f = plan.fields[next++];
        const PlanComponent& component = plan.components[f.component];
        const FieldInfo& info = component.type->fields[f.field];
        // Fields without a decoder, without a Json value or without text in it are passed over.
        const bool read = info.decode && f.value && HoldsText(*f.value);
        if (read) {
            try {
                std::any value;
                info.decode(*f.value, value, ctx);
            } catch (const std::exception&) {
                // The instantiation reads it again and reports it.
            }
        }
        // With the component's last field read, what it will show can be readied.
        const bool last = next == component.firstField + component.fieldCount;
        // `next` is already one past this field: with firstField 4 and fieldCount 3 the last field
        // is 6, and next is 7. This relies on a component's fields lying side by side in
        // plan.fields.
        const PlanComponentPreparer* preparer =
            last ? FindPlanComponentPreparer(component.type->name) : nullptr;
        if (preparer) (*preparer)(PlannedComponent(plan, f.component, ctx));
        // Asked only after a field was read or a preparer ran, so passed-over fields do not use up
        // the caller's turns.
        if ((read || preparer) && !more()) break;
    }
    return next;
}

InstantiateResult Instantiate(const ScenePlan& plan, const InstantiateOptions& options) {
    InstantiateResult result;
    // The world GameObject::Create puts the objects in, so the construction scope holds them.
    World* world = options.parent ? &options.parent->world() : World::Current();
    if (!world) {
        result.errors.push_back(plan.files[0] + ": no World exists to create the objects in");
        return result;
    }
    // Lives until the function returns, so the destroying on failure and the beforeWake call both
    // come before the objects wake.
    ConstructionScope construction(*world);
    std::vector<GameObject*> objects(plan.objects.size(), nullptr);
    std::vector<Component*> components(plan.components.size(), nullptr);
    InstanceContext ctx(plan, objects, components, options.externals);

    auto destroyAll = [&] {
        // Nothing has woken yet, so this runs no OnDisable or OnDestroy.
        for (GameObject* root : result.roots) world->DestroyImmediate(root);
        // Emptied so that a failed result hands out no pointers to destroyed objects.
        result.roots.clear();
    };

    for (size_t i = 0; i < plan.objects.size(); ++i) {
        const PlanObject& o = plan.objects[i];
        // A parent must stand before its children in plan.objects, since its entry in `objects` is
        // read here. Plan roots go under options.parent, or into options.scene when there is none.
        Transform* parent = o.parent >= 0 ? &objects[static_cast<size_t>(o.parent)]->transform() : options.parent;
        GameObject* g = GameObject::Create(o.name, parent, parent ? nullptr : options.scene);
        if (!g) {
            result.errors.push_back(plan.files[o.file] + ": object " + Quote(o.name) + " could not be created");
            destroyAll();
            return result;
        }
        objects[i] = g;
        if (o.parent < 0) {
            // Recorded as soon as it exists, so that a failure in a later object or component
            // destroys this root too.
            result.roots.push_back(g);
            if (options.appendClone) g->name += "(Clone)";
        }
        if (o.tag != "Untagged") g->tag = o.tag;
        if (o.layer != 0) g->SetLayer(o.layer);
        if (!o.active) g->SetActive(false);
        Transform& t = g->transform();
        t.SetLocalPosition(o.position);
        t.SetLocalRotation(o.rotation);
        t.SetLocalScale(o.scale);
        // A component has the same index k in the plan and in `components`, which is how fields
        // and references find it. With firstComponent 3 and componentCount 2 this object owns 3
        // and 4.
        for (uint32_t k = o.firstComponent; k < o.firstComponent + o.componentCount; ++k) {
            const PlanComponent& pc = plan.components[k];
            try {
                std::unique_ptr<Component> c = pc.type->create();
                // Switched off before it is attached, so the object never holds it enabled.
                if (!pc.enabled) c->SetEnabled(false);
                components[k] = g->AddComponent(std::move(c));
            } catch (const std::exception& e) {
                result.errors.push_back(plan.files[pc.file] + ": object " + Quote(ctx.ObjectPath(static_cast<uint32_t>(i))) +
                                        ", component " + pc.type->name + ": its constructor failed: " + e.what());
                destroyAll();
                return result;
            }
        }
    }

    for (const PlanField& f : plan.fields) {
        // Faults in fields are gathered so that one load can report several; once the list is
        // full, reading on would add nothing.
        if (ctx.errors.Full()) break;
        // Must come before the field is read, or faults and ids would be tied to the previous
        // field.
        ctx.SetField(f);
        const FieldInfo& info = plan.components[f.component].type->fields[f.field];
        try {
            Component& component = *components[f.component];
            // A plan field takes one of three ways: a ready typed value, a target found ahead, or
            // Json for the codec. The last one needs f.value to be set.
            if (f.plain) {
                info.setPlain(component, f.plain);
            } else if (f.reference.kind != PlanReference::Kind::none) {
                Object* target = nullptr;
                // When the external object is gone, Target has reported it and the member is left
                // unbound.
                if (ctx.Target(f.reference, target)) info.bindReference(component, target, ctx);
            } else {
                info.read(component, *f.value, ctx);
            }
        } catch (const std::exception& e) {
            // Turned into an ordinary field error, so the loop goes on to the fields that follow.
            ctx.Error(std::string("the value could not be read: ") + e.what());
        }
    }
    if (!ctx.errors.Empty()) {
        result.errors = ctx.errors.Take();
        destroyAll();
        return result;
    }
    if (!result.roots.empty()) {
        // Only the first root is placed, and in world space, replacing the local position or
        // rotation set from the plan. It comes after the fields and before beforeWake, which
        // therefore sees the final placement.
        if (options.worldPosition) result.roots.front()->transform().SetPosition(*options.worldPosition);
        if (options.worldRotation) result.roots.front()->transform().SetRotation(*options.worldRotation);
    }
    if (options.beforeWake) options.beforeWake(result.roots);
    return result;
}

}  // namespace Engine::detail
