#pragma once
// Event channels: shared assets through which components that must not know each other talk.
// Listeners register while enabled; a raise notifies the most recently registered first.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Events {

template <class... Payload>
class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    virtual void OnEventRaised(Payload... value) = 0;
};

// One channel asset; the listener list lives only in memory.
template <class... Payload>
class EventChannel {
public:
    using Listener = EventReceiver<Payload...>;
    virtual ~EventChannel() = default;

    // Walks the list from its end. Each listener registered when the raise began and still
    // registered when its turn comes is notified exactly once; listeners registered during
    // the raise wait for the next one.
    void Raise(Payload... value) {
        std::vector<Listener*> snapshot = eventListeners;
        for (size_t i = snapshot.size(); i-- > 0;) {
            Listener* l = snapshot[i];
            if (std::find(eventListeners.begin(), eventListeners.end(), l) == eventListeners.end()) continue;
            l->OnEventRaised(value...);
        }
    }
    void RegisterListener(Listener* listener) {
        if (std::find(eventListeners.begin(), eventListeners.end(), listener) == eventListeners.end()) {
            eventListeners.push_back(listener);
        }
    }
    void UnregisterListener(Listener* listener) {
        auto it = std::find(eventListeners.begin(), eventListeners.end(), listener);
        if (it != eventListeners.end()) eventListeners.erase(it);
    }

    std::vector<Listener*> eventListeners;
};

template <class Channel, class... Payload>
class EventListener : public Engine::Component, public EventReceiver<Payload...> {
public:
    std::shared_ptr<Channel> Event;
    Engine::ActionList<Payload...> Response;

    void OnEventRaised(Payload... value) override { Response.Invoke(value...); }

protected:
    void OnEnable() override {
        if (Event) Event->RegisterListener(this);
    }
    void OnDisable() override {
        if (Event) Event->UnregisterListener(this);
    }
};

template <class Channel, class... Payload>
class EventDispatcher : public Engine::Component {
public:
    std::shared_ptr<Channel> RaiseEvent;

    void OnTriggerEvent(Payload... value) {
        if (RaiseEvent) RaiseEvent->Raise(value...);
    }
};

}  // namespace Events
