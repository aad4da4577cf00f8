#pragma once
// An animator controller: the parameters an animator holds and, per layer, a state machine
// whose states play clips and whose transitions fire on conditions over those parameters.
// Designer data read from JSON (docs/animation.md), shared by every animator that uses it and
// never changed after loading. Every name in it (default states, transition targets, condition
// parameters, clips) is checked when it loads; a faulty controller loads nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace Engine {

enum class AnimatorParameterType : uint8_t { trigger, boolean, integer, floating };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::trigger;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : uint8_t {
    ifTrue,    // "if": a bool is true, a trigger is set
    ifFalse,   // "ifNot": a bool is false
    greater,   // an integer or a float above the threshold
    less,      // below it
    equals,    // an integer equal to it
    notEqual,  // an integer unequal to it
};

struct TransitionCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::ifTrue;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = -1;  // index into the layer's states
    std::vector<TransitionCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float duration = 0;  // seconds of cross-fade
    float offset = 0;    // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct BlendChild {
    std::shared_ptr<AnimationClip> clip;
    float threshold = 0;
};

// A motion blended from clips by a float parameter: between two neighbouring thresholds the
// two clips share the pose linearly, outside them the nearest clip holds it alone. Where two
// thresholds are equal the pose steps: below it the earlier clip, at and above it the later.
struct BlendTree1D {
    int parameter = -1;                // index into the controller's parameters
    std::vector<BlendChild> children;  // at least one; thresholds never decrease

    struct Segment {
        int low = 0;         // the child the remaining weight goes to
        float high = 0;      // the weight of child low + 1
    };
    Segment Find(float value) const;
    std::vector<float> Weights(float value) const;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // null: an empty state, every property at rest
    BlendTree1D blend;                    // used instead of the clip when it has children
    float speed = 1;
    std::vector<AnimatorTransition> transitions;  // checked in order; the first that holds fires

    bool IsBlend() const { return !blend.children.empty(); }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;  // checked before the current state's own

    int FindState(std::string_view stateName) const;
};

class AnimatorController {
public:
    std::string path;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;  // at least one

    int FindParameter(std::string_view name) const;

    static std::shared_ptr<AnimatorController> FromJson(const Json& document, std::string path,
                                                        std::vector<std::string>& errors);
    static std::shared_ptr<AnimatorController> Load(const std::string& contentPath, std::string& error);
};

std::string_view ParameterTypeName(AnimatorParameterType type);
std::string_view ConditionModeName(ConditionMode mode);

}  // namespace Engine
