/*
 * Turns the JSON of a scene or template into a ScenePlan: flat lists of objects, components and
 * fields that refer to each other by index. CompileFileIn tries the cache, then reads the file and
 * passes its text to CompileText, which parses it and runs one Compiler over the tree. A template
 * met on the way goes through CompileFileIn again with the same Session, and its finished plan is
 * copied into the outer one with its indices shifted. Faults are gathered as the walk goes on, and
 * a plan comes out only when there are none. References and the final order wait until the whole
 * file is read, because an id may be used before the place that declares it.
 */
#include "engine/scene/SceneCompiler.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "engine/platform/Files.h"
#include "engine/scene/JsonReader.h"
#include "engine/scene/PlanCache.h"
#include "engine/scene/Registry.h"

namespace fs = std::filesystem;

namespace Engine::detail {
namespace {

using Node = simdjson::dom::element;
using NodeType = simdjson::dom::element_type;

bool IsInteger(Node v) { return v.type() == NodeType::INT64 || v.type() == NodeType::UINT64; }
bool IsNumber(Node v) { return IsInteger(v) || v.type() == NodeType::DOUBLE; }
// value_unsafe skips the type check, so the caller must have checked that the node is a string.
// The view points into the parsed document and lives as long as that does.
std::string_view StringOf(Node v) { return v.get_string().value_unsafe(); }
// Copies, not references into the temporary result, so a loop over one does not dangle.
simdjson::dom::array ArrayOf(Node v) { return v.get_array().value_unsafe(); }
simdjson::dom::object ObjectOf(Node v) { return v.get_object().value_unsafe(); }
// The whole number a value holds, as nlohmann's get<long long>() gives it.
long long IntegerOf(Node v) {
    // simdjson gives UINT64 only for numbers too large for a signed one, so these wrap to
    // negative: 18446744073709551615 becomes -1, which the range check on "layer" then refuses.
    return v.type() == NodeType::UINT64 ? static_cast<long long>(v.get_uint64().value_unsafe()) : v.get_int64().value_unsafe();
}
float FloatOf(Node v) {
    switch (v.type()) {
        case NodeType::INT64: return static_cast<float>(v.get_int64().value_unsafe());
        case NodeType::UINT64: return static_cast<float>(v.get_uint64().value_unsafe());
        default: return static_cast<float>(v.get_double().value_unsafe());
    }
}
// The member's last value (a repeated key keeps its last), or none.
std::optional<Node> Find(Node object, std::string_view key) {
    std::optional<Node> found;
    for (simdjson::dom::key_value_pair member : ObjectOf(object)) {
        if (member.key == key) found = member.value;
    }
    return found;
}
// Two members in one look.
std::pair<std::optional<Node>, std::optional<Node>> Find(Node object, std::string_view first, std::string_view second) {
    std::pair<std::optional<Node>, std::optional<Node>> found;
    for (simdjson::dom::key_value_pair member : ObjectOf(object)) {
        if (member.key == first) found.first = member.value;
        else if (member.key == second) found.second = member.value;
    }
    return found;
}
template <class F>
void ForEach(Node object, F&& f) {
    ForEachMember(ObjectOf(object), std::forward<F>(f));
}
// Up to four numbers in a list of minCount to maxCount, read without building a Json; false
// for anything else, which the field codec then reads and reports as it always does.
bool FastFloats(Node v, float* out, size_t minCount, size_t maxCount) {
    if (!v.is_array()) return false;
    simdjson::dom::array items = ArrayOf(v);
    size_t n = 0;
    for (Node item : items) {
        // The count is tested before the write, so `out` needs room for maxCount numbers and no
        // more. On false it may be partly filled.
        if (n >= maxCount || !IsNumber(item)) return false;
        out[n++] = FloatOf(item);
    }
    return n >= minCount;
}

// Root objects have depth 0, so depth 100 is the deepest accepted. This bounds the recursion of
// CompileObject.
constexpr int MAX_HIERARCHY_DEPTH = 100;
// Compared with the number of templates on the session's stack; a scene is not on it.
constexpr int MAX_TEMPLATE_DEPTH = 16;

// A compiled file and the files it was made from.
struct Compiled {
    // Holds either a plan or the errors. The files travel along so that an outer file can list its
    // templates' stamps as its own.
    CompileResult result;
    std::vector<FileStamp> files;
};

// One compilation, with the templates it pulls in. Templates already compiled in this session
// are reused, so a bad template instanced fifty times reports its errors once.
struct Session {
    fs::path contentFolder;
    std::vector<std::string> stack;  // template paths being compiled, for cycles
    std::unordered_map<std::string, Compiled> templates;
    // The component types a file names first: it names the same few again and again, and a
    // short list is quicker to look through than hashing the name for the registry's table.
    std::vector<std::pair<std::string, const ComponentType*>> types;

