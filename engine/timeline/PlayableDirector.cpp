/*
 * Plays a timeline through a graph built for each play, which holds the behaviours, the clips'
 * active flags and the markers in time order. Play builds the graph, Advance and Evaluate pick a
 * time and hand it to EvaluateAt, and EndPlay tears the graph down. Callbacks may end the play
 * while the graph is being walked: evaluating_ counts walks in progress, Stop during one waits for
 * FinishDeferredStop, and generation_ changes at every start and end so that Aborted can tell a
 * walk its play is over.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/TimelineExtensions.h"
#include "engine/timeline/TimelineSystem.h"

namespace Engine {
namespace {

// Marker times and clip edges written in a file compare equal to times reached by adding
// float frame deltas only within this much.
constexpr double TIME_EPSILON = 1e-9;

// Resolves reference fields of clip and track data through the director's references.
class SetupContext : public ReadContext {
public:
    explicit SetupContext(PlayableDirector& director) : director_(director) {}

    // Accepts a plain name such as "CamA" or an object such as {"ref": "CamA"}. Anything else, an
    // empty name and a name without a target each record an error and give null.
    Object* ResolveReference(const Json& reference) override {
        std::string name;
        if (reference.is_string()) {
            name = reference.get<std::string>();
        } else if (reference.is_object() && reference.contains("ref") && reference["ref"].is_string()) {
            name = reference["ref"].get<std::string>();
        }
        if (name.empty()) {
            Error("expected the name of one of the director's references, got " +
                  Engine::Describe(reference));
            return nullptr;
        }
        Object* target = director_.GetReferenceValue(name);
        if (!target) Error("the director has no reference named '" + name + "' set");
        return target;
    }
    // Collects instead of throwing, so a factory can go on and BuildGraph logs all its problems in
    // one message.
    void Error(const std::string& message) override { errors.push_back(message); }

    std::vector<std::string> errors;

private:
    PlayableDirector& director_;
};

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

}  // namespace

// The state of one play. Tracks and clips stand at the same indices as in the asset, so one index
// serves both sides. The raw pointers to tracks and markers point into the asset, which the
// graph's own shared pointer keeps alive even if the director's asset is replaced.
struct PlayableDirector::Graph {
    struct Clip {
        std::unique_ptr<ClipBehaviour> behaviour;
        bool active = false;
    };
    struct Track {
        const TimelineTrack* data = nullptr;
        std::vector<Clip> clips;
        std::unique_ptr<TrackBehaviour> behaviour;
        // Indices of the clips under the playhead, in ascending order; EvaluateAt searches them by
        // bisection.
        std::vector<size_t> active;
    };
    struct MarkerState {
        const Marker* marker = nullptr;
        int track = -1;  // -1: the timeline's own
        // Set when the marker is picked to fire; cleared only by a loop or a backward jump, and
        // not for emitOnce markers.
        bool fired = false;
    };

    std::shared_ptr<const TimelineAsset> asset;
    std::vector<Track> tracks;
    std::vector<MarkerState> markers;  // in time order
    // While false, the next Advance shows the current time instead of moving on from it.
    bool evaluated = false;
    double lastTime = 0;
};

// Defined here, not in the header, because the unique_ptr to Graph needs the complete type to
// destroy it.
PlayableDirector::PlayableDirector() = default;
PlayableDirector::~PlayableDirector() = default;

std::string PlayableDirector::Describe() const {
    // The playing asset comes first, since the public field may already name another one.
    const TimelineAsset* a = graph_ ? graph_->asset.get() : asset.get();
    std::string path = a && !a->path.empty() ? a->path : "(unnamed)";
    return "timeline '" + path + "' on '" + gameObject().name + "'";
}

// ---- lifecycle ------------------------------------------------------------------------------

void PlayableDirector::Awake() {
    time_ = std::max(0.0, initialTime);
    if (playOnAwake && asset) Play();
}

void PlayableDirector::OnEnable() { world().Subsystem<TimelineSystem>().Add(*this); }

void PlayableDirector::OnDisable() {
    if (auto* system = world().FindSubsystem<TimelineSystem>()) system->Remove(*this);
}

// Ends the play at once, even inside an evaluation. The deferred flags are cleared first so that
// the unwinding evaluation neither raises stopped nor starts a new play.
void PlayableDirector::OnDestroy() {
    if (auto* system = world().FindSubsystem<TimelineSystem>()) system->Remove(*this);
    stopDeferred_ = false;
    playAfterStop_ = false;
    EndPlay(false);
}

// ---- control --------------------------------------------------------------------------------

void PlayableDirector::Play() {
    if (!asset) {
        Log::Warning("PlayableDirector on '" + gameObject().name + "' has no timeline asset to play.");
        return;
    }
    // The old graph is still being walked here, so the request is only noted and
    // FinishDeferredStop starts the new play.
    if (stopDeferred_) {
        playAfterStop_ = true;
        return;
    }
    if (endingPlay_) {
        Log::Warning("Play() on the director of " + Describe() +
                     " while its play is ending is ignored; call it from the stopped event.");
        return;
    }
    if (state_ == PlayState::playing) return;
    // A paused play keeps its graph, so it continues with the same behaviours and marker states.
    if (state_ == PlayState::paused && graph_) {
        state_ = PlayState::playing;
        played.Raise(*this);
        return;
    }
    // The time may have been set before this asset was assigned, so it is fitted to this duration.
    // With a time of 12 and a duration of 10 the play starts at 10.
    time_ = std::clamp(time_, 0.0, asset->duration);
    speed_ = 1;
    jumpPending_ = false;
    BuildGraph();
    state_ = PlayState::playing;
    played.Raise(*this);
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> timeline) {
    if (graph_ && graph_->asset != timeline) {
        // Ending the old play here would free the graph that the caller's evaluation is walking.
        if (evaluating_ > 0) {
            Log::Warning("Play(asset) on the director of " + Describe() +
                         " from inside its own evaluation is ignored.");
            return;
        }
        EndPlay(false);
    }
    asset = std::move(timeline);
    time_ = std::max(0.0, initialTime);
    Play();
}

void PlayableDirector::Stop() {
    if (!graph_ || stopDeferred_) return;
    if (evaluating_ > 0) {
        // The evaluation that called us is still walking the graph: end it when it unwinds.
        state_ = PlayState::stopped;
        // From here Aborted is true, so the walk makes no further callbacks once it sees it, and a
        // second Stop does nothing.
        stopDeferred_ = true;
        return;
    }
    EndPlay(true);
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::playing) return;
    state_ = PlayState::paused;
    paused.Raise(*this);
}

void PlayableDirector::Resume() {
    if (state_ != PlayState::paused || !graph_) return;
    state_ = PlayState::playing;
    played.Raise(*this);
}

// A value that is not finite becomes 0. The limit is the playing asset's duration during a play. A
// stopped director needs no jump flag, because the first evaluation of a play counts as a jump
// anyway.
void PlayableDirector::SetTime(double seconds) {
    double end = graph_ ? graph_->asset->duration : duration();
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, end);
    if (graph_) jumpPending_ = true;
}

void PlayableDirector::SetSpeed(double speed) {
    // Infinity and NaN become 0 as well, which holds the time still while evaluations go on.
    speed_ = std::isfinite(speed) ? std::max(0.0, speed) : 0.0;
}

// Bindings and references are both small name-to-object tables.
template <class Entry>
static void SetNamed(std::vector<Entry>& table, std::string Entry::*key, const std::string& name, Object* target) {
    // Every entry of that name goes, so setting a name leaves at most one entry even if the scene
    // data had duplicates.
    std::erase_if(table, [&](const Entry& e) { return e.*key == name; });
    if (target) {
        Entry e;
        e.*key = name;
        e.target = target;
        table.push_back(std::move(e));
    }
}

template <class Entry>
static Object* GetNamed(const std::vector<Entry>& table, std::string Entry::*key, const std::string& name) {
    // With duplicate names the first entry wins, even if its target is gone.
    for (const auto& e : table) {
        if (e.*key == name) return e.target.Get();
    }
    return nullptr;
}

void PlayableDirector::SetGenericBinding(const std::string& track, Object* target) {
    SetNamed(bindings, &TrackBinding::track, track, target);
}
Object* PlayableDirector::GetGenericBinding(const std::string& track) const {
    return GetNamed(bindings, &TrackBinding::track, track);
}
void PlayableDirector::SetReferenceValue(const std::string& name, Object* target) {
    SetNamed(references, &ExposedReference::name, name, target);
}
Object* PlayableDirector::GetReferenceValue(const std::string& name) const {
    return GetNamed(references, &ExposedReference::name, name);
}

// ---- the graph of one play ------------------------------------------------------------------

void PlayableDirector::BuildGraph() {
    // Callers that captured the earlier number now see their play as over.
    ++generation_;
    auto graph = std::make_unique<Graph>();
    graph->asset = asset;
    const TimelineAsset& a = *graph->asset;
    const TimelineRegistry& registry = TimelineRegistry::Instance();

    for (size_t ti = 0; ti < a.tracks.size(); ++ti) {
        const TimelineTrack& track = a.tracks[ti];
        Graph::Track& t = graph->tracks.emplace_back();
        t.data = &track;
        // Sized before the muted check, so a muted track keeps its place and the indices stay in
        // step with the asset.
        t.clips.resize(track.clips.size());
        if (track.muted) continue;
        if (const auto* factory = registry.FindTrack(track.kind)) {
            SetupContext ctx(*this);
            BehaviourSetup setup{*this, a, track, nullptr, ctx};
            t.behaviour = (*factory)(setup);
            // Errors alone do not discard a behaviour: one that was returned still runs, and only
            // a null one leaves the track without effect.
            if (!t.behaviour || !ctx.errors.empty()) {
                Log::Error("In " + Describe() + ", track '" + track.name + "' (" + track.kind +
                           "): " + (ctx.errors.empty() ? "its settings could not be read" : Join(ctx.errors)) +
                           (t.behaviour ? "" : "; the track does nothing"));
            }
        }
        for (size_t ci = 0; ci < track.clips.size(); ++ci) {
            const TimelineClip& clip = track.clips[ci];
            // Such a clip gets no behaviour but still becomes active, which is how an activation
            // track can use clips without a kind.
            if (clip.kind.empty() || !clip.known) continue;
            const auto* factory = registry.FindClip(clip.kind);
            if (!factory) continue;
            SetupContext ctx(*this);
            BehaviourSetup setup{*this, a, track, &clip, ctx};
            t.clips[ci].behaviour = (*factory)(setup);
            if (!t.clips[ci].behaviour || !ctx.errors.empty()) {
                Log::Error("In " + Describe() + ", clip '" + clip.name + "' (" + clip.kind +
                           ") on track '" + track.name + "': " +
                           (ctx.errors.empty() ? "its settings could not be read" : Join(ctx.errors)) +
                           (t.clips[ci].behaviour ? "" : "; the clip does nothing"));
            }
        }
    }
    for (const auto& m : a.markers) graph->markers.push_back({m.get(), -1, false});
    for (size_t ti = 0; ti < a.tracks.size(); ++ti) {
        if (a.tracks[ti].muted) continue;
        for (const auto& m : a.tracks[ti].markers) graph->markers.push_back({m.get(), static_cast<int>(ti), false});
    }
    // A stable sort keeps markers of equal time in the order they were added: the timeline's own
    // first, then those of each track in track order.
    std::stable_sort(graph->markers.begin(), graph->markers.end(),
                     [](const Graph::MarkerState& x, const Graph::MarkerState& y) {
                         return x.marker->time < y.marker->time;
                     });
    graph_ = std::move(graph);

    // Behaviours may look at the director (its time, its bindings) when the play starts.
    uint64_t generation = generation_;
    // Counts as a walk, so a Stop from OnGraphStart is put off until the loop has finished with
    // the graph.
    ++evaluating_;
    for (auto& t : graph_->tracks) {
        if (t.behaviour) {
            TrackFrame frame{*this, *t.data, GetGenericBinding(t.data->name), time_, 0, true, {}};
            try {
                t.behaviour->OnGraphStart(frame);
            } catch (const std::exception& e) {
                Log::Error("Exception in track '" + t.data->name + "' of " + Describe() + ": " + e.what());
            }
        }
        for (auto& c : t.clips) {
            if (!c.behaviour) continue;
            try {
                c.behaviour->OnGraphStart(*this);
            } catch (const std::exception& e) {
                Log::Error("Exception in a clip of track '" + t.data->name + "' of " + Describe() +
                           ": " + e.what());
            }
            if (Aborted(generation)) break;
        }
        if (Aborted(generation)) break;
    }
    --evaluating_;
    FinishDeferredStop();
}

void PlayableDirector::EndPlay(bool notify) {
    if (!graph_) {
        state_ = PlayState::stopped;
        return;
    }
    // Taken out of the member first, so Stop, Evaluate or SetTime called by a behaviour below
    // finds no graph and cannot end the play twice.
    std::unique_ptr<Graph> graph = std::move(graph_);
    ++generation_;
    state_ = PlayState::stopped;
    // Behaviours that ask the director for its time while ending get this value; their frames
    // carry the last evaluated time instead.
    time_ = std::max(0.0, initialTime);
    jumpPending_ = false;
    endingPlay_ = true;
    double t = graph->lastTime;
    // All active clips on all tracks end before any OnGraphStop, so no clip is ended after its
    // track has been stopped.
    for (auto& track : graph->tracks) {
        Object* binding = GetGenericBinding(track.data->name);
        for (size_t ci = 0; ci < track.clips.size(); ++ci) {
            auto& c = track.clips[ci];
            if (!c.active) continue;
            c.active = false;
            if (!c.behaviour) continue;
            const TimelineClip& clip = track.data->clips[ci];
            ClipFrame frame{*this, *track.data, clip, binding, t,
                            std::clamp(t - clip.start, 0.0, clip.duration), 0, speed_, false};
            try {
                c.behaviour->OnClipEnd(frame);
            } catch (const std::exception& e) {
                Log::Error("Exception in clip '" + clip.name + "' of " + Describe() + ": " + e.what());
            }
        }
    }
    for (auto& track : graph->tracks) {
        for (auto& c : track.clips) {
            if (!c.behaviour) continue;
            try {
                c.behaviour->OnGraphStop(*this);
            } catch (const std::exception& e) {
                Log::Error("Exception in a clip of " + Describe() + ": " + e.what());
            }
        }
        // The reverse of the start order: a track behaviour starts before its clips and stops
        // after them.
        if (track.behaviour) {
            TrackFrame frame{*this, *track.data, GetGenericBinding(track.data->name), t, 0, false, {}};
            try {
                track.behaviour->OnGraphStop(frame);
            } catch (const std::exception& e) {
                Log::Error("Exception in track '" + track.data->name + "' of " + Describe() + ": " + e.what());
            }
        }
    }
    // Cleared before the event, so a listener of stopped may call Play. The behaviours are
    // destroyed by then as well.
    endingPlay_ = false;
    graph.reset();
    if (notify) stopped.Raise(*this);
}

// ---- evaluation -----------------------------------------------------------------------------

void PlayableDirector::Evaluate() {
    // Refuses a nested call, since a second walk would change the clip flags and active lists the
    // outer one is using.
    if (!graph_ || evaluating_ > 0) return;
    // This evaluation already shows the new time, so the next Advance moves on from it.
    jumpPending_ = false;
    EvaluateAt(time_, 0, true, false);
}

void PlayableDirector::Advance(double frameDuration) {
    if (!graph_ || state_ != PlayState::playing) return;
    const double end = graph_->asset->duration;
    // Covers both a SetTime since the last evaluation and the first evaluation of a play; in both
    // the time is shown as it is, without adding the frame's delta.
    const bool jumped = jumpPending_ || !graph_->evaluated;
    jumpPending_ = false;
    double t = jumped ? time_ : time_ + frameDuration * speed_;
    bool looped = false;
    bool reachedEnd = false;
    if (t >= end) {
        switch (wrapMode) {
            case DirectorWrapMode::hold: t = end; break;
            case DirectorWrapMode::loop:
                // With a duration of 10, a time of 9.9 and a step of 0.3, the sum 10.2 wraps to
                // 0.2. A duration of 0 would make fmod return NaN, so it is handled apart.
                if (end > 0) {
                    t = std::fmod(t, end);
                    // A jump onto the end wraps to 0 too but is no loop, so the markers between
                    // the old time and the end stay silent.
                    looped = !jumped;
                } else {
                    t = 0;
                }
                break;
            case DirectorWrapMode::none:
                t = end;
                reachedEnd = true;
                break;
        }
    }
    time_ = t;
    uint64_t generation = generation_;
    EvaluateAt(t, frameDuration, jumped, looped);
    // A callback that jumped (a loop section) or ended the play already decided.
    if (reachedEnd && graph_ && generation_ == generation && !jumpPending_) EndPlay(true);
}

void PlayableDirector::EvaluateAt(double t, double frameDuration, bool jumped, bool looped) {
    Graph* g = graph_.get();
    std::shared_ptr<const TimelineAsset> keep = g->asset;  // receivers may replace our asset
    const double end = keep->duration;
    // Read before lastTime and evaluated are overwritten below; the marker ranges need the values
    // from the evaluation before.
    const double previous = g->lastTime;
    const bool first = !g->evaluated;
    const bool holdAtEnd = wrapMode == DirectorWrapMode::hold && t >= end;
    const uint64_t generation = generation_;
    g->evaluated = true;
    g->lastTime = t;
    ++evaluating_;

    // `what` names the callee, built only when it throws.
    auto guarded = [&](auto&& call, auto&& what) {
        try {
            call();
        } catch (const std::exception& e) {
            Log::Error("Exception in " + what() + " of " + Describe() + ": " + e.what());
        }
        return !Aborted(generation);
    };

    bool alive = true;
    for (auto& track : g->tracks) {
        if (!alive) break;
        const TimelineTrack& data = *track.data;
        if (data.muted) continue;
        Object* binding = GetGenericBinding(data.name);
        auto frameOf = [&](size_t ci) {
            const TimelineClip& clip = data.clips[ci];
            return ClipFrame{*this, data, clip, binding, t,
                             std::clamp(t - clip.start, 0.0, clip.duration), frameDuration, speed_, jumped};
        };
        track.active.clear();
        for (size_t ci = 0; ci < data.clips.size(); ++ci) {
            const TimelineClip& clip = data.clips[ci];
            // A clip covers its start but not its end: one from 1 to 3 is active at 1 and inactive
            // at 3, so clips that touch do not overlap. When the timeline holds at an end of 3,
            // that clip stays active, or the last frame would be empty.
            bool inside = clip.start <= t + TIME_EPSILON &&
                          (t < clip.end() - TIME_EPSILON || (holdAtEnd && t <= clip.end() + TIME_EPSILON));
            if (inside) track.active.push_back(ci);
        }
        // Clips left behind end before the clips the playhead enters start.
        for (size_t ci = 0; ci < data.clips.size() && alive; ++ci) {
            auto& c = track.clips[ci];
            // The search relies on the loop above adding indices in ascending order.
            if (!c.active || std::binary_search(track.active.begin(), track.active.end(), ci)) continue;
            c.active = false;
            if (c.behaviour) {
                alive = guarded([&] { c.behaviour->OnClipEnd(frameOf(ci)); }, [&] { return "clip '" + data.clips[ci].name + "'"; });
            }
        }
        for (size_t ci : track.active) {
            if (!alive) break;
            auto& c = track.clips[ci];
            // A clip entered in this evaluation gets OnClipStart and then ProcessFrame with the
            // same frame.
            bool entering = !c.active;
            c.active = true;
            if (!c.behaviour) continue;
            ClipFrame frame = frameOf(ci);
            if (entering) {
                alive = guarded([&] { c.behaviour->OnClipStart(frame); }, [&] { return "clip '" + data.clips[ci].name + "'"; });
                if (!alive) break;
            }
            alive = guarded([&] { c.behaviour->ProcessFrame(frame); }, [&] { return "clip '" + data.clips[ci].name + "'"; });
        }
        // Runs after the clips so that it sees their results for this time.
        if (alive && track.behaviour) {
            TrackFrame frame{*this, data, binding, t, frameDuration, jumped, track.active};
            alive = guarded([&] { track.behaviour->ProcessFrame(frame); }, [&] { return "track '" + data.name + "'"; });
        }
    }

    if (alive) {
        std::vector<size_t> fire;
        auto& markers = g->markers;
        // Marks the marker before any receiver runs, so no later pass picks it again.
        auto take = [&](size_t i) {
            markers[i].fired = true;
            fire.push_back(i);
        };
        // Three steps in playing order: fire from the previous time to the end, rearm, then fire
        // from 0 to the new time. Going from 9.9 to 0.2 with a duration of 10 fires a marker at 10
        // before one at 0.1.
        if (looped) {
            for (size_t i = 0; i < markers.size(); ++i) {
                double m = markers[i].marker->time;
                if (!markers[i].fired && m >= previous - TIME_EPSILON && m <= end + TIME_EPSILON) take(i);
            }
            for (auto& m : markers) {
                if (!m.marker->emitOnce) m.fired = false;
            }
            for (size_t i = 0; i < markers.size(); ++i) {
                if (!markers[i].fired && markers[i].marker->time <= t + TIME_EPSILON) take(i);
            }
        } else if (jumped) {
            // Going back from 8 to 3 rearms the markers at 3 and later; one at 2 that has fired
            // stays fired, as the playhead did not go back over it.
            if (!first && t < previous) {
                for (auto& m : markers) {
                    if (!m.marker->emitOnce && m.marker->time >= t - TIME_EPSILON) m.fired = false;
                }
            }
            for (size_t i = 0; i < markers.size(); ++i) {
                const Marker& m = *markers[i].marker;
                if (markers[i].fired || m.time > t + TIME_EPSILON) continue;
                // Skipped retroactive markers and those at the new time are picked in one pass;
                // the time order puts the skipped ones first.
                if (m.retroactive || m.time >= t - TIME_EPSILON) take(i);
            }
        } else {
            for (size_t i = 0; i < markers.size(); ++i) {
                double m = markers[i].marker->time;
                // Both ends of the range count, so a marker exactly at the previous time is in
                // range twice; its fired flag stops the repeat. The same flag keeps a marker at
                // the end from firing every frame while the timeline holds there.
                if (!markers[i].fired && m >= previous - TIME_EPSILON && m <= t + TIME_EPSILON) take(i);
            }
        }
        for (size_t i : fire) {
            // Tested before the graph is used again, because OnDestroy may have freed it during
            // the last callback.
            if (Aborted(generation)) break;
            Notify(*markers[i].marker, markers[i].track, generation);
        }
    }

    --evaluating_;
    FinishDeferredStop();
}

void PlayableDirector::FinishDeferredStop() {
    // Only the outermost walk may end the play; an inner one leaves it to its caller.
    if (evaluating_ > 0 || !stopDeferred_) return;
    // Cleared before EndPlay, so a Play from a stopped listener starts at once instead of being
    // noted again.
    stopDeferred_ = false;
    EndPlay(true);
    if (playAfterStop_) {
        playAfterStop_ = false;
        Play();
    }
}

void PlayableDirector::Notify(const Marker& marker, int track, uint64_t generation) {
    GameObject* target = &gameObject();
    if (track >= 0) {
        // The track index is that of the asset, which works because muted tracks keep their place.
        // A missing binding leaves the director's own object as the target.
        const TimelineTrack& data = graph_->asset->tracks[static_cast<size_t>(track)];
        if (auto* bound = BindingAs<GameObject>(GetGenericBinding(data.name))) target = bound;
    }
    // The receivers are listed before the first call, since a receiver may add or remove
    // components and upset a loop over the live list.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components()) {
        if (dynamic_cast<INotificationReceiver*>(c.get())) receivers.emplace_back(c.get());
    }
    for (const auto& r : receivers) {
        if (Aborted(generation)) return;
        Component* c = r.Get();
        // Skips a receiver that an earlier one has destroyed.
        if (!c) continue;
        try {
            dynamic_cast<INotificationReceiver*>(c)->OnNotify(*this, marker);
        } catch (const std::exception& e) {
            Log::Error("Exception in " + c->TypeName() + ".OnNotify for a " +
                       (marker.kind.empty() ? std::string("marker") : marker.kind) + " of " + Describe() +
                       ": " + e.what());
        }
    }
}

}  // namespace Engine
