// How the autoplay bot plays the gesture creatures: it draws, in one stroke on the board, the
// sign of the living creature closest to its target, with the doodle source the draw levels
// use, once the recogniser's cool-down is over. A drawing that did not defeat it is followed by
// another way of drawing the sign. Its mistake is the sign of no creature on screen; after it,
// the bot lets a creature reach its target and the level be lost instead of mending it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawingAI.h"
#include "game/minigame/BotSolver.h"
#include "game/minigames/gesture/Gestures.h"

namespace InGame::Gestures {

using namespace Engine;

namespace {

// Per spawner: drawings made (each drawn another way) and the time of the bot's mistake.
struct BotState {
    uint64_t drawings = 0;
    double erredAt = -1;
};
BotState& StateOf(const GestureSpawnManager& manager) {
    static BotMemory<BotState> states;
    return states.Of(manager);
}
constexpr double PATIENCE_AFTER_MISTAKE = 30.0;

bool CanDraw(const std::string& word) {
    const auto& source = DrawAI::GetBotDoodleSource();
    if (!source.words) return false;
    const std::vector<std::string> words = source.words();
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The recogniser is free for a drawing: no stroke under way and the cool-down over, so the
// stroke the bot ends is guessed at once.
DrawAI::DrawingAI* FreeRecogniser(const GestureSpawnManager& manager) {
    DrawAI::DrawingAI* ai = manager.drawingAI.Get();
    if (!ai || !ai->isActiveAndEnabled() || ai->isDrawing || ai->ticker > 0) return nullptr;
    return ai;
}

// The living creature that will reach its target first.
GestureGameItem* MostUrgent(const GestureSpawnManager& manager) {
    GestureGameItem* best = nullptr;
    float bestTime = 0;
    for (const auto& ref : manager.spawnedGestureItems) {
        GestureGameItem* item = ref.Get();
        if (!item || !item->Alive() || !item->gestureTemplateData || !item->gameObject().activeInHierarchy()) continue;
        const float speed = std::max(item->gestureTemplateData->gestureItemSpeed, 1e-3f);
        const float time = (item->target - item->transform().position()).Length() / speed;
        if (!best || time < bestTime) {
            best = item;
            bestTime = time;
        }
    }
    return best;
}

bool Draw(GestureSpawnManager& manager, DrawAI::DrawingAI& ai, const std::string& word, uint64_t seed, BotHand& hand,
          const std::string& what) {
    const DrawAI::DrawCanvas* canvas = ai.canvasRenderer.Get();
    DrawAI::Point2 centre, half;
    if (!canvas || !DrawAI::BotDrawingSurface(*canvas, centre, half)) return false;
    // One stroke: the recogniser guesses as soon as a stroke ends.
    const std::vector<DrawAI::BotStroke> strokes = DrawAI::PlaceBotDoodle(word, centre, half, true, seed);
    if (strokes.empty() || strokes.front().size() < 2) return false;
    std::vector<Vec3> path;
    for (DrawAI::Point2 p : strokes.front()) path.push_back({p.x, p.y, 0});
    hand.Drag(path, 1, what);
    return true;
}

// A sign no creature on screen carries, the bot can draw, and unlike the creatures' own.
std::string WrongSign(const GestureSpawnManager& manager) {
    static const char* const SIGNS[] = {"line", "square", "zigzag", "circle", "triangle", "star", "lightning", "moon"};
    for (const char* sign : SIGNS) {
        bool carried = false;
        for (const auto& ref : manager.spawnedGestureItems) {
            const GestureGameItem* item = ref.Get();
            carried = carried || (item && item->Alive() && item->gestureTemplateData && item->gestureTemplateData->Accepts(sign));
        }
        if (!carried && CanDraw(sign)) return sign;
    }
    return {};
}

}  // namespace

INKSTORY_BOT_SOLVER(GestureDefeatAnswer) {
    solver
        .Solve([](GestureDefeatAnswer& answer, BotHand& hand) {
            GestureSpawnManager* manager = answer.spawnManager.Get();
            if (!manager || answer.Completed()) return false;
            BotState& state = StateOf(*manager);
            if (state.erredAt >= 0 && answer.world().time().unscaledTime - state.erredAt < PATIENCE_AFTER_MISTAKE) return false;
            DrawAI::DrawingAI* ai = FreeRecogniser(*manager);
            GestureGameItem* item = ai ? MostUrgent(*manager) : nullptr;
            if (!item) return false;
            std::string word;
            for (const std::string& w : item->gestureTemplateData->correctGestureWords)
                if (word.empty() && CanDraw(w)) word = w;
            if (word.empty()) word = item->gestureTemplateData->correctGestureWords.front();
            const uint64_t seed = 1 + 1000 * state.drawings++;
            return Draw(*manager, *ai, word, seed, hand, "the sign '" + word + "' of '" + item->gameObject().name + "'");
        })
        .MistakeWhenItComes([](GestureDefeatAnswer& answer, BotHand& hand) {
            GestureSpawnManager* manager = answer.spawnManager.Get();
            if (!manager || answer.Completed() || manager->LivingCount() == 0) return false;
            DrawAI::DrawingAI* ai = FreeRecogniser(*manager);
            const std::string word = ai ? WrongSign(*manager) : std::string{};
            if (word.empty()) return false;
            BotState& state = StateOf(*manager);
            if (!Draw(*manager, *ai, word, 1 + 1000 * state.drawings++, hand, "the sign '" + word + "' (no creature's)"))
                return false;
            state.erredAt = answer.world().time().unscaledTime;
            return true;
        });
}

}  // namespace InGame::Gestures