    const ComponentType* FindType(std::string_view name) {
        for (const auto& [known, type] : types) {
            if (known == name) return type;
        }
        const ComponentType* type = ComponentRegistry::Instance().Find(name);
        // A null is remembered too, so an unknown name that is repeated gets the same answer from
        // the list. After 16 names the list stops growing and further names go to the registry
        // each time.
        if (types.size() < 16) types.emplace_back(std::string(name), type);
        return type;
    }
};

// Declared ahead because the calls form a ring: a Compiler that meets a template calls
// CompileFileIn, which runs another Compiler.
Compiled CompileText(std::string_view text, std::string label, FileKind kind, Session& session);
Compiled CompileFileIn(Session& session, const fs::path& file, const std::string& label, FileKind kind);

// Compiles one file. Run moves the plan out, so each Compiler serves a single Run.
class Compiler {
public:
    Compiler(std::string label, FileKind kind, Session& session) : kind_(kind), session_(session) {
        // File 0 is the file being compiled, so Error(0, ...) names it. Labels of instanced
        // templates are added behind it by Append.
        plan_.files.push_back(std::move(label));
        // Scope 0 holds the ids of this file. Scopes copied from templates follow, so scopes[0] of
        // a finished template plan is where to look for the ids it offers.
        plan_.scopes.emplace_back();
        plan_.contentFolder = session.contentFolder;
    }

    // The template files this compilation expanded, for the cache.
    std::vector<FileStamp> files;

    CompileResult Run(Node root) {
        if (kind_ == FileKind::scene) {
            CompileScene(root);
        } else {
            // A template file is itself one object entry, compiled as a root with no parent.
            CompileObject(root, -1, 0, 0, 0);
            if (!plan_.objects.empty() && plan_.objects[0].parent != -1) Error(0, "the template has no root object");
        }
        CompileResult result;
        // Nothing below runs on a faulty plan; the result then has errors and a null plan.
        if (!errors_.Empty()) {
            result.errors = errors_.Take();
            return result;
        }
        // Must come before the pointers are stored: a reference whose id is not found adds another
        // Json to values_, and the growing list may move its items. The field positions kept in
        // references_ and ownValues_ also hold only until Finalize sorts the fields.
        ResolveReferences();
        // The values are in place now, so the fields can point at them (before Finalize orders
        // the fields).
        for (const auto& [field, value] : ownValues_) plan_.fields[field].value = &values_[value];
        // Moving the shared pointer leaves the Json items where they are, so the pointers just
        // stored stay good, and the plan now keeps the items alive.
        plan_.documents.push_back(std::move(valueDocument_));
        plan_.plainValues = std::move(arena_);
        Finalize();
        result.plan = std::make_shared<const ScenePlan>(std::move(plan_));
        return result;
    }

private:
    const std::string& File(uint32_t file) const { return plan_.files[file]; }

    void Error(uint32_t file, const std::string& message) { errors_.Add(File(file) + ": " + message); }

    std::string ObjectPath(int32_t index) const {
        std::string path;
        // Walks up from the object and puts each name in front: "Sword", then "Hand/Sword", then
        // "Player/Hand/Sword". An index of -1 gives an empty path.
        for (int32_t i = index; i >= 0; i = plan_.objects[static_cast<size_t>(i)].parent) {
            path = plan_.objects[static_cast<size_t>(i)].name + (path.empty() ? "" : "/" + path);
        }
        return path;
    }
    std::string At(int32_t object) const { return "object " + Quote(ObjectPath(object)) + ": "; }

    void CompileScene(Node root) {
        if (!root.is_object()) {
            Error(0, "a scene file holds one JSON object with an \"objects\" list, not " + Describe(root));
            return;
        }
        ForEach(root, [&](std::string_view key, Node value) {
            if (key == "objects" || key == "comment") return;
            if (key == "format") {
                // A written 1.0 is parsed as a double and refused. A scene without "format" is
                // accepted.
                if (!IsInteger(value) || IntegerOf(value) != 1) {
                    Error(0, "\"format\" must be 1 (the only version of the scene format), got " + Describe(value));
                }
                return;
            }
            Error(0, "unknown key " + Quote(key) + " at the top of the scene (expected \"objects\", \"format\", \"comment\")");
        });
        auto objects = Find(root, "objects");
        if (!objects) {
            Error(0, "the scene has no \"objects\" list");
            return;
        }
        if (!objects->is_array()) {
            Error(0, "\"objects\" must be a list of objects, got " + Describe(*objects));
            return;
        }
        for (Node node : ArrayOf(*objects)) {
            // Stops starting new objects once the error list is full.
            if (errors_.Full()) return;
            CompileObject(node, -1, 0, 0, 0);
        }
    }

    void RegisterId(uint32_t scope, uint32_t file, Node value, PlanTarget target, int32_t object,
                    std::string& storeIn) {
        if (!value.is_string() || StringOf(value).empty()) {
            Error(file, At(object) + "\"id\" must be a non-empty string, got " + Describe(value));
            return;
        }
        std::string_view id = StringOf(value);
        // Without this rule a handwritten "door/lock" could clash with the id made for the
        // component "lock" inside an instance called "door".
        if (id.find('/') != std::string_view::npos) {
            Error(file, At(object) + "the id " + Quote(id) +
                            " contains '/', which is kept for ids inside template instances (\"instance/inner\")");
            return;
        }
        // emplace leaves an existing entry alone, so on a clash `it` is the first user of the id,
        // which the message names.
        auto [it, inserted] = plan_.scopes[scope].ids.emplace(std::string(id), target);
        if (!inserted) {
            Error(file, At(object) + "the id " + Quote(id) + " is used twice in this file (first by " +
                            Describe(it->second) + ")");
            return;
        }
        // Set only once the id is registered; a caller sees an empty string after any fault.
        storeIn = id;
    }

