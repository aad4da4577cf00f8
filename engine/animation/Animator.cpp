/*
 * Runs an animator controller's layered state machines and writes the blended pose to an object
 * tree. Advance drives a frame: EnsureReady sets up the run, Bind turns curves into shared
 * channels, each layer moves its clocks and takes at most one transition, WritePose mixes and
 * writes, and the collected events are called last. Parameters set between frames are what the
 * transitions test on the next Advance. bound_ tells which controller the runtime arrays belong
 * to, so an index taken from controller fits parameters_ and layers_ only while the two match.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// Rotation is read as Euler angles, the same form WritePose writes back.
float ReadTransform(Transform& t, AnimatedTarget target, int index) {
    Vec3 v = target == AnimatedTarget::transformPosition ? t.localPosition()
             : target == AnimatedTarget::transformRotation ? t.localEulerAngles()
                                                           : t.localScale();
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

float* FieldFloats(Component& c, const FieldInfo& field) { return static_cast<float*>(field.address(c)); }

// Triggers and booleans both live in b, so ifTrue on a trigger means that it is set. The ordering
// modes choose between i and f by the parameter's type.
bool CheckCondition(const TransitionCondition& c, AnimatorParameterType type, float f, int i, bool b) {
    switch (c.mode) {
        case ConditionMode::ifTrue: return b;
        case ConditionMode::ifFalse: return !b;
        case ConditionMode::greater: return type == AnimatorParameterType::integer ? i > c.threshold : f > c.threshold;
        case ConditionMode::less: return type == AnimatorParameterType::integer ? i < c.threshold : f < c.threshold;
        case ConditionMode::equals: return i == static_cast<int>(c.threshold);
        case ConditionMode::notEqual: return i != static_cast<int>(c.threshold);
    }
    return false;
}

}  // namespace

// ---- parameters -----------------------------------------------------------------------------

bool Animator::Ready() const { return controller && bound_ == controller; }

// Starts over when the controller differs from the bound one and does nothing otherwise, so the
// setters, Play and Advance can all call it freely. Clearing bindings_ is what makes the next
// Advance run Bind.
bool Animator::EnsureReady() {
    if (!controller) return false;
    if (bound_ == controller) return true;
    bound_ = controller;
    parameters_.assign(controller->parameters.size(), {});
    for (size_t i = 0; i < parameters_.size(); ++i) {
        const AnimatorParameter& p = controller->parameters[i];
        // Each value starts at the new controller's default, so nothing set for an earlier
        // controller carries over, even where the names match.
        parameters_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    layers_.assign(controller->layers.size(), {});
    for (size_t l = 0; l < layers_.size(); ++l) layers_[l].current.state = controller->layers[l].defaultState;
    bindings_.clear();
    floats_.clear();
    stepped_.clear();
    // While posed_ is false the next Advance uses a time step of 0, so the entry pose is shown
    // before any time passes.
    posed_ = false;
    return true;
}

// A key that is already in warned_ logs nothing, which keeps a call repeated every frame from
// flooding the log. Callers put into the key what sets one fault apart from another, such as the
// curve number. The method is const because the getters report through it too.
void Animator::Warn(const std::string& key, const std::string& message) const {
    if (!warned_.insert(key).second) return;
    Log::Warning("Animator on '" + gameObject().name + "'" + (controller ? " (" + controller->path + ")" : std::string()) + ": " + message);
}

// Gives the parameter's index, or -1 after a warning. The search uses controller, which may not be
// bound yet, so a caller must go through EnsureReady or Ready before it uses the index on
// parameters_.
int Animator::FindParameterFor(const std::string& name, AnimatorParameterType type, const char* operation) const {
    if (!controller) {
        Warn(std::string("nocontroller/") + operation, std::string(operation) + "(\"" + name + "\") ignored: the animator has no controller");
        return -1;
    }
    int index = controller->FindParameter(name);
    if (index < 0) {
        std::string names;
        for (const auto& p : controller->parameters) names += (names.empty() ? "" : ", ") + p.name;
        Warn("param/" + name, std::string(operation) + "(\"" + name + "\") ignored: the controller has no parameter '" + name +
                                  "' (parameters: " + (names.empty() ? "none" : names) + ")");
        return -1;
    }
    AnimatorParameterType actual = controller->parameters[index].type;
    // The type has to match exactly: SetBool on a trigger is refused, although both would end up
    // in b.
    if (actual != type) {
        Warn("type/" + name + "/" + operation, std::string(operation) + "(\"" + name + "\") ignored: '" + name + "' is a " +
                                                   std::string(ParameterTypeName(actual)) + " parameter, not a " +
                                                   std::string(ParameterTypeName(type)));
        return -1;
    }
    return index;
}

// The trigger stays set until a transition that tests it fires, ResetTrigger clears it or the
// animator is bound again. Binding here, if needed, means that a trigger raised before the first
// Advance is still there when transitions are tested.
void Animator::SetTrigger(const std::string& name) {
    int i = FindParameterFor(name, AnimatorParameterType::trigger, "SetTrigger");
    if (i >= 0 && EnsureReady()) parameters_[i].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    int i = FindParameterFor(name, AnimatorParameterType::trigger, "ResetTrigger");
    if (i >= 0 && EnsureReady()) parameters_[i].b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    int i = FindParameterFor(name, AnimatorParameterType::boolean, "SetBool");
    if (i >= 0 && EnsureReady()) parameters_[i].b = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    int i = FindParameterFor(name, AnimatorParameterType::integer, "SetInteger");
    if (i >= 0 && EnsureReady()) parameters_[i].i = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    // A stored NaN would make both ordering conditions false and could spread through the blend
    // weights into the pose.
    if (!std::isfinite(value)) {
        Warn("nan/" + name, "SetFloat(\"" + name + "\") ignored: the value is not a finite number");
        return;
    }
    int i = FindParameterFor(name, AnimatorParameterType::floating, "SetFloat");
    if (i >= 0 && EnsureReady()) parameters_[i].f = value;
}

// The getters are const and cannot bind, so before binding they answer with the controller's
// default. An unknown name or a wrong type gives false after a warning.
bool Animator::GetBool(const std::string& name) const {
    int i = FindParameterFor(name, AnimatorParameterType::boolean, "GetBool");
    if (i < 0) return false;
    return Ready() ? parameters_[i].b : controller->parameters[i].defaultBool;
}
int Animator::GetInteger(const std::string& name) const {
    int i = FindParameterFor(name, AnimatorParameterType::integer, "GetInteger");
    if (i < 0) return 0;
    return Ready() ? parameters_[i].i : controller->parameters[i].defaultInt;
}
float Animator::GetFloat(const std::string& name) const {
    int i = FindParameterFor(name, AnimatorParameterType::floating, "GetFloat");
    if (i < 0) return 0;
    return Ready() ? parameters_[i].f : controller->parameters[i].defaultFloat;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    int i = FindParameterFor(name, AnimatorParameterType::trigger, "IsTriggerSet");
    return i >= 0 && Ready() && parameters_[i].b;
}
bool Animator::HasParameter(const std::string& name) const { return controller && controller->FindParameter(name) >= 0; }

// ---- states ---------------------------------------------------------------------------------

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    // Binding comes first because the range check below needs layers_ at its full size.
    if (!EnsureReady()) {
        Warn("nocontroller/Play", "Play(\"" + stateName + "\") ignored: the animator has no controller");
        return;
    }
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        Warn("layer/" + std::to_string(layer), "Play(\"" + stateName + "\") ignored: there is no layer " + std::to_string(layer));
        return;
    }
    int state = controller->layers[layer].FindState(stateName);
    if (state < 0) {
        Warn("state/" + stateName, "Play(\"" + stateName + "\") ignored: layer '" + controller->layers[layer].name + "' has no such state");
        return;
    }
    // A fade of 0 makes this an immediate cut. With normalizedTime 0.5 on a state of 2 s, the
    // clock starts at 1 s.
    StartState(layer, state, std::isfinite(normalizedTime) ? normalizedTime : 0, 0);
}

void Animator::CrossFade(const std::string& stateName, float duration, int layer) {
    if (!EnsureReady() || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        Warn("crossfade/" + stateName, "CrossFade(\"" + stateName + "\") ignored: no controller or no such layer");
        return;
    }
    int state = controller->layers[layer].FindState(stateName);
    if (state < 0) {
        Warn("state/" + stateName, "CrossFade(\"" + stateName + "\") ignored: layer '" + controller->layers[layer].name + "' has no such state");
        return;
    }
    // A negative or non-finite duration becomes 0, which StartState treats as a cut, like Play.
    StartState(layer, state, 0, std::isfinite(duration) ? std::max(0.0f, duration) : 0);
}

std::string Animator::CurrentStateName(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return {};
    // Before binding, the default state is named, since that is where EnsureReady will start the
    // layer.
    int state = Ready() ? layers_[layer].current.state : controller->layers[layer].defaultState;
    return controller->layers[layer].states[state].name;
}

float Animator::CurrentNormalizedTime(int layer) const {
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return static_cast<float>(Normalized(layer, layers_[layer].current));
}

bool Animator::IsInTransition(int layer) const {
    return Ready() && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fading;
}

// The seconds that normalised time 1 stands for. The result is above zero on every path, which
// Normalized needs because it divides by it.
float Animator::Length(int layer, int state) const {
    const AnimatorState& s = controller->layers[layer].states[state];
    // Empty states and single-pose clips last a second, so exit times still mean something.
    if (!s.IsBlend()) return s.clip && s.clip->length > 0 ? s.clip->length : 1.0f;
    // Blended clips play in step, so the pose never jumps as the weights move.
    float longest = 0;
    // Children of 1 s and 2 s give 2 s: the longest sets the pace and Contribute stretches the
    // shorter one over it.
    for (const auto& child : s.blend.children) longest = std::max(longest, child.clip->length);
    return longest > 0 ? longest : 1.0f;
}

// A blend counts as looping only if all its children loop; a single one that does not makes
// ExitReached treat the whole state as playing once.
bool Animator::Loops(int layer, int state) const {
    const AnimatorState& s = controller->layers[layer].states[state];
    if (!s.IsBlend()) return s.clip && s.clip->loop;
    for (const auto& child : s.blend.children) {
        if (!child.clip->loop) return false;
    }
    return true;
}

// The result is not wrapped. A state of 2 s whose clock stands at 5 s gives 2.5, and ExitReached
// reads the whole part as the number of finished loops.
double Animator::Normalized(int layer, const Playing& p) const { return p.time / Length(layer, p.state); }

void Animator::StartState(int layer, int state, float normalizedTime, float fade) {
    LayerRun& run = layers_[layer];
    if (fade > 0) {
        // Must be copied before current is replaced below. The old state takes its clock along and
        // keeps playing while it fades out. If a fade was already under way, its outgoing state is
        // dropped, as a layer mixes two at most.
        run.previous = run.current;
        run.fading = true;
        run.fadeDuration = fade;
        run.fadeElapsed = 0;
    } else {
        run.fading = false;
        run.previous = {};
    }
    run.current = {state, static_cast<double>(normalizedTime) * Length(layer, state)};
    // CollectEvents leaves out its lower bound, so starting a hair early lets an event placed
    // exactly at the start time fire.
    run.eventsFrom = run.current.time - 1e-9;
}

bool Animator::ExitReached(int layer, const AnimatorTransition& t, double before) const {
    const LayerRun& run = layers_[layer];
    // A little slack, so frame times that add up to the exit time reach it.
    constexpr double SLACK = 1e-6;
    double now = Normalized(layer, run.current) + SLACK;
    bool loops = Loops(layer, run.current.state);
    // Here the total time played is what counts: an exit time of 2.5 on a looping state waits for
    // two and a half loops.
    if (!loops || t.exitTime >= 1) return now >= t.exitTime;
    // Below 1, the exit comes round again in every loop. With an exit time of 0.75, a frame from
    // 1.1 to 1.2 is too early and one from 1.1 to 1.8 is in time. A frame from 0.7 to 1.1 counts
    // as well: its fraction is only 0.1, but it crossed the loop's end and so passed 0.75.
    return now >= t.exitTime && (now - std::floor(now) >= t.exitTime || std::floor(now) > std::floor(before + SLACK));
}

// An empty list holds, so a transition with nothing but an exit time can fire.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const ParameterValue& v = parameters_[c.parameter];
        if (!CheckCondition(c, controller->parameters[c.parameter].type, v.f, v.i, v.b)) return false;
    }
    return true;
}

void Animator::Fire(int layer, const AnimatorTransition& t) {
    // Only the triggers this transition tests are used up; others stay set for later. Advance runs
    // the layers in order, so a trigger cleared here is already gone when the next layer tests its
    // own transitions.
    for (const auto& c : t.conditions) {
        if (controller->parameters[c.parameter].type == AnimatorParameterType::trigger) parameters_[c.parameter].b = false;
    }
    StartState(layer, t.destination, t.offset, t.duration);
}

// ---- binding --------------------------------------------------------------------------------

GameObject* Animator::FindPath(const std::string& path) const {
    if (path.empty()) return &gameObject();
    Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Resolves every state of every layer at once, so that evaluation works with channel indexes
// alone. bindings_ follows the controller's shape: layer, state, clip, curve. The known index
// lasts for this one pass and lets curves that drive the same property share a channel.
void Animator::Bind() {
    floats_.clear();
    stepped_.clear();
    bindings_.assign(controller->layers.size(), {});
    ChannelIndex known;
    for (size_t l = 0; l < controller->layers.size(); ++l) {
        const AnimatorLayer& layer = controller->layers[l];
        bindings_[l].resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& state = layer.states[s];
            // The clips must stay in the order of the blend's children, since Contribute uses one
            // child index for both.
            std::vector<const AnimationClip*> clips;
            if (state.IsBlend()) {
                for (const auto& child : state.blend.children) clips.push_back(child.clip.get());
            } else if (state.clip) {
                clips.push_back(state.clip.get());
            }
            auto& bound = bindings_[l][s].clips;
            bound.resize(clips.size());
            for (size_t m = 0; m < clips.size(); ++m) BindClip(*clips[m], bound[m], known);
        }
    }
}

// Gives each curve its channel indexes: one per axis or float into floats_ when it is continuous,
// otherwise a single one into stepped_. A curve with no object or owner keeps an empty entry,
// which ContributeClip takes as the sign to skip it.
void Animator::BindClip(const AnimationClip& clip, ClipBinding& curves, ChannelIndex& known) {
    curves.resize(clip.curves.size());
    for (size_t c = 0; c < clip.curves.size(); ++c) {
        const AnimationCurve& curve = clip.curves[c];
        std::string what = "clip '" + clip.path + "' animates " + (curve.path.empty() ? "" : "'" + curve.path + "' ") +
                           curve.component + "." + curve.property;
        GameObject* object = FindPath(curve.path);
        if (!object) {
            Warn("bind/" + clip.path + "/" + std::to_string(c), what + ", but there is no object '" + curve.path +
                                                                     "' under this one; that curve is ignored");
            continue;
        }
        Component* owner = nullptr;
        // An object's active flag belongs to no component, so the transform stands in as the owner
        // and gives the key below something to hold.
        if (curve.target == AnimatedTarget::objectActive) {
            owner = &object->transform();
        } else if (curve.type) {
            for (const auto& comp : object->components()) {
                if (curve.type->isInstance(*comp)) {
                    owner = comp.get();
                    break;
                }
            }
        } else {
            owner = &object->transform();
        }
        if (!owner) {
            Warn("bind/" + clip.path + "/" + std::to_string(c), what + ", but '" + object->name + "' has no " + curve.component +
                                                                     "; that curve is ignored");
            continue;
        }
        if (curve.Continuous()) {
            for (int k = 0; k < curve.channels; ++k) {
                int index = curve.firstChannel + k;
                // The key stands for a single float. Two clips that move the same x axis reach the
                // same channel through it, which is what allows their values to be mixed.
                auto key = std::make_tuple(static_cast<const void*>(owner), static_cast<int>(curve.target),
                                           static_cast<const void*>(curve.field), index);
                auto found = known.find(key);
                if (found == known.end()) {
                    FloatChannel ch{owner, curve.target, curve.field, index};
                    // The rest value is what the object holds at binding time. WritePose starts
                    // from it each frame, so it also shows wherever no state animates this
                    // channel.
                    ch.rest = curve.target == AnimatedTarget::floatField ? FieldFloats(*owner, *curve.field)[index]
                                                                         : ReadTransform(static_cast<Transform&>(*owner), curve.target, index);
                    found = known.emplace(key, static_cast<int>(floats_.size())).first;
                    floats_.push_back(std::move(ch));
                }
                curves[c].push_back(found->second);
            }
        } else {
            auto key = std::make_tuple(static_cast<const void*>(owner), static_cast<int>(curve.target),
                                       static_cast<const void*>(curve.field), 0);
            auto found = known.find(key);
            if (found == known.end()) {
                SteppedChannel ch;
                ch.field = curve.field;
                if (curve.target == AnimatedTarget::objectActive) {
                    ch.object = object;
                    ch.rest = object->activeSelf();
                } else {
                    ch.owner = owner;
                    ch.rest = curve.field->capture(*owner);
                }
                found = known.emplace(key, static_cast<int>(stepped_.size())).first;
                stepped_.push_back(std::move(ch));
            }
            curves[c].push_back(found->second);
        }
    }
}

// Only drops the mark. The next EnsureReady sees a mismatch and begins again with default
// parameters, default states and new bindings; until then the objects keep the values they have.
void Animator::Rebind() { bound_.reset(); }

// ---- evaluation -----------------------------------------------------------------------------

void Animator::Contribute(int layer, const Playing& p, float weight) {
    if (weight <= 0) return;
    const AnimatorState& state = controller->layers[layer].states[p.state];
    const auto& clips = bindings_[layer][p.state].clips;
    if (!state.IsBlend()) {
        if (state.clip) ContributeClip(*state.clip, clips[0], p.time, weight);
        return;
    }
    // Each child at the state's normalised time, so clips of other lengths keep in step.
    double normalized = Normalized(layer, p);
    // Here high is the share of the child after low. At 0.25, child low gets 0.75 of the weight
    // and the next one 0.25. At 0 the next child is not touched, so low may be the last one.
    auto [low, high] = state.blend.Find(parameters_[state.blend.parameter].f);
    const BlendChild& a = state.blend.children[low];
    ContributeClip(*a.clip, clips[low], normalized * a.clip->length, weight * (1 - high));
    if (high > 0) {
        const BlendChild& b = state.blend.children[low + 1];
        ContributeClip(*b.clip, clips[low + 1], normalized * b.clip->length, weight * high);
    }
}

// Adds one clip's weighted values to the channels; no object is written here, so several states
// can contribute before WritePose settles the result.
void Animator::ContributeClip(const AnimationClip& clip, const ClipBinding& binding, double at, float weight) {
    if (weight <= 0) return;
    double length = clip.length;
    if (clip.loop && length > 0) {
        at = std::fmod(at, length);
        // fmod keeps the sign of its input, so a clock that ran backwards needs the length added:
        // -0.5 in a clip of 2 s becomes 1.5.
        if (at < 0) at += length;
    } else {
        at = std::clamp(at, 0.0, length);
    }
    float t = static_cast<float>(at);
    for (size_t c = 0; c < clip.curves.size(); ++c) {
        const AnimationCurve& curve = clip.curves[c];
        const auto& channels = binding[c];
        if (channels.empty()) continue;
        if (curve.Continuous()) {
            for (int k = 0; k < curve.channels; ++k) {
                FloatChannel& ch = floats_[channels[k]];
                // The sum is not divided by the weight; WritePose fills any share missing up to 1
                // with the value from below.
                ch.sum += weight * curve.Evaluate(t, k);
                ch.weight += weight;
                // The flag puts each channel on the list once, however many clips reach it, so
                // WritePose applies and resets it once per layer.
                if (!ch.touched) {
                    ch.touched = true;
                    touchedFloats_.push_back(channels[k]);
                }
            }
        } else {
            SteppedChannel& ch = stepped_[channels[0]];
            // Stepped values cannot be averaged, so the strongest contributor wins. On equal
            // weights the first one stays, and WritePose lets the current state contribute before
            // the outgoing one.
            if (weight > ch.layerWeight) {
                ch.layerWeight = weight;
                ch.layerValue = &curve.KeyAt(t).stepped;
            }
            ch.layerSum += weight;
            if (!ch.touched) {
                ch.touched = true;
                touchedStepped_.push_back(channels[0]);
            }
        }
    }
}

// Takes events after from and up to and including to, so two frames that share an end point do not
// both fire the event on it. Only the layer's current state is asked. A clock that stood still or
// ran backwards yields nothing.
void Animator::CollectEvents(int layer, double from, double to, std::vector<const AnimationEvent*>& out) const {
    const auto& clip = controller->layers[layer].states[layers_[layer].current.state].clip;
    if (!clip || clip->events.empty() || !(to > from)) return;
    double length = clip->length;
    if (!clip->loop || length <= 0) {
        for (const auto& e : clip->events) {
            if (e.time > from && e.time <= to) out.push_back(&e);
        }
        return;
    }
    // Every loop the interval passes, at most a few per frame so a tiny clip cannot flood.
    double loop = std::floor(std::max(from, 0.0) / length);
    for (int n = 0; n < 4; ++n, loop += 1) {
        double base = loop * length;
        if (base > to) break;
        for (const auto& e : clip->events) {
            double at = base + e.time;
            if (at > from && at <= to) out.push_back(&e);
        }
    }
}

void Animator::Advance(float deltaTime) {
    if (!EnsureReady()) return;
    // Paths are resolved at the first evaluation after a fresh start, not when a parameter is set,
    // so the rest values are read just before the first pose is written.
    if (bindings_.empty()) Bind();
    // The first evaluation gets 0 whatever the frame time, and a non-finite frame time or speed
    // counts as 0 too. A negative speed is let through and runs the clocks backwards.
    double dt = posed_ && std::isfinite(deltaTime) ? static_cast<double>(deltaTime) * (std::isfinite(speed) ? speed : 0) : 0;
    posed_ = true;
    std::vector<const AnimationEvent*> events;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const AnimatorLayer& layer = controller->layers[l];
        // Taken before the clock moves, because ExitReached compares it with the new time to
        // notice a loop's end going by.
        double before = Normalized(static_cast<int>(l), run.current);
        run.current.time += dt * layer.states[run.current.state].speed;
        if (run.fading) {
            run.previous.time += dt * layer.states[run.previous.state].speed;
            // The absolute value lets a fade finish when playing backwards as well. dt already
            // includes the animator's speed, so at speed 2 a fade of 0.4 s takes 0.2 s of frame
            // time.
            run.fadeElapsed += std::fabs(dt);
            if (run.fadeElapsed >= run.fadeDuration) {
                run.fading = false;
                run.previous = {};
            }
        }
        const AnimatorTransition* fire = nullptr;
        // These are tested before the state's own transitions and may interrupt a fade. The first
        // one in the list whose conditions hold wins.
        for (const auto& t : layer.anyState) {
            // Otherwise a condition that stays true would restart the state on every frame.
            if (t.destination == run.current.state && !t.canTransitionToSelf) continue;
            if (ConditionsHold(t)) {
                fire = &t;
                break;
            }
        }
        // A state's own transitions wait until the fade into it is over; a fade that ended just
        // above frees them in this same frame.
        if (!fire && !run.fading) {
            for (const auto& t : layer.states[run.current.state].transitions) {
                if ((!t.hasExitTime || ExitReached(static_cast<int>(l), t, before)) && ConditionsHold(t)) {
                    fire = &t;
                    break;
                }
            }
        }
        if (fire) {
            // The events the old state passed this frame are still its own.
            CollectEvents(static_cast<int>(l), run.eventsFrom, run.current.time, events);
            Fire(static_cast<int>(l), *fire);
        }
        // After a transition this looks at the new state from just before its start, so an event
        // placed there fires in the same frame.
        CollectEvents(static_cast<int>(l), run.eventsFrom, run.current.time, events);
        // Holds the furthest time reached, so a clock that ran back does not fire the same events
        // again on its way forward.
        run.eventsFrom = std::max(run.eventsFrom, run.current.time);
    }
    // The pose goes out before any event is called, so an event's operation finds this frame's
    // pose in place and its own changes are not overwritten by it.
    WritePose();
    if (events.empty()) return;
    Ref<Animator> self = this;
    for (const AnimationEvent* e : events) {
        if (!self || !bound_) return;  // an event may destroy the animator or change its controller
        CallEvent(*e);
    }
}

void Animator::WritePose() {
    for (auto& ch : floats_) ch.value = ch.rest;
    // These pointers lead into stepped_ itself, so the vector must not grow while a pose is built;
    // only BindClip adds to it.
    for (auto& ch : stepped_) ch.value = &ch.rest;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerRun& run = layers_[l];
        // The incoming state's share: 0.1 s into a fade of 0.4 s it gets 0.25 and the outgoing one
        // 0.75. Outside a fade the current state has the full 1.
        float fade = run.fading && run.fadeDuration > 0 ? static_cast<float>(std::clamp(run.fadeElapsed / run.fadeDuration, 0.0, 1.0)) : 1.0f;
        Contribute(static_cast<int>(l), run.current, fade);
        if (run.fading) Contribute(static_cast<int>(l), run.previous, 1 - fade);
        float layerWeight = controller->layers[l].weight;
        for (int i : touchedFloats_) {
            FloatChannel& ch = floats_[i];
            // Say the value below is 4 and one state gives 10 at weight 0.25: 2.5 + 0.75 * 4 =
            // 5.5. With a layer weight of 0.5 the channel then moves halfway, to 4.75, and the
            // next layer builds on that.
            float layerValue = ch.sum + (1 - std::min(1.0f, ch.weight)) * ch.value;
            ch.value += (layerValue - ch.value) * layerWeight;
            // The next layer collects into the same fields, so they must be back at zero by then.
            ch.sum = ch.weight = 0;
            ch.touched = false;
        }
        for (int i : touchedStepped_) {
            // If only the incoming state has a key, a fade at 0.3 keeps the value below, as 0.3 is
            // less than the 0.7 left over; from 0.5 on the key is taken. If both states have one,
            // the weights fill up to 1 and the stronger wins. A layer weighted under 0.5 leaves
            // stepped channels alone.
            SteppedChannel& ch = stepped_[i];
            // What lies below keeps the weight no state of this layer takes.
            if (ch.layerValue && ch.layerWeight >= 1 - ch.layerSum && layerWeight >= 0.5f) ch.value = ch.layerValue;
            ch.layerValue = nullptr;
            ch.layerWeight = ch.layerSum = 0;
            ch.touched = false;
        }
        touchedFloats_.clear();
        touchedStepped_.clear();
    }
    // Transforms are written per property, so a rotation is converted once.
    for (size_t i = 0; i < floats_.size(); ++i) {
        FloatChannel& ch = floats_[i];
        // The owner may have gone since binding; its channels are then passed over while the
        // others are still written.
        Component* owner = ch.owner.Get();
        if (!owner) continue;
        if (ch.target == AnimatedTarget::floatField) {
            FieldFloats(*owner, *ch.field)[ch.index] = ch.value;
            continue;
        }
        auto& t = static_cast<Transform&>(*owner);
        Vec3 v = ch.target == AnimatedTarget::transformPosition ? t.localPosition()
                 : ch.target == AnimatedTarget::transformRotation ? t.localEulerAngles()
                                                                  : t.localScale();
        // Gather the other axes of the same property bound right after this one.
        size_t j = i;
        // BindClip adds the new axes of a curve side by side, so they go out in one call. An axis
        // without a channel in this run keeps the value just read into v.
        for (; j < floats_.size() && floats_[j].owner.Get() == owner && floats_[j].target == ch.target; ++j) {
            float value = floats_[j].value;
            (floats_[j].index == 0 ? v.x : floats_[j].index == 1 ? v.y : v.z) = value;
        }
        // The first pass matches channel i itself, so j ends at least one further on, and the
        // outer ++i lands on the first channel not yet written.
        i = j - 1;
        if (ch.target == AnimatedTarget::transformPosition) t.SetLocalPosition(v);
        else if (ch.target == AnimatedTarget::transformRotation) t.SetLocalEulerAngles(v);
        else t.SetLocalScale(v);
    }
    for (auto& ch : stepped_) {
        if (ch.object) {
            // Compared with the object's real state on every pose, so SetActive runs only on a
            // difference, and an object switched by other code is switched back.
            const bool* on = std::any_cast<bool>(ch.value);
            if (on && ch.object->activeSelf() != *on) ch.object->SetActive(*on);
            continue;
        }
        Component* owner = ch.owner.Get();
        // Compares where the value comes from, not the value itself. The field is assigned when
        // another key or the rest value takes over, so a change other code makes to it stays until
        // then.
        if (!owner || ch.value == ch.written) continue;
        ch.field->assign(*owner, *ch.value);
        ch.written = ch.value;
    }
}

void Animator::CallEvent(const AnimationEvent& event) {
    GameObject* object = FindPath(event.path);
    std::string what = "event " + event.component + "." + event.operation + " at " + std::to_string(event.time) + " s";
    if (!object) {
        Warn("event/" + what + event.path, what + " skipped: there is no object '" + event.path + "' under this one");
        return;
    }
    // An event without a component type switches its object on or off, and its argument must hold
    // the bool to set.
    if (!event.type) {
        object->SetActive(std::any_cast<bool>(event.argument));
        return;
    }
    Component* target = nullptr;
    // The first matching component gets the call, the same choice BindClip makes for curves.
    for (const auto& comp : object->components()) {
        if (event.type->isInstance(*comp)) {
            target = comp.get();
            break;
        }
    }
    if (!target) {
        Warn("event/" + what + event.path, what + " skipped: '" + object->name + "' has no " + event.component);
        return;
    }
    // A failing operation is turned into a warning, so the frame's remaining events still get
    // their turn.
    try {
        event.op->invokeValue(*target, event.argument);
    } catch (const std::exception& ex) {
        Warn("eventfail/" + what, what + " failed: " + ex.what());
    }
}

void Animator::OnEnable() {
    // Dropping the binding makes the next evaluation start from the default states and parameters.
    // Without it the clocks, states and parameters go on from where disabling left them.
    if (restartOnEnable) Rebind();
    world().Subsystem<AnimationSystem>().Add(*this);
}
void Animator::OnDisable() {
    // The system may be absent at this point, and then there is no list to leave.
    if (auto* system = world().FindSubsystem<AnimationSystem>()) system->Remove(*this);
}

}  // namespace Engine
