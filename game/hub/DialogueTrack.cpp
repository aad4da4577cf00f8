/*
 * Types a localized line into a DialogueBubble as a timeline clip plays. The text is looked up
 * when first needed and kept with its length in code points; each frame then derives the letter
 * count from the clip's local time alone, so no typing progress is stored between frames. The end
 * of the clip shows the full line.
 */
#include "game/hub/DialogueTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/DiContainer.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/DialogueBubble.h"
#include "game/localization/LocalizationManager.h"

namespace Timeline {
namespace {
bool IsContinuationByte(unsigned char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx (0x80 to 0xBF); every other byte starts a
    // character.
    return (c & 0xC0) == 0x80;
}
}  // namespace

size_t Utf8Length(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !IsContinuationByte(static_cast<unsigned char>(c));
    }));
}

// Stops at the lead byte of the character after the last wanted one. For "héllo" and 2 it stops at
// byte 3, past both bytes of "é", and returns "hé".
std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size(); ++i) {
        if (IsContinuationByte(static_cast<unsigned char>(text[i]))) continue;
        if (seen == count) break;
        ++seen;
    }
    return text.substr(0, i);
}

void DialogueBehaviour::LoadDialogue() {
    // Injection is tried once, even if it finds no manager; the lookup itself runs again on later
    // frames while `dialogue` is empty.
    if (!injected) {
        Engine::StaticContext::Container().Inject(*this);
        injected = true;
    }
    if (!localizationManager) return;  // the container has already said what is missing
    dialogue = localizationManager->GetLocalizedTextWithId(dialogueId);
    length_ = Utf8Length(dialogue);
}

size_t DialogueBehaviour::LettersShown(double localTime) const {
    // Single precision, as the speed is: a frame time like 0.1 s must give exactly 2 letters
    // at 20 per second, not 3 from the last bits of an accumulated double.
    float letters = std::ceil(lettersPerSecond * static_cast<float>(localTime));
    // Written as a negated test so that NaN, like zero and negative times, gives 0 before the cast
    // to an unsigned type.
    if (!(letters > 0)) return 0;
    return std::min(static_cast<size_t>(letters), length_);
}

void DialogueBehaviour::ProcessFrame(const Engine::ClipFrame& frame) {
    if (dialogue.empty()) LoadDialogue();
    auto* bubble = frame.BindingAs<InGame::HUB::DialogueBubble>();
    if (!bubble) {
        // ProcessFrame runs for each frame, so the flag keeps an unbound track from repeating the
        // error.
        if (!warnedUnbound_) {
            warnedUnbound_ = true;
            Engine::Log::Error("The dialogue track '" + frame.track.name + "' on '" +
                               frame.director.gameObject().name +
                               "' is not bound to a DialogueBubble; the line '" + dialogueId +
                               "' is not shown.");
        }
        return;
    }
    bubble->ShowDialogue(dialogue, LettersShown(frame.localTime));
}

void DialogueBehaviour::OnClipEnd(const Engine::ClipFrame& frame) {
    // A local time short of the duration means play stopped inside the clip, and the partial text
    // stays.
    if (frame.localTime < frame.clip.duration) return;
    if (auto* bubble = frame.BindingAs<InGame::HUB::DialogueBubble>()) {
        // The line may not be loaded yet if no frame of the clip was processed before its end.
        if (dialogue.empty()) LoadDialogue();
        bubble->ShowDialogue(dialogue, length_);
    }
}

INKSTORY_CLIP_BEHAVIOUR(DialogueBehaviour, "DialogueClip") {
    s.Field("dialogueId", &DialogueBehaviour::dialogueId)
        .Field("lettersPerSecond", &DialogueBehaviour::lettersPerSecond)
        .Inject("localizationManager", &DialogueBehaviour::localizationManager);
}

}  // namespace Timeline