    std::string Describe(const PlanTarget& t) const {
        // The index counts in plan_.components when `component` is set and in plan_.objects
        // otherwise.
        if (!t.component) return "object " + Quote(ObjectPath(static_cast<int32_t>(t.index)));
        const PlanComponent& c = plan_.components[t.index];
        return "a " + c.type->name + " on " + Quote(ObjectPath(static_cast<int32_t>(c.object)));
    }
    static std::string Describe(Node v) { return Engine::Describe(ToJson(v)); }

    // Returns the new object's index, or -1 when the entry could not be used at all.
    int32_t CompileObject(Node node, int32_t parent, uint32_t scope, uint32_t file, int depth) {
        if (!node.is_object()) {
            Error(file, (parent >= 0 ? At(parent) + "a child " : std::string("an object ")) +
                            "must be a JSON object, got " + Describe(node));
            return -1;
        }
        if (depth > MAX_HIERARCHY_DEPTH) {
            Error(file, At(parent) + "objects are nested more than " + std::to_string(MAX_HIERARCHY_DEPTH) +
                            " levels deep");
            return -1;
        }
        // Keys may come in any order, so these two are looked up before the walk: the template
        // decides which object the other keys apply to.
        auto found = Find(node, "template", "name");
        const std::optional<Node>& templ = found.first;
        const std::optional<Node>& name = found.second;
        int32_t index;
        Appended instanceOf;
        const ScenePlan* instanced = nullptr;
        if (templ) {
            instanced = InstanceTemplate(node, *templ, parent, scope, file, instanceOf);
            // InstanceTemplate has already reported why.
            if (!instanced) return -1;
            index = instanceOf.object;
        } else {
            // The object is kept by index, not by pointer, since children and templates add to
            // plan_.objects and may move it.
            index = static_cast<int32_t>(plan_.objects.size());
            PlanObject o;
            o.parent = parent;
            o.file = file;
            o.name = "GameObject";
            plan_.objects.push_back(std::move(o));
        }
        const bool instance = templ.has_value();
        // The name first, so every later message names the object as the author does.
        if (name) {
            if (name->is_string()) {
                // For an instance this replaces the name that the template gave its root.
                plan_.objects[static_cast<size_t>(index)].name = StringOf(*name);
            } else {
                Error(file, At(index) + "\"name\" must be a string, got " + Describe(*name));
            }
        }
        bool full = false;
        ForEach(node, [&](std::string_view key, Node value) {
            // Once the error list is full the remaining keys are passed over.
            if (full || (full = errors_.Full())) return;
            // Used only by branches that add no objects; after a child is compiled this reference
            // may point to moved memory.
            PlanObject& o = plan_.objects[static_cast<size_t>(index)];
            if (key == "name" || key == "template" || key == "comment") return;
            if (key == "id") {
                std::string id;
                RegisterId(scope, file, value, {false, static_cast<uint32_t>(index)}, index, id);
                // The root of an instance keeps the id its template gave it; the id written here
                // is known through the scope instead.
                if (!instance) plan_.objects[static_cast<size_t>(index)].id = id;
                // With the id "door" on the instance, the template's "lock" can be named as
                // "door/lock" in this file.
                if (instance && !id.empty()) ExposeInstanceIds(scope, id, *instanced, instanceOf);
            } else if (key == "active") {
                if (value.is_bool()) {
                    o.active = value.get_bool().value_unsafe();
                } else {
                    Error(file, At(index) + "\"active\" must be true or false, got " + Describe(value));
                }
            } else if (key == "layer") {
                // The type is tested first because IntegerOf must not be given anything else. A
                // written 3.0 is a double and is refused.
                if (IsInteger(value) && IntegerOf(value) >= 0 && IntegerOf(value) <= 31) {
                    o.layer = static_cast<int>(IntegerOf(value));
                } else {
                    Error(file, At(index) + "\"layer\" must be a whole number from 0 to 31, got " + Describe(value));
                }
            } else if (key == "tag") {
                if (value.is_string()) {
                    o.tag = StringOf(value);
                } else {
                    Error(file, At(index) + "\"tag\" must be a string, got " + Describe(value));
                }
            } else if (key == "transform") {
                CompileTransform(value, index, file);
            } else if (key == "components") {
                if (!value.is_array()) {
                    Error(file, At(index) + "\"components\" must be a list, got " + Describe(value));
                    return;
                }
                size_t i = 0;
                // On an instance these are added to the template's own components. The position
                // counts within this list and names an entry whose type is not known yet.
                for (Node component : ArrayOf(value)) CompileComponent(component, i++, index, scope, file);
            } else if (key == "children") {
                if (!value.is_array()) {
                    Error(file, At(index) + "\"children\" must be a list, got " + Describe(value));
                    return;
                }
                for (Node child : ArrayOf(value)) {
                    if (errors_.Full()) break;
                    // The returned index is not needed: a child that failed has been reported, and
                    // its siblings are still compiled to find their faults too.
                    CompileObject(child, index, scope, file, depth + 1);
                }
            } else if (key == "overrides" && instance) {
                // Applied by InstanceTemplate, which needs the template's ids.
            } else {
                Error(file, At(index) + "unknown key " + Quote(key) +
                                " (an object has id, name, active, layer, tag, transform, components, children" +
                                (instance ? ", template, overrides" : ", or template") + ")");
            }
        });
        return index;
    }

