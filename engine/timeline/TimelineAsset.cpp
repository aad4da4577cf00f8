/*
 * Turns a timeline's JSON into a shared TimelineAsset. Load reads the document and hands it to
 * FromJson, which walks the tracks with a Reader, each track walking its own clips and markers,
 * and then the timeline's own markers. A malformed value ends the walk and yields null with a
 * message, while unknown members and unregistered kinds are logged and loading goes on. Clip and
 * marker kinds are looked up in the TimelineRegistry during the walk, so a kind registered later
 * does not reach an asset that is already loaded.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/scene/FieldCodec.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {
namespace {

// The state of one walk over a document. Each reading method returns false on a malformed value
// and its caller gives up at once; the path is held only to name the asset in messages.
class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    std::string Where(const std::string& what) const {
        return "timeline '" + (path_.empty() ? std::string("(unnamed)") : path_) + "', " + what;
    }

    // Returns false so that a caller can record the problem and leave in one statement. An error
    // already recorded is kept.
    bool Fail(const std::string& where, const std::string& message) {
        if (error.empty()) error = where + ": " + message;
        return false;
    }

    // A misspelt optional member would otherwise fall back to its default unnoticed. It costs a
    // warning, not the load.
    void WarnUnknownMembers(const Json& object, std::initializer_list<const char*> known,
                            const std::string& where) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
            if (ok) continue;
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            Log::Warning(Where(where) + " has an unknown member '" + it.key() + "' (expected " + list + ")");
        }
    }

    // A finite, non-negative number, or the fallback when absent.
    bool Seconds(const Json& object, const char* key, double& out, bool required, const std::string& where) {
        // An absent optional value leaves `out` untouched, so whatever the caller stored there
        // beforehand is the fallback.
        if (!object.contains(key)) {
            if (required) return Fail(Where(where), std::string("'") + key + "' is missing");
            return true;
        }
        const Json& v = object[key];
        // The type is tested first because the conversions after it need a number. 0 passes, -0.5
        // does not.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
            return Fail(Where(where), std::string("'") + key + "' must be a number of seconds, 0 or more, not " +
                                          Describe(v));
        }
        out = v.get<double>();
        return true;
    }

    // Absence is no error and keeps the caller's value, but a member that is present as null is
    // not a string and fails.
    bool String(const Json& object, const char* key, std::string& out, const std::string& where) {
        if (!object.contains(key)) return true;
        if (!object[key].is_string()) {
            return Fail(Where(where), std::string("'") + key + "' must be a string, not " + Describe(object[key]));
        }
        out = object[key].get<std::string>();
        return true;
    }

    bool Bool(const Json& object, const char* key, bool& out, const std::string& where) {
        if (!object.contains(key)) return true;
        if (!object[key].is_boolean()) {
            return Fail(Where(where), std::string("'") + key + "' must be true or false, not " + Describe(object[key]));
        }
        out = object[key].get<bool>();
        return true;
    }

    // Serves a track's markers and the timeline's own. `where` is the prefix for messages, giving
    // "track 'Door' marker 0" or "the timeline's marker 0".
    bool Markers(const Json& list, std::vector<std::shared_ptr<const Marker>>& out, const std::string& where) {
        if (!list.is_array()) return Fail(Where(where), "'markers' must be a list, not " + Describe(list));
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& m = list[i];
            std::string at = where + " marker " + std::to_string(i);
            if (!m.is_object()) return Fail(Where(at), "expected an object, got " + Describe(m));
            WarnUnknownMembers(m, {"time", "kind", "data", "retroactive", "emitOnce"}, at);
            std::string kind;
            double time = 0;
            bool retroactive = false, emitOnce = false;
            if (!Seconds(m, "time", time, true, at) || !String(m, "kind", kind, at) ||
                !Bool(m, "retroactive", retroactive, at) || !Bool(m, "emitOnce", emitOnce, at)) {
                return false;
            }
            // Without "data" the factory still runs on a default Json, so a kind's own fields can
            // keep their defaults.
            Json data = m.contains("data") ? m["data"] : Json();
            std::shared_ptr<Marker> marker;
            if (!kind.empty()) {
                if (const auto* factory = TimelineRegistry::Instance().FindMarker(kind)) {
                    PlainReadContext ctx;
                    marker = (*factory)(data, ctx);
                    // A null marker is replaced by a plain one below, while a marker returned
                    // together with errors is logged but kept. Neither case fails the load.
                    if (!marker || !ctx.errors.empty()) {
                        std::string why;
                        for (const auto& e : ctx.errors) why += (why.empty() ? "" : "; ") + e;
                        Log::Error(Where(at) + " (" + kind + "): " + (why.empty() ? "its data could not be read" : why) +
                                   (marker ? "" : "; it is kept as a plain marker"));
                    }
                } else {
                    Log::Warning(Where(at) + ": no marker kind '" + kind +
                                 "' is registered; it is kept as a plain marker");
                }
            }
            if (!marker) marker = std::make_shared<Marker>();
            // The common members are set after the factory has run, so they replace whatever it
            // put there. `kind` keeps the written name even on a plain marker, and `data` can be
            // moved only now that the factory has read it.
            marker->kind = kind;
            marker->time = time;
            marker->retroactive = retroactive;
            marker->emitOnce = emitOnce;
            marker->data = std::move(data);
            out.push_back(std::move(marker));
        }
        // Sorting waits until all are read, so the indexes in messages match the file. It is
        // stable: markers at the same time keep their written order.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
        return true;
    }

    bool Clip(const Json& c, size_t index, TimelineClip& clip, const std::string& trackWhere) {
        std::string at = trackWhere + " clip " + std::to_string(index);
        if (!c.is_object()) return Fail(Where(at), "expected an object, got " + Describe(c));
        WarnUnknownMembers(c, {"name", "kind", "start", "duration", "data"}, at);
        if (!String(c, "name", clip.name, at) || !String(c, "kind", clip.kind, at) ||
            !Seconds(c, "start", clip.start, true, at) || !Seconds(c, "duration", clip.duration, true, at)) {
            return false;
        }
        if (c.contains("data")) clip.data = c["data"];
        // The third clip of a track (index 2) with neither name nor kind becomes "clip 2"; with
        // only a kind it takes the kind as its name.
        if (clip.name.empty()) clip.name = clip.kind.empty() ? "clip " + std::to_string(index) : clip.kind;
        // An empty kind is a valid plain span and skips the lookup. An unregistered one only
        // clears `known`, so the clip stays on the track and still counts towards the timeline's
        // length.
        if (!clip.kind.empty() && !TimelineRegistry::Instance().FindClip(clip.kind)) {
            clip.known = false;
            std::string kinds;
            for (const auto& k : TimelineRegistry::Instance().ClipKinds()) kinds += (kinds.empty() ? "" : ", ") + k;
            Log::Warning(Where(at) + ": no clip kind '" + clip.kind + "' is registered (known: " +
                         (kinds.empty() ? "none" : kinds) + "); the clip does nothing");
        }
        return true;
    }

    // Fills a track that is already appended to the asset, so a failure leaves it half read;
    // FromJson then drops the whole asset. The track's own kind is not looked up here.
    bool Track(const Json& t, size_t index, TimelineTrack& track) {
        std::string at = "track " + std::to_string(index);
        if (!t.is_object()) return Fail(Where(at), "expected an object, got " + Describe(t));
        if (!String(t, "name", track.name, at) || !String(t, "kind", track.kind, at) ||
            !Bool(t, "muted", track.muted, at)) {
            return false;
        }
        // From here on messages use the name when there is one: "track 'Door' clip 0" instead of
        // "track 0 clip 0".
        if (!track.name.empty()) at = "track '" + track.name + "'";
        WarnUnknownMembers(t, {"name", "kind", "muted", "data", "clips", "markers"}, at);
        if (t.contains("data")) track.data = t["data"];
        if (t.contains("clips")) {
            const Json& clips = t["clips"];
            if (!clips.is_array()) return Fail(Where(at), "'clips' must be a list, not " + Describe(clips));
            for (size_t i = 0; i < clips.size(); ++i) {
                // The reference from emplace_back holds only until the vector grows again, which
                // is long enough because Clip returns before the next append.
                if (!Clip(clips[i], i, track.clips.emplace_back(), at)) return false;
            }
            // Clips A, B and C starting at 2, 0.5 and 2 end up as B, A, C: ties keep their file
            // order.
            std::stable_sort(track.clips.begin(), track.clips.end(),
                             [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
        }
        if (t.contains("markers") && !Markers(t["markers"], track.markers, at)) return false;
        return true;
    }

    std::string error;

private:
    std::string path_;
};

}  // namespace

// `error` is written only on failure, so callers should test the returned pointer.
std::shared_ptr<TimelineAsset> TimelineAsset::FromJson(const Json& document, std::string path, std::string& error) {
    Reader reader(path);
    auto asset = std::make_shared<TimelineAsset>();
    asset->path = std::move(path);
    if (!document.is_object()) {
        error = reader.Where("the document") + " must be a JSON object, not " + Describe(document);
        return nullptr;
    }
    reader.WarnUnknownMembers(document, {"duration", "tracks", "markers"}, "the document");
    // -1 stands for "not written". Seconds refuses negative numbers, so no document can produce
    // it, and a written 0 stays distinct from an absent duration.
    double duration = -1;
    bool ok = reader.Seconds(document, "duration", duration, false, "the document");
    if (ok && document.contains("tracks")) {
        const Json& tracks = document["tracks"];
        if (!tracks.is_array()) {
            ok = reader.Fail(reader.Where("the document"), "'tracks' must be a list, not " + Describe(tracks));
        }
        // `ok` is tested before each step, so a "tracks" that is not a list is never indexed and
        // the first bad track ends the loop.
        for (size_t i = 0; ok && i < tracks.size(); ++i) ok = reader.Track(tracks[i], i, asset->tracks.emplace_back());
    }
    if (ok && document.contains("markers")) ok = reader.Markers(document["markers"], asset->markers, "the timeline's");
    if (!ok) {
        error = reader.error;
        return nullptr;
    }
    if (duration < 0) {
        // Without a written duration the timeline lasts until its last clip or marker.
        duration = 0;
        // Muted tracks count too. A clip from 0.5 lasting 2 and a marker at 3 offer 2.5 and 3, so
        // the timeline lasts 3; with no clips or markers it lasts 0.
        for (const auto& m : asset->markers) duration = std::max(duration, m->time);
        for (const auto& t : asset->tracks) {
            for (const auto& c : t.clips) duration = std::max(duration, c.end());
            for (const auto& m : t.markers) duration = std::max(duration, m->time);
        }
    }
    asset->duration = duration;
    // Start and duration are each finite, but their sum can overflow to infinity, hence the first
    // test. Exactly 3600 seconds passes quietly, and a longer timeline is still returned.
    if (!std::isfinite(duration) || duration > TimelineAsset::LONGEST_PLAUSIBLE_SECONDS) {
        Log::Warning(reader.Where("the document") + " lasts " + std::to_string(duration) +
                     " seconds; whatever waits for it to end waits for ever.");
    }
    return asset;
}

// The content path becomes the asset's `path`, so later messages name the file. A failed read
// passes its own error on.
std::shared_ptr<TimelineAsset> TimelineAsset::Load(const std::string& contentPath, std::string& error) {
    auto document = ReadAssetJson(contentPath, "timeline");
    if (!document) {
        error = document.Error();
        return nullptr;
    }
    return FromJson(document.Value(), contentPath, error);
}

// With duplicate names the first track in file order wins. The pointer goes into `tracks`, so it
// is good only while the asset lives and that vector is unchanged.
const TimelineTrack* TimelineAsset::FindTrack(std::string_view name) const {
    for (const auto& t : tracks) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

}  // namespace Engine
