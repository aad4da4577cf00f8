#pragma once
// A speech bubble in the HUB: the dialogue track of a story timeline types its line here.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Text;
}

namespace InGame::HUB {

class DialogueBubble : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> thoughtText;

    void SetDialogue(const std::string& dialogue);
};

}  // namespace InGame::HUB