    void CompileTransform(Node value, int32_t index, uint32_t file) {
        if (!value.is_object()) {
            Error(file, At(index) + "\"transform\" must be an object with position, rotation and scale, got " +
                            Describe(value));
            return;
        }
        PlainReadContext ctx;
        PlanObject& o = plan_.objects[static_cast<size_t>(index)];
        // Only the keys that are written change the object, so an instance keeps its template's
        // values for the others.
        ForEach(value, [&](std::string_view key, Node v) {
            bool ok = true;
            float f[4] = {0, 0, 0, 1};
            if (key == "position") {
                // The fast read fills `f` and assigns: [4, 5] gives (4, 5, 0), as the third number
                // stays 0. Any other form goes to the codec, which leaves its complaints in ctx.
                ok = FastFloats(v, f, 2, 3) ? (o.position = {f[0], f[1], f[2]}, true)
                                            : FieldCodec<Vec3>::Read(ToJson(v), o.position, ctx);
            } else if (key == "rotation") {
                if (FastFloats(v, f, 3, 4)) {
                    // Three numbers are Euler angles. Four are x, y, z, w and are brought to unit
                    // length: [0, 0, 0, 2] becomes (0, 0, 0, 1).
                    o.rotation = ArrayOf(v).size() == 3 ? Quat::Euler(f[0], f[1], f[2])
                                                                         : Quat{f[0], f[1], f[2], f[3]}.Normalized();
                } else {
                    ok = FieldCodec<Quat>::Read(ToJson(v), o.rotation, ctx);
                }
            } else if (key == "scale") {
                ok = FastFloats(v, f, 2, 3) ? (o.scale = {f[0], f[1], f[2]}, true)
                                            : FieldCodec<Vec3>::Read(ToJson(v), o.scale, ctx);
            } else {
                Error(file, At(index) + "unknown key " + Quote(key) + " in \"transform\" (expected position, rotation, scale)");
                return;
            }
            if (!ok) {
                for (const auto& e : ctx.errors) Error(file, At(index) + "transform " + std::string(key) + ": " + e);
                // Emptied so that a fault in the next key does not repeat this one.
                ctx.errors.clear();
            }
        });
    }

    void CompileComponent(Node node, size_t position, int32_t object, uint32_t scope, uint32_t file) {
        // Messages are built only when needed: this runs for every component of every file.
        auto at = [&] { return At(object) + "component " + std::to_string(position) + ": "; };
        if (!node.is_object()) {
            Error(file, at() + "expected {\"type\": \"...\", \"fields\": {...}}, got " + Describe(node));
            return;
        }
        // Looked up ahead of the walk, because "fields" may be written before "type" and cannot be
        // read without it.
        auto typeName = Find(node, "type");
        if (!typeName || !typeName->is_string()) {
            Error(file, at() + "\"type\" must name a registered component type");
            return;
        }
        std::string_view name = StringOf(*typeName);
        auto where = [&] { return At(object) + "component " + std::string(name) + ": "; };
        if (name == "Transform") {
            Error(file, where() + "every object has its Transform; set it through the object's \"transform\"");
            return;
        }
        const ComponentType* type = session_.FindType(name);
        if (!type) {
            Error(file, At(object) + "unknown component type " + Quote(name));
            return;
        }
        // Refused here, so the plan lists only components whose type has a function to create
        // them.
        if (!type->create) {
            Error(file, where() + "this type cannot be created (it is abstract or has no default constructor)");
            return;
        }
        // The component is added before its keys are read, since its id and its fields refer to it
        // by this index. A fault in a key leaves it in the list, but the plan is then dropped.
        uint32_t index = static_cast<uint32_t>(plan_.components.size());
        PlanComponent c;
        c.type = type;
        c.object = static_cast<uint32_t>(object);
        c.file = file;
        plan_.components.push_back(std::move(c));
        ForEach(node, [&](std::string_view key, Node value) {
            if (key == "type" || key == "comment") return;
            if (key == "id") {
                std::string id;
                RegisterId(scope, file, value, {true, index}, object, id);
                plan_.components[index].id = id;
            } else if (key == "enabled") {
                if (value.is_bool()) {
                    plan_.components[index].enabled = value.get_bool().value_unsafe();
                } else {
                    Error(file, where() + "\"enabled\" must be true or false, got " + Describe(value));
                }
            } else if (key == "fields") {
                AddFields(value, index, scope, file, where);
            } else {
                Error(file, where() + "unknown key " + Quote(key) + " (a component has type, id, enabled, fields)");
            }
        });
    }

