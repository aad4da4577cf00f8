#include "game/app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdScreenView.h"
#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBManager.h"
#include "game/hub/HUBTimelineUIManager.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigame/BotSolver.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/SkipLevelButton.h"
#include "game/ui/WinScreenManager.h"

namespace Utility {

namespace {
// Each move of the bot with the frame it is made at, so a picture of any moment of a run
// (--frames N --screenshot) can be found in its log.
// How near the keyboard's finger comes to a point before it presses there, in pixels, and how
// near a tap's point it must already be to press at once (the rest is steered on the way).
constexpr float KEYED_TOLERANCE = 3.0f;
constexpr float KEYED_NEAR_ENOUGH = 12.0f;

void Say(Engine::World& world, const std::string& what) {
    Engine::Log::Info("Autoplay: " + what + " (frame " + std::to_string(world.time().frameCount) + ")");
}
}  // namespace

// The bot's finger: gestures queued on the scripted input from the next frame on.
class Autoplay::Hand final : public InGame::BotHand {
public:
    explicit Hand(Autoplay& bot) : bot_(bot) {}
    void Tap(Engine::Vec3 worldPosition, const std::string& what) override {
        if (bot_.keysOnly) {
            // The ring goes there first and the solver is asked again once it is: a tap that
            // waits for its moment (or a target that moves) is pressed when it is still right.
            Engine::Vec2 at = Screen(worldPosition);
            const Engine::KeyboardFinger& finger = bot_.world().Subsystem<Engine::Input>().keyboardFinger();
            Engine::Vec2 d = at - finger.position();
            bool there = finger.visible() && std::max(std::fabs(d.x), std::fabs(d.y)) <= KEYED_NEAR_ENOUGH;
            bot_.KeyedGesture({at}, "tap " + what, there);
            Made((there ? "tap " : "move the ring to ") + what + " with the keys");
            return;
        }
        auto* script = Script();
        if (!script) return;
        uint64_t frame = bot_.world().time().frameCount + 1;
        bot_.handFreeAt_ = script->Tap(frame, 0, Screen(worldPosition), 2);
        Made("tap " + what);
    }
    void Drag(const std::vector<Engine::Vec3>& path, int framesPerPoint, const std::string& what) override {
        if (bot_.keysOnly && !path.empty()) {
            std::vector<Engine::Vec2> points;
            for (const Engine::Vec3& p : path) points.push_back(Screen(p));
            bot_.KeyedGesture(std::move(points), "drag " + what);
            Made("drag " + what + " with the keys");
            return;
        }
        auto* script = Script();
        if (!script || path.empty()) return;
        uint64_t frame = bot_.world().time().frameCount + 1;
        uint64_t step = static_cast<uint64_t>(std::max(framesPerPoint, 1));
        script->TouchDown(frame, 0, Screen(path.front()));
        for (size_t i = 1; i < path.size(); ++i) script->TouchMove(frame += step, 0, Screen(path[i]));
        script->TouchUp(frame += 1, 0, Screen(path.back()));
        bot_.handFreeAt_ = frame;
        Made("drag " + what);
    }

private:
    Engine::ScriptedInput* Script() {
        return dynamic_cast<Engine::ScriptedInput*>(bot_.world().Subsystem<Engine::Input>().backend());
    }
    Engine::Vec2 Screen(Engine::Vec3 world) {
        Engine::Vec3 s = bot_.world().Subsystem<Engine::Input>().WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Made(const std::string& what) {
        ++bot_.taps_;
        Say(bot_.world(), what);
    }
    Autoplay& bot_;
};

void Autoplay::Awake() {
    auto& input = world().Subsystem<Engine::Input>();
    if (!dynamic_cast<Engine::ScriptedInput*>(input.backend())) input.UseScript();
    for (const auto& problem : InGame::BotSolvers::Instance().Problems()) Engine::Log::Error("Autoplay: " + problem);
}

bool Autoplay::AtComingSoon() const {
    for (auto* hub : world().FindObjectsOfType<InGame::HUB::HUBManager>()) {
        if (hub->hubId == Data::HubId{-1, -1} && hub->hasStarted()) return true;
    }
    return false;
}

bool Autoplay::ScreenCovered() const {
    for (auto* t : world().FindObjectsOfType<SceneLoading::SceneTransitionsManager>()) {
        if (t->IsFading()) return true;
    }
    return false;
}

UI::ActionButton* Autoplay::WaitingNextButton() {
    // The win screen waits for its Next while it has a callback to hand back; the bot lets
    // it be seen for a moment first, as a player enjoys it.
    for (auto* win : world().FindObjectsOfType<UI::WinScreenManager>()) {
        UI::ActionButton* next = win->WaitingNextButton();
        if (!next) continue;
        uint64_t now = world().time().frameCount;
        if (winScreenSince_ == 0) winScreenSince_ = now;
        return now >= winScreenSince_ + static_cast<uint64_t>(framesToEnjoyTheWin) ? next : nullptr;
    }
    winScreenSince_ = 0;
    UI::HUBTimelineUIManager* ui = UI::HUBTimelineUIManager::Instance();
    if (!ui) return nullptr;
    // Skip clips are left to play through, so the bot sees every cut scene to its end.
    UI::ActionButton* waiting = ui->WaitingButton();
    return waiting && waiting == ui->nextButton.Get() ? waiting : nullptr;
}

void Autoplay::TapScreen(Engine::Vec2 position, const std::string& what) {
    if (keysOnly) {
        KeyedGesture({position}, what);
        ++taps_;
        Say(world(), what + " with the keys");
        return;
    }
    auto* script = dynamic_cast<Engine::ScriptedInput*>(world().Subsystem<Engine::Input>().backend());
    if (!script) return;
    handFreeAt_ = script->Tap(world().time().frameCount + 1, 0, position, 2);
    ++taps_;
    Say(world(), what);
}

namespace {
bool CentreOf(Engine::GameObject& object, Engine::Vec2& centre) {
    auto* rect = object.GetComponent<Engine::UI::RectTransform>();
    if (!rect) return false;
    Engine::Vec2 corners[4];
    rect->GetScreenCorners(corners);
    centre = {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    return true;
}
}  // namespace

bool Autoplay::WatchAd() {
    auto* network = dynamic_cast<Engine::DesktopAdNetwork*>(&Engine::AdMediationSdk::Current());
    if (!network || !network->Showing()) {
        adSeen_ = false;
        return false;
    }
    if (!adSeen_) {
        adSeen_ = true;
        Engine::Log::Info(std::string("Autoplay: watch the ") + Engine::AdKindName(network->ShowingKind()) + " ad");
    }
    Engine::AdScreenView* view = network->ShowingView();
    if (!view || !view->CloseShown()) return true;
    Engine::GameObject* earned = view->rewardEarned.Get();
    if (network->ShowingKind() == Engine::AdKind::rewarded && earned && !earned->activeInHierarchy()) return true;
    Engine::Vec2 centre;
    if (CentreOf(*view->closeButton.Get(), centre)) TapScreen(centre, "close the ad");
    return true;
}

bool Autoplay::TakeSkip() {
    if (skipTaken_ || mistakesPerMinigame <= 0 || ScreenCovered()) return false;
    for (auto* skip : world().FindObjectsOfType<UI::SkipLevelButton>()) {
        if (!skip->gameObject().activeInHierarchy() || !skip->isInteractable()) continue;
        Engine::Vec2 centre;
        if (!CentreOf(skip->gameObject(), centre)) continue;
        skipTaken_ = true;
        TapScreen(centre, "take the skip-level offer");
        return true;
    }
    return false;
}

bool Autoplay::PlayMinigame(InGame::BotHand& hand) {
    if (ScreenCovered()) return false;
    for (auto* puzzle : world().FindObjectsOfType<InGame::SequencePuzzle::SequencedPuzzleManager>()) {
        if (puzzle->IsFinished() || !puzzle->hasStarted()) continue;
        Engine::Scene* scene = puzzle->gameObject().scene();
        if (scene && scene->handle() != minigameScene_) {
            minigameScene_ = scene->handle();
            // A reloaded minigame is a new scene: the player has learnt, so only the first try errs.
            mistakesLeft_ = scene->name() == lastMistakeScene_ ? 0 : mistakesPerMinigame;
            lastMistakeScene_ = scene->name();
            // A player looks at a new minigame for a moment before touching it.
            busyUntil_ = world().time().frameCount + static_cast<uint64_t>(framesBetweenTaps);
            return false;
        }
        if (mistakesLeft_ > 0) {
            --mistakesLeft_;
            if (Err(*puzzle, hand)) return true;
            // An answer that errs only at some moments (a slap out of time) waits for one, so
            // the mistakes still come first.
            if (CanErrLater(*puzzle)) {
                ++mistakesLeft_;
                return false;
            }
        }
        if (Solve(*puzzle, hand)) return true;
    }
    return false;
}

// The mistakes a sequenced puzzle allows, in turn: a listed wrong answer, an answer out of its
// order, then whatever the current answer's own solver calls a mistake.
bool Autoplay::Err(InGame::SequencePuzzle::SequencedPuzzleManager& puzzle, InGame::BotHand& hand) {
    if (!puzzle.wrongAnswers.empty()) {
        auto& wrong = puzzle.wrongAnswers[static_cast<size_t>(mistakesLeft_) % puzzle.wrongAnswers.size()];
        return wrong && wrong->gameObject().activeInHierarchy() && Move(*wrong, false, hand);
    }
    int index = puzzle.currentAnswerIndex;
    int count = static_cast<int>(puzzle.sequencedAnswers.size());
    if (index < 0 || index >= count) return false;
    if (puzzle.mustAnswerInOrder && !puzzle.listenToCurrentOnly && index + 1 < count) {
        auto& later = puzzle.sequencedAnswers[static_cast<size_t>(index + 1 + mistakesLeft_ % (count - index - 1))];
        if (later && Move(*later, false, hand)) return true;
    }
    InGame::PuzzleAnswer* current = puzzle.sequencedAnswers[static_cast<size_t>(index)].Get();
    return current && Move(*current, true, hand);
}

bool Autoplay::CanErrLater(const InGame::SequencePuzzle::SequencedPuzzleManager& puzzle) const {
    if (!puzzle.wrongAnswers.empty()) {
        // The wrong answer Err picked: one that can be given only at some moments (a throw while
        // the hand is empty) is waited for.
        const auto& wrong = puzzle.wrongAnswers[static_cast<size_t>(mistakesLeft_) % puzzle.wrongAnswers.size()];
        const InGame::BotSolver* solver = wrong ? InGame::BotSolvers::Instance().Find(*wrong) : nullptr;
        return solver && solver->waitsToErr;
    }
    int index = puzzle.currentAnswerIndex;
    if (index < 0 || index >= static_cast<int>(puzzle.sequencedAnswers.size())) return false;
    InGame::PuzzleAnswer* current = puzzle.sequencedAnswers[static_cast<size_t>(index)].Get();
    const InGame::BotSolver* solver = current ? InGame::BotSolvers::Instance().Find(*current) : nullptr;
    return solver && solver->mistake && solver->waitsToErr;
}

bool Autoplay::Solve(InGame::SequencePuzzle::SequencedPuzzleManager& puzzle, InGame::BotHand& hand) {
    int index = puzzle.currentAnswerIndex;
    if (index < 0 || index >= static_cast<int>(puzzle.sequencedAnswers.size())) return false;
    InGame::PuzzleAnswer* answer = puzzle.sequencedAnswers[static_cast<size_t>(index)].Get();
    if (!answer) return false;
    const auto& solvers = InGame::BotSolvers::Instance();
    if (solvers.Find(*answer)) return Move(*answer, false, hand);
    // An answer that only watches (a trigger, a zone) is solved by the piece that moves things:
    // any other component of the minigame with a solver.
    bool known = false;
    Engine::Scene* scene = puzzle.gameObject().scene();
    for (Engine::GameObject* root : scene ? scene->GetRootGameObjects() : std::vector<Engine::GameObject*>{}) {
        for (auto* c : root->GetComponentsInChildren<Engine::Component>()) {
            if (!solvers.Find(*c)) continue;
            known = true;
            if (Move(*c, false, hand)) return true;
        }
    }
    if (!known && scene && reportedUnsolvable_.insert(scene->name()).second) {
        Engine::Log::Error("Autoplay: no bot solver knows the answer '" + answer->gameObject().name + "' (" +
                           answer->TypeName() + ") of '" + scene->name() +
                           "' nor any other component of it; register one beside the component with "
                           "INKSTORY_BOT_SOLVER (docs/autoplay.md)");
    }
    return false;
}

bool Autoplay::Move(Engine::Component& component, bool mistake, InGame::BotHand& hand) {
    const InGame::BotSolver* solver = InGame::BotSolvers::Instance().Find(component);
    if (!solver) return false;
    const InGame::BotMove& move = mistake ? solver->mistake : solver->solve;
    return move && move(component, hand);
}

// ---- the keyboard ------------------------------------------------------------------------------

void Autoplay::SetKey(Engine::KeyCode key, bool down) {
    auto* script = dynamic_cast<Engine::ScriptedInput*>(world().Subsystem<Engine::Input>().backend());
    if (!script || keysHeld_.contains(key) == down) return;
    uint64_t frame = world().time().frameCount + 1;
    if (down) {
        script->KeyDown(frame, key);
        keysHeld_.insert(key);
    } else {
        script->KeyUp(frame, key);
        keysHeld_.erase(key);
    }
}

void Autoplay::ReleaseKeys() {
    for (Engine::KeyCode key : std::set<Engine::KeyCode>(keysHeld_)) SetKey(key, false);
}

void Autoplay::KeyedGesture(std::vector<Engine::Vec2> points, const std::string& what, bool press) {
    if (points.empty()) return;
    KeyedMove move;
    move.press = press;
    move.points = std::move(points);
    move.started = world().time().frameCount;
    move.what = what;
    keyed_ = std::move(move);
}

bool Autoplay::StepKeys() {
    using Engine::KeyCode;
    KeyedMove& m = *keyed_;
    uint64_t now = world().time().frameCount;
    auto end = [&] {
        ReleaseKeys();
        keyed_.reset();
        return false;
    };
    if (now > m.started + static_cast<uint64_t>(framesForAKeyedMove)) {
        Engine::Log::Warning("Autoplay: the keys did not finish '" + m.what + "'; it is given up");
        return end();
    }
    if (now < m.waitUntil) return true;
    Engine::Input& input = world().Subsystem<Engine::Input>();
    const Engine::KeyboardFinger& finger = input.keyboardFinger();
    if (!finger.visible()) {
        // Tab brings the ring out, from wherever the focus is; a ring that went away in the
        // middle of a move (a new screen took the keys) ends it.
        if (m.pressed || m.next > 0) return end();
        SetKey(KeyCode::tab, true);
        m.waitUntil = now + 2;
        return true;
    }
    SetKey(KeyCode::tab, false);
    bool last = m.next + 1 == m.points.size();
    Engine::Vec2 d = m.points[m.next] - finger.position();
    float tolerance = !m.pressed || last ? KEYED_TOLERANCE : 8.0f;
    float far = std::max(std::fabs(d.x), std::fabs(d.y));
    // The finger speeds up while the arrows are held: near a point where it must stop, they
    // are let go for a frame so it goes on slowly.
    float seconds = static_cast<float>(m.arrowFrames) / 60.0f;
    float perFrame = (finger.startSpeed + (finger.topSpeed - finger.startSpeed) *
                                              std::min(1.0f, seconds / std::max(finger.secondsToTopSpeed, 1e-3f))) / 60.0f;
    bool brake = (!m.pressed || last) && m.arrowFrames > 2 && far < perFrame * 3;
    bool right = !brake && d.x > tolerance, left = !brake && d.x < -tolerance;
    bool up = !brake && d.y > tolerance, down = !brake && d.y < -tolerance;
    SetKey(KeyCode::rightArrow, right);
    SetKey(KeyCode::leftArrow, left);
    SetKey(KeyCode::upArrow, up);
    SetKey(KeyCode::downArrow, down);
    if (right || left || up || down) {
        ++m.arrowFrames;
        return true;
    }
    m.arrowFrames = 0;
    if (brake) return true;
    // On the point.
    if (!m.press) return end();
    if (!m.pressed) {
        SetKey(KeyCode::space, true);
        m.pressed = true;
        m.waitUntil = now + 2;  // held for a moment, as a finger's tap is
        if (m.points.size() > 1) ++m.next;
        return true;
    }
    if (!last) {
        ++m.next;
        return true;
    }
    SetKey(KeyCode::space, false);
    keyed_.reset();
    return false;
}

std::string Autoplay::Situation() const {
    std::string s;
    for (Engine::Scene* scene : world().LoadedScenes()) s += scene->name() + ";";
    return s + "#" + std::to_string(taps_);
}

void Autoplay::Update() {
    uint64_t now = world().time().frameCount;
    if (endFrame_) {
        if (now >= endFrame_ + static_cast<uint64_t>(framesToQuitAfterEnd)) world().RequestQuit();
        return;
    }
    if (keyed_) {
        bool onlyMoved = !keyed_->press;
        if (StepKeys()) return;
        // Once the ring is where a tap is wanted, the solver is asked again at once.
        busyUntil_ = onlyMoved ? now : now + static_cast<uint64_t>(framesBetweenTaps);
    }
    if (now < busyUntil_) return;
    if (AtComingSoon()) {
        endFrame_ = now;
        Engine::Log::Info("Autoplay: the story is played through");
        return;
    }
    double clock = world().time().time;
    if (WatchAd() || TakeSkip()) {
        busyUntil_ = std::max(now + static_cast<uint64_t>(framesBetweenTaps), handFreeAt_ + 1);
        return;
    }
    if (UI::ActionButton* next = WaitingNextButton()) {
        // A cut scene waits for Next: press it as the button's own click would, or with Enter
        // when it has the keyboard's focus (else the keyboard's finger presses it).
        auto& events = world().Subsystem<Engine::EventSystem>();
        if (!keysOnly) {
            next->Submit();
        } else if (events.currentSelectedGameObject() == &next->gameObject() &&
                   !world().Subsystem<Engine::Input>().keyboardFinger().visible()) {
            auto* script = dynamic_cast<Engine::ScriptedInput*>(world().Subsystem<Engine::Input>().backend());
            if (script) script->KeyPress(now + 1, Engine::KeyCode::enter);
        } else {
            Engine::Vec2 centre;
            if (CentreOf(next->gameObject(), centre)) KeyedGesture({centre}, "press '" + next->gameObject().name + "'");
        }
        ++taps_;
        Say(world(), "press '" + next->gameObject().name + "'" + (keysOnly ? " with the keys" : ""));
        situation_ = Situation();
        situationSince_ = clock;
        busyUntil_ = now + static_cast<uint64_t>(framesBetweenTaps);
        return;
    }
    Hand hand(*this);
    if (PlayMinigame(hand)) busyUntil_ = std::max(now + static_cast<uint64_t>(framesBetweenTaps), handFreeAt_ + 1);
    std::string situation = Situation();
    if (situation != situation_) {
        situation_ = situation;
        situationSince_ = clock;
    } else if (clock - situationSince_ > stallSeconds) {
        stalled_ = true;
        endFrame_ = now;
        Engine::Log::Error("Autoplay: nothing has moved for " + std::to_string(static_cast<int>(stallSeconds)) +
                           " seconds (scenes: " + situation + "); giving up");
    }
}

}  // namespace Utility

INKSTORY_COMPONENT(Utility::Autoplay, "Autoplay") {
    type.Field("framesBetweenTaps", &Utility::Autoplay::framesBetweenTaps)
        .Field("framesToQuitAfterEnd", &Utility::Autoplay::framesToQuitAfterEnd)
        .Field("stallSeconds", &Utility::Autoplay::stallSeconds)
        .Field("mistakesPerMinigame", &Utility::Autoplay::mistakesPerMinigame)
        .Field("framesToEnjoyTheWin", &Utility::Autoplay::framesToEnjoyTheWin)
        .Field("keysOnly", &Utility::Autoplay::keysOnly)
        .Field("framesForAKeyedMove", &Utility::Autoplay::framesForAKeyedMove);
}
