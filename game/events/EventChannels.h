/*
 * Gives each payload its own concrete channel, listener and, for four of them, dispatcher class by
 * deriving from the shared templates. A value enters at a dispatcher's OnTriggerEvent or directly
 * at the channel's Raise, goes to the registered listeners and ends in their `Response` actions.
 * The classes add no behaviour; they supply distinct types that can be registered under their own
 * names.
 */
#pragma once
// The channel family: one channel, listener and (where designers need one) dispatcher type
// per payload.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/render/Picture.h"
#include "game/events/EventChannel.h"

namespace Events {

// A rectangle payload: position and size in the sender's units.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Memberwise and exact, with no tolerance: 0.1f + 0.2f style rounding differences make two
    // rectangles unequal, and a NaN member never equals itself.
    bool operator==(const Rect&) const = default;
};

using Texture = std::shared_ptr<Engine::Picture>;
using AudioClipRef = std::shared_ptr<Engine::AudioClip>;

class BasicEvent : public EventChannel<> {};
class BoolEvent : public EventChannel<bool> {};
class IntEvent : public EventChannel<int> {};
class FloatEvent : public EventChannel<float> {};
class StringEvent : public EventChannel<std::string> {};
class StringArrayEvent : public EventChannel<std::vector<std::string>> {};
class RectEvent : public EventChannel<Rect> {};
// The payload is a shared pointer, so all listeners of one raise see the same picture, and a null
// one is passed on as it is.
class TextureEvent : public EventChannel<Texture> {};
class AudioClipEvent : public EventChannel<AudioClipRef> {};

// The payload after the channel must repeat the channel's own, since a listener registers itself
// as that channel's EventReceiver.
class BasicEventListener : public EventListener<BasicEvent> {};
class BoolEventListener : public EventListener<BoolEvent, bool> {};
class IntEventListener : public EventListener<IntEvent, int> {};
class FloatEventListener : public EventListener<FloatEvent, float> {};
class StringEventListener : public EventListener<StringEvent, std::string> {};
class StringArrayEventListener : public EventListener<StringArrayEvent, std::vector<std::string>> {};
class RectEventListener : public EventListener<RectEvent, Rect> {};
class TextureEventListener : public EventListener<TextureEvent, Texture> {};
class AudioClipEventListener : public EventListener<AudioClipEvent, AudioClipRef> {};

class BasicEventDispatcher : public EventDispatcher<BasicEvent> {};
class BoolEventDispatcher : public EventDispatcher<BoolEvent, bool> {};
class FloatEventDispatcher : public EventDispatcher<FloatEvent, float> {};
class AudioClipEventDispatcher : public EventDispatcher<AudioClipEvent, AudioClipRef> {};

}  // namespace Events
