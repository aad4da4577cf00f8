#include "engine/scene/Instantiate.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Registry.h"
#include "engine/scene/ScenePlan.h"

namespace Engine {
namespace {

uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// Writes a live tree in the template form, giving every object and component a local id so
// references inside the tree can be pointed at the copies.
class CopyWriter final : public WriteContext {
public:
    explicit CopyWriter(const GameObject& root) {
        Assign(root);
        document = Write(root);
    }

    Json document;
    std::vector<ObjectId> externals;

    Json ReferenceTo(const Object* target) override {
        if (!target) return nullptr;
        if (auto* t = dynamic_cast<const Transform*>(target)) {
            auto it = ids_.find(Key(t->gameObject().Id()));
            if (it != ids_.end()) return Json{{"ref", it->second}, {"component", "Transform"}};
        }
        uint64_t key = Key(target->Id());
        if (auto it = ids_.find(key); it != ids_.end()) return Json{{"ref", it->second}};
        if (skipped_.count(key)) return nullptr;
        externals.push_back(target->Id());
        return Json{{"external", externals.size() - 1}};
    }

private:
    static const ComponentType* CopyableType(const Component& c) {
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(c);
        return type && type->create && type->type == std::type_index(typeid(c)) ? type : nullptr;
    }

    void Assign(const GameObject& g) {
        ids_.emplace(Key(g.Id()), "o" + std::to_string(ids_.size()));
        for (const auto& c : g.components()) {
            if (dynamic_cast<const Transform*>(c.get())) continue;
            if (CopyableType(*c)) {
                ids_.emplace(Key(c->Id()), "c" + std::to_string(ids_.size()));
            } else {
                skipped_.insert(Key(c->Id()));
                Log::Warning("The copy of '" + g.name + "' leaves out its " + c->TypeName() +
                             ": that component type is not registered, so it cannot be copied.");
            }
        }
        for (const auto& child : g.children()) Assign(*child);
    }

    Json Write(const GameObject& g) {
        Json o = Json::object();
        o["id"] = ids_.at(Key(g.Id()));
        o["name"] = g.name;
        if (!g.activeSelf()) o["active"] = false;
        if (g.layer() != 0) o["layer"] = g.layer();
        if (g.tag != "Untagged") o["tag"] = g.tag;
        const Transform& t = g.transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        Quat q = t.localRotation();
        // The rotation as a quaternion: an exact copy, where Euler angles would round.
        o["transform"] = Json{{"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}, {"scale", {s.x, s.y, s.z}}};
        Json components = Json::array();
        for (const auto& c : g.components()) {
            auto it = ids_.find(Key(c->Id()));
            if (it == ids_.end() || dynamic_cast<const Transform*>(c.get())) continue;
            const ComponentType& type = *CopyableType(*c);
            Json entry{{"type", type.name}, {"id", it->second}};
            if (!c->enabled()) entry["enabled"] = false;
            Json fields = Json::object();
            for (const FieldInfo& f : type.fields) fields[f.name] = f.write(*c, *this);
            entry["fields"] = std::move(fields);
            components.push_back(std::move(entry));
        }
        if (!components.empty()) o["components"] = std::move(components);
        Json children = Json::array();
        for (const auto& child : g.children()) children.push_back(Write(*child));
        if (!children.empty()) o["children"] = std::move(children);
        return o;
    }

    std::unordered_map<uint64_t, std::string> ids_;
    std::unordered_set<uint64_t> skipped_;
};

GameObject* Finish(detail::InstantiateResult result) {
    for (const auto& e : result.errors) Log::Error(e);
    return result.roots.empty() ? nullptr : result.roots.front();
}

GameObject* CopyLive(const GameObject& original, Transform* parent, const Vec3* position, const Quat* rotation) {
    CopyWriter writer(original);
    auto document = std::make_shared<const Json>(std::move(writer.document));
    auto compiled = detail::CompileJson(document, "the copy of '" + original.name + "'", detail::FileKind::objectTemplate,
                                        Paths::AssetsFolder());
    if (!compiled.plan) {
        for (const auto& e : compiled.errors) Log::Error(e);
        return nullptr;
    }
    detail::InstantiateOptions options;
    options.parent = parent;
    options.appendClone = true;
    options.externals = &writer.externals;
    options.worldPosition = position;
    options.worldRotation = rotation;
    return Finish(detail::Instantiate(*compiled.plan, options));
}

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

ObjectTemplate ObjectTemplate::Of(GameObject* object) {
    ObjectTemplate t;
    t.object_ = object;
    return t;
}

bool FieldCodec<ObjectTemplate>::Read(const Json& v, ObjectTemplate& out, ReadContext& ctx) {
    if (v.is_null()) {
        out = {};
        return true;
    }
    if (v.is_string()) {
        const std::string& path = v.get_ref<const std::string&>();
        const std::filesystem::path* folder = detail::CurrentContentFolder(ctx);
        auto compiled = detail::CompileTemplate(path, folder ? *folder : Paths::AssetsFolder());
        if (!compiled.plan) {
            for (const auto& e : compiled.errors) ctx.Error("the template '" + path + "' could not be loaded: " + e);
            return false;
        }
        out = {};
        out.plan_ = std::move(compiled.plan);
        out.path_ = path;
        return true;
    }
    if (v.is_object()) {
        Object* o = ctx.ResolveReference(v);
        if (!o) return false;
        auto* g = dynamic_cast<GameObject*>(o);
        if (!g) g = &static_cast<Component*>(o)->gameObject();
        out = ObjectTemplate::Of(g);
        return true;
    }
    ctx.Error("expected the content path of a template file or {\"ref\": \"<id>\"} of an object, got " + Describe(v));
    return false;
}

Json FieldCodec<ObjectTemplate>::Write(const ObjectTemplate& value, WriteContext& ctx) {
    if (GameObject* g = value.object()) return ctx.ReferenceTo(g);
    if (value.plan_) return value.path_;
    return nullptr;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CopyLive(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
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
    return t ? Instantiate(t, parent) : nullptr;
}

}  // namespace Engine
