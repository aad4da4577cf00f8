#pragma once
// Sets parameters of the animator on the same object when it is created, so a scene can start
// a character in a mood (a bool on, a speed, a trigger to play an entrance).
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Utility {

enum class ParameterType : int { trigger = 0, integer = 1, floatant = 2, boolean = 3 };

struct ParameterInstance {
    std::string parameterName = "parameter";
    ParameterType type = ParameterType::trigger;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
};

class AnimatorParametersOnStart : public Engine::Component {
public:
    std::vector<ParameterInstance> initialParameters;

protected:
    void Awake() override;
};

}  // namespace Utility
