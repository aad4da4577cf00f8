/*
 * Walks a list of name, type and value entries once, in Awake, and passes each to the Animator on
 * the same object through the setter its type selects. Nothing is kept or applied again
 * afterwards. The registrations at the end expose the list, the entry struct and the type enum to
 * the registry by name.
 */
#include "game/util/AnimatorParametersOnStart.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Utility {

void AnimatorParametersOnStart::Awake() {
    auto* animator = GetComponent<Engine::Animator>();
    if (!animator) {
        Engine::Log::Warning("AnimatorParametersOnStart on '" + gameObject().name + "': the object has no Animator; no parameter set");
        return;
    }
    // A wrong name or type is reported by the animator itself, once, and skipped.
    for (const auto& p : initialParameters) {
        // Only the value field that matches the type is read: an integer entry with intValue 3 and
        // floatValue 0.5 sets 3 and ignores the 0.5. A trigger carries no value, so listing it is
        // enough to set it.
        switch (p.type) {
            case ParameterType::trigger: animator->SetTrigger(p.parameterName); break;
            case ParameterType::integer: animator->SetInteger(p.parameterName, p.intValue); break;
            case ParameterType::floatant: animator->SetFloat(p.parameterName, p.floatValue); break;
            case ParameterType::boolean: animator->SetBool(p.parameterName, p.boolValue); break;
        }
    }
}

}  // namespace Utility

using namespace Utility;

INKSTORY_ENUM(ParameterType, "ParameterType", {"trigger", ParameterType::trigger}, {"integer", ParameterType::integer},
              {"floatant", ParameterType::floatant}, {"boolean", ParameterType::boolean});

INKSTORY_STRUCT(ParameterInstance, "ParameterInstance") {
    s.Field("parameterName", &ParameterInstance::parameterName)
        .Field("type", &ParameterInstance::type)
        .Field("intValue", &ParameterInstance::intValue)
        .Field("floatValue", &ParameterInstance::floatValue)
        .Field("boolValue", &ParameterInstance::boolValue);
}

INKSTORY_COMPONENT(AnimatorParametersOnStart, "AnimatorParametersOnStart") {
    type.Field("initialParameters", &AnimatorParametersOnStart::initialParameters);
}
