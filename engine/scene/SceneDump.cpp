/*
 * Renders live scene objects as an indented text listing. Each root is walked depth first: an
 * object's header and transform come first, then its components, then its children one level
 * deeper. The component registry supplies the field list for a component, and each field's write
 * function turns the value into Json, which is then printed on one line. One writer is passed
 * through the whole walk so that fields can express references to other objects. All output is
 * appended to a single string.
 */
#include "engine/scene/SceneDump.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/Registry.h"

namespace Engine {
namespace {

// Walks up the parents, putting each name in front: "Lamp" becomes "Room/Lamp", then
// "House/Room/Lamp". Siblings with the same name give the same path.
std::string PathOf(const GameObject& g) {
    std::string path = g.name;
    for (const GameObject* p = g.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

class DumpWriter final : public WriteContext {
public:
    Json ReferenceTo(const Object* target) override {
        // A null target fails both casts and ends as a Json null, printed as "null".
        if (auto* g = dynamic_cast<const GameObject*>(target)) return Json{{"ref", PathOf(*g)}};
        if (auto* c = dynamic_cast<const Component*>(target)) {
            // The path alone can't tell which component on the object is meant, so the type name
            // goes with it.
            const ComponentType* type = ComponentRegistry::Instance().TypeOf(*c);
            return Json{{"ref", PathOf(c->gameObject())}, {"component", type ? type->name : c->TypeName()}};
        }
        return nullptr;
    }
};

// Numbers as the shortest text that reads back the same: fields are floats, so 0.1f prints
// as 0.1, not 0.10000000149011612.
void Print(const Json& v, std::string& out) {
    char buffer[64];
    switch (v.type()) {
        case Json::value_t::number_float: {
            double d = v.get<double>();
            // -0.0 == 0 is true, so this assignment replaces negative zero with plain zero.
            if (d == 0) d = 0;  // no "-0" in a listing
            float f = static_cast<float>(d);
            // A double that survives the trip through float is printed with float's shortest
            // digits: 0.10000000149011612 gives "0.1". Any other value keeps its double digits.
            auto r = static_cast<double>(f) == d ? std::to_chars(buffer, buffer + sizeof buffer, f)
                                                 : std::to_chars(buffer, buffer + sizeof buffer, d);
            out.append(buffer, r.ptr);
            return;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ", ";
                Print(v[i], out);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                // The replace handler substitutes invalid UTF-8 in a key; the default handler
                // would throw and abort the dump.
                out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": ";
                Print(*it, out);
            }
            out += '}';
            return;
        }
        default:
            out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string Text(const Json& v) {
    std::string out;
    Print(v, out);
    return out;
}

std::string Vector(Vec3 v) { return Text(Json::array({v.x, v.y, v.z})); }

// An object is a "- " line; what belongs to it is indented under its name.
void DumpObject(const GameObject& g, int depth, DumpWriter& writer, std::string& out) {
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    std::string inner = indent + "    ";
    out += indent + "- " + g.name + "  [" + (g.activeSelf() ? "active" : "inactive") + ", layer " +
           std::to_string(g.layer()) + ", tag " + g.tag + "]\n";
    const Transform& t = g.transform();
    out += inner + "transform  position " + Vector(t.localPosition()) + "  rotation " + Vector(t.localEulerAngles()) +
           "  scale " + Vector(t.localScale()) + "\n";
    for (const auto& c : g.components()) {
        // The transform already has its own line above.
        if (dynamic_cast<const Transform*>(c.get())) continue;
        const Component& component = *c;
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(component);
        // The registry entry can be for a base class, so it is compared with the object's dynamic
        // type. typeid needs the reference to a polymorphic object to see that type.
        bool exact = type && type->type == std::type_index(typeid(component));
        out += inner + (exact ? type->name : c->TypeName()) + (c->enabled() ? "" : "  (disabled)");
        if (!type) {
            out += "  (not registered: no fields known)\n";
            continue;
        }
        out += exact ? "\n" : "  (registered as its base " + type->name + ")\n";
        // For a base entry, only the fields registered for that base are listed.
        for (const FieldInfo& f : type->fields) {
            out += inner + "  " + f.name + ": " + Text(f.write(*c, writer)) + "\n";
        }
    }
    for (const auto& child : g.children()) DumpObject(*child, depth + 1, writer, out);
}

}  // namespace

// Every pointer must be non-null, as each is dereferenced. An empty list gives an empty string.
std::string DumpObjects(const std::vector<GameObject*>& roots) {
    DumpWriter writer;
    std::string out;
    for (const GameObject* g : roots) DumpObject(*g, 0, writer, out);
    return out;
}

std::string DumpScene(const Scene& scene) {
    auto roots = scene.GetRootGameObjects();
    std::string out = "Scene '" + scene.name() + "'" + (scene.path().empty() ? "" : " (" + scene.path() + ")") + ": " +
                      std::to_string(roots.size()) + " root object" + (roots.size() == 1 ? "" : "s") + "\n";
    return out + DumpObjects(roots);
}

}  // namespace Engine
