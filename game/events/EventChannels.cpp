/*
 * Makes the event channel types known to the engine: channels as loadable JSON assets, listeners
 * and dispatchers as components with named fields and operations. Registration happens while
 * static objects are initialised, so nothing here is called by name. Once loaded, a channel is the
 * object that a listener's `Event` and a dispatcher's `RaiseEvent` point to, and a raise travels
 * through it from one to the other.
 */
#include "game/events/EventChannels.h"

#include "engine/platform/Files.h"
#include "engine/scene/Registry.h"

using namespace Events;

namespace {

// A channel asset is a small JSON file naming its type: {"type": "BoolEvent"}.
template <class Channel>
bool RegisterChannel(const char* typeName) {
    // The lambda keeps only the `typeName` pointer, so the name must outlive the loader; the
    // string literals passed below do.
    return Engine::RegisterAssetLoader<Channel>(
        typeName, [typeName](const std::string& path, std::string& error) -> std::shared_ptr<Channel> {
            auto document = Engine::ReadAssetJson(path, "channel");
            if (!document) {
                error = document.Error();
                return nullptr;
            }
            const Engine::Json& json = document.Value();
            // The order of the tests matters: the key is looked up only in an object, and read
            // only once it is known to exist. A BoolEvent file given to the IntEvent loader fails
            // the last test and yields null with an error text.
            if (!json.is_object() || !json.contains("type") || json["type"] != typeName) {
                error = std::string("a channel file must be {\"type\": \"") + typeName + "\"}";
                return nullptr;
            }
            // The file contributes nothing but its type; the new channel starts with an empty
            // listener list.
            return std::make_shared<Channel>();
        });
}

// One template serves all the listeners because each inherits `Event` and `Response` from
// EventListener, typed for its own channel and payload.
template <class Listener>
void DescribeListener(Engine::TypeBuilder<Listener>& type) {
    type.Field("Event", &Listener::Event).Field("Response", &Listener::Response);
}

// The variable exists for the side effects of its initialiser. The && chain runs left to right and
// stops at the first registration that returns false, leaving the later ones undone.
[[maybe_unused]] const bool channelsRegistered =
    RegisterChannel<BasicEvent>("BasicEvent") && RegisterChannel<BoolEvent>("BoolEvent") &&
    RegisterChannel<IntEvent>("IntEvent") && RegisterChannel<FloatEvent>("FloatEvent") &&
    RegisterChannel<StringEvent>("StringEvent") && RegisterChannel<StringArrayEvent>("StringArrayEvent") &&
    RegisterChannel<RectEvent>("RectEvent") && RegisterChannel<TextureEvent>("TextureEvent") &&
    RegisterChannel<AudioClipEvent>("AudioClipEvent");

}  // namespace

INKSTORY_STRUCT(Events::Rect, "Rect") {
    s.Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
}

INKSTORY_COMPONENT(BasicEventListener, "BasicEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(BoolEventListener, "BoolEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(IntEventListener, "IntEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(FloatEventListener, "FloatEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(StringEventListener, "StringEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(StringArrayEventListener, "StringArrayEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(RectEventListener, "RectEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(TextureEventListener, "TextureEventListener") { DescribeListener(type); }
INKSTORY_COMPONENT(AudioClipEventListener, "AudioClipEventListener") { DescribeListener(type); }

// Exposing OnTriggerEvent as an operation lets it be invoked by name; it forwards its arguments to
// the channel and does nothing when `RaiseEvent` is null.
INKSTORY_COMPONENT(BasicEventDispatcher, "BasicEventDispatcher") {
    type.Field("RaiseEvent", &BasicEventDispatcher::RaiseEvent)
        .Operation("OnTriggerEvent", &BasicEventDispatcher::OnTriggerEvent);
}
INKSTORY_COMPONENT(BoolEventDispatcher, "BoolEventDispatcher") {
    type.Field("RaiseEvent", &BoolEventDispatcher::RaiseEvent)
        .Operation("OnTriggerEvent", &BoolEventDispatcher::OnTriggerEvent);
}
INKSTORY_COMPONENT(FloatEventDispatcher, "FloatEventDispatcher") {
    type.Field("RaiseEvent", &FloatEventDispatcher::RaiseEvent)
        .Operation("OnTriggerEvent", &FloatEventDispatcher::OnTriggerEvent);
}
INKSTORY_COMPONENT(AudioClipEventDispatcher, "AudioClipEventDispatcher") {
    type.Field("RaiseEvent", &AudioClipEventDispatcher::RaiseEvent)
        .Operation("OnTriggerEvent", &AudioClipEventDispatcher::OnTriggerEvent);
}
