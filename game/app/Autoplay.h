#pragma once
// A bot that plays the story through by scripted touches, the way a player would: it presses
// Next in cut scenes, plays each minigame through the bot solvers its components register
// (game/minigame/BotSolver.h), waits for the story to move on, and asks the host to quit once
// the coming-soon HUB is reached. With keysOnly it plays by the keyboard alone, as a player
// without a mouse: every tap and drag is the keyboard's finger steered by the arrows and
// pressed with Space, and Next is pressed with Enter.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace Engine {
class GameObject;
}
namespace UI {
class ActionButton;
}
namespace InGame {
class BotHand;
namespace SequencePuzzle {
class SequencedPuzzleManager;
}
}  // namespace InGame

namespace Utility {

class Autoplay : public Engine::Component {
public:
    int framesBetweenTaps = 12;   // a calm player's pace
    int framesToQuitAfterEnd = 30;
    float stallSeconds = 120;     // nothing to tap and no scene change for this long: stuck
    // Wrong answers tapped first in every minigame that has some, to play the losing paths.
    int mistakesPerMinigame = 0;
    int framesToEnjoyTheWin = 60;  // how long the win screen is looked at before Next
    bool keysOnly = false;
    // A keyed move that has not ended after this many frames is given up (and tried again).
    int framesForAKeyedMove = 1800;

    int TapsMade() const { return taps_; }
    bool ReachedTheEnd() const { return endFrame_ != 0; }
    // True when the bot gave up because the story stopped moving.
    bool Stalled() const { return stalled_; }

protected:
    void Awake() override;
    void Update() override;

private:
    class Hand;
    // A tap (one point) or a drag the keys are playing: the ring is steered onto each point
    // in turn, Space held from the first to the last.
    struct KeyedMove {
        std::vector<Engine::Vec2> points;  // screen positions
        size_t next = 0;
        bool pressed = false;
        uint64_t started = 0;
        uint64_t waitUntil = 0;
        int arrowFrames = 0;  // frames the arrows have been held without a pause
        bool press = true;    // false: only brings the ring onto the point
        std::string what;
    };
    void KeyedGesture(std::vector<Engine::Vec2> points, const std::string& what, bool press = true);
    // Plays the keyed move one frame on; false once it has ended.
    bool StepKeys();
    void SetKey(Engine::KeyCode key, bool down);
    void ReleaseKeys();
    bool AtComingSoon() const;
    // A fade is covering or uncovering the screen: nothing can be seen to tap.
    bool ScreenCovered() const;
    // One move in the minigame that waits for the player; false when none was made.
    bool PlayMinigame(InGame::BotHand& hand);
    // Whether the current answer can be made to err later, though not this frame.
    bool CanErrLater(const InGame::SequencePuzzle::SequencedPuzzleManager& puzzle) const;
    bool Err(InGame::SequencePuzzle::SequencedPuzzleManager& puzzle, InGame::BotHand& hand);
    bool Solve(InGame::SequencePuzzle::SequencedPuzzleManager& puzzle, InGame::BotHand& hand);
    // The move of `component`'s solver (its mistake when asked); false without one.
    bool Move(Engine::Component& component, bool mistake, InGame::BotHand& hand);
    // An ad on screen: watched as a player would, closed once it may be (a rewarded one once
    // it has earned its reward). True while an ad covers the game.
    bool WatchAd();
    // With mistakes to make, the bot once takes the skip-level offer a lost minigame shows.
    bool TakeSkip();
    void TapScreen(Engine::Vec2 position, const std::string& what);
    // The timeline UI's Next button when a cut scene waits on it, or null.
    UI::ActionButton* WaitingNextButton();

    // Something a player would notice changed: the loaded scenes or the moves made.
    std::string Situation() const;

    uint64_t busyUntil_ = 0;
    int minigameScene_ = 0;  // handle of the minigame the mistakes budget belongs to
    int mistakesLeft_ = 0;
    uint64_t winScreenSince_ = 0;
    std::string lastMistakeScene_;
    std::string situation_;
    double situationSince_ = 0;
    bool stalled_ = false;
    uint64_t endFrame_ = 0;
    int taps_ = 0;
    bool skipTaken_ = false;
    bool adSeen_ = false;
    uint64_t handFreeAt_ = 0;                // the frame the last scripted gesture ends
    std::optional<KeyedMove> keyed_;
    std::set<Engine::KeyCode> keysHeld_;
    std::set<std::string> reportedUnsolvable_;  // minigame scenes already reported
};

}  // namespace Utility
