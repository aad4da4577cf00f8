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

constexpr int MAX_HIERARCHY_DEPTH = 100;
constexpr int MAX_TEMPLATE_DEPTH = 16;

// A compiled file and the files it was made from.
struct Compiled {
    CompileResult result;
    std::vector<FileStamp> files;
};

// One compilation, with the templates it pulls in. Templates already compiled in this session
// are reused, so a bad template instanced fifty times reports its errors once.
struct Session {
    fs::path contentFolder;
    std::vector<std::string> stack;  // template paths being compiled, for cycles
    std::unordered_map<std::string, Compiled> templates;
};

Compiled CompileDocument(std::shared_ptr<const Json> document, std::string label, FileKind kind, Session& session);
Compiled CompileFileIn(Session& session, const fs::path& file, const std::string& label, FileKind kind);

class Compiler {
public:
    Compiler(std::string label, FileKind kind, Session& session) : kind_(kind), session_(session) {
        plan_.files.push_back(std::move(label));
        plan_.scopes.emplace_back();
        plan_.contentFolder = session.contentFolder;
    }

    // The template files this compilation expanded, for the cache.
    std::vector<FileStamp> files;

    CompileResult Run(std::shared_ptr<const Json> document) {
        plan_.documents.push_back(document);
        const Json& root = *document;
        if (kind_ == FileKind::scene) {
            CompileScene(root);
        } else {
            CompileObject(root, -1, 0, 0, 0);
            if (!plan_.objects.empty() && plan_.objects[0].parent != -1) Error(0, "the template has no root object");
        }
        CompileResult result;
        if (!errors_.Empty()) {
            result.errors = errors_.Take();
            return result;
        }
        Finalize();
        result.plan = std::make_shared<const ScenePlan>(std::move(plan_));
        return result;
    }

private:
    const std::string& File(uint32_t file) const { return plan_.files[file]; }

    void Error(uint32_t file, const std::string& message) { errors_.Add(File(file) + ": " + message); }

    std::string ObjectPath(int32_t index) const {
        std::string path;
        for (int32_t i = index; i >= 0; i = plan_.objects[static_cast<size_t>(i)].parent) {
            path = plan_.objects[static_cast<size_t>(i)].name + (path.empty() ? "" : "/" + path);
        }
        return path;
    }
    std::string At(int32_t object) const { return "object " + Quote(ObjectPath(object)) + ": "; }

