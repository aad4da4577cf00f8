#pragma once
// Plays an animator controller on its object: holds the controller's parameters (set by name),
// runs each layer's state machine and writes the clips' values into the object and its
// children.
//
// Timing. Animators evaluate in the frame's animators phase (World.h), after timelines and
// before LateUpdate, in the order they were enabled; only enabled animators on active objects
// evaluate. The first evaluation after the controller is bound shows the default states at
// time 0; later ones advance by the frame time (scaled, or real with unscaledTime) times
// `speed` times the state's speed. Per layer and frame: the playing states advance; then at
// most one transition fires, any-state transitions first (they may interrupt a cross-fade),
// then the current state's own in order (not during a cross-fade); the triggers its
// conditions name are consumed; then the pose is written; then the events the current state
// passed are called, in time order, after the whole pose is written.
//
// Exit times are normalised times of the source state: a looping state with an exit time
// below 1 reaches it in every loop; otherwise it is reached once, at that point.
//
// Poses. Every property that any clip of the controller animates is bound when the controller
// is bound and its value then is remembered as its rest value. A property that no playing
// state animates is written back to rest each frame, so a pose never sticks after its state
// ends. A cross-fade blends numbers linearly from the old state to the new; stepped values
// (activation, sprites, any other field) take the value of the state with the larger weight.
// Layers apply in order, each blended over the ones before by its weight.
//
// Bad input never stops the game: a parameter that does not exist or has another type, a
// state that does not exist, a curve whose object or component is missing, or an event whose
// target is missing is logged once per animator (one warning line naming what and where) and
// ignored.
#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class GameObject;

enum class AnimatorUpdateMode : uint8_t { normal, unscaledTime };

class Animator final : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::normal;
    // Each enabling starts over from the default states, with the rest values of that moment:
    // a screen shown again springs in again instead of going on where it was hidden.
    bool restartOnEnable = false;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    // Single-argument forms for action lists.
    void SetBoolTrue(const std::string& name) { SetBool(name, true); }
    void SetBoolFalse(const std::string& name) { SetBool(name, false); }

    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    // Whether a trigger is set and not yet consumed.
    bool IsTriggerSet(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Jumps to a state of a layer at a normalised time, without a cross-fade.
    void Play(const std::string& stateName) { Play(stateName, 0, 0); }
    void Play(const std::string& stateName, int layer, float normalizedTime);
    // Starts a cross-fade of `duration` seconds to a state.
    void CrossFade(const std::string& stateName, float duration, int layer = 0);

    // The current state (the destination during a cross-fade); empty without a controller.
    std::string CurrentStateName(int layer = 0) const;
    float CurrentNormalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // One evaluation by `deltaTime` seconds of this animator's own clock (the animation
    // system calls it with the frame time; tools and tests may call it directly).
    void Advance(float deltaTime);
    // Forgets the bindings; the next evaluation binds the controller again at time 0.
    void Rebind();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double time = 0;  // seconds since the state began, not wrapped
    };
    struct LayerRun {
        Playing current, previous;
        double fadeDuration = 0, fadeElapsed = 0;
        bool fading = false;
        double eventsFrom = -1;  // events of the current state after this time are still due
    };
    struct FloatChannel {
        Ref<Component> owner;  // the Transform, or the component of the field
        AnimatedTarget target;
        const FieldInfo* field = nullptr;
        int index = 0;
        float rest = 0, value = 0, sum = 0, weight = 0;
        bool touched = false;
    };
    struct SteppedChannel {
        Ref<Component> owner;   // for fields
        Ref<GameObject> object;  // for activation
        const FieldInfo* field = nullptr;
        std::any rest;
        const std::any* value = nullptr;
        const std::any* layerValue = nullptr;
        const std::any* written = nullptr;
        float layerWeight = 0, layerSum = 0;
        bool touched = false;
    };
    // Channel indices of each curve of a clip (-1: not bound).
    using ClipBinding = std::vector<std::vector<int>>;
    // One per clip a state plays: its clip, or its blend tree's children in order.
    struct StateBinding {
        std::vector<ClipBinding> clips;
    };

    bool Ready() const;
    bool EnsureReady();
    using ChannelIndex = std::map<std::tuple<const void*, int, const void*, int>, int>;
    void Bind();
    void BindClip(const AnimationClip& clip, ClipBinding& curves, ChannelIndex& known);
    int FindParameterFor(const std::string& name, AnimatorParameterType type, const char* operation) const;
    void Warn(const std::string& key, const std::string& message) const;
    GameObject* FindPath(const std::string& path) const;
    float Length(int layer, int state) const;
    double Normalized(int layer, const Playing& p) const;
    bool ExitReached(int layer, const AnimatorTransition& t, double before) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Fire(int layer, const AnimatorTransition& t);
    void StartState(int layer, int state, float normalizedTime, float fade);
    bool Loops(int layer, int state) const;
    void Contribute(int layer, const Playing& p, float weight);
    void ContributeClip(const AnimationClip& clip, const ClipBinding& binding, double at, float weight);
    void WritePose();
    void CollectEvents(int layer, double from, double to, std::vector<const AnimationEvent*>& out) const;
    void CallEvent(const AnimationEvent& event);

    std::shared_ptr<AnimatorController> bound_;  // the controller the state below belongs to
    std::vector<ParameterValue> parameters_;
    std::vector<LayerRun> layers_;
    std::vector<std::vector<StateBinding>> bindings_;  // [layer][state]
    std::vector<FloatChannel> floats_;
    std::vector<SteppedChannel> stepped_;
    std::vector<int> touchedFloats_, touchedStepped_;
    bool posed_ = false;  // the first evaluation after binding shows time 0
    mutable std::set<std::string> warned_;
};

}  // namespace Engine
