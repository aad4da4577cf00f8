#include "game/doodle/DrawBot.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchArea.h"
#include "engine/ui/RectTransform.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "game/doodle/TensorModel.h"
#include "game/minigame/BotSolver.h"
#include "game/ui/ButtonBase.h"

namespace DrawAI {
namespace {

BotDoodleSource& Source() {
    static BotDoodleSource source;
    return source;
}

struct Box {
    Point2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    void Add(Point2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Point2 Centre() const { return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2}; }
};

Box BoxOf(const std::vector<BotStroke>& strokes) {
    Box box;
    for (const auto& s : strokes)
        for (Point2 p : s) box.Add(p);
    return box;
}

// Lifting the finger is left out: the strokes follow each other as one line.
std::vector<BotStroke> Joined(const std::vector<BotStroke>& strokes) {
    BotStroke one;
    for (const auto& s : strokes) one.insert(one.end(), s.begin(), s.end());
    return one.empty() ? std::vector<BotStroke>{} : std::vector<BotStroke>{one};
}

}  // namespace

bool BotDrawingSurface(const DrawCanvas& canvas, Point2& centre, Point2& halfSize) {
    const Engine::TouchArea* area = canvas.GetComponent<Engine::TouchArea>();
    if (!area) return false;
    const Engine::Vec3 p = canvas.transform().position() + area->center;
    const Engine::Vec3 scale = canvas.transform().localScale();
    centre = {p.x, p.y};
    halfSize = {std::max(area->size.x * scale.x / 2 - 0.3f, 0.5f), std::max(area->size.y * scale.y / 2 - 0.3f, 0.5f)};
    return true;
}

void SetBotDoodleSource(BotDoodleSource source) { Source() = std::move(source); }
const BotDoodleSource& GetBotDoodleSource() { return Source(); }

BotDoodleSearch::BotDoodleSearch(std::string word, Point2 centre, Point2 halfSize, bool singleStroke, uint64_t firstSeed)
    : word_(std::move(word)), centre_(centre), halfSize_(halfSize), singleStroke_(singleStroke), seed_(firstSeed),
      last_(firstSeed + 300), done_(!Source().strokes) {}

bool BotDoodleSearch::Step(int drawings) {
    // Among the drawings that fit, the one of fewest strokes: the game guesses whenever a
    // stroke ends after its cool-down, so a drawing of many strokes is judged half done.
    const BotDoodleSource& source = Source();
    for (int n = 0; n < drawings && !done_; ++n) {
        if (seed_ >= last_) {
            done_ = true;
            break;
        }
        std::vector<BotStroke> strokes = source.strokes(word_, seed_++);
        if (strokes.empty()) {
            done_ = true;
            break;
        }
        const Box box = BoxOf(strokes);
        const bool fit = box.hi.x - box.lo.x <= 2 * halfSize_.x && box.hi.y - box.lo.y <= 2 * halfSize_.y;
        const size_t wanted = singleStroke_ ? 1 : 2;
        if (chosen_.empty() || (fit && (!fits_ || strokes.size() < chosen_.size()))) {
            chosen_ = std::move(strokes);
            fits_ = fit;
        }
        if (fits_ && chosen_.size() <= wanted) done_ = true;
    }
    return done_;
}

std::vector<BotStroke> BotDoodleSearch::Placed() {
    std::vector<BotStroke> chosen = chosen_;
    if (chosen.empty()) {
        // Nothing can draw the word: a zigzag across the surface, which is still a drawing.
        BotStroke zigzag;
        for (int i = 0; i <= 8; ++i)
            zigzag.push_back({centre_.x - halfSize_.x + halfSize_.x * i / 4.0f, centre_.y + (i % 2 ? 0.5f : -0.5f) * halfSize_.y});
        return {zigzag};
    }
    if (singleStroke_ && chosen.size() > 1) chosen = Joined(chosen);
    const Box box = BoxOf(chosen);
    const float fit = std::min({1.0f, 2 * halfSize_.x / std::max(box.hi.x - box.lo.x, 1e-3f),
                                2 * halfSize_.y / std::max(box.hi.y - box.lo.y, 1e-3f)});
    const Point2 mid = box.Centre();
    for (auto& s : chosen)
        for (Point2& p : s) p = {centre_.x + (p.x - mid.x) * fit, centre_.y + (p.y - mid.y) * fit};
    return chosen;
}

std::vector<BotStroke> PlaceBotDoodle(const std::string& word, Point2 centre, Point2 halfSize, bool singleStroke,
                                      uint64_t firstSeed) {
    BotDoodleSearch search(word, centre, halfSize, singleStroke, firstSeed);
    while (!search.Step(1000)) {
    }
    return search.Placed();
}

namespace {

// What the bot is drawing in one draw-and-guess answer.
struct BotPlan {
    Engine::Ref<InGame::Draw::DrawPuzzleAnswer> owner;
    std::string word;
    std::vector<BotStroke> strokes;
    BotDoodleSearch search;  // the next drawing, while the bot is still choosing it
    size_t next = 0;
    bool wrong = false;
    uint64_t drawings = 0;
    int mistakes = 0;
};

BotPlan& PlanOf(InGame::Draw::DrawPuzzleAnswer& answer) {
    static std::unordered_map<const void*, BotPlan> plans;
    BotPlan& plan = plans[&answer];
    if (plan.owner.Get() != &answer) {
        plan = BotPlan{};
        plan.owner = &answer;
    }
    return plan;
}

std::string Target(const Game& game) {
    return LowerAscii(game.itemName.substr(0, game.itemName.find(',')));
}

bool Surface(const Game& game, Point2& centre, Point2& halfSize) {
    const DrawCanvas* canvas = game.canvasRenderer.Get();
    return canvas && BotDrawingSurface(*canvas, centre, halfSize);
}

}  // namespace

// A UI button is touched at its centre, as a finger would.
bool TapButton(UI::ActionButton* button, InGame::BotHand& hand, const std::string& what) {
    if (!button || !button->gameObject().activeInHierarchy()) return false;
    const auto* rect = button->GetComponent<Engine::UI::RectTransform>();
    if (!rect) return false;
    Engine::Vec2 corners[4];
    rect->GetScreenCorners(corners);
    const Engine::Vec2 screen{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    const Engine::Ray ray = button->world().Subsystem<Engine::Input>().ScreenPointToRay(screen);
    const float t = std::abs(ray.direction.z) > 1e-6f ? -ray.origin.z / ray.direction.z : 0;
    hand.Tap(ray.GetPoint(t), what);
    return true;
}

namespace {

bool DrawNextStroke(BotPlan& plan, const Game& game, InGame::BotHand& hand) {
    if (plan.next >= plan.strokes.size()) return false;
    // The last stroke ends after the cool-down, so the whole drawing is seen.
    if (plan.next + 1 == plan.strokes.size() && game.ticker > 0) return false;
    std::vector<Engine::Vec3> path;
    for (Point2 p : plan.strokes[plan.next]) path.push_back({p.x, p.y, 0});
    hand.Drag(path, 1,
              "stroke " + std::to_string(plan.next + 1) + "/" + std::to_string(plan.strokes.size()) + " of '" + plan.word + "'" +
                  (plan.wrong ? " (a wrong drawing)" : ""));
    ++plan.next;
    return true;
}

// Words the bot can draw wrong for this level: none the level would accept.
std::string WrongWord(const Game& game, int index) {
    const auto& source = GetBotDoodleSource();
    const std::string target = Target(game);
    std::vector<std::string> candidates;
    if (source.words) {
        const TensorModel* model = game.tensorModel.Get();
        for (const std::string& w : source.words()) {
            // The verdict looks for the target in the whole row of the class the model sees.
            bool accepted = w.find(target) != std::string::npos || target.find(w) != std::string::npos;
            if (model) {
                for (const std::string& row : model->catalogs.GetCatalogs())
                    if (row.substr(0, row.find(',')) == w) accepted = accepted || row.find(target) != std::string::npos;
            }
            for (const auto& a : game.acceptableWords) accepted = accepted || LowerAscii(a) == w;
            if (!accepted) candidates.push_back(w);
        }
    }
    // Shapes first: one stroke each, and nothing like the objects the levels ask for.
    static const char* const PREFERRED[] = {"zigzag", "lightning", "triangle", "square", "circle", "star"};
    std::vector<std::string> ordered;
    for (const char* p : PREFERRED)
        if (std::find(candidates.begin(), candidates.end(), p) != candidates.end()) ordered.push_back(p);
    for (const auto& c : candidates)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    return ordered.empty() ? "zigzag" : ordered[static_cast<size_t>(index) % ordered.size()];
}

}  // namespace

}  // namespace DrawAI

namespace InGame::Draw {

// The bot draws the requested word stroke by stroke through touches on the canvas, waits for
// the verdict, erases and draws again when the game did not see it, and submits once won. Its
// mistake is a drawing of another word in one stroke.
INKSTORY_BOT_SOLVER(DrawPuzzleAnswer) {
    solver
        .Solve([](DrawPuzzleAnswer& answer, BotHand& hand) {
            DrawAI::Game* game = answer.drawGame.Get();
            if (!game || answer.Completed()) return false;
            if (game->HasWon()) return DrawAI::TapButton(answer.submitButton.Get(), hand, "'Submit'");
            if (game->HasEnd() || game->SuccessPending()) return false;
            DrawAI::BotPlan& plan = DrawAI::PlanOf(answer);
            if (!plan.wrong && DrawAI::DrawNextStroke(plan, *game, hand)) return true;
            if (!plan.wrong && plan.next < plan.strokes.size()) return false;  // waiting for the cool-down
            // Nothing under way, or a drawing the game did not take: start afresh.
            if (game->bounds.HasDrawing()) {
                DrawAI::HUD* hud = game->hud.Get();
                if (hud && DrawAI::TapButton(hud->eraserButton.Get(), hand, "'Eraser'")) {
                    plan.strokes.clear();
                    plan.wrong = false;
                    return true;
                }
                game->Clear();
            }
            if (plan.search.done()) {
                DrawAI::Point2 centre, half;
                if (!DrawAI::Surface(*game, centre, half)) return false;
                plan.word = DrawAI::Target(*game);
                plan.wrong = false;
                // A drawing the game did not take is followed by another way of drawing the word.
                plan.search = DrawAI::BotDoodleSearch(plan.word, centre, half, false, 1 + 1000 * plan.drawings++);
            }
            // A word of many strokes looks through every drawing the source has: a few a frame.
            if (!plan.search.Step(DrawAI::BOT_DRAWINGS_PER_FRAME)) return false;
            plan.strokes = plan.search.Placed();
            plan.next = 0;
            return DrawAI::DrawNextStroke(plan, *game, hand);
        })
        .Mistake([](DrawPuzzleAnswer& answer, BotHand& hand) {
            DrawAI::Game* game = answer.drawGame.Get();
            if (!game || answer.Completed() || game->HasEnd() || game->SuccessPending() || game->ticker > 0) return false;
            DrawAI::Point2 centre, half;
            if (!DrawAI::Surface(*game, centre, half)) return false;
            DrawAI::BotPlan& plan = DrawAI::PlanOf(answer);
            plan.word = DrawAI::WrongWord(*game, plan.mistakes++);
            plan.wrong = true;
            plan.strokes = DrawAI::PlaceBotDoodle(plan.word, centre, half, true, 1 + 1000 * static_cast<uint64_t>(plan.mistakes));
            plan.next = 0;
            return DrawAI::DrawNextStroke(plan, *game, hand);
        });
}

}  // namespace InGame::Draw
