/*
 * Copies object trees at run time by describing them as a ScenePlan and running that plan through
 * detail::Instantiate. For a live tree the plan is built on the spot by CopyWriter; for a template
 * file it comes from detail::CompileTemplate. The public overloads lead into CopyLive or
 * CopyTemplate, and both end in Finish, which logs the errors and picks the root to return. A plan
 * made from a live tree points into the original's fields, so the original and the writer have to
 * stay alive and unchanged until detail::Instantiate returns.
 */
#include "engine/scene/Instantiate.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Registry.h"
#include "engine/scene/PlanInstance.h"
#include "engine/scene/SceneCompiler.h"

namespace Engine {
namespace {

// Packs the index into the upper 32 bits and the generation into the lower ones, so ids compare
// and sort as one number: index 3, generation 2 gives 0x0000000300000002.
uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// Builds a plan straight from a live tree, without going through JSON text or the compiler:
// every object and copyable component gets an entry and a local id. Plain field values are
// copied from the original member by member, single references are mapped to the copies (or
// kept on what outside the tree they name), and every other field goes through its written
// value, whose references inside the tree name the local ids, so they land on the copies.
class CopyWriter final : public WriteContext {
public:
    CopyWriter(const GameObject& root, std::string label) {
        plan.files.push_back(std::move(label));
        plan.scopes.emplace_back();
        plan.contentFolder = Paths::AssetsFolder();
        // The whole tree is numbered before any field is looked at, because a field may refer to
        // an object or component that comes later in the tree.
        Assign(root, -1);
        // Copied does a binary search, so this sort has to come after the last NewId and before
        // the first ReferenceOf.
        std::sort(targets_.begin(), targets_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Written values go into one list sized up front, so the plan can point into it.
        size_t count = 0;
        for (const auto& c : plan.components) count += c.type->fields.size();
        plan.fields.reserve(count);
        auto values = std::make_shared<Json>(Json::array());
        auto& list = values->get_ref<Json::array_t&>();
        // Positions in plan.fields of the fields that need a written value, filled in once all the
        // values exist.
        std::vector<size_t> written;
        for (uint32_t k = 0; k < plan.components.size(); ++k) {
            detail::PlanComponent& pc = plan.components[k];
            pc.firstField = static_cast<uint32_t>(plan.fields.size());
            pc.fieldCount = static_cast<uint32_t>(pc.type->fields.size());
            // The field accessors take a mutable component; here they are used just to find an
            // address or read a reference.
            Component& live = const_cast<Component&>(*live_[k]);
            for (uint32_t f = 0; f < pc.fieldCount; ++f) {
                const FieldInfo& info = pc.type->fields[f];
                detail::PlanField field{k, f, 0, 0, nullptr, nullptr, {}};
                if (info.setPlain && info.address) {
                    // The original is not touched until the copies are made and set.
                    field.plain = info.address(live);
                } else if (info.referenced) {
                    field.reference = ReferenceOf(info.referenced(live));
                } else {
                    written.push_back(plan.fields.size());
                }
                plan.fields.push_back(field);
            }
        }
        list.reserve(written.size());
        for (size_t i : written) {
            const detail::PlanField& f = plan.fields[i];
            // Passing *this makes the codec call back into ReferenceTo, which can add ids to the
            // scope and entries to externals while the values are written.
            list.push_back(plan.components[f.component].type->fields[f.field].write(*live_[f.component], *this));
        }
        // Addresses are taken after the last push_back, when the list no longer moves. With
        // written = {1, 4}, fields[1] gets &list[0] and fields[4] gets &list[1].
        for (size_t i = 0; i < written.size(); ++i) plan.fields[written[i]].value = &list[i];
        // Moving the shared pointer leaves the Json where it is on the heap, so the addresses just
        // stored stay valid for as long as the plan holds the document.
        plan.documents.push_back(std::move(values));
    }

    detail::ScenePlan plan;
    // Targets outside the tree, indexed by references of kind external. CopyLive hands out a
    // pointer to this list, so the writer has to outlive the instantiation.
    std::vector<ObjectId> externals;

    Json ReferenceTo(const Object* target) override {
        detail::PlanReference r = ReferenceOf(target);
        switch (r.kind) {
            case detail::PlanReference::Kind::transform:
                // A transform has no component entry of its own, so it is named through its
                // object's id plus the component name.
                return Json{{"ref", Expose({false, r.index})}, {"component", "Transform"}};
            case detail::PlanReference::Kind::object: return Json{{"ref", Expose({false, r.index})}};
            case detail::PlanReference::Kind::component: return Json{{"ref", Expose({true, r.index})}};
            case detail::PlanReference::Kind::external: return Json{{"external", r.index}};
            default: return nullptr;
        }
    }

private:
    using Kind = detail::PlanReference::Kind;

    static const ComponentType* CopyableType(const Component& c) {
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(c);
        // The exact typeid match keeps a derived component from being copied as a registered base
        // class, which would lose its derived part.
        return type && type->create && type->type == std::type_index(typeid(c)) ? type : nullptr;
    }

    // Objects and components are numbered separately from 0, so the prefix keeps them apart:
    // object 2 is "o2", component 2 is "c2".
    static std::string IdOf(detail::PlanTarget t) { return (t.component ? "c" : "o") + std::to_string(t.index); }

    // Only ids a written value names are looked up, so only those go into the scope.
    std::string Expose(detail::PlanTarget t) {
        std::string id = IdOf(t);
        // emplace leaves an existing entry alone, so exposing the same target again is harmless.
        plan.scopes[0].ids.emplace(id, t);
        return id;
    }

    // What a reference to `target` becomes in the copy.
    detail::PlanReference ReferenceOf(const Object* target) {
        if (!target) return {Kind::empty, 0};
        // Assign records no key for transforms, so one inside the tree is found through its owning
        // object. One outside falls through and ends up as an external reference.
        if (auto* t = dynamic_cast<const Transform*>(target)) {
            if (const detail::PlanTarget* in = Copied(Key(t->gameObject().Id()))) return {Kind::transform, in->index};
        }
        uint64_t key = Key(target->Id());
        if (const detail::PlanTarget* in = Copied(key)) return {in->component ? Kind::component : Kind::object, in->index};
        // A reference to a component that was left out becomes empty; treated as external, it
        // would tie the copy to the original's component.
        if (skipped_.count(key)) return {Kind::empty, 0};
        // Repeated targets are not merged: two fields naming the same outside object take two
        // slots.
        externals.push_back(target->Id());
        return {Kind::external, static_cast<uint32_t>(externals.size() - 1)};
    }

    // The caller must append the entry at exactly this index, since the key is bound to it before
    // the entry exists.
    std::string NewId(uint64_t key, bool component, uint32_t index) {
        targets_.emplace_back(key, detail::PlanTarget{component, index});
        return IdOf({component, index});
    }

    // Walks the tree depth first, parent before children, so a parent's index is always lower than
    // its child's: the root gets index 0 and parent -1, its first child index 1 and parent 0.
    void Assign(const GameObject& g, int32_t parent) {
        auto index = static_cast<uint32_t>(plan.objects.size());
        detail::PlanObject o;
        o.name = g.name;
        o.tag = g.tag;
        o.id = NewId(Key(g.Id()), false, index);
        o.parent = parent;
        o.layer = g.layer();
        o.active = g.activeSelf();
        // Local values as they are; the rotation as a quaternion, exact.
        o.position = g.transform().localPosition();
        o.rotation = g.transform().localRotation();
        o.scale = g.transform().localScale();
        // The object's components form one unbroken run from here, because they are all added
        // before the recursion into the children.
        o.firstComponent = static_cast<uint32_t>(plan.components.size());
        plan.objects.push_back(std::move(o));
        for (const auto& c : g.components()) {
            // The transform's values are already in the object entry.
            if (dynamic_cast<const Transform*>(c.get())) continue;
            const ComponentType* type = CopyableType(*c);
            if (!type) {
                skipped_.insert(Key(c->Id()));
                Log::Warning("The copy of '" + g.name + "' leaves out its " + c->TypeName() +
                             ": that component type is not registered, so it cannot be copied.");
                continue;
            }
            detail::PlanComponent pc;
            pc.type = type;
            pc.object = index;
            pc.enabled = c->enabled();
            pc.id = NewId(Key(c->Id()), true, static_cast<uint32_t>(plan.components.size()));
            plan.components.push_back(std::move(pc));
            live_.push_back(c.get());
            // Reached by index, since `o` has been moved from. Left-out components are not
            // counted, which keeps the run's length right.
            ++plan.objects[index].componentCount;
        }
        for (const auto& child : g.children()) Assign(*child, static_cast<int32_t>(index));
    }

    // What in the copy stands for an object or component of the original tree, if any.
    const detail::PlanTarget* Copied(uint64_t key) const {
        // lower_bound gives the first entry not below the key, which may be a different one or the
        // end, hence the check that follows.
        auto it = std::lower_bound(targets_.begin(), targets_.end(), key, [](const auto& t, uint64_t k) { return t.first < k; });
        return it != targets_.end() && it->first == key ? &it->second : nullptr;
    }

    std::vector<std::pair<uint64_t, detail::PlanTarget>> targets_;  // sorted by key once assigned
    std::unordered_set<uint64_t> skipped_;
    std::vector<const Component*> live_;  // in the order of plan.components
};

// Errors are logged even when a root was made, so a returned object does not mean that nothing was
// reported.
GameObject* Finish(detail::InstantiateResult result) {
    for (const auto& e : result.errors) Log::Error(e);
    return result.roots.empty() ? nullptr : result.roots.front();
}

// Null position or rotation means the caller asked for no world placement.
GameObject* CopyLive(const GameObject& original, Transform* parent, const Vec3* position, const Quat* rotation) {
    CopyWriter writer(original, "the copy of '" + original.name + "'");
    detail::InstantiateOptions options;
    options.parent = parent;
    options.appendClone = true;
    options.externals = &writer.externals;
    options.worldPosition = position;
    options.worldRotation = rotation;
    return Finish(detail::Instantiate(writer.plan, options));
}

// The plan comes in as an argument because ObjectTemplate::plan_ is private and this helper is not
// a friend, while the public overloads are. A live object takes precedence over a plan.
GameObject* CopyTemplate(const ObjectTemplate& source, Transform* parent, const Vec3* position, const Quat* rotation,
                         const std::shared_ptr<const detail::ScenePlan>& plan) {
    if (GameObject* object = source.object()) return CopyLive(*object, parent, position, rotation);
    if (!plan) {
        Log::Error("Instantiate was given an empty object template (nothing set, or its object was destroyed).");
        return nullptr;
    }
    detail::InstantiateOptions options;
    options.parent = parent;
    options.appendClone = true;
    options.worldPosition = position;
    options.worldRotation = rotation;
    return Finish(detail::Instantiate(*plan, options));
}

}  // namespace

ObjectTemplate ObjectTemplate::Load(std::string_view contentPath) {
    ObjectTemplate t;
    auto compiled = detail::CompileTemplate(contentPath, Paths::AssetsFolder());
    if (!compiled.plan) {
        for (const auto& e : compiled.errors) Log::Error(e);
        return t;
    }
    t.plan_ = std::move(compiled.plan);
    t.path_ = std::string(contentPath);
    return t;
}

// A null object gives an empty template.
ObjectTemplate ObjectTemplate::Of(GameObject* object) {
    ObjectTemplate t;
    t.object_ = object;
    return t;
}

// Accepts null, a content path or a reference object. On failure `out` keeps its previous value,
// as it is assigned only after the load or lookup has succeeded.
bool FieldCodec<ObjectTemplate>::Read(const Json& v, ObjectTemplate& out, ReadContext& ctx) {
    if (v.is_null()) {
        out = {};
        return true;
    }
    if (v.is_string()) {
        const std::string& path = v.get_ref<const std::string&>();
        // The path is resolved against the content folder of the load in progress, if the context
        // has one.
        const std::filesystem::path* folder = detail::CurrentContentFolder(ctx);
        auto compiled = detail::CompileTemplate(path, folder ? *folder : Paths::AssetsFolder());
        if (!compiled.plan) {
            for (const auto& e : compiled.errors) ctx.Error("the template '" + path + "' could not be loaded: " + e);
            return false;
        }
        // Clears any object set earlier, which would otherwise win over the new plan in both
        // CopyTemplate and Write.
        out = {};
        out.plan_ = std::move(compiled.plan);
        out.path_ = path;
        return true;
    }
    if (v.is_object()) {
        Object* o = ctx.ResolveReference(v);
        if (!o) return false;
        auto* g = dynamic_cast<GameObject*>(o);
        // What is not a GameObject is taken to be a Component, so a reference to a component
        // stands for the object that owns it.
        if (!g) g = &static_cast<Component*>(o)->gameObject();
        out = ObjectTemplate::Of(g);
        return true;
    }
    ctx.Error("expected the content path of a template file or {\"ref\": \"<id>\"} of an object, got " + Describe(v));
    return false;
}

// Produces the forms Read accepts: a reference for a live object, the path for a file, null for an
// empty template. The plan itself is not written, so reading the path back goes through
// CompileTemplate again.
Json FieldCodec<ObjectTemplate>::Write(const ObjectTemplate& value, WriteContext& ctx) {
    if (GameObject* g = value.object()) return ctx.ReferenceTo(g);
    if (value.plan_) return value.path_;
    return nullptr;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CopyLive(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // The addresses are of this function's own parameters, which live until CopyLive has returned.
    return CopyLive(original, parent, &position, &rotation);
}

GameObject* Instantiate(const ObjectTemplate& source, Transform* parent) {
    return CopyTemplate(source, parent, nullptr, nullptr, source.plan_);
}

GameObject* Instantiate(const ObjectTemplate& source, Vec3 position, Quat rotation, Transform* parent) {
    return CopyTemplate(source, parent, &position, &rotation, source.plan_);
}

GameObject* InstantiateTemplate(std::string_view contentPath, Transform* parent) {
    ObjectTemplate t = ObjectTemplate::Load(contentPath);
    // Load has already logged why the template is empty, so stopping here avoids a second, vaguer
    // error from CopyTemplate.
    return t ? Instantiate(t, parent) : nullptr;
}

}  // namespace Engine