    void CompileScene(const Json& root) {
        if (!root.is_object()) {
            Error(0, "a scene file holds one JSON object with an \"objects\" list, not " + Describe(root));
            return;
        }
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            if (key == "objects" || key == "comment") continue;
            if (key == "format") {
                if (!it->is_number_integer() || it->get<long long>() != 1) {
                    Error(0, "\"format\" must be 1 (the only version of the scene format), got " + Describe(*it));
                }
                continue;
            }
            Error(0, "unknown key " + Quote(key) + " at the top of the scene (expected \"objects\", \"format\", \"comment\")");
        }
        auto objects = root.find("objects");
        if (objects == root.end()) {
            Error(0, "the scene has no \"objects\" list");
            return;
        }
        if (!objects->is_array()) {
            Error(0, "\"objects\" must be a list of objects, got " + Describe(*objects));
            return;
        }
        for (const Json& node : *objects) {
            if (errors_.Full()) return;
            CompileObject(node, -1, 0, 0, 0);
        }
    }

    void RegisterId(uint32_t scope, uint32_t file, const Json& value, PlanTarget target, int32_t object,
                    std::string& storeIn) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            Error(file, At(object) + "\"id\" must be a non-empty string, got " + Describe(value));
            return;
        }
        const std::string& id = value.get_ref<const std::string&>();
        if (id.find('/') != std::string::npos) {
            Error(file, At(object) + "the id " + Quote(id) +
                            " contains '/', which is kept for ids inside template instances (\"instance/inner\")");
            return;
        }
        auto [it, inserted] = plan_.scopes[scope].ids.emplace(id, target);
        if (!inserted) {
            Error(file, At(object) + "the id " + Quote(id) + " is used twice in this file (first by " +
                            Describe(it->second) + ")");
            return;
        }
        storeIn = id;
    }

    std::string Describe(const PlanTarget& t) const {
        if (!t.component) return "object " + Quote(ObjectPath(static_cast<int32_t>(t.index)));
        const PlanComponent& c = plan_.components[t.index];
        return "a " + c.type->name + " on " + Quote(ObjectPath(static_cast<int32_t>(c.object)));
    }
    static std::string Describe(const Json& v) { return Engine::Describe(v); }

    // Returns the new object's index, or -1 when the entry could not be used at all.
    int32_t CompileObject(const Json& node, int32_t parent, uint32_t scope, uint32_t file, int depth) {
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
        auto templ = node.find("template");
        int32_t index;
        Appended instanceOf;
        const ScenePlan* instanced = nullptr;
        if (templ != node.end()) {
            instanced = InstanceTemplate(node, *templ, parent, scope, file, instanceOf);
            if (!instanced) return -1;
            index = instanceOf.object;
        } else {
            index = static_cast<int32_t>(plan_.objects.size());
            PlanObject o;
            o.parent = parent;
            o.file = file;
            o.name = "GameObject";
            plan_.objects.push_back(std::move(o));
        }
        const bool instance = templ != node.end();
        // The name first, so every later message names the object as the author does.
        if (auto name = node.find("name"); name != node.end()) {
            if (name->is_string()) {
                plan_.objects[static_cast<size_t>(index)].name = name->get<std::string>();
            } else {
                Error(file, At(index) + "\"name\" must be a string, got " + Describe(*name));
            }
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (errors_.Full()) break;
            std::string_view key = it.key();
            const Json& value = *it;
            PlanObject& o = plan_.objects[static_cast<size_t>(index)];
            if (key == "name" || key == "template" || key == "comment") continue;
            if (key == "id") {
                std::string id;
                RegisterId(scope, file, value, {false, static_cast<uint32_t>(index)}, index, id);
                if (!instance) plan_.objects[static_cast<size_t>(index)].id = id;
                if (instance && !id.empty()) ExposeInstanceIds(scope, id, *instanced, instanceOf);
            } else if (key == "active") {
                if (value.is_boolean()) {
                    o.active = value.get<bool>();
                } else {
                    Error(file, At(index) + "\"active\" must be true or false, got " + Describe(value));
                }
            } else if (key == "layer") {
                if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 31) {
                    o.layer = value.get<int>();
                } else {
                    Error(file, At(index) + "\"layer\" must be a whole number from 0 to 31, got " + Describe(value));
                }
            } else if (key == "tag") {
                if (value.is_string()) {
                    o.tag = value.get<std::string>();
                } else {
                    Error(file, At(index) + "\"tag\" must be a string, got " + Describe(value));
                }
            } else if (key == "transform") {
                CompileTransform(value, index, file);
            } else if (key == "components") {
                if (!value.is_array()) {
                    Error(file, At(index) + "\"components\" must be a list, got " + Describe(value));
                    continue;
                }
                for (size_t i = 0; i < value.size(); ++i) CompileComponent(value[i], i, index, scope, file);
            } else if (key == "children") {
                if (!value.is_array()) {
                    Error(file, At(index) + "\"children\" must be a list, got " + Describe(value));
                    continue;
                }
                for (const Json& child : value) {
                    if (errors_.Full()) break;
                    CompileObject(child, index, scope, file, depth + 1);
                }
            } else if (key == "overrides" && instance) {
                // Applied by InstanceTemplate, which needs the template's ids.
            } else {
                Error(file, At(index) + "unknown key " + Quote(key) +
                                " (an object has id, name, active, layer, tag, transform, components, children" +
                                (instance ? ", template, overrides" : ", or template") + ")");
            }
        }
        return index;
    }

    void CompileTransform(const Json& value, int32_t index, uint32_t file) {
        if (!value.is_object()) {
            Error(file, At(index) + "\"transform\" must be an object with position, rotation and scale, got " +
                            Describe(value));
            return;
        }
        PlainReadContext ctx;
        PlanObject& o = plan_.objects[static_cast<size_t>(index)];
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& key = it.key();
            bool ok = true;
            if (key == "position") {
                ok = FieldCodec<Vec3>::Read(*it, o.position, ctx);
            } else if (key == "rotation") {
                ok = FieldCodec<Quat>::Read(*it, o.rotation, ctx);
            } else if (key == "scale") {
                ok = FieldCodec<Vec3>::Read(*it, o.scale, ctx);
            } else {
                Error(file, At(index) + "unknown key " + Quote(key) + " in \"transform\" (expected position, rotation, scale)");
                continue;
            }
            if (!ok) {
                for (const auto& e : ctx.errors) Error(file, At(index) + "transform " + key + ": " + e);
                ctx.errors.clear();
            }
        }
    }

    void CompileComponent(const Json& node, size_t position, int32_t object, uint32_t scope, uint32_t file) {
        // Messages are built only when needed: this runs for every component of every file.
        auto at = [&] { return At(object) + "component " + std::to_string(position) + ": "; };
        if (!node.is_object()) {
            Error(file, at() + "expected {\"type\": \"...\", \"fields\": {...}}, got " + Describe(node));
            return;
        }
        auto typeName = node.find("type");
        if (typeName == node.end() || !typeName->is_string()) {
            Error(file, at() + "\"type\" must name a registered component type");
            return;
        }
        const std::string& name = typeName->get_ref<const std::string&>();
        auto where = [&] { return At(object) + "component " + name + ": "; };
        if (name == "Transform") {
            Error(file, where() + "every object has its Transform; set it through the object's \"transform\"");
            return;
        }
        const ComponentType* type = ComponentRegistry::Instance().Find(name);
        if (!type) {
            Error(file, At(object) + "unknown component type " + Quote(name));
            return;
        }
        if (!type->create) {
            Error(file, where() + "this type cannot be created (it is abstract or has no default constructor)");
            return;
        }
        uint32_t index = static_cast<uint32_t>(plan_.components.size());
        PlanComponent c;
        c.type = type;
        c.object = static_cast<uint32_t>(object);
        c.file = file;
        plan_.components.push_back(std::move(c));
        for (auto it = node.begin(); it != node.end(); ++it) {
            std::string_view key = it.key();
            if (key == "type" || key == "comment") continue;
            if (key == "id") {
                std::string id;
                RegisterId(scope, file, *it, {true, index}, object, id);
                plan_.components[index].id = id;
            } else if (key == "enabled") {
                if (it->is_boolean()) {
                    plan_.components[index].enabled = it->get<bool>();
                } else {
                    Error(file, where() + "\"enabled\" must be true or false, got " + Describe(*it));
                }
            } else if (key == "fields") {
                AddFields(*it, index, scope, file, where);
            } else {
                Error(file, where() + "unknown key " + Quote(key) + " (a component has type, id, enabled, fields)");
            }
        }
    }

    // `where` makes the start of a message ("object 'A': component B: ").
    template <class Where>
    void AddFields(const Json& fields, uint32_t component, uint32_t scope, uint32_t file, const Where& where) {
        if (!fields.is_object()) {
            Error(file, where() + "\"fields\" must be an object of field values, got " + Describe(fields));
            return;
        }
        const ComponentType& type = *plan_.components[component].type;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& key = it.key();
            auto found = std::find_if(type.fields.begin(), type.fields.end(), [&](const FieldInfo& f) { return f.name == key; });
            if (found == type.fields.end()) {
                std::string names;
                for (const auto& f : type.fields) names += (names.empty() ? "" : ", ") + f.name;
                Error(file, where() + type.name + " has no field " + Quote(key) +
                                (names.empty() ? " (it has no fields)" : " (its fields: " + names + ")"));
                continue;
            }
            PlanField f;
            f.component = component;
            f.field = static_cast<uint32_t>(found - type.fields.begin());
            f.scope = scope;
            f.file = file;
            f.value = &*it;
            plan_.fields.push_back(f);
        }
    }

    // ---- templates --------------------------------------------------------------------------

    const CompileResult* LoadTemplate(const std::string& path, uint32_t file, int32_t parent) {
        auto where = [&] { return parent >= 0 ? At(parent) : std::string(); };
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
            Compiled compiled = CompileFileIn(session_, session_.contentFolder / path, path, FileKind::objectTemplate);
            known = session_.templates.emplace(path, std::move(compiled)).first;
        }
        files.insert(files.end(), known->second.files.begin(), known->second.files.end());
        return &known->second.result;
    }

    struct Appended {
        int32_t object = -1;
        size_t componentOffset = 0, scopeOffset = 0;
    };

    // Expands the template under `parent`; returns the template's plan (null on errors) and
    // where its objects landed. The entry's own name, transform and so on are applied after.
    const ScenePlan* InstanceTemplate(const Json& node, const Json& templ, int32_t parent, uint32_t scope,
                                      uint32_t file, Appended& root) {
        std::string site = parent >= 0 ? At(parent) : std::string();
        if (!templ.is_string()) {
            Error(file, site + "\"template\" must be the content path of a template file, got " + Describe(templ));
            return nullptr;
        }
        const std::string& path = templ.get_ref<const std::string&>();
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
        root = Append(loaded->plan, parent);
        if (auto overrides = node.find("overrides"); overrides != node.end()) {
            if (!overrides->is_object()) {
                Error(file, At(root.object) + "\"overrides\" must map component ids of the template to field values, got " +
                                Describe(*overrides));
            } else {
                for (auto it = overrides->begin(); it != overrides->end(); ++it) {
                    const auto& ids = t.scopes[0].ids;
                    auto target = ids.find(it.key());
                    if (target == ids.end() || !target->second.component) {
                        Error(file, At(root.object) + "overrides: the template " + Quote(path) +
                                        (target == ids.end() ? " has no id " : " gives the id to an object, not a component: ") +
                                        Quote(it.key()) + " (give the component an \"id\" in the template)");
                        continue;
                    }
                    uint32_t component = static_cast<uint32_t>(root.componentOffset) + target->second.index;
                    AddFields(*it, component, scope, file, [&] {
                        return At(static_cast<int32_t>(plan_.components[component].object)) + "overrides " + Quote(it.key()) + ": ";
                    });
                }
            }
        }
        return &t;
    }

    Appended Append(const std::shared_ptr<const ScenePlan>& tp, int32_t parent) {
        const ScenePlan& t = *tp;
        Appended a;
        size_t objectOffset = plan_.objects.size();
        a.object = static_cast<int32_t>(objectOffset);
        a.componentOffset = plan_.components.size();
        a.scopeOffset = plan_.scopes.size();
        std::vector<uint32_t> fileMap;
        for (const auto& label : t.files) {
            auto it = std::find(plan_.files.begin(), plan_.files.end(), label);
            if (it == plan_.files.end()) it = plan_.files.insert(plan_.files.end(), label);
            fileMap.push_back(static_cast<uint32_t>(it - plan_.files.begin()));
        }
        for (PlanObject o : t.objects) {
            o.parent = o.parent < 0 ? parent : o.parent + static_cast<int32_t>(objectOffset);
            o.file = fileMap[o.file];
            plan_.objects.push_back(std::move(o));
        }
        for (PlanComponent c : t.components) {
            c.object += static_cast<uint32_t>(objectOffset);
            c.file = fileMap[c.file];
            plan_.components.push_back(std::move(c));
        }
        for (PlanField f : t.fields) {
            f.component += static_cast<uint32_t>(a.componentOffset);
            f.scope += static_cast<uint32_t>(a.scopeOffset);
            f.file = fileMap[f.file];
            plan_.fields.push_back(f);
        }
        for (const PlanScope& s : t.scopes) {
            PlanScope copy;
            copy.file = fileMap[s.file];
            copy.ids.reserve(s.ids.size());
            for (const auto& [id, target] : s.ids) {
                copy.ids.emplace(id, Offset(target, objectOffset, a.componentOffset));
            }
            plan_.scopes.push_back(std::move(copy));
        }
        plan_.templates.push_back(tp);
        return a;
    }

    static PlanTarget Offset(PlanTarget t, size_t objects, size_t components) {
        t.index += static_cast<uint32_t>(t.component ? components : objects);
        return t;
    }

    // "instance/inner" for every id of the template just instanced.
    void ExposeInstanceIds(uint32_t scope, const std::string& instanceId, const ScenePlan& t, const Appended& at) {
        for (const auto& [id, target] : t.scopes[0].ids) {
            plan_.scopes[scope].ids.emplace(instanceId + "/" + id,
                                            Offset(target, static_cast<size_t>(at.object), at.componentOffset));
        }
    }

    // Components grouped by object and fields by component, keeping file order within each.
    void Finalize() {
        // Files without templates come out in order already.
        auto byObject = [&](const PlanComponent& a, const PlanComponent& b) { return a.object < b.object; };
        auto byComponent = [](const PlanField& a, const PlanField& b) { return a.component < b.component; };
        if (!std::is_sorted(plan_.components.begin(), plan_.components.end(), byObject)) SortComponents();
        if (!std::is_sorted(plan_.fields.begin(), plan_.fields.end(), byComponent)) {
            std::stable_sort(plan_.fields.begin(), plan_.fields.end(), byComponent);
        }
        for (auto& o : plan_.objects) o.componentCount = 0;
        for (size_t i = plan_.components.size(); i-- > 0;) {
            PlanObject& o = plan_.objects[plan_.components[i].object];
            o.firstComponent = static_cast<uint32_t>(i);
            ++o.componentCount;
        }
        for (auto& c : plan_.components) c.fieldCount = 0;
        for (size_t i = plan_.fields.size(); i-- > 0;) {
            PlanComponent& c = plan_.components[plan_.fields[i].component];
            c.firstField = static_cast<uint32_t>(i);
            ++c.fieldCount;
        }
    }

    void SortComponents() {
        std::vector<uint32_t> order(plan_.components.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return plan_.components[a].object < plan_.components[b].object;
        });
        std::vector<uint32_t> newIndex(order.size());
        std::vector<PlanComponent> components;
        components.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            newIndex[order[i]] = static_cast<uint32_t>(i);
            components.push_back(std::move(plan_.components[order[i]]));
        }
        plan_.components = std::move(components);
        for (auto& f : plan_.fields) f.component = newIndex[f.component];
        for (auto& s : plan_.scopes) {
            for (auto& [id, target] : s.ids) {
                if (target.component) target.index = newIndex[target.index];
            }
        }
    }

    FileKind kind_;
    Session& session_;
    ScenePlan plan_;
    ErrorList errors_;
};

