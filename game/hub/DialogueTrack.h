#pragma once
// The dialogue track of the HUB's story timelines ("DialogueTrack", clips "DialogueClip"),
// bound to a DialogueBubble: a clip types its localized line into the bubble letter by letter,
// `lettersPerSecond` of clip time. The count follows the clip's local time, so scrubbing back
// shortens the text again. When the playhead runs past the clip's end the whole line shows,
// so a line longer than its clip (as one language's often is) is still read to its end; a play
// stopped inside the clip keeps what it showed. Letters are Unicode
// code points, so a line in any script is cut between characters, never inside one.
#include <string>

#include "engine/timeline/TimelineExtensions.h"

namespace Localization {
class LocalizationManager;
}

namespace Timeline {

class DialogueBehaviour : public Engine::ClipBehaviour {
public:
    std::string dialogueId;
    float lettersPerSecond = 20;

    // Injected from the static container on the first lookup.
    Localization::LocalizationManager* localizationManager = nullptr;
    std::string dialogue;  // the localized line, looked up on the clip's first frame
    bool injected = false;

    void ProcessFrame(const Engine::ClipFrame& frame) override;
    void OnClipEnd(const Engine::ClipFrame& frame) override;
    void LoadDialogue();

    // How many letters of `dialogue` show at `localTime` seconds into the clip.
    size_t LettersShown(double localTime) const;

private:
    size_t length_ = 0;  // code points of `dialogue`
    bool warnedUnbound_ = false;
};

// The first `count` code points of `text` (all of it when it has fewer).
std::string Utf8Prefix(const std::string& text, size_t count);
size_t Utf8Length(const std::string& text);

}  // namespace Timeline
