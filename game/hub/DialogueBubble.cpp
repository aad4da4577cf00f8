/*
 * Writes a story line into the bubble's text label, whole or partly typed; without a label both
 * methods do nothing.
 */
#include "game/hub/DialogueBubble.h"

#include <algorithm>
#include <cstdint>

#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"

namespace InGame::HUB {

void DialogueBubble::SetDialogue(const std::string& dialogue) {
    if (auto* label = thoughtText.Get()) {
        label->text = dialogue;
        // Replaces the count an earlier ShowDialogue left, which would otherwise still apply to
        // the new line.
        label->visibleCharacters = -1;
    }
}

void DialogueBubble::ShowDialogue(const std::string& line, size_t letters) {
    if (auto* label = thoughtText.Get()) {
        label->text = line;
        // Capped before the cast, so a huge count cannot turn negative.
        label->visibleCharacters = static_cast<int>(std::min<size_t>(letters, INT32_MAX));
    }
}

}  // namespace InGame::HUB

INKSTORY_COMPONENT(InGame::HUB::DialogueBubble, "DialogueBubble") {
    type.Field("thoughtText", &InGame::HUB::DialogueBubble::thoughtText)
        .Operation("SetDialogue", &InGame::HUB::DialogueBubble::SetDialogue);
}
