// Every table text fits the box it is shown in, in every language. Each scene of the game is
// loaded as it ships, and every label that shows a table text is laid out as the renderer lays
// it out, with each language's texts: its own id, the level texts (every objective in the hint),
// the win praise, the dialogue lines of the cut scenes in the HUB bubbles, and the draw game's
// questions with every answer. A text fits when its lines take no more than the box's height
// and no word is wider than the box (a word is never split in two), at its size or shrunk to
// fit by no more than the eye accepts.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/render/Text.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/doodle/DrawGame.h"
#include "game/hub/DialogueBubble.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "game/localization/TextTable.h"
#include "game/ui/ProgressDisplays.h"

using namespace Localization;
using Engine::SystemLanguage;

namespace {

std::map<std::string, TextMap> TextsByColumn() {
    std::map<std::string, TextMap> texts;
    for (SystemLanguage language : LocalizationManager::TableLanguages()) {
        const std::string column = LocalizationManager::GetLanguageId(language);
        size_t at = 1;
        for (const char* name : {"draw_answers.tsv", "texts.tsv", "ending_phrases.tsv"}) {
            auto table = Engine::ReadAssetText(std::string("localization/") + name);
            EXPECT_TRUE(table.Ok()) << table.Error();
            if (table.Ok()) AddTextTable(table.Value(), column, at, texts[column]);
        }
    }
    return texts;
}

// The ids the cut scenes' dialogue clips show.
std::set<std::string> DialogueIds() {
    std::set<std::string> ids;
    const std::regex clip("\"dialogueId\"\\s*:\\s*\"([^\"]+)\"");
    for (auto& entry : std::filesystem::recursive_directory_iterator(Engine::Paths::AssetsFolder())) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), clip), end; m != end; ++m)
            ids.insert((*m)[1]);
    }
    return ids;
}

// A box as the renderer fills it: the font size and box in the same units.
struct Box {
    std::string where;
    Engine::TextStyle style;
    float width = 0, height = 0;
};

// Which texts of a language a label shows.
using TextsOf = std::function<std::vector<std::pair<std::string, std::string>>(const TextMap&)>;

struct Place {
    Box box;
    TextsOf texts;
};

// A canvas element's size in canvas units on a portrait phone screen, walking down from the
// canvas as the layout does (an element without a RectTransform fills its parent).
Engine::Vec2 SizeOf(const Engine::GameObject& g) {
    constexpr Engine::Vec2 SCREEN{720, 1280};
    auto* rect = g.GetComponent<Engine::UI::RectTransform>();
    if (auto* canvas = g.GetComponent<Engine::UI::Canvas>(); canvas && !rect)
        return canvas->SizeFor(SCREEN);
    const Engine::Vec2 parent = g.parent() ? SizeOf(*g.parent()) : SCREEN;
    return rect ? rect->RectIn(parent).size() : parent;
}

Box BoxOf(const Engine::UI::Text& label, const std::string& where) {
    Box box{where, {}, 0, 0};
    if (!label.font.empty()) box.style.fontFamily = label.font;
    box.style.fontSize = label.fontSize;
    box.style.bold = label.fontStyle == Engine::UI::FontStyle::bold ||
                     label.fontStyle == Engine::UI::FontStyle::boldAndItalic;
    box.style.wrap = label.wrap;
    box.style.lineSpacing = label.lineSpacing;
    box.style.balanceLines = label.balanceLines;
    box.style.shrinkToFit = label.shrinkToFit;
    const Engine::Vec2 size = SizeOf(label.gameObject());
    box.width = size.x;
    box.height = size.y;
    return box;
}

Box BoxOf(const Engine::TextLabel& label, const std::string& where) {
    // World units are small: laid out at a hundred pixels a unit, as a phone shows them.
    constexpr float SCALE = 100;
    Box box{where, {}, label.boxSize.x * SCALE, label.boxSize.y * SCALE};
    box.style.fontFamily = label.fontFamily;
    box.style.fontSize = label.fontSize * SCALE;
    box.style.bold = label.bold;
    box.style.wrap = label.boxSize.x > 0;
    box.style.balanceLines = label.balanceLines;
    box.style.shrinkToFit = label.shrinkToFit;
    return box;
}