    // `where` makes the start of a message ("object 'A': component B: ").
    template <class Where>
    void AddFields(Node fields, uint32_t component, uint32_t scope, uint32_t file, const Where& where) {
        if (!fields.is_object()) {
            Error(file, where() + "\"fields\" must be an object of field values, got " + Describe(fields));
            return;
        }
        // The type belongs to the registry, not to plan_, so this reference holds while the plan's
        // lists grow.
        const ComponentType& type = *plan_.components[component].type;
        ForEach(fields, [&](std::string_view key, Node value) {
            const FieldInfo* found = type.FindField(key);
            if (!found) {
                std::string names;
                // The message lists the names the type does have, inherited ones included, so a
                // misspelling is easy to spot.
                for (const auto& f : type.fields) names += (names.empty() ? "" : ", ") + f.name;
                Error(file, where() + type.name + " has no field " + Quote(key) +
                                (names.empty() ? " (it has no fields)" : " (its fields: " + names + ")"));
                return;
            }
            PlanField f;
            f.component = component;
            // The distance from the start of the list is the field's index: in a type with speed
            // and target, "target" is 1. Readers of the plan use it on the same type->fields.
            f.field = static_cast<uint32_t>(found - type.fields.data());
            // The scope where the value is written, not the one of the component: a reference in
            // an override means an id of the overriding file, even though the component came from
            // a template.
            f.scope = scope;
            f.file = file;
            // Plain values and references by id are kept ready to set; only the rest become Json
            // (what the codecs read).
            if (found->readTape) f.plain = found->readTape(value, *arena_);
            if (!f.plain) {
                if (std::string_view id; found->bindReference && IsPlainReference(value, id)) {
                    // The position this field will have after the push_back below, so nothing may
                    // be added to plan_.fields in between.
                    references_.push_back({plan_.fields.size(), id, value});
                } else {
                    // Both sides are kept as positions because both lists are still growing; Run
                    // turns them into pointers at the end.
                    ownValues_.emplace_back(plan_.fields.size(), values_.size());
                    values_.push_back(ToJson(value));
                }
            }
            plan_.fields.push_back(f);
        });
    }

    // {"ref": "<id>"} and nothing else.
    static bool IsPlainReference(Node value, std::string_view& id) {
        if (!value.is_object()) return false;
        simdjson::dom::object members = ObjectOf(value);
        // A reference with a second member, or written in another form, is left to the codec.
        if (members.size() != 1) return false;
        simdjson::dom::key_value_pair member = *members.begin();
        if (member.key != "ref" || !member.value.is_string()) return false;
        id = StringOf(member.value);
        return true;
    }

    // Once every id of the file is known: a reference to an id of the field's scope is kept as
    // its target; any other is left to the codec, which reports it as before.
    void ResolveReferences() {
        for (const PendingReference& r : references_) {
            PlanField& f = plan_.fields[r.field];
            const auto& ids = plan_.scopes[f.scope].ids;
            if (auto it = ids.find(r.id); it != ids.end()) {
                // The index counts in the list that the kind names. For a component it is the
                // place before sorting, which SortComponents brings up to date.
                f.reference.kind = it->second.component ? PlanReference::Kind::component : PlanReference::Kind::object;
                f.reference.index = it->second.index;
            } else {
                // The value becomes an ordinary Json one, and Run sets its pointer with the
                // others.
                ownValues_.emplace_back(r.field, values_.size());
                values_.push_back(ToJson(r.value));
            }
        }
        references_.clear();
    }

    // ---- templates --------------------------------------------------------------------------

    const CompileResult* LoadTemplate(const std::string& path, uint32_t file, int32_t parent) {
        auto where = [&] { return parent >= 0 ? At(parent) : std::string(); };
        // The stack holds the templates whose compilation has not ended, so meeting one again
        // means a ring. If a.json instances b.json and that instances a.json, the message shows
        // "a.json -> b.json -> a.json".
        if (std::find(session_.stack.begin(), session_.stack.end(), path) != session_.stack.end()) {
            std::string chain;
            for (const auto& p : session_.stack) chain += p + " -> ";
            Error(file, where() + "the template " + Quote(path) + " instances itself (" + chain + path + ")");
            return nullptr;
        }
        if (session_.stack.size() >= MAX_TEMPLATE_DEPTH) {
            Error(file, where() + "templates are nested more than " + std::to_string(MAX_TEMPLATE_DEPTH) + " deep at " + Quote(path));
            return nullptr;
        }
        auto known = session_.templates.find(path);
        if (known == session_.templates.end()) {
            // This may compile further templates and add them to the same map, so `known` is set
            // anew from emplace. A result with errors is kept as well, and the file is not
            // compiled again in this session.
            Compiled compiled = CompileFileIn(session_, session_.contentFolder / path, path, FileKind::objectTemplate);
            known = session_.templates.emplace(path, std::move(compiled)).first;
        }
        // Passes the template's stamps, with those of the templates inside it, on to the file that
        // uses it. The list repeats them when a template is instanced more than once.
        files.insert(files.end(), known->second.files.begin(), known->second.files.end());
        // Entries of an unordered_map do not move when it grows, so the pointer holds while more
        // templates are added.
        return &known->second.result;
    }

