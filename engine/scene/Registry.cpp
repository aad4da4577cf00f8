#include "engine/scene/Registry.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

// ---- component registry ---------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operation) const {
    for (const auto& o : operations) {
        if (o.name == operation) return &o;
    }
    return nullptr;
}

void ComponentRegistry::Finalize() const {
    if (finalized_) return;
    finalized_ = true;
    std::unordered_map<std::type_index, ComponentType*> byType;
    for (auto& t : types_) byType[t->type] = t.get();
    // Bases first, so a derived field of the same name overrides the inherited one.
    std::function<void(const ComponentType&, ComponentType&, int)> inherit =
        [&](const ComponentType& from, ComponentType& into, int depth) {
            if (depth > 16) return;
            for (auto base : from.bases) {
                auto it = byType.find(base);
                if (it == byType.end()) {
                    Log::Error("The component type " + from.name +
                               " names a base that is not registered; its members are missing.");
                    continue;
                }
                inherit(*it->second, into, depth + 1);
            }
            auto merge = [](auto& dst, const auto& src, auto key) {
                for (const auto& item : src) {
                    auto same = std::find_if(dst.begin(), dst.end(), [&](const auto& d) { return key(d) == key(item); });
                    if (same != dst.end()) {
                        *same = item;
                    } else {
                        dst.push_back(item);
                    }
                }
            };
            merge(into.fields, from.ownFields, [](const FieldInfo& f) { return f.name; });
            merge(into.operations, from.ownOperations, [](const OperationInfo& o) { return o.name; });
            merge(into.injections, from.ownInjections, [](const InjectionInfo& i) { return i.field; });
        };
    for (auto& t : types_) {
        t->fields.clear();
        t->operations.clear();
        t->injections.clear();
        inherit(*t, *t, 0);
    }
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    Finalize();
    for (const auto& t : types_) {
        if (t->name == name) return t.get();
    }
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    Finalize();
    for (const auto& t : types_) {
        if (t->type == type) return t.get();
    }
    return nullptr;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
    if (const ComponentType* exact = Find(std::type_index(typeid(component)))) return exact;
    // Otherwise the registered type with the longest chain of registered bases that matches.
    std::function<size_t(const ComponentType&, int)> chain = [&](const ComponentType& t, int guard) -> size_t {
        size_t longest = 0;
        for (auto base : t.bases) {
            const ComponentType* b = guard < 16 ? Find(base) : nullptr;
            if (b) longest = std::max(longest, 1 + chain(*b, guard + 1));
        }
        return longest;
    };
    const ComponentType* best = nullptr;
    size_t bestDepth = 0;
    for (const auto& t : types_) {
        if (!t->isInstance(component)) continue;
        size_t depth = chain(*t, 0);
        if (!best || depth > bestDepth) {
            best = t.get();
            bestDepth = depth;
        }
    }
    return best;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
    Finalize();
    std::vector<const ComponentType*> out;
    for (const auto& t : types_) out.push_back(t.get());
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

// ---- enums and structs ----------------------------------------------------------------------

namespace {
std::unordered_map<std::type_index, EnumInfo>& Enums() {
    static std::unordered_map<std::type_index, EnumInfo> enums;
    return enums;
}
std::unordered_map<std::type_index, StructInfo>& Structs() {
    static std::unordered_map<std::type_index, StructInfo> structs;
    return structs;
}
}  // namespace

const EnumInfo* FindEnum(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second;
}

bool RegisterEnum(std::type_index type, EnumInfo info) {
    Enums()[type] = std::move(info);
    return true;
}

const StructInfo* FindStruct(std::type_index type) {
    auto it = Structs().find(type);
    return it == Structs().end() ? nullptr : &it->second;
}

bool RegisterStruct(std::type_index type, StructInfo info) {
    Structs()[type] = std::move(info);
    return true;
}

// ---- assets ---------------------------------------------------------------------------------

struct AssetLibrary::Entry {
    std::type_index type;
    std::string path;
    std::shared_ptr<void> asset;
};

AssetLibrary& AssetLibrary::Instance() {
    static AssetLibrary library;
    return library;
}

bool AssetLibrary::RegisterLoader(std::type_index type, std::string typeName, Loader loader) {
    loaders_.push_back({type, std::move(typeName), std::move(loader)});
    return true;
}

bool AssetLibrary::HasLoader(std::type_index type) const {
    return std::any_of(loaders_.begin(), loaders_.end(), [&](const auto& l) { return l.type == type; });
}

std::shared_ptr<void> AssetLibrary::Load(std::type_index type, const std::string& path, std::string& error) {
    for (const auto& e : entries_) {
        if (e->type == type && e->path == path) return e->asset;
    }
    auto loader = std::find_if(loaders_.begin(), loaders_.end(), [&](const auto& l) { return l.type == type; });
    if (loader == loaders_.end()) {
        error = "no loader is registered for this kind of asset ('" + path + "')";
        return nullptr;
    }
    std::string why;
    std::shared_ptr<void> asset = loader->loader(path, why);
    if (!asset) {
        error = "the " + loader->name + " '" + path + "' could not be loaded" + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    entries_.push_back(std::make_unique<Entry>(Entry{type, path, asset}));
    return asset;
}

std::string AssetLibrary::PathOf(const void* asset) const {
    for (const auto& e : entries_) {
        if (e->asset.get() == asset) return e->path;
    }
    return {};
}

void AssetLibrary::Clear() { entries_.clear(); }

// ---- plain values ---------------------------------------------------------------------------

Object* PlainReadContext::ResolveReference(const Json& reference) {
    Error("references cannot be used here (" + Describe(reference) + ")");
    return nullptr;
}

Json PlainWriteContext::ReferenceTo(const Object* target) {
    if (auto* g = dynamic_cast<const GameObject*>(target)) return Json{{"object", g->name}};
    if (auto* c = dynamic_cast<const Component*>(target)) {
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(*c);
        return Json{{"object", c->gameObject().name}, {"component", type ? type->name : c->TypeName()}};
    }
    return nullptr;
}

bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                const char* what) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        ctx.Error(std::string("expected ") + what + ", got " + Describe(v));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            ctx.Error(std::string("expected ") + what + " of numbers, got " + Describe(v));
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

bool FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (ok) {
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
            if (ok && s.size() == 9) ok = std::sscanf(s.c_str() + 7, "%02x", &a) == 1;
        }
        if (!ok) {
            ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + Describe(v));
            return false;
        }
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!ReadFloats(v, f, 3, 4, ctx, "a colour [r, g, b, a] with channels from 0 to 1")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// ---- action lists ---------------------------------------------------------------------------

