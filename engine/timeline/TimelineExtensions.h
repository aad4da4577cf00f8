#pragma once
// How game code adds its own clips, tracks and markers without touching the engine.
//
// Clip behaviours. A clip kind names a ClipBehaviour type. Every time a director starts a play
// (Play() from stopped) it creates one fresh behaviour per clip of that kind and fills its
// fields from the clip's "data"; the behaviour lives until the play ends. While the playhead is
// inside the clip (start <= time < end) the director calls, once per evaluation:
//     OnClipStart  on the first evaluation inside (entering by play or by a jump)
//     ProcessFrame every evaluation inside, right after OnClipStart on the first one
//     OnClipEnd    on the first evaluation outside, or when the play ends while inside
// and OnGraphStart / OnGraphStop around the whole play. A timeline that holds at its end keeps
// the clips that reach the end inside. A clip the playhead crosses between two evaluations
// without landing in it gets no callbacks.
//
//   class TrackControlBehaviour : public Engine::ClipBehaviour {
//   public:
//       TrackAction trackAction = TrackAction::loopUntilNext;
//       void ProcessFrame(const Engine::ClipFrame& frame) override;
//   };
//   INKSTORY_CLIP_BEHAVIOUR(TrackControlBehaviour, "TrackControlClip") {
//       s.Field("trackAction", &TrackControlBehaviour::trackAction);
//   }
//
// Fields are read with the scene-file codecs (enums by name, numbers, lists, assets by content
// path). A reference field (Ref<T>) names one of the director's `references` entries: "CamA"
// or {"ref": "CamA"}.
//
// Track behaviours (optional; the built-in "activation" track is one) see the whole track every
// evaluation, after its clips' callbacks. Marker kinds derive from Marker and read their fields
// from the marker's "data" when the asset loads.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/scene/FieldCodec.h"
#include "engine/timeline/Marker.h"
#include "engine/timeline/TimelineAsset.h"

