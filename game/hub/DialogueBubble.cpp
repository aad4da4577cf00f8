#include "game/hub/DialogueBubble.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"

namespace InGame::HUB {

void DialogueBubble::SetDialogue(const std::string& dialogue) {
    if (auto* label = thoughtText.Get()) label->text = dialogue;
}

}  // namespace InGame::HUB

INKSTORY_COMPONENT(InGame::HUB::DialogueBubble, "DialogueBubble") {
    type.Field("thoughtText", &InGame::HUB::DialogueBubble::thoughtText)
        .Operation("SetDialogue", &InGame::HUB::DialogueBubble::SetDialogue);
}
