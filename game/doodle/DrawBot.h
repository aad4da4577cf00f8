#pragma once
// Where the autoplay bot gets its drawings: a source of finger strokes of a word, as a person
// would draw it. The game ships none; a program that wants the bot to draw (the game with its
// autoplay, the tests that play) links one in, which installs itself before main runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/doodle/StrokeCapture.h"

namespace InGame {
class BotHand;
}
namespace UI {
class ActionButton;
}

namespace DrawAI {

using BotStroke = std::vector<Point2>;

struct BotDoodleSource {
    // Catalogue labels the source can draw.
    std::function<std::vector<std::string>()> words;
    // The strokes of one drawing of `word` (world units, anywhere), a different one per seed;
    // empty when the source cannot draw the word.
    std::function<std::vector<BotStroke>(const std::string& word, uint64_t seed)> strokes;
};

void SetBotDoodleSource(BotDoodleSource source);
// Empty functions when no source was linked in.
const BotDoodleSource& GetBotDoodleSource();

// A drawing of `word` placed inside the rectangle centred on `centre` with `halfSize`: the first
// of the source's drawings (seeds firstSeed, firstSeed + 1, ...) that fits is moved there unchanged, so it reaches
// the classifier as the source drew it; when none fits, the last one tried is scaled down.
// `singleStroke` asks for a drawing of one stroke (a drawing of several is joined into one).
class DrawCanvas;

// Where the bot's finger may draw on a canvas: its object's touch shape, less a margin the
// finger keeps. False when the canvas has no touch shape.
bool BotDrawingSurface(const DrawCanvas& canvas, Point2& centre, Point2& halfSize);

std::vector<BotStroke> PlaceBotDoodle(const std::string& word, Point2 centre, Point2 halfSize, bool singleStroke,
                                      uint64_t firstSeed = 1);

// The same search a few drawings at a time, so a bot that plays in frames never spends a whole
// frame looking: Step looks at up to `drawings` more and says whether the search is over, and
// Placed gives the drawing PlaceBotDoodle would have given with the same arguments.
// What the draw-and-guess bot looks at in a frame: about a millisecond of the generator's work.
inline constexpr int BOT_DRAWINGS_PER_FRAME = 16;

class BotDoodleSearch {
public:
    BotDoodleSearch() = default;
    BotDoodleSearch(std::string word, Point2 centre, Point2 halfSize, bool singleStroke, uint64_t firstSeed = 1);
    bool Step(int drawings);
    bool done() const { return done_; }
    std::vector<BotStroke> Placed();

private:
    std::string word_;
    Point2 centre_{}, halfSize_{};
    bool singleStroke_ = false;
    uint64_t seed_ = 0, last_ = 0;
    std::vector<BotStroke> chosen_;
    bool fits_ = false;
    bool done_ = true;
};

// The bot's finger on a UI button's centre; false when the button is missing or hidden.
bool TapButton(UI::ActionButton* button, InGame::BotHand& hand, const std::string& what);

}  // namespace DrawAI