namespace Engine {

class PlayableDirector;

// The bound object as T: the object itself, or the named component on it (or on the object of
// a bound component), or null.
template <class T>
T* BindingAs(Object* binding) {
    if (!binding) return nullptr;
    if (auto* t = dynamic_cast<T*>(binding)) return t;
    GameObject* object = dynamic_cast<GameObject*>(binding);
    if (!object) {
        if (auto* c = dynamic_cast<Component*>(binding)) object = &c->gameObject();
    }
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        return object->GetComponent<T>();
    } else {
        for (const auto& c : object->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
}

// What a clip callback sees. Valid for the duration of the call only.
struct ClipFrame {
    PlayableDirector& director;
    const TimelineTrack& track;
    const TimelineClip& clip;
    Object* binding;        // the track's bound object, or null (unbound, or destroyed)
    double time;            // the director's time in this evaluation
    double localTime;       // time - clip.start, clamped to [0, clip.duration]
    double frameDuration;   // seconds the frame lasted on the director's clock, before speed
    double speed;           // the director's root speed in this evaluation
    bool jumped;            // this evaluation follows Play() or a time change, not a frame of play

    template <class T>
    T* BindingAs() const { return Engine::BindingAs<T>(binding); }
};

class ClipBehaviour {
public:
    virtual ~ClipBehaviour() = default;
    virtual void OnGraphStart(PlayableDirector& director) {}
    virtual void OnClipStart(const ClipFrame& frame) {}
    virtual void ProcessFrame(const ClipFrame& frame) {}
    virtual void OnClipEnd(const ClipFrame& frame) {}
    // The play ended (stop, end of the timeline, or the director went away); the behaviour is
    // destroyed right after. Release subscriptions here.
    virtual void OnGraphStop(PlayableDirector& director) {}
};

struct TrackFrame {
    PlayableDirector& director;
    const TimelineTrack& track;
    Object* binding;
    double time;
    double frameDuration;
    bool jumped;
    std::span<const size_t> activeClips;  // indexes into track.clips, in start order

    template <class T>
    T* BindingAs() const { return Engine::BindingAs<T>(binding); }
};

class TrackBehaviour {
public:
    virtual ~TrackBehaviour() = default;
    virtual void OnGraphStart(const TrackFrame& frame) {}
    virtual void ProcessFrame(const TrackFrame& frame) {}
    virtual void OnGraphStop(const TrackFrame& frame) {}
};

// What a factory gets to build a behaviour for one play. `context` resolves references through
// the director and reports errors with the asset, track and clip named.
struct BehaviourSetup {
    PlayableDirector& director;
    const TimelineAsset& asset;
    const TimelineTrack& track;
    const TimelineClip* clip;  // null for track behaviours
    ReadContext& context;
};

class TimelineRegistry {
public:
    using ClipFactory = std::function<std::unique_ptr<ClipBehaviour>(BehaviourSetup&)>;
    using TrackFactory = std::function<std::unique_ptr<TrackBehaviour>(BehaviourSetup&)>;
    // Null with an error reported through the context when the data does not fit.
    using MarkerFactory = std::function<std::shared_ptr<Marker>(const Json& data, ReadContext&)>;

    static TimelineRegistry& Instance();

    // Only the first registration of a kind counts; a second one is logged and ignored.
    bool RegisterClip(std::string kind, ClipFactory factory);
    bool RegisterTrack(std::string kind, TrackFactory factory);
    bool RegisterMarker(std::string kind, MarkerFactory factory);

    const ClipFactory* FindClip(std::string_view kind) const;
    const TrackFactory* FindTrack(std::string_view kind) const;
    const MarkerFactory* FindMarker(std::string_view kind) const;
    std::vector<std::string> ClipKinds() const;
    std::vector<std::string> MarkerKinds() const;

private:
    template <class F>
    struct Entry {
        std::string kind;
        F factory;
    };
    std::vector<Entry<ClipFactory>> clips_;
    std::vector<Entry<TrackFactory>> tracks_;
    std::vector<Entry<MarkerFactory>> markers_;
};

namespace detail {
// Reads `data` (an object, or null for none) into a registered struct-like value.
template <class T>
bool ReadDescribed(const Json& data, T& out, ReadContext& ctx) {
    if (data.is_null()) return true;
    return FieldCodec<T>::Read(data, out, ctx);
}
}  // namespace detail

template <class T>
bool RegisterClipBehaviour(std::string kind, void (*describe)(StructBuilder<T>&)) {
    static_assert(std::is_base_of_v<ClipBehaviour, T>);
    DescribeStruct<T>(kind, describe);
    return TimelineRegistry::Instance().RegisterClip(
        std::move(kind), [](BehaviourSetup& setup) -> std::unique_ptr<ClipBehaviour> {
            auto behaviour = std::make_unique<T>();
            if (!detail::ReadDescribed(setup.clip->data, *behaviour, setup.context)) return nullptr;
            return behaviour;
        });
}

template <class T>
bool RegisterTrackBehaviour(std::string kind, void (*describe)(StructBuilder<T>&)) {
    static_assert(std::is_base_of_v<TrackBehaviour, T>);
    DescribeStruct<T>(kind, describe);
    return TimelineRegistry::Instance().RegisterTrack(
        std::move(kind), [](BehaviourSetup& setup) -> std::unique_ptr<TrackBehaviour> {
            auto behaviour = std::make_unique<T>();
            if (!detail::ReadDescribed(setup.track.data, *behaviour, setup.context)) return nullptr;
            return behaviour;
        });
}

template <class T>
bool RegisterMarkerKind(std::string kind, void (*describe)(StructBuilder<T>&)) {
    static_assert(std::is_base_of_v<Marker, T>);
    DescribeStruct<T>(kind, describe);
    return TimelineRegistry::Instance().RegisterMarker(
        std::move(kind), [](const Json& data, ReadContext& ctx) -> std::shared_ptr<Marker> {
            auto marker = std::make_shared<T>();
            if (!detail::ReadDescribed(data, *marker, ctx)) return nullptr;
            return marker;
        });
}

}  // namespace Engine

// Registers a clip kind; the block that follows describes the behaviour's fields through `s`.
#define INKSTORY_CLIP_BEHAVIOUR(Type, Kind)                                                      \
    static void INKSTORY_CONCAT(InkstoryClip_, __LINE__)(::Engine::StructBuilder<Type> & s);      \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryClipRegistered_, __LINE__) =     \
        ::Engine::RegisterClipBehaviour<Type>(Kind, &INKSTORY_CONCAT(InkstoryClip_, __LINE__));  \
    static void INKSTORY_CONCAT(InkstoryClip_, __LINE__)([[maybe_unused]] ::Engine::StructBuilder<Type> & s)

// Registers a track kind with its own behaviour, described the same way.
#define INKSTORY_TRACK_BEHAVIOUR(Type, Kind)                                                     \
    static void INKSTORY_CONCAT(InkstoryTrack_, __LINE__)(::Engine::StructBuilder<Type> & s);     \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryTrackRegistered_, __LINE__) =    \
        ::Engine::RegisterTrackBehaviour<Type>(Kind, &INKSTORY_CONCAT(InkstoryTrack_, __LINE__)); \
    static void INKSTORY_CONCAT(InkstoryTrack_, __LINE__)([[maybe_unused]] ::Engine::StructBuilder<Type> & s)

// Registers a marker kind (a type derived from Engine::Marker), described the same way.
#define INKSTORY_MARKER(Type, Kind)                                                              \
    static void INKSTORY_CONCAT(InkstoryMarker_, __LINE__)(::Engine::StructBuilder<Type> & s);    \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryMarkerRegistered_, __LINE__) =   \
        ::Engine::RegisterMarkerKind<Type>(Kind, &INKSTORY_CONCAT(InkstoryMarker_, __LINE__));   \
    static void INKSTORY_CONCAT(InkstoryMarker_, __LINE__)([[maybe_unused]] ::Engine::StructBuilder<Type> & s)
