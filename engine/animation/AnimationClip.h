#pragma once
// An animation clip: curves that move properties of an object and its children over time, and
// events that call registered operations at set times. Clips are designer data read from JSON
// files in the content folder (docs/animation.md) and shared by every animator that plays
// them; they never change after loading.
//
// A curve names what it moves relative to the animator's object: `path` ("" for the object
// itself, "Body/Arm" for a descendant), `component` (a registered component type, "Transform"
// or "GameObject") and `property`:
//   Transform    position, rotation (Euler degrees), scale, each with .x .y .z for one axis;
//   GameObject   active;
//   a component  any registered field; number, point and colour fields (and their .x .y .z .w
//                or .r .g .b .a) are interpolated, every other kind steps from key to key.
// Everything a clip names is checked when it loads; a faulty clip loads nothing.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"

namespace Engine {

// How a key moves on to the next one.
enum class KeyInterpolation : uint8_t {
    linear,
    constant,  // holds the key's value until the next key
    smooth,    // a curve through the neighbouring keys (Catmull-Rom tangents)
    eased,     // along `ease`
};

// What a curve writes.
enum class AnimatedTarget : uint8_t {
    transformPosition,  // local
    transformRotation,  // local Euler degrees
    transformScale,     // local
    objectActive,
    floatField,  // a field of floats (float, Vec2, Vec3, Vec4, Color); `channels` of them
    steppedField,  // any other field, assigned whole from key values
};

struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};  // continuous curves
    std::any stepped;               // stepped curves: a value of the field's own type, or a bool
    KeyInterpolation interpolation = KeyInterpolation::linear;
    Ease ease = Ease::linear;
};

struct AnimationCurve {
    std::string path;
    std::string component;  // as written: a registered type name, "Transform" or "GameObject"
    std::string property;   // as written, for messages and the dump
    AnimatedTarget target = AnimatedTarget::floatField;
    const ComponentType* type = nullptr;  // floatField and steppedField
    const FieldInfo* field = nullptr;     // floatField and steppedField
    // Channels of the property the key values map to, in order (position.y is {1}).
    int firstChannel = 0;
    int channels = 1;
    std::vector<AnimationKey> keys;  // in time order, at least one

    bool Continuous() const { return target != AnimatedTarget::objectActive && target != AnimatedTarget::steppedField; }
    // The value of channel `c` (0-based within this curve) at `time`; continuous curves only.
    float Evaluate(float time, int c) const;
    // The key in effect at `time` (the last key at or before it; the first key before it).
    const AnimationKey& KeyAt(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string path;
    std::string component;  // a registered type name, or "GameObject" for SetActive
    std::string operation;
    const ComponentType* type = nullptr;       // null for "GameObject"
    const OperationInfo* op = nullptr;         // null for "GameObject"
    bool hasArgument = false;
    Json argumentJson;   // as written, for the dump
    std::any argument;   // decoded when the clip loads
};

class AnimationClip {
public:
    std::string path;  // where it came from ("animations/idle.anim.json"), for messages
    float length = 0;  // seconds; the latest key or event when the file gives none
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in time order

    // Null with every fault listed in `errors` (each naming the file and the place).
    static std::shared_ptr<AnimationClip> FromJson(const Json& document, std::string path,
                                                   std::vector<std::string>& errors);
    static std::shared_ptr<AnimationClip> Load(const std::string& contentPath, std::string& error);
};

}  // namespace Engine
