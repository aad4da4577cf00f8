/*
 * Keeps the factories that turn a kind's name into a clip, track or marker object. The three
 * families have separate lists, so one name may serve in each, and all go through the same Add and
 * Find helpers. Registration has to come before the lookups that depend on it.
 */
#include "engine/timeline/TimelineExtensions.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Both arguments are moved only after the checks, because the messages still need `kind`. A
// refused registration leaves the list as it was.
template <class E, class F>
bool Add(std::vector<E>& entries, std::string kind, F factory, const char* what) {
    if (kind.empty() || !factory) {
        Log::Error(std::string("A timeline ") + what + " kind needs a name and a factory.");
        return false;
    }
    for (const auto& e : entries) {
        if (e.kind == kind) {
            Log::Error(std::string("The timeline ") + what + " kind '" + kind +
                       "' is registered twice; the first registration stays.");
            return false;
        }
    }
    entries.push_back({std::move(kind), std::move(factory)});
    return true;
}

// Null means the kind is not registered. The pointer goes into the vector, so a later registration
// in the same family can invalidate it; use it at once rather than storing it.
template <class E>
auto Find(const std::vector<E>& entries, std::string_view kind) -> decltype(&entries.front().factory) {
    for (const auto& e : entries) {
        if (e.kind == kind) return &e.factory;
    }
    return nullptr;
}

// Sorted so that messages listing the kinds do not depend on registration order.
template <class E>
std::vector<std::string> Kinds(const std::vector<E>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.kind);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Built on first use, because the registration macros call it from static initializers, whose
// order across source files is not fixed.
TimelineRegistry& TimelineRegistry::Instance() {
    static TimelineRegistry registry;
    return registry;
}

bool TimelineRegistry::RegisterClip(std::string kind, ClipFactory factory) {
    return Add(clips_, std::move(kind), std::move(factory), "clip");
}
bool TimelineRegistry::RegisterTrack(std::string kind, TrackFactory factory) {
    return Add(tracks_, std::move(kind), std::move(factory), "track");
}
bool TimelineRegistry::RegisterMarker(std::string kind, MarkerFactory factory) {
    return Add(markers_, std::move(kind), std::move(factory), "marker");
}

const TimelineRegistry::ClipFactory* TimelineRegistry::FindClip(std::string_view kind) const {
    return Find(clips_, kind);
}
const TimelineRegistry::TrackFactory* TimelineRegistry::FindTrack(std::string_view kind) const {
    return Find(tracks_, kind);
}
const TimelineRegistry::MarkerFactory* TimelineRegistry::FindMarker(std::string_view kind) const {
    return Find(markers_, kind);
}
std::vector<std::string> TimelineRegistry::ClipKinds() const { return Kinds(clips_); }
std::vector<std::string> TimelineRegistry::MarkerKinds() const { return Kinds(markers_); }

}  // namespace Engine