Compiled CompileDocument(std::shared_ptr<const Json> document, std::string label, FileKind kind, Session& session) {
    Compiler compiler(std::move(label), kind, session);
    Compiled out;
    out.result = compiler.Run(std::move(document));
    out.files = std::move(compiler.files);
    return out;
}

// Every file goes through here: the cache first, then reading, parsing and compiling.
Compiled CompileFileIn(Session& session, const fs::path& file, const std::string& label, FileKind kind) {
    std::string key = PlanCacheKey(file, kind, session.contentFolder);
    if (const CachedPlan* cached = FindCachedPlan(key, label)) return {{cached->plan, {}}, cached->files};
    Compiled out;
    std::error_code ec;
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
    bool stamped = Stamp(file, stamp);
    auto text = ReadFileText(file);
    if (!text) {
        out.result.errors.push_back(label + ": " + text.Error());
        return out;
    }
    std::string fault;
    auto document = ReadDocument(text.Value(), label, fault);
    if (!document) {
        out.result.errors.push_back(std::move(fault));
        return out;
    }
    if (kind == FileKind::objectTemplate) session.stack.push_back(label);
    out = CompileDocument(std::move(document), label, kind, session);
    if (kind == FileKind::objectTemplate) session.stack.pop_back();
    if (stamped) out.files.push_back(stamp);
    if (out.result.plan && stamped) CachePlan(key, CachedPlan{out.result.plan, out.files, label});
    return out;
}

}  // namespace

std::string CheckContentPath(std::string_view path) {
    if (path.empty()) return "is empty";
    if (path.find('\0') != std::string_view::npos) return "contains a NUL byte";
    fs::path p(path);
    if (p.is_absolute() || path.front() == '/') return "must be relative to the content folder";
    for (const auto& part : p) {
        if (part == "..") return "must not contain \"..\"";
    }
    return {};
}

CompileResult CompileJson(std::shared_ptr<const Json> document, std::string label, FileKind kind,
                          const fs::path& contentFolder) {
    Session session;
    session.contentFolder = contentFolder;
    return CompileDocument(std::move(document), std::move(label), kind, session).result;
}

CompileResult CompileText(std::string_view text, std::string label, FileKind kind, const fs::path& contentFolder) {
    std::string fault;
    auto document = ReadDocument(text, label, fault);
    if (!document) return {nullptr, {std::move(fault)}};
    return CompileJson(std::move(document), std::move(label), kind, contentFolder);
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
    return CompileFile(contentFolder / contentPath, std::string(contentPath), FileKind::objectTemplate, contentFolder);
}

}  // namespace Engine::detail