    // An index in the template's plan plus the matching offset gives the index in this plan.
    // `object` is the template's root and also the object offset, because the root is the first
    // object copied.
    struct Appended {
        int32_t object = -1;
        size_t componentOffset = 0, scopeOffset = 0;
    };

    // Expands the template under `parent`; returns the template's plan (null on errors) and
    // where its objects landed. The entry's own name, transform and so on are applied after.
    const ScenePlan* InstanceTemplate(Node node, Node templ, int32_t parent, uint32_t scope,
                                      uint32_t file, Appended& root) {
        std::string site = parent >= 0 ? At(parent) : std::string();
        if (!templ.is_string()) {
            Error(file, site + "\"template\" must be the content path of a template file, got " + Describe(templ));
            return nullptr;
        }
        const std::string path(StringOf(templ));
        // Tested before the path is joined to the content folder, which an absolute path or a ".."
        // could leave.
        if (std::string why = CheckContentPath(path); !why.empty()) {
            Error(file, site + "the template path " + Quote(path) + " " + why);
            return nullptr;
        }
        const CompileResult* loaded = LoadTemplate(path, file, parent);
        if (!loaded) return nullptr;
        if (!loaded->plan) {
            for (const auto& e : loaded->errors) errors_.Add(e);
            Error(file, site + "the template " + Quote(path) + " could not be loaded (see above)");
            return nullptr;
        }
        const ScenePlan& t = *loaded->plan;
        // From here on the instance's objects exist in plan_, so the messages below can give the
        // path of its root.
        root = Append(loaded->plan, parent);
        if (auto overrides = Find(node, "overrides")) {
            if (!overrides->is_object()) {
                Error(file, At(root.object) + "\"overrides\" must map component ids of the template to field values, got " +
                                Describe(*overrides));
            } else {
                ForEach(*overrides, [&](std::string_view key, Node value) {
                    // These are the template's own ids, which include names such as "door/lock"
                    // for an instance inside it, so an override can reach a nested component too.
                    const auto& ids = t.scopes[0].ids;
                    auto target = ids.find(key);
                    if (target == ids.end() || !target->second.component) {
                        Error(file, At(root.object) + "overrides: the template " + Quote(path) +
                                        (target == ids.end() ? " has no id " : " gives the id to an object, not a component: ") +
                                        Quote(key) + " (give the component an \"id\" in the template)");
                        return;
                    }
                    // With 10 components present before the copy, the template's component 2 is
                    // now 12. This relies on the components not being sorted before Finalize.
                    uint32_t component = static_cast<uint32_t>(root.componentOffset) + target->second.index;
                    // Appended behind the template's fields, with the scope and file of the entry
                    // that overrides.
                    AddFields(value, component, scope, file, [&] {
                        return At(static_cast<int32_t>(plan_.components[component].object)) + "overrides " + Quote(key) + ": ";
                    });
                });
            }
        }
        return &t;
    }

    // Copies a finished template plan to the end of this one and shifts its indices. The source
    // may be shared with the cache and other instances, so the loops change copies and leave it as
    // it is.
    Appended Append(const std::shared_ptr<const ScenePlan>& tp, int32_t parent) {
        const ScenePlan& t = *tp;
        Appended a;
        size_t objectOffset = plan_.objects.size();
        a.object = static_cast<int32_t>(objectOffset);
        a.componentOffset = plan_.components.size();
        a.scopeOffset = plan_.scopes.size();
        std::vector<uint32_t> fileMap;
        // Maps the template's file numbers to this plan's. Labels are matched by text, so a
        // template instanced many times adds its label once.
        for (const auto& label : t.files) {
            auto it = std::find(plan_.files.begin(), plan_.files.end(), label);
            if (it == plan_.files.end()) it = plan_.files.insert(plan_.files.end(), label);
            fileMap.push_back(static_cast<uint32_t>(it - plan_.files.begin()));
        }
        for (PlanObject o : t.objects) {
            // With 5 objects already present, the template's object 2 with parent 0 becomes object
            // 7 with parent 5. The root, whose parent is -1, is hung under `parent`, or stays a
            // root if that is -1.
            o.parent = o.parent < 0 ? parent : o.parent + static_cast<int32_t>(objectOffset);
            o.file = fileMap[o.file];
            plan_.objects.push_back(std::move(o));
        }
        for (PlanComponent c : t.components) {
            c.object += static_cast<uint32_t>(objectOffset);
            c.file = fileMap[c.file];
            plan_.components.push_back(std::move(c));
        }
        // The value and plain pointers are copied unchanged; they still point into storage that
        // the template's plan owns.
        for (PlanField f : t.fields) {
            f.component += static_cast<uint32_t>(a.componentOffset);
            f.scope += static_cast<uint32_t>(a.scopeOffset);
            f.file = fileMap[f.file];
            // The template's references were resolved when it was compiled, so only their index
            // needs shifting, each by the offset of its own list.
            if (f.reference.kind == PlanReference::Kind::object) f.reference.index += static_cast<uint32_t>(objectOffset);
            if (f.reference.kind == PlanReference::Kind::component) {
                f.reference.index += static_cast<uint32_t>(a.componentOffset);
            }
            plan_.fields.push_back(f);
        }
        // The scopes come along because the copied fields name them: a field of the template keeps
        // looking up ids among the template's own.
        for (const PlanScope& s : t.scopes) {
            PlanScope copy;
            copy.file = fileMap[s.file];
            copy.ids.reserve(s.ids.size());
            for (const auto& [id, target] : s.ids) {
                copy.ids.emplace(id, Offset(target, objectOffset, a.componentOffset));
            }
            plan_.scopes.push_back(std::move(copy));
        }
        // Keeps the template's values alive for as long as this plan has fields pointing at them.
        plan_.templates.push_back(tp);
        return a;
    }

