/*
 * Answers lookups in the table of component types and works out inherited members. Registration
 * only stores each type's own members; the first query runs Finalize, which merges them with those
 * of the bases and builds the name and type indexes. A later registration clears the flag, so the
 * next query builds everything again. That refills the member lists, so a FieldInfo pointer must
 * not be kept across a registration.
 */
#include "engine/scene/Registry.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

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
            // Bounds the recursion, so bases that name each other cannot run on for ever.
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
                    // Replacing in place keeps the inherited position: a base with a, b and a type
                    // with its own b, c give a, b, c, with b taken from the type.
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
    byName_.clear();
    byType_.clear();
    for (auto& t : types_) {
        // The lists may be filled from an earlier pass, so they are emptied before the merge.
        t->fields.clear();
        t->operations.clear();
        t->injections.clear();
        inherit(*t, *t, 0);
        // The key is a view of the name inside the ComponentType, which stays put on the heap
        // while types_ grows. emplace leaves an earlier entry of the same name in place.
        byName_.emplace(t->name, t.get());
        byType_.emplace(t->type, t.get());
    }
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    Finalize();
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    Finalize();
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
    // An unregistered subclass has no entry of its own and goes on to the search below.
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
        // If B names A as its base, A has depth 0 and B depth 1, so an unregistered subclass of B
        // gives B. On equal depth the type registered earlier stays.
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
    // Sorted by name, so the order does not depend on which registration ran first.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

}  // namespace Engine