namespace {

// Operations a wired action may call on a GameObject itself.
bool BindGameObjectOperation(ActionEntry& entry, ReadContext& ctx, bool listPassesValue) {
    if (entry.operation == "SetActive") {
        if (!entry.argument.is_null() && !entry.argument.is_boolean()) {
            ctx.Error("GameObject.SetActive takes true or false, got " + Describe(entry.argument));
            return false;
        }
        if (entry.argument.is_null() && !listPassesValue) {
            ctx.Error("GameObject.SetActive needs an \"argument\" (true or false); this action list passes none");
            return false;
        }
        Ref<Object> target = entry.target;
        Json fixed = entry.argument;
        entry.call = [target, fixed](const std::any* dynamic) {
            auto* g = dynamic_cast<GameObject*>(target.Get());
            if (!g) return;
            const bool* value = nullptr;
            if (fixed.is_boolean()) {
                value = fixed.get_ptr<const bool*>();
            } else if (dynamic) {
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

bool ReadActionEntry(const Json& item, ActionEntry& entry, ReadContext& ctx, bool listPassesValue) {
    if (!item.is_object() || !item.contains("target") || !item.contains("operation") || !item["operation"].is_string()) {
        ctx.Error("expected {\"target\": {\"ref\": ...}, \"operation\": \"...\"}, got " + Describe(item));
        return false;
    }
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
    GameObject& object = targetComponent ? targetComponent->gameObject() : static_cast<GameObject&>(*target);
    if (entry.component.empty() && targetComponent) {
        const ComponentType* own = ComponentRegistry::Instance().TypeOf(*targetComponent);
        if (!own) {
            ctx.Error("the target is a " + targetComponent->TypeName() + ", which is not a registered component type");
            return false;
        }
        entry.component = own->name;
    }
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
    entry.call = [ref, op, hasFixed, fixed = std::move(fixed), label](const std::any* dynamic) {
        Component* c = ref.Get();
        if (!c) return;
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
        if (ReadActionEntry(value[i], entry, ctx, listPassesValue)) {
            entries.push_back(std::move(entry));
        } else {
            ok = false;
        }
    }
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
        item["component"] = e.component;
        item["operation"] = e.operation;
        if (!e.argument.is_null()) item["argument"] = e.argument;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace Engine