    static PlanTarget Offset(PlanTarget t, size_t objects, size_t components) {
        // Objects and components are counted apart, so the target's kind decides which offset
        // applies.
        t.index += static_cast<uint32_t>(t.component ? components : objects);
        return t;
    }

    // "instance/inner" for every id of the template just instanced.
    void ExposeInstanceIds(uint32_t scope, const std::string& instanceId, const ScenePlan& t, const Appended& at) {
        for (const auto& [id, target] : t.scopes[0].ids) {
            // Names from deeper instances grow by one part at each level: "door/lock" under the
            // instance "room" becomes "room/door/lock". The object offset is the root's index.
            plan_.scopes[scope].ids.emplace(instanceId + "/" + id,
                                            Offset(target, static_cast<size_t>(at.object), at.componentOffset));
        }
    }

    // Components grouped by object and fields by component, keeping file order within each.
    void Finalize() {
        // Files without templates come out in order already.
        auto byObject = [&](const PlanComponent& a, const PlanComponent& b) { return a.object < b.object; };
        auto byComponent = [](const PlanField& a, const PlanField& b) { return a.component < b.component; };
        // Components added on an instance come after those of the template's children: owners 0, 1
        // and then 0 again. This must run before the fields are sorted, since it renumbers the
        // component each field belongs to.
        if (!std::is_sorted(plan_.components.begin(), plan_.components.end(), byObject)) SortComponents();
        if (!std::is_sorted(plan_.fields.begin(), plan_.fields.end(), byComponent)) {
            // Stable, so fields of one component keep their order, with an override after the
            // template's own value.
            std::stable_sort(plan_.fields.begin(), plan_.fields.end(), byComponent);
        }
        // Objects copied from a template still carry the counts of their own plan.
        for (auto& o : plan_.objects) o.componentCount = 0;
        // Walking backwards leaves the lowest index in firstComponent. For owners 0, 0, 2, object
        // 0 is given 1 and then 0, and ends with first 0 and count 2. An object without components
        // has count 0, and its firstComponent means nothing.
        for (size_t i = plan_.components.size(); i-- > 0;) {
            PlanObject& o = plan_.objects[plan_.components[i].object];
            o.firstComponent = static_cast<uint32_t>(i);
            ++o.componentCount;
        }
        for (auto& c : plan_.components) c.fieldCount = 0;
        // The same walk for fields; it gives the ranges that PlannedComponent reads by firstField
        // and fieldCount.
        for (size_t i = plan_.fields.size(); i-- > 0;) {
            PlanComponent& c = plan_.components[plan_.fields[i].component];
            c.firstField = static_cast<uint32_t>(i);
            ++c.fieldCount;
        }
    }

    void SortComponents() {
        // Sorts indices rather than the components, because the old places are needed to renumber
        // what points at them. For owners 1, 2, 0 the order is 2, 0, 1.
        std::vector<uint32_t> order(plan_.components.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return plan_.components[a].object < plan_.components[b].object;
        });
        std::vector<uint32_t> newIndex(order.size());
        std::vector<PlanComponent> components;
        components.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            // The inverse of `order`, from old place to new: for the order 2, 0, 1 it holds 1, 2,
            // 0.
            newIndex[order[i]] = static_cast<uint32_t>(i);
            components.push_back(std::move(plan_.components[order[i]]));
        }
        plan_.components = std::move(components);
        // Component indices are stored in a field's owner, in references and in the scopes' ids,
        // and all three must follow the move. Indices of objects stay as they are, since objects
        // are not reordered.
        for (auto& f : plan_.fields) {
            f.component = newIndex[f.component];
            if (f.reference.kind == PlanReference::Kind::component) f.reference.index = newIndex[f.reference.index];
        }
        for (auto& s : plan_.scopes) {
            for (auto& [id, target] : s.ids) {
                if (target.component) target.index = newIndex[target.index];
            }
        }
    }

    FileKind kind_;
    // Shared with the compilers of the templates, and must outlive this one.
    Session& session_;
    ScenePlan plan_;
    ErrorList errors_;
    // This file's field values, and which field (by its place in plan_.fields) reads which.
    std::shared_ptr<Json> valueDocument_ = std::make_shared<Json>(Json::array());
    // Refers to the array inside valueDocument_, so it must be declared after it. It still refers
    // to that array once Run has moved the pointer into the plan.
    Json::array_t& values_ = valueDocument_->get_ref<Json::array_t&>();
    // First the field's place, then the place of its value in values_.
    std::vector<std::pair<size_t, size_t>> ownValues_;
    std::shared_ptr<ValueArena> arena_ = std::make_shared<ValueArena>();
    struct PendingReference {
        size_t field;         // in plan_.fields
        std::string_view id;  // on the parser's tape, alive for the whole compilation
        Node value;
    };
    std::vector<PendingReference> references_;
};

