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
    // The whole line laid out, its first `letters` characters drawn: typing never re-wraps it.
    void ShowDialogue(const std::string& line, size_t letters);
};

}  // namespace InGame::HUB
