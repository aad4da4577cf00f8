/*
 * Turns an animator controller's JSON into an AnimatorController, and works out which clips of a
 * 1D blend play at a given parameter value and how strongly. Load reads the document and hands it
 * to FromJson, which drives a ControllerReader over the parameters first and then over each layer.
 * That order matters: conditions and blend trees store a parameter as its index, found by name
 * among those already read. Within a layer, transitions wait in a pending list until the states
 * are in place, and only then get their destination index. Problems gather in one shared error
 * list, so a single load can report several, and an entry in that list makes FromJson return null
 * instead of a half-filled controller.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>

#include "engine/animation/AnimationFiles.h"
#include "engine/platform/Files.h"

namespace Engine {

namespace {

// A transition whose destination is still only a name. The pointer aims into a vector of the layer
// being read, so that vector must not grow or move until Layer has resolved the list; Layer sizes
// its vectors once, before taking pointers into them. `at` keeps the place text for an error found
// later.
struct PendingTransition {
    AnimatorTransition* transition;
    std::string to;
    std::string at;
};

// Fills the controller's structs in place while checking them. The result of Fail serves as the
// false outcome, so a check can report and fail in one expression.
class ControllerReader : public AssetReader {
public:
    // The base class is initialised before path_, so it receives the path before the move empties
    // the argument.
    ControllerReader(std::string path, std::vector<std::string>& errors) : AssetReader(path, errors), path_(std::move(path)) {}

    // Appends the valid parameters in file order. A refused entry is skipped, so later indices
    // shift and conditions naming it fail as well; neither matters to a caller, since the recorded
    // error already makes the load fail.
    void Parameters(const Json& list, AnimatorController& controller) {
        if (!list.is_array()) {
            Fail("", "'parameters' must be a list, not " + Describe(list));
            return;
        }
        for (size_t i = 0; i < list.size() && !TooMany(); ++i) {
            const Json& p = list[i];
            // Errors name the list position until the parameter's own name has been read, and the
            // name from then on.
            std::string at = "parameter " + std::to_string(i);
            if (!p.is_object()) {
                Fail(at, "a parameter must be an object, not " + Describe(p));
                continue;
            }
            AnimatorParameter param;
            std::string type;
            if (!Known(p, {"name", "type", "default", "comment"}, at) || !RequiredString(p, "name", param.name, at) ||
                !RequiredString(p, "type", type, at)) {
                continue;
            }
            at = "parameter '" + param.name + "'";
            // The first declaration stays. FindParameter returns the first match, so a second one
            // of the same name could never be reached by name.
            if (controller.FindParameter(param.name) >= 0) {
                Fail(at, "a parameter of this name is already declared");
                continue;
            }
            if (type == "trigger") param.type = AnimatorParameterType::trigger;
            else if (type == "bool") param.type = AnimatorParameterType::boolean;
            else if (type == "int") param.type = AnimatorParameterType::integer;
            else if (type == "float") param.type = AnimatorParameterType::floating;
            else {
                Fail(at, "'type' must be trigger, bool, int or float, not \"" + type + "\"");
                continue;
            }
            if (p.contains("default")) {
                const Json& d = p["default"];
                bool ok = true;
                switch (param.type) {
                    case AnimatorParameterType::trigger: ok = Fail(at, "a trigger has no 'default'"); break;
                    case AnimatorParameterType::boolean:
                        if (d.is_boolean()) param.defaultBool = d.get<bool>();
                        else ok = Fail(at, "'default' must be true or false, not " + Describe(d));
                        break;
                    case AnimatorParameterType::integer:
                        if (d.is_number_integer() && std::llabs(d.get<long long>()) <= 2000000000LL) param.defaultInt = d.get<int>();
                        else ok = Fail(at, "'default' must be an integer, not " + Describe(d));
                        break;
                    case AnimatorParameterType::floating: ok = Number(d, param.defaultFloat, at + " 'default'"); break;
                }
                // A wrong default drops the whole parameter instead of keeping it with the
                // built-in default.
                if (!ok) continue;
            }
            controller.parameters.push_back(std::move(param));
        }
    }

    // Resolves the parameter first, because its type decides which modes are legal and whether a
    // threshold must be present or must be absent. On false the condition may be partly filled, so
    // the caller must not keep it.
    bool Condition(const Json& c, const AnimatorController& controller, TransitionCondition& condition, const std::string& at) {
        if (!c.is_object()) return Fail(at, "a condition must be an object, not " + Describe(c));
        if (!Known(c, {"parameter", "mode", "threshold", "comment"}, at)) return false;
        std::string name, mode;
        if (!RequiredString(c, "parameter", name, at) || !OptionalString(c, "mode", mode, at)) return false;
        // From here on the condition knows its parameter only by index, so the controller's
        // parameter list must not be reordered or shortened afterwards.
        condition.parameter = controller.FindParameter(name);
        if (condition.parameter < 0) {
            std::string names;
            for (const auto& p : controller.parameters) names += (names.empty() ? "" : ", ") + p.name;
            return Fail(at, "no parameter named '" + name + "' (declared: " + (names.empty() ? "none" : names) + ")");
        }
        AnimatorParameterType type = controller.parameters[condition.parameter].type;
        bool numeric = type == AnimatorParameterType::integer || type == AnimatorParameterType::floating;
        // A trigger or bool condition may leave the mode out and means "if". A numeric one has no
        // default: its empty mode matches nothing in the chain below and ends in the final else as
        // an error.
        if (mode.empty()) mode = numeric ? "" : "if";
        if (mode == "if") condition.mode = ConditionMode::ifTrue;
        else if (mode == "ifNot") condition.mode = ConditionMode::ifFalse;
        else if (mode == "greater") condition.mode = ConditionMode::greater;
        else if (mode == "less") condition.mode = ConditionMode::less;
        else if (mode == "equals") condition.mode = ConditionMode::equals;
        else if (mode == "notEqual") condition.mode = ConditionMode::notEqual;
        else return Fail(at, "'mode' must be if, ifNot, greater, less, equals or notEqual, not \"" + mode + "\"");
        std::string allowed;
        switch (type) {
            case AnimatorParameterType::trigger: allowed = "if"; break;
            case AnimatorParameterType::boolean: allowed = "if, ifNot"; break;
            case AnimatorParameterType::integer: allowed = "greater, less, equals, notEqual"; break;
            case AnimatorParameterType::floating: allowed = "greater, less"; break;
        }
        // The added space and comma make this a whole-word search. For a bool the text searched is
        // " if, ifNot,", in which " ifNot," is found; for a trigger it is " if,", in which it is
        // not.
        bool fits = (" " + allowed + ",").find(" " + mode + ",") != std::string::npos;
        if (!fits) {
            return Fail(at, "the " + std::string(ParameterTypeName(type)) + " parameter '" + name + "' takes the mode " + allowed +
                                (mode.empty() ? "" : ", not " + mode));
        }
        if (numeric) {
            if (!c.contains("threshold")) return Fail(at, "'threshold' is missing");
            if (!Number(c["threshold"], condition.threshold, at + " 'threshold'")) return false;
            // With an integer parameter a threshold of 3 passes and 2.5 is refused, since
            // trunc(2.5) is 2.
            if (type == AnimatorParameterType::integer && std::trunc(condition.threshold) != condition.threshold) {
                return Fail(at, "the 'threshold' of an integer parameter must be whole");
            }
        } else if (c.contains("threshold")) {
            return Fail(at, "a " + std::string(ParameterTypeName(type)) + " condition has no 'threshold'");
        }
        return true;
    }

    // Reads one transition of a state or, with anyState, of the layer's any-state list. Most
    // checks only clear `ok` and go on, so several mistakes show up in one load. Layer ignores the
    // result and relies on the recorded errors. `transition` must stay at its address until Layer
    // has resolved `pending`.
    bool Transition(const Json& t, const AnimatorController& controller, AnimatorTransition& transition, bool anyState,
                    std::vector<PendingTransition>& pending, const std::string& at) {
        if (!t.is_object()) return Fail(at, "a transition must be an object, not " + Describe(t));
        std::initializer_list<const char*> members = {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf", "comment"};
        if (!Known(t, members, at)) return false;
        std::string to;
        if (!RequiredString(t, "to", to, at)) return false;
        bool ok = true;
        if (t.contains("exitTime")) {
            transition.hasExitTime = true;
            // Exit time and offset are read through Seconds like the duration, but both are
            // normalised times: fractions of a state's length, not seconds.
            ok = Seconds(t["exitTime"], transition.exitTime, at + " 'exitTime'") && ok;
            if (anyState) ok = Fail(at, "an any-state transition has no 'exitTime'");
        }
        // The read stands to the left of `&& ok` so that it still runs, and reports its own error,
        // after an earlier member has failed.
        if (t.contains("duration")) ok = Seconds(t["duration"], transition.duration, at + " 'duration'") && ok;
        if (t.contains("offset")) {
            ok = Seconds(t["offset"], transition.offset, at + " 'offset'") && ok;
            if (transition.offset > 1) ok = Fail(at, "'offset' is a normalised time from 0 to 1");
        }
        if (t.contains("canTransitionToSelf")) {
            ok = Bool(t, "canTransitionToSelf", transition.canTransitionToSelf, at) && ok;
            if (!anyState) ok = Fail(at, "'canTransitionToSelf' belongs to any-state transitions") && ok;
        }
        if (t.contains("conditions")) {
            const Json& list = t["conditions"];
            // This return comes before the push to `pending`, so a transition with a malformed
            // list is not checked for its destination.
            if (!list.is_array()) return Fail(at, "'conditions' must be a list, not " + Describe(list));
            for (size_t i = 0; i < list.size(); ++i) {
                TransitionCondition condition;
                if (Condition(list[i], controller, condition, at + " condition " + std::to_string(i))) {
                    transition.conditions.push_back(condition);
                } else {
                    ok = false;
                }
            }
        }
        // An empty 'conditions' list counts as no conditions. An exit time alone is enough for a
        // state's own transition.
        if (!transition.hasExitTime && transition.conditions.empty()) {
            ok = Fail(at, "a transition needs conditions or an 'exitTime', or it would fire every frame");
        }
        // Queued even when `ok` is false, so an unknown destination is reported along with the
        // other mistakes.
        pending.push_back({&transition, to, at});
        return ok;
    }

    // Accepts three forms: null, which succeeds and leaves `clip` untouched; a string, loaded
    // through the asset library; and an object, parsed on the spot. Success therefore does not
    // promise a clip, and a caller that needs one must rule out null beforehand, as Blend does.
    bool Clip(const Json& c, std::shared_ptr<AnimationClip>& clip, const std::string& inPlaceName, const std::string& at) {
        if (c.is_null()) return true;
        if (c.is_string()) {
            std::string error;
            auto asset = AssetLibrary::Instance().Load(typeid(AnimationClip), c.get<std::string>(), error);
            if (!asset) return Fail(at, error);
            // The static cast does no check at run time; it relies on the library having been
            // asked for exactly this type.
            clip = std::static_pointer_cast<AnimationClip>(asset);
            return true;
        }
        if (c.is_object()) {
            std::vector<std::string> errors;
            // A clip written inside the controller has no file of its own, so it is labelled with
            // the controller's path and its place, such as "a.json (state 'Idle')". Its errors are
            // collected separately and then added to this reader's list.
            clip = AnimationClip::FromJson(c, path_ + " (" + inPlaceName + ")", errors);
            for (const auto& e : errors) Add(e);
            return static_cast<bool>(clip);
        }
        return Fail(at, "'clip' must be the content path of a clip or a clip object, not " + Describe(c));
    }

    // Collects the children in a local list and touches `state` only when all of them passed, so a
    // failed tree leaves state.blend as it was. After success there is at least one child, each
    // has a clip, and the thresholds never decrease, which BlendTree1D::Find depends on.
    bool Blend(const Json& b, const AnimatorController& controller, AnimatorState& state, const std::string& at) {
        if (!b.is_object()) return Fail(at, "'blendTree' must be an object, not " + Describe(b));
        if (!Known(b, {"parameter", "children", "comment"}, at)) return false;
        std::string name;
        if (!RequiredString(b, "parameter", name, at)) return false;
        int index = controller.FindParameter(name);
        if (index < 0) return Fail(at, "the blend tree follows '" + name + "', which is not a declared parameter");
        AnimatorParameterType type = controller.parameters[index].type;
        if (type != AnimatorParameterType::floating) {
            return Fail(at, "the blend tree follows '" + name + "', a " + std::string(ParameterTypeName(type)) +
                                " parameter; a blend follows a float");
        }
        if (!b.contains("children") || !b["children"].is_array() || b["children"].empty()) {
            return Fail(at, "the blend tree's 'children' must be a list of at least one clip");
        }
        const Json& list = b["children"];
        std::vector<BlendChild> children;
        bool ok = true;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string cat = at + " blend child " + std::to_string(i);
            if (!c.is_object()) {
                ok = Fail(cat, "a blend child must be an object, not " + Describe(c));
                continue;
            }
            if (!Known(c, {"clip", "threshold", "comment"}, cat)) {
                ok = false;
                continue;
            }
            BlendChild child;
            // Null has to be caught here: Clip would accept it and leave child.clip empty, and the
            // events check below dereferences that pointer.
            if (!c.contains("clip") || c["clip"].is_null()) {
                ok = Fail(cat, "'clip' is missing");
                continue;
            }
            if (!c.contains("threshold")) {
                ok = Fail(cat, "'threshold' is missing");
                continue;
            }
            if (!Number(c["threshold"], child.threshold, cat + " 'threshold'")) {
                ok = false;
                continue;
            }
            if (!Clip(c["clip"], child.clip, "state '" + state.name + "' blend child " + std::to_string(i), cat)) {
                ok = false;
                continue;
            }
            // Several clips share the pose: whose events would be due, and when, has no one answer.
            if (!child.clip->events.empty()) ok = Fail(cat, "a blended clip calls no events, and '" + child.clip->path + "' has some");
            // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes, while 0, 1, 0.5 fails at its
            // third child. The comparison is with the last child kept, so one skipped by an
            // earlier `continue` takes no part.
            if (!children.empty() && child.threshold < children.back().threshold) {
                ok = Fail(cat, "thresholds must not decrease down the list (" + std::to_string(child.threshold) + " after " +
                                   std::to_string(children.back().threshold) + ")");
            }
            children.push_back(std::move(child));
        }
        if (!ok) return false;
        state.blend.parameter = index;
        state.blend.children = std::move(children);
        return true;
    }

    // Works in two passes: first the states with their transitions and the any-state list, then
    // the names of destinations and of the default state. It returns nothing; failures reach
    // FromJson only through the error list.
    void Layer(const Json& l, AnimatorController& controller, AnimatorLayer& layer, const std::string& at0) {
        std::string at = at0;
        if (!l.is_object()) {
            Fail(at, "a layer must be an object, not " + Describe(l));
            return;
        }
        if (!Known(l, {"name", "weight", "defaultState", "states", "anyState", "comment"}, at)) return;
        OptionalString(l, "name", layer.name, at);
        // The number is the text after the last space of the place, so "layer 2" without a name
        // becomes "Layer 2".
        if (layer.name.empty()) layer.name = "Layer " + at0.substr(at0.rfind(' ') + 1);
        at = "layer '" + layer.name + "'";
        if (l.contains("weight")) {
            // The range is tested only if the number could be read, so a wrong type gives no
            // second error about the range. Both 0 and 1 are allowed.
            if (Number(l["weight"], layer.weight, at + " 'weight'") && (layer.weight < 0 || layer.weight > 1)) {
                Fail(at, "'weight' must lie between 0 and 1");
            }
        }
        if (!l.contains("states") || !l["states"].is_array() || l["states"].empty()) {
            Fail(at, "'states' must be a list of at least one state");
            return;
        }
        const Json& states = l["states"];
        // Sized once, before the loop, for two reasons: a state's index equals its position in the
        // file, and the pointers in `pending` into the states' transitions stay valid. A refused
        // entry stays behind as a placeholder.
        layer.states.resize(states.size());
        std::vector<PendingTransition> pending;
        for (size_t i = 0; i < states.size() && !TooMany(); ++i) {
            const Json& s = states[i];
            AnimatorState& state = layer.states[i];
            std::string sat = at + " state " + std::to_string(i);
            if (!s.is_object()) {
                Fail(sat, "a state must be an object, not " + Describe(s));
                continue;
            }
            if (!Known(s, {"name", "clip", "blendTree", "speed", "transitions", "comment"}, sat) ||
                !RequiredString(s, "name", state.name, sat)) {
                continue;
            }
            sat = at + " state '" + state.name + "'";
            // FindState returns the first match, so a second state of the same name could not be
            // reached by a transition or as the default.
            for (size_t j = 0; j < i; ++j) {
                if (layer.states[j].name == state.name) Fail(sat, "a state of this name already exists in the layer");
            }
            // A state with neither member is accepted and simply has no clip.
            if (s.contains("clip") && s.contains("blendTree")) Fail(sat, "a state plays a 'clip' or a 'blendTree', not both");
            else if (s.contains("clip")) Clip(s["clip"], state.clip, "state '" + state.name + "'", sat);
            else if (s.contains("blendTree")) Blend(s["blendTree"], controller, state, sat);
            if (s.contains("speed")) Number(s["speed"], state.speed, sat + " 'speed'");
            if (s.contains("transitions")) {
                const Json& list = s["transitions"];
                if (!list.is_array()) {
                    Fail(sat, "'transitions' must be a list, not " + Describe(list));
                } else {
                    // Full size before the first element is read, because each Transition call
                    // stores a pointer to its element; growing the vector one by one could move
                    // the earlier ones.
                    state.transitions.resize(list.size());
                    for (size_t j = 0; j < list.size(); ++j) {
                        Transition(list[j], controller, state.transitions[j], false, pending, sat + " transition " + std::to_string(j));
                    }
                }
            }
        }
        if (l.contains("anyState")) {
            const Json& list = l["anyState"];
            if (!list.is_array()) {
                Fail(at, "'anyState' must be a list, not " + Describe(list));
            } else {
                layer.anyState.resize(list.size());
                for (size_t j = 0; j < list.size(); ++j) {
                    Transition(list[j], controller, layer.anyState[j], true, pending, at + " any-state transition " + std::to_string(j));
                }
            }
        }
        // Names are resolved once every state of the layer is known, so transitions may point forward.
        std::string names;
        for (const auto& s : layer.states) names += (names.empty() ? "" : ", ") + s.name;
        for (const auto& p : pending) {
            // A failed lookup leaves -1 in the destination. It is not usable as an index, and the
            // error recorded here keeps the controller from being returned.
            p.transition->destination = layer.FindState(p.to);
            if (p.transition->destination < 0) Fail(p.at, "a transition to nowhere: no state '" + p.to + "' in the layer (states: " + names + ")");
        }
        std::string defaultState;
        // A missing or empty name is no error and leaves layer.defaultState at its initial value.
        if (OptionalString(l, "defaultState", defaultState, at) && !defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) {
                // Puts a valid index back in place of the -1; `states` is known to hold at least
                // one entry here.
                layer.defaultState = 0;
                Fail(at, "the default state '" + defaultState + "' does not exist (states: " + names + ")");
            }
        }
    }

private:
    // Used only to label clips written inside the controller file.
    std::string path_;
};

}  // namespace

// Returns the lower of the two children to mix and, as `high`, the weight of the one after it.
// Values outside the thresholds are held at the first or last child. With thresholds 0, 1, 3 and a
// value of 2, the search stops at child 1 and gives {1, 0.5}. The thresholds must not decrease.
BlendTree1D::Segment BlendTree1D::Find(float value) const {
    int last = static_cast<int>(children.size()) - 1;
    // Also covers an empty tree (last is -1) and a single child (last is 0). The comparison is
    // strict so that a value equal to the first threshold goes on to the search, where a later
    // child with the same threshold can take over.
    if (last <= 0 || value < children[0].threshold) return {0, 0};
    if (value >= children[last].threshold) return {last, 0};
    // The last threshold at or below the value: an equal pair gives way to its later child.
    int low = 0;
    while (low + 1 < last && children[low + 1].threshold <= value) ++low;
    // The difference cannot be zero here. The search passes over thresholds at or below the value,
    // and the check above ensures that the value lies below the last one, so `to` is greater than
    // the value and `from` is not.
    float from = children[low].threshold, to = children[low + 1].threshold;
    return {low, (value - from) / (to - from)};
}

// One weight per child, in child order, adding up to 1 with at most two of them above zero.
// Thresholds 0, 1, 3 at a value of 2 give 0, 0.5, 0.5. An empty tree gives an empty list, returned
// before an element is written.
std::vector<float> BlendTree1D::Weights(float value) const {
    std::vector<float> weights(children.size(), 0.0f);
    if (weights.empty()) return weights;
    Segment s = Find(value);
    weights[s.low] = 1 - s.high;
    // The test also guards the index: when the lower child is the last one, Find returns a `high`
    // of 0 and there is no next element to write.
    if (s.high > 0) weights[s.low + 1] = s.high;
    return weights;
}

// Exact, case-sensitive search in list order; -1 means not found, so callers must test the result
// before using it as an index.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// Has the same contract as FindState. While a file is being read it sees only the parameters
// accepted so far, which is how Parameters notices duplicates.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// `errors` should be empty on entry: the final test looks at the whole list, so entries left from
// an earlier call would turn a good document into null. Errors in the overall shape return at
// once, while those inside parameters and layers are gathered.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& document, std::string path,
                                                                 std::vector<std::string>& errors) {
    // The reader takes its own copy of the path, which must happen before the move into the
    // controller two lines below.
    ControllerReader reader(path, errors);
    auto controller = std::make_shared<AnimatorController>();
    controller->path = std::move(path);
    if (!document.is_object()) {
        reader.Fail("", "a controller file must hold a JSON object, not " + Describe(document));
        return nullptr;
    }
    if (!reader.Known(document, {"format", "parameters", "layers", "comment"}, "")) return nullptr;
    reader.Format(document);
    // Has to come before the layers, whose conditions and blend trees look their parameters up by
    // name.
    if (document.contains("parameters")) reader.Parameters(document["parameters"], *controller);
    if (!document.contains("layers") || !document["layers"].is_array() || document["layers"].empty()) {
        reader.Fail("", "'layers' must be a list of at least one layer");
        return nullptr;
    }
    const Json& layers = document["layers"];
    controller->layers.resize(layers.size());
    for (size_t i = 0; i < layers.size() && !reader.TooMany(); ++i) {
        reader.Layer(layers[i], *controller, controller->layers[i], "layer " + std::to_string(i));
    }
    if (!errors.empty()) return nullptr;
    return controller;
}

// Sets `error` only on failure, either to the message from reading the file or to the reader's
// errors joined into one text; on success it is left as it was.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& contentPath, std::string& error) {
    auto document = ReadAssetJson(contentPath, "animator controller");
    if (!document) {
        error = document.Error();
        return nullptr;
    }
    std::vector<std::string> errors;
    auto controller = FromJson(document.Value(), contentPath, errors);
    if (!controller) error = JoinErrors(errors);
    return controller;
}

// Returns the same words that Parameters accepts for 'type', so error messages speak the language
// of the file; a new type needs changes in both places. The views point at string literals and
// stay valid after the call.
std::string_view ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::trigger: return "trigger";
        case AnimatorParameterType::boolean: return "bool";
        case AnimatorParameterType::integer: return "int";
        case AnimatorParameterType::floating: return "float";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a stray
    // integer.
    return "?";
}

// Mirrors the words that Condition accepts for 'mode', so the two lists must be changed together.
std::string_view ConditionModeName(ConditionMode mode) {
    switch (mode) {
        case ConditionMode::ifTrue: return "if";
        case ConditionMode::ifFalse: return "ifNot";
        case ConditionMode::greater: return "greater";
        case ConditionMode::less: return "less";
        case ConditionMode::equals: return "equals";
        case ConditionMode::notEqual: return "notEqual";
    }
    return "?";
}

}  // namespace Engine