// The fast parser's tape is walked as it is; text it refuses goes to the positioned reader,
// which says where the fault is, or reads what the fast parser does not (its output then goes
// the fast way).
Compiled CompileText(std::string_view text, std::string label, FileKind kind, Session& session) {
    Compiled out;
    std::optional<FastDocument> document;
    document.emplace(text, MAX_JSON_DEPTH);
    if (!document->ok()) {
        std::string fault;
        auto slow = ReadDocument(text, label, fault);
        if (!slow) {
            out.result.errors.push_back(std::move(fault));
            return out;
        }
        // Written out again as ordinary JSON, so that one walk over the fast parser's tree serves
        // both ways of reading.
        const std::string again = slow->dump();
        document.emplace(again, MAX_JSON_DEPTH);
        if (!document->ok()) {
            out.result.errors.push_back(label + ": the file could not be read as JSON");
            return out;
        }
    }
    // The compiler keeps nodes and string views that point into the document, so the document must
    // live until Run has returned.
    Compiler compiler(std::move(label), kind, session);
    out.result = compiler.Run(document->root());
    // Taken after a failed run too, so the caller has the stamps of the templates that were
    // reached.
    out.files = std::move(compiler.files);
    return out;
}

// Every file goes through here: the cache first, then reading, parsing and compiling.
Compiled CompileFileIn(Session& session, const fs::path& file, const std::string& label, FileKind kind) {
    std::string key = PlanCacheKey(file, kind, session.contentFolder);
    // A cached plan comes with the stamps of its files, which an outer compilation still needs for
    // its own list.
    if (const CachedPlan* cached = FindCachedPlan(key, label)) return {{cached->plan, {}}, cached->files};
    Compiled out;
    std::error_code ec;
    // The error_code form reports a failure as false instead of throwing.
    if (!fs::exists(file, ec)) {
        out.result.errors.push_back(label + (kind == FileKind::scene ? ": the scene" : ": the template") +
                                    " file does not exist (looked for " + file.string() + ")");
        return out;
    }
    if (!fs::is_regular_file(file, ec)) {
        out.result.errors.push_back(label + ": not a file (" + file.string() + ")");
        return out;
    }
    FileStamp stamp;
    // Stamped before the text is read: if the file changes in between, new text gets the older
    // stamp, rather than old text getting a newer one.
    bool stamped = Stamp(file, stamp);
    auto text = ReadFileText(file);
    if (!text) {
        out.result.errors.push_back(label + ": " + text.Error());
        return out;
    }
    // Only templates go on the stack, as LoadTemplate searches it for rings. The push and the pop
    // must stay paired around the compilation, or a later use of the template would be taken for
    // one.
    if (kind == FileKind::objectTemplate) session.stack.push_back(label);
    out = CompileText(text.Value(), label, kind, session);
    if (kind == FileKind::objectTemplate) session.stack.pop_back();
    if (stamped) out.files.push_back(stamp);
    // Only a plan without errors whose file could be stamped is kept; a faulty file is read again
    // by the next session that asks for it.
    if (out.result.plan && stamped) CachePlan(key, CachedPlan{out.result.plan, out.files, label});
    return out;
}

}  // namespace

// Returns the reason as the end of a sentence that starts with the path, or an empty string when
// the path is accepted. It looks at the text alone, not at the disk.
std::string CheckContentPath(std::string_view path) {
    if (path.empty()) return "is empty";
    if (path.find('\0') != std::string_view::npos) return "contains a NUL byte";
    fs::path p(path);
    // The second test is for Windows, where a path such as "/scenes" has no drive and does not
    // count as absolute.
    if (p.is_absolute() || path.front() == '/') return "must be relative to the content folder";
    for (const auto& part : p) {
        // Whole parts are compared, so "a..b/c" passes while "a/../b" is refused.
        if (part == "..") return "must not contain \"..\"";
    }
    return {};
}

CompileResult CompileText(std::string_view text, std::string label, FileKind kind, const fs::path& contentFolder) {
    // The session lasts for this call, so templates are reused within one compilation. The given
    // text is not cached itself, but the templates it names go through the cache.
    Session session;
    session.contentFolder = contentFolder;
    return CompileText(text, std::move(label), kind, session).result;
}

CompileResult CompileFile(const fs::path& file, std::string label, FileKind kind, const fs::path& contentFolder) {
    Session session;
    session.contentFolder = contentFolder;
    return CompileFileIn(session, file, label, kind).result;
}

CompileResult CompileTemplate(std::string_view contentPath, const fs::path& contentFolder) {
    if (std::string why = CheckContentPath(contentPath); !why.empty()) {
        return {nullptr, {"the template path " + Quote(contentPath) + " " + why}};
    }
    // The content path serves as the label, which is also the name the stack uses to notice a
    // template that instances itself.
    return CompileFile(contentFolder / contentPath, std::string(contentPath), FileKind::objectTemplate, contentFolder);
}

}  // namespace Engine::detail
