#pragma once
// A designer-wired action list: entries configured in a scene file (target, component type,
// operation, optional argument), bound to callables when the scene loads, plus listeners
// that code adds at run time. Invoking calls the wired entries in order, then the listeners.
// An entry whose target has been destroyed is skipped, as is a listener whose receiver has.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"

namespace Engine {

struct ActionEntry {
    Ref<Object> target;     // a GameObject or a Component
    std::string component;  // component type name on the target object ("" when target is one)
    std::string operation;
    Json argument;          // the fixed argument written in the scene; null: use the invoke's value
    // Bound by the scene loader; receives the invoke's value (nullptr when it passes none).
    std::function<void(const std::any* dynamicArgument)> call;
};

template <class... Args>
class ActionList {
    static_assert(sizeof...(Args) <= 1, "action lists pass at most one value");

public:
    std::vector<ActionEntry> entries;
    Event<Args...> listeners;

    void Invoke(Args... args) const {
        if (!entries.empty()) {
            std::any dynamic = ToAny(args...);
            // Entries may be rewired by a callback; iterate a copy of the bound calls.
            auto snapshot = entries;
            for (const ActionEntry& e : snapshot) {
                if (e.call && e.target) e.call(sizeof...(Args) ? &dynamic : nullptr);
            }
        }
        listeners.Raise(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    template <class R>
    void AddListener(R* receiver, void (R::*op)(Args...)) { listeners.Add(receiver, op); }
    template <class R>
    void AddListener(const R* receiver, std::string_view name, std::function<void(Args...)> fn) {
        listeners.Add(receiver, name, std::move(fn));
    }
    template <class R>
    void RemoveListener(R* receiver, void (R::*op)(Args...)) { listeners.Remove(receiver, op); }
    void RemoveListener(const void* receiver, std::string_view name) { listeners.Remove(receiver, name); }
    void RemoveAllListeners() { listeners.Clear(); }
    size_t Count() const { return entries.size() + listeners.Count(); }

private:
    static std::any ToAny() { return {}; }
    template <class A>
    static std::any ToAny(const A& a) { return std::any(a); }
};

}  // namespace Engine