std::string PathOf(const Engine::GameObject& g) {
    std::string path = g.name;
    for (const Engine::GameObject* p = g.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

TextsOf Ids(std::function<bool(const std::string&)> wanted) {
    return [wanted](const TextMap& texts) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [id, text] : texts) {
            if (wanted(id)) out.emplace_back(id, text);
        }
        return out;
    };
}

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The places of one scene file; objects are looked at as the file makes them, before play.
std::vector<Place> PlacesOf(Engine::World& world, const std::filesystem::path& file,
                            const std::set<std::string>& dialogues) {
    std::vector<Place> places;
    Engine::Scene& scene = world.CreateScene(file.stem().string());
    Engine::LogCapture quiet;  // components without their managers complain; their boxes stand
    auto result = Engine::LoadSceneFile(scene, file);
    EXPECT_TRUE(result.ok()) << file << ": " << (result.errors.empty() ? "" : result.errors[0]);
    const std::string name = file.filename().string();
    for (Engine::GameObject* root : result.roots) {
        for (auto* own : root->GetComponentsInChildren<LocalizedText>(true)) {
            const std::string id = own->textId;
            const std::string where = name + " " + PathOf(own->gameObject());
            auto only = Ids([id](const std::string& each) { return each == id; });
            if (auto* text = own->GetComponent<Engine::UI::Text>()) places.push_back({BoxOf(*text, where), only});
            else if (auto* label = own->GetComponent<Engine::TextLabel>()) places.push_back({BoxOf(*label, where), only});
        }
        for (auto* level : root->GetComponentsInChildren<LocalizaedLevelText>(true)) {
            const char* suffix = level->textType == LocalizationTextType::objective ? "_MG_0"
                                 : level->textType == LocalizationTextType::secondaryObjective
                                     ? "_MG_1"
                                     : "_WIN_0";
            auto ids = Ids([suffix](const std::string& id) { return EndsWith(id, suffix); });
            const std::string where = name + " " + PathOf(level->gameObject());
            if (auto* text = level->GetComponent<Engine::UI::Text>()) places.push_back({BoxOf(*text, where), ids});
            else if (auto* label = level->GetComponent<Engine::TextLabel>()) places.push_back({BoxOf(*label, where), ids});
        }
        for (auto* praise : root->GetComponentsInChildren<::UI::PositiveText>(true)) {
            Engine::UI::Text* text = praise->text.Get();
            if (!text) text = praise->GetComponent<Engine::UI::Text>();
            if (!text) continue;
            places.push_back({BoxOf(*text, name + " " + PathOf(text->gameObject())),
                              Ids([](const std::string& id) {
                                  return id.rfind(LocalizationManager::POSITIVE_TEXT_PREFIX, 0) == 0;
                              })});
        }
        for (auto* bubble : root->GetComponentsInChildren<InGame::HUB::DialogueBubble>(true)) {
            Engine::UI::Text* text = bubble->thoughtText.Get();
            if (!text) continue;
            places.push_back({BoxOf(*text, name + " " + PathOf(text->gameObject())),
                              Ids([&dialogues](const std::string& id) { return dialogues.contains(id); })});
        }
        for (auto* game : root->GetComponentsInChildren<DrawAI::Game>(true)) {
            // The game speaks in the label next to it: its question, its cheer, its apology.
            for (auto* label : root->GetComponentsInChildren<Engine::TextLabel>(true)) {
                if (label->gameObject().name != "Guess") continue;
                places.push_back({BoxOf(*label, name + " " + PathOf(label->gameObject())),
                                  [](const TextMap& texts) {
                                      std::vector<std::pair<std::string, std::string>> out;
                                      auto find = [&](const char* id) {
                                          auto f = texts.find(id);
                                          return f == texts.end() ? std::string() : f->second;
                                      };
                                      out.emplace_back(DrawAI::Game::UNAVAILABLE_KEY, find(DrawAI::Game::UNAVAILABLE_KEY));
                                      for (const auto& [id, answer] : texts) {
                                          if (id.rfind(LocalizationManager::DrawAnswerPrefix, 0) != 0) continue;
                                          for (const char* key : {DrawAI::Game::QUESTION_KEY, DrawAI::Game::BINGO_KEY}) {
                                              std::string line, error;
                                              std::vector<std::string> args{answer};
                                              FormatText(find(key), args, line, error);
                                              out.emplace_back(std::string(key) + " " + id, line);
                                          }
                                      }
                                      return out;
                                  }});
            }
            (void)game;
        }
    }
    return places;
}

