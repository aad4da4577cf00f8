#pragma once
// Hands one contact report to the listener components of the receiving objects. Listeners are
// gathered first, so a handler that adds, removes or destroys components changes nothing in
// the current delivery; a handler that throws is logged and the others still hear.
#include <exception>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

template <class Listener, class Call>
void DeliverToListeners(const std::vector<Ref<GameObject>>& receivers, Call call) {
    for (const auto& receiver : receivers) {
        GameObject* g = receiver.Get();
        if (!g || g->isDestroying()) continue;
        std::vector<Ref<Component>> listeners;
        for (const auto& c : g->components()) {
            if (dynamic_cast<Listener*>(c.get())) listeners.emplace_back(c.get());
        }
        for (const auto& ref : listeners) {
            auto* l = dynamic_cast<Listener*>(ref.Get());
            if (!l) continue;
            try {
                call(*l);
            } catch (const std::exception& e) {
                Log::Error(std::string("A contact report handler threw: ") + e.what());
            }
        }
    }
}

}  // namespace Engine
