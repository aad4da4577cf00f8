#pragma once
// A timeline player. It plays a TimelineAsset, with each track bound by name to a scene
// object, and evaluates once a frame in the timelines phase (World.h) on the game clock
// (scaled: it stops with timeScale 0) or, if asked, the real clock.
//
// Playback, in the order a frame sees it:
// - Play() from stopped starts a play at `time` (initialTime, unless set since): behaviours are
//   created, speed is 1, and the next evaluation shows that time without advancing.
// - Every later evaluation advances the time by the frame's delta times the root speed.
// - Setting the time is a jump: the next evaluation shows the new time without advancing.
// - At the end, `wrapMode` decides: hold (stay on the last frame, still playing, no stop),
//   loop (go on from the start) or none (end the play and raise `stopped`).
// - Stop() ends the play at once, puts the time back to initialTime and raises `stopped`.
// Within one evaluation: each track in order ends, starts and processes its clips, then runs
// its track behaviour; then markers notify their receivers; then the end of the timeline is
// handled. A director started, or a time set, during the timelines phase takes effect on the
// next frame. Stop() called from a callback of the director's own evaluation drops the rest of
// that evaluation; the clips end and `stopped` is raised when the callback returns.
//
// A disabled director (or one on an inactive object) keeps its state but does not evaluate.
// A destroyed one ends its play quietly: behaviours get OnClipEnd and OnGraphStop, `stopped` is
// not raised.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/timeline/TimelineAsset.h"

namespace Engine {

enum class DirectorWrapMode { hold, loop, none };
enum class DirectorUpdateMode { gameTime, unscaledGameTime };
enum class PlayState { stopped, playing, paused };

struct TrackBinding {
    std::string track;  // track name in the asset
    Ref<Object> target;  // a GameObject or a component
};

// A named scene object that clip data can refer to ("targetVCam": "CamA").
struct ExposedReference {
    std::string name;
    Ref<Object> target;
};

class PlayableDirector : public Component {
public:
    PlayableDirector();
    ~PlayableDirector() override;

    // ---- scene fields ----
    std::shared_ptr<TimelineAsset> asset;
    bool playOnAwake = true;
    DirectorWrapMode wrapMode = DirectorWrapMode::hold;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::gameTime;
    double initialTime = 0;
    std::vector<TrackBinding> bindings;
    std::vector<ExposedReference> references;

    // Raised when a play ends: the timeline reached its end with wrap mode none, or Stop().
    Event<PlayableDirector&> stopped;
    // Raised when a play starts (Play() from stopped) and when Resume() or Play() continues one.
    Event<PlayableDirector&> played;
    Event<PlayableDirector&> paused;

    // Starts a play, or continues a paused one; does nothing while playing. Without an asset it
    // logs a warning and does nothing.
    void Play();
    // Replaces the asset and plays it from initialTime. A play of another asset in progress
    // ends quietly first (its clips end, `stopped` is not raised).
    void Play(std::shared_ptr<TimelineAsset> timeline);
    void Stop();
    void Pause();
    void Resume();

    PlayState state() const { return state_; }
    bool isPlaying() const { return state_ == PlayState::playing; }
    double time() const { return time_; }
    // Clamped to [0, duration]. While playing or paused it is a jump (see above); while stopped
    // it is where the next Play() starts.
    void SetTime(double seconds);
    double duration() const { return asset ? asset->duration : 0; }
    // The root speed, 1 when a play starts; below 0 counts as 0 (no reverse play). A pause
    // clip sets it to 0 to hold the timeline where it is.
    double speed() const { return speed_; }
    void SetSpeed(double speed);

    // Track bindings by track name; a null target removes the binding.
    void SetGenericBinding(const std::string& track, Object* target);
    Object* GetGenericBinding(const std::string& track) const;
    void SetReferenceValue(const std::string& name, Object* target);
    Object* GetReferenceValue(const std::string& name) const;

    // Evaluates now at the current time, as after a jump, when a play is active (tools and
    // tests; the frame loop does this by itself).
    void Evaluate();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class TimelineSystem;
    struct Graph;

    void BuildGraph();
    // Ends the clips and behaviours of the current play; `notify` raises `stopped`.
    void EndPlay(bool notify);
    void FinishDeferredStop();
    void Advance(double frameDuration);
    void EvaluateAt(double t, double frameDuration, bool jumped, bool looped);
    void Notify(const Marker& marker, int track, uint64_t generation);
    bool Aborted(uint64_t generation) const { return generation_ != generation || stopDeferred_; }
    std::string Describe() const;

    PlayState state_ = PlayState::stopped;
    double time_ = 0;
    double speed_ = 1;
    bool jumpPending_ = false;
    std::unique_ptr<Graph> graph_;
    uint64_t generation_ = 0;  // counts plays; a callback that ends the play is seen by it
    int evaluating_ = 0;
    bool stopDeferred_ = false;
    bool playAfterStop_ = false;
    bool endingPlay_ = false;
};

}  // namespace Engine