// Below this share of its size a shrunk text is too small to read: the translation is too long.
constexpr float SMALLEST_SHRINK = 0.7f;

// Why a text does not fit its box, or empty when it does.
std::string Misfit(const Box& box, const std::string& text, const std::string& language) {
    Engine::TextStyle style = box.style;
    style.language = language;
    const Engine::TextLayout layout(text, style, box.width, box.height);
    const Engine::Vec2 size = layout.Size();
    const float drawn = layout.FontSize();
    if (drawn < style.fontSize * SMALLEST_SHRINK - 0.01f)
        return "shrinks to " + std::to_string(drawn / style.fontSize) + " of its size";
    // Half a pixel for rounding of line heights.
    if (box.height > 0 && size.y > box.height + 0.5f)
        return std::to_string(layout.LineCount()) + " lines take " + std::to_string(size.y) +
               " of " + std::to_string(box.height) + " high";
    if (!style.wrap || box.width <= 0) {
        if (box.width > 0 && size.x > box.width + 0.5f)
            return "one line " + std::to_string(size.x) + " wide in " + std::to_string(box.width);
        return {};
    }
    Engine::TextStyle single = style;
    single.wrap = false;
    single.shrinkToFit = false;
    single.fontSize = drawn;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Scripts written without spaces break between characters; only spaced words count.
        if (g_utf8_strlen(word.c_str(), -1) > 1 && g_unichar_iswide(g_utf8_get_char(word.c_str())))
            continue;
        const float w = Engine::TextLayout(word, single).Size().x;
        if (w > box.width + 0.5f)
            return "the word \"" + word + "\" is " + std::to_string(w) + " wide in " +
                   std::to_string(box.width);
    }
    return {};
}

TEST(TextFitTest, EveryTextFitsItsBoxInEveryLanguage) {
    const auto texts = TextsByColumn();
    const std::set<std::string> dialogues = DialogueIds();
    ASSERT_FALSE(dialogues.empty());
    Engine::World world;
    std::vector<Place> places;
    const auto scenes = Engine::Paths::AssetsFolder() / "scenes";
    for (auto& entry : std::filesystem::recursive_directory_iterator(scenes)) {
        if (entry.path().extension() != ".json") continue;
        auto found = PlacesOf(world, entry.path(), dialogues);
        places.insert(places.end(), found.begin(), found.end());
    }
    ASSERT_GT(places.size(), 20u) << "the scenes' labels were not found";
    std::set<std::string> shown;
    for (SystemLanguage language : LocalizationManager::TableLanguages()) {
        const std::string column = LocalizationManager::GetLanguageId(language);
        const std::string tag = LocalizationManager::GetLanguageTag(language);
        for (const Place& place : places) {
            ASSERT_GT(place.box.width, 0) << place.box.where << " has no width";
            for (const auto& [id, text] : place.texts(texts.at(column))) {
                shown.insert(id);
                const std::string why = Misfit(place.box, text, tag);
                EXPECT_TRUE(why.empty()) << column << " " << id << " in " << place.box.where
                                         << ": " << why << ": \"" << text << "\"";
            }
        }
    }
    // The families each place shows were found: a renamed component would silently pass.
    for (const char* id : {"HUB_0_0_NAME", "0_0_0_MG_0", "ENDING_PHRASE_1", "DIALOGUE_0_0_0_INTRO",
                           "ISIT DRAW_ANSWER_ cat", "SHELL_RESUME"}) {
        EXPECT_TRUE(shown.contains(id)) << id << " was measured in no box";
    }
}

}  // namespace
