// Lends the autoplay bot the doodle generator's drawings: linked into the programs whose bot
// draws (the game, the tests that play it), never into the game's own libraries.
#include <algorithm>

#include "game/doodle/DrawBot.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    DrawAI::BotDoodleSource source;
    source.words = [] { return DoodleGen::ClassNames(); };
    source.strokes = [](const std::string& word, uint64_t seed) {
        const auto& names = DoodleGen::ClassNames();
        const auto it = std::find(names.begin(), names.end(), word);
        if (it == names.end()) return std::vector<DrawAI::BotStroke>{};
        const int index = static_cast<int>(it - names.begin());
        return DoodleGen::GenerateDoodle(index, DoodleGen::SampleSeed(0xB07, index, seed)).strokes;
    };
    DrawAI::SetBotDoodleSource(std::move(source));
    return true;
}();

}  // namespace
