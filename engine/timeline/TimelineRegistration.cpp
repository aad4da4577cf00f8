// Scene-file registration of the timeline player and its asset type.
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"

namespace Engine {

// The quoted names are the spellings used in data, so renaming one breaks the files that contain
// it.
INKSTORY_ENUM(DirectorWrapMode, "DirectorWrapMode", {"hold", DirectorWrapMode::hold},
              {"loop", DirectorWrapMode::loop}, {"none", DirectorWrapMode::none});
INKSTORY_ENUM(DirectorUpdateMode, "DirectorUpdateMode", {"gameTime", DirectorUpdateMode::gameTime},
              {"unscaledGameTime", DirectorUpdateMode::unscaledGameTime});

INKSTORY_STRUCT(TrackBinding, "TrackBinding") {
    s.Field("track", &TrackBinding::track).Field("target", &TrackBinding::target);
}
INKSTORY_STRUCT(ExposedReference, "ExposedReference") {
    s.Field("name", &ExposedReference::name).Field("target", &ExposedReference::target);
}

// The constant exists only so that its initializer runs the registration at program start; nothing
// reads its value. Load's null and `error` are passed through unchanged.
[[maybe_unused]] static const bool timelineLoaderRegistered = RegisterAssetLoader<TimelineAsset>(
    "timeline", [](const std::string& path, std::string& error) { return TimelineAsset::Load(path, error); });

// Fields are exposed under quoted names that are independent of the C++ members, so a member can
// be renamed without touching the data.
INKSTORY_COMPONENT(PlayableDirector, "PlayableDirector") {
    type.Field("asset", &PlayableDirector::asset)
        .Field("playOnAwake", &PlayableDirector::playOnAwake)
        .Field("wrapMode", &PlayableDirector::wrapMode)
        .Field("timeUpdateMode", &PlayableDirector::timeUpdateMode)
        .Field("initialTime", &PlayableDirector::initialTime)
        .Field("bindings", &PlayableDirector::bindings)
        .Field("references", &PlayableDirector::references)
        .Operation("Play", static_cast<void (PlayableDirector::*)()>(&PlayableDirector::Play))
        .Operation("Stop", &PlayableDirector::Stop)
        .Operation("Pause", &PlayableDirector::Pause)
        .Operation("Resume", &PlayableDirector::Resume)
        .Operation("SetTime", &PlayableDirector::SetTime)
        .Operation("SetSpeed", &PlayableDirector::SetSpeed)
        .Operation("Evaluate", &PlayableDirector::Evaluate);
}

}  // namespace Engine
