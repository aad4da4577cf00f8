#include "game/app/Autoplay.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBManager.h"
#include "game/hub/HUBTimelineUIManager.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/tap/TapAnswers.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/WinScreenManager.h"

namespace Utility {

void Autoplay::Awake() {
    auto& input = world().Subsystem<Engine::Input>();
    if (!dynamic_cast<Engine::ScriptedInput*>(input.backend())) input.UseScript();
}

bool Autoplay::AtComingSoon() const {
    for (auto* hub : world().FindObjectsOfType<InGame::HUB::HUBManager>()) {
        if (hub->hubId == Data::HubId{-1, -1} && hub->HasStarted()) return true;
    }
    return false;
}

bool Autoplay::ScreenCovered() const {
    for (auto* t : world().FindObjectsOfType<SceneLoading::SceneTransitionsManager>()) {
        if (t->queuedFadeInAction || !t->waitingForSceneName.empty()) return true;
        auto* out = t->minigameFadeOutPlayable.Get();
        if (out && out->IsPlaying()) return true;
    }
    return false;
}

UI::ActionButton* Autoplay::WaitingNextButton() {
    // The win screen waits for its Next while it has a callback to hand back; the bot lets
    // it be seen for a moment first, as a player enjoys it.
    for (auto* win : world().FindObjectsOfType<UI::WinScreenManager>()) {
        UI::ActionButton* next = win->nextButton.Get();
        if (!win->PendingOnCompleted || !next || !next->gameObject().activeInHierarchy()) continue;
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

Engine::GameObject* Autoplay::NextTarget() {
    if (ScreenCovered()) return nullptr;
    for (auto* puzzle : world().FindObjectsOfType<InGame::SequencePuzzle::SequencedPuzzleManager>()) {
        if (puzzle->IsFinished() || !puzzle->HasStarted()) continue;
        Engine::Scene* scene = puzzle->gameObject().scene();
        if (scene && scene->handle() != minigameScene_) {
            minigameScene_ = scene->handle();
            // A reloaded minigame is a new scene: the player has learnt, so only the first try errs.
            mistakesLeft_ = scene->name() == lastMistakeScene_ ? 0 : mistakesPerMinigame;
            lastMistakeScene_ = scene->name();
            // A player looks at a new minigame for a moment before touching it.
            busyUntil_ = world().time().frameCount + static_cast<uint64_t>(framesBetweenTaps);
            return nullptr;
        }
        if (mistakesLeft_ > 0 && !puzzle->wrongAnswers.empty()) {
            auto& wrong = puzzle->wrongAnswers[static_cast<size_t>(mistakesLeft_) % puzzle->wrongAnswers.size()];
            --mistakesLeft_;
            if (wrong && wrong->gameObject().activeInHierarchy()) return &wrong->gameObject();
        }
        int index = puzzle->currentAnswerIndex;
        if (index < 0 || index >= static_cast<int>(puzzle->sequencedAnswers.size())) continue;
        InGame::PuzzleAnswer* answer = puzzle->sequencedAnswers[static_cast<size_t>(index)].Get();
        if (!answer) continue;
        if (auto* tapped = dynamic_cast<InGame::TappedAnswer*>(answer)) {
            for (const auto& t : tapped->tappableObjects) {
                if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
            continue;
        }
        // Answers picked by touching their own object (a button or a selectable).
        if (answer->gameObject().activeInHierarchy()) return &answer->gameObject();
    }
    return nullptr;
}

void Autoplay::TapAt(Engine::Vec3 worldPosition, const std::string& what) {
    auto& input = world().Subsystem<Engine::Input>();
    auto* script = dynamic_cast<Engine::ScriptedInput*>(input.backend());
    if (!script) return;
    Engine::Vec3 screen = input.WorldToScreenPoint(worldPosition);
    uint64_t frame = world().time().frameCount + 1;
    script->Tap(frame, 0, {screen.x, screen.y}, 2);
    ++taps_;
    Engine::Log::Info("Autoplay: tap " + what);
}

std::string Autoplay::Situation(const Engine::GameObject* target) const {
    std::string s;
    for (Engine::Scene* scene : world().LoadedScenes()) s += scene->name() + ";";
    if (target) s += target->name + "#" + std::to_string(taps_);
    return s;
}

void Autoplay::Update() {
    uint64_t now = world().time().frameCount;
    if (endFrame_) {
        if (now >= endFrame_ + static_cast<uint64_t>(framesToQuitAfterEnd)) world().RequestQuit();
        return;
    }
    if (now < busyUntil_) return;
    if (AtComingSoon()) {
        endFrame_ = now;
        Engine::Log::Info("Autoplay: the story is played through");
        return;
    }
    Engine::GameObject* target = NextTarget();
    std::string situation = Situation(target);
    double clock = world().time().time;
    if (situation != situation_) {
        situation_ = situation;
        situationSince_ = clock;
    } else if (!target && clock - situationSince_ > stallSeconds) {
        stalled_ = true;
        endFrame_ = now;
        Engine::Log::Error("Autoplay: nothing has moved for " + std::to_string(static_cast<int>(stallSeconds)) +
                           " seconds (scenes: " + situation + "); giving up");
        return;
    }
    if (UI::ActionButton* next = WaitingNextButton()) {
        // A cut scene waits for Next: press it as the button's own click would.
        next->Submit();
        ++taps_;
        Engine::Log::Info("Autoplay: press '" + next->gameObject().name + "'");
        situation_ = Situation(&next->gameObject());
        situationSince_ = clock;
        busyUntil_ = now + static_cast<uint64_t>(framesBetweenTaps);
        return;
    }
    if (target) {
        TapAt(target->transform().position(), "'" + target->name + "'");
        busyUntil_ = now + static_cast<uint64_t>(framesBetweenTaps);
    }
}

}  // namespace Utility

INKSTORY_COMPONENT(Utility::Autoplay, "Autoplay") {
    type.Field("framesBetweenTaps", &Utility::Autoplay::framesBetweenTaps)
        .Field("framesToQuitAfterEnd", &Utility::Autoplay::framesToQuitAfterEnd)
        .Field("stallSeconds", &Utility::Autoplay::stallSeconds)
        .Field("mistakesPerMinigame", &Utility::Autoplay::mistakesPerMinigame)
        .Field("framesToEnjoyTheWin", &Utility::Autoplay::framesToEnjoyTheWin);
}
