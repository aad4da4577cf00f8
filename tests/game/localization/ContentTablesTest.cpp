// The shipped text tables: every one has a filled cell in each of the game's languages, each cell
// is written in its language (not English copied over, and with the punctuation the language
// uses), they load cleanly, every text is drawn with the game's own fonts, and the id families
// the game builds are complete.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/render/Text.h"
#include "game/doodle/PredefinedCatalog.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/TextTable.h"

using namespace Localization;
using Engine::SystemLanguage;

namespace {

struct Table {
    std::string name;
    std::string text;
};

// In the order the Boot scene lists them.
std::vector<Table> Tables() {
    std::vector<Table> tables;
    for (const char* name : {"draw_answers.tsv", "texts.tsv", "ending_phrases.tsv"}) {
        auto text = Engine::ReadAssetText(std::string("localization/") + name);
        EXPECT_TRUE(text.Ok()) << text.Error();
        tables.push_back({name, text.Ok() ? text.Value() : ""});
    }
    return tables;
}

// One text of a table, with where it stands for the failure messages.
struct Cell {
    std::string where;  // "texts.tsv line 12 (BUTTON_NEXT) FR"
    std::string id;
    std::string column;
    std::string text;
    std::string english;
};

// Every text of every table in each column the game reads; a missing cell comes out empty.
std::vector<Cell> LanguageCells() {
    std::vector<Cell> cells;
    for (const auto& t : Tables()) {
        auto lines = SplitTableLines(t.text);
        if (lines.empty()) continue;
        auto header = SplitTableCells(lines[0]);
        auto indexOf = [&](std::string_view column) {
            return static_cast<size_t>(std::find(header.begin(), header.end(), column) -
                                       header.begin());
        };
        for (size_t i = 1; i < lines.size(); ++i) {
            auto row = SplitTableCells(lines[i]);
            if (row.empty() || row[0].empty()) continue;
            auto at = [&](size_t c) { return c < row.size() ? std::string(row[c]) : ""; };
            for (SystemLanguage language : LocalizationManager::TableLanguages()) {
                std::string column = LocalizationManager::GetLanguageId(language);
                cells.push_back({t.name + " line " + std::to_string(i) + " (" +
                                     std::string(row[0]) + ") " + column,
                                 std::string(row[0]), column, at(indexOf(column)),
                                 at(indexOf("EN"))});
            }
        }
    }
    return cells;
}

std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) out += g_utf8_get_char(p);
    return out;
}

bool HasLetter(const std::string& text) {
    for (char32_t c : Decode(text)) {
        if (g_unichar_isalpha(c)) return true;
    }
    return false;
}

bool HasCharIn(const std::string& text, const std::vector<std::pair<char32_t, char32_t>>& ranges) {
    for (char32_t c : Decode(text)) {
        for (auto [from, to] : ranges) {
            if (c >= from && c <= to) return true;
        }
    }
    return false;
}

TEST(ContentTablesTest, EveryTableIsTheOnlyFileInTheFolderListedHere) {
    std::set<std::string> files;
    for (auto& entry :
         std::filesystem::directory_iterator(Engine::Paths::AssetsFolder() / "localization")) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"draw_answers.tsv", "texts.tsv", "ending_phrases.tsv"}))
        << "a new table needs adding to Tables() and to the Boot scene";
}

TEST(ContentTablesTest, EveryTableHasEachLanguageColumnOnce) {
    std::multiset<std::string> expected{"ID"};
    for (SystemLanguage language : LocalizationManager::TableLanguages())
        expected.insert(LocalizationManager::GetLanguageId(language));
    ASSERT_EQ(expected.size(), 10u) << "nine languages have a column of their own";
    for (const auto& t : Tables()) {
        auto lines = SplitTableLines(t.text);
        ASSERT_FALSE(lines.empty()) << t.name;
        auto header = SplitTableCells(lines[0]);
        EXPECT_EQ(std::multiset<std::string>(header.begin(), header.end()), expected) << t.name;
        for (size_t i = 1; i < lines.size(); ++i) {
            auto row = SplitTableCells(lines[i]);
            if (row.empty() || row[0].empty()) continue;
            EXPECT_EQ(row.size(), header.size())
                << t.name << " line " << i << " (" << row[0] << ") has " << row.size()
                << " cells, the header " << header.size();
        }
    }
}

// Rows added later must fill every language, so a gap fails here rather than showing the
// player a "Missing localization" text.
TEST(ContentTablesTest, NoLanguageCellIsEmptyOrPadded) {
    for (const Cell& c : LanguageCells()) {
        EXPECT_FALSE(c.text.empty()) << c.where << " is empty";
        if (c.text.empty()) continue;
        EXPECT_FALSE(g_unichar_isspace(Decode(c.text).front()) ||
                     g_unichar_isspace(Decode(c.text).back()))
            << c.where << " starts or ends with a space: \"" << c.text << "\"";
    }
}

TEST(ContentTablesTest, EveryCellIsWrittenInItsLanguage) {
    // Each script's letters; Japanese may be all kana, or all kanji.
    // Vectors, not initializer lists: a list held in a map dies with the braces that made it.
    const std::map<std::string, std::vector<std::pair<char32_t, char32_t>>> scripts = {
        {"AR", {{0x0600, 0x06FF}}},
        {"ZH", {{0x4E00, 0x9FFF}}},
        {"JA", {{0x3040, 0x30FF}, {0x4E00, 0x9FFF}}},
        {"KO", {{0xAC00, 0xD7AF}}},
    };
    for (const Cell& c : LanguageCells()) {
        if (c.column == "EN" || c.text.empty()) continue;
        // Texts without letters ("{0}", "1/3") are the same in every language.
        if (HasLetter(c.text)) {
            EXPECT_NE(c.text, c.english) << c.where << " is the English text copied";
        }
        auto script = scripts.find(c.column);
        if (script != scripts.end() && HasLetter(c.text)) {
            EXPECT_TRUE(HasCharIn(c.text, script->second))
                << c.where << " has no letter of its script: \"" << c.text << "\"";
        }
    }
}

TEST(ContentTablesTest, EveryCellUsesThePunctuationOfItsLanguage) {
    for (const Cell& c : LanguageCells()) {
        const std::u32string text = Decode(c.text);
        if (c.column == "SP") {
            // Spanish opens what it exclaims or asks.
            if (text.find(U'!') != std::u32string::npos) {
                EXPECT_NE(text.find(U'¡'), std::u32string::npos) << c.where << ": " << c.text;
            }
            if (text.find(U'?') != std::u32string::npos) {
                EXPECT_NE(text.find(U'¿'), std::u32string::npos) << c.where << ": " << c.text;
            }
        }
        if (c.column == "FR") {
            // A no-break space before ! ? ; : so the mark never starts a line alone.
            for (size_t i = 0; i < text.size(); ++i) {
                if (std::u32string_view(U"!?;:").find(text[i]) == std::u32string_view::npos)
                    continue;
                const char32_t before = i > 0 ? text[i - 1] : U' ';
                const bool ok = before == U'\u202F' || before == U'\u00A0' || before == U'!' ||
                                before == U'?' || (text[i] == U':' && i + 1 < text.size() &&
                                                   text[i + 1] != U' ');
                EXPECT_TRUE(ok) << c.where << ": no no-break space before '"
                                << static_cast<char>(text[i]) << "' in \"" << c.text << "\"";
            }
        }
        if (c.column == "ZH") {
            // Chinese sentences end and pause with full-width marks.
            for (char32_t mark : std::u32string_view(U"!?,:;")) {
                EXPECT_EQ(text.find(mark), std::u32string::npos)
                    << c.where << " uses a half-width '" << static_cast<char>(mark)
                    << "': " << c.text;
            }
        }
    }
}

TEST(ContentTablesTest, EveryLanguageColumnLoadsWithoutErrors) {
    auto tables = Tables();
    // A row in each table read from its own column, not a neighbour's.
    const std::map<std::string, std::pair<const char*, const char*>> expected = {
        {"AR", {"قطة", "القرية"}},          {"ZH", {"猫", "村庄"}},
        {"EN", {"a cat", "The Village"}},   {"FR", {"un chat", "Le village"}},
        {"JA", {"ねこ", "村"}},             {"KO", {"고양이", "마을"}},
        {"PT", {"um gato", "A vila"}},      {"SP", {"un gato", "El pueblo"}},
        {"VI", {"con mèo", "Ngôi làng"}},
    };
    for (SystemLanguage language : LocalizationManager::TableLanguages()) {
        const std::string column = LocalizationManager::GetLanguageId(language);
        Engine::LogCapture log;
        TextMap texts;
        size_t at = 1;
        for (const auto& t : tables) AddTextTable(t.text, column, at, texts);
        EXPECT_EQ(log.Count(Engine::LogLevel::error), 0u) << column << ":\n" << log.Dump();
        for (const auto& [id, text] : texts) {
            std::string out, error;
            std::vector<std::string> args{"x", "y", "z"};
            EXPECT_TRUE(FormatText(text, args, out, error)) << column << " " << id << ": " << error;
        }
        for (const char* id : {"ISIT", "BINGO"}) {
            EXPECT_NE(texts[id].find("{0}"), std::string::npos) << column << " " << id;
        }
        for (int n = 1; n <= 12; ++n) {
            EXPECT_TRUE(texts.contains("ENDING_PHRASE_" + std::to_string(n)))
                << column << " phrase " << n;
        }
        EXPECT_FALSE(texts.contains("ENDING_PHRASE_13"))
            << "the Boot scene's positiveTextCount is 12";
        ASSERT_TRUE(expected.contains(column)) << column;
        EXPECT_EQ(texts["DRAW_ANSWER_ cat"], expected.at(column).first) << column;
        EXPECT_EQ(texts["HUB_0_0_NAME"], expected.at(column).second) << column;
    }
}

TEST(ContentTablesTest, EveryLabelOfTheDoodleCatalogueHasADrawAnswer) {
    TextMap texts;
    size_t at = 1;
    for (const auto& t : Tables()) AddTextTable(t.text, "SP", at, texts);
    DrawAI::PredefinedCatalog catalog;
    for (const std::string& row : catalog.GetCatalogs()) {
        std::string label = row.substr(0, row.find(','));
        EXPECT_TRUE(texts.contains(LocalizationManager::GetDrawAnswerID(label))) << label;
    }
}

// With the families the game names for the cell's language, regular and bold: no box for a
// missing glyph, and no other installed font standing in (a player's device has only ours).
TEST(ContentTablesTest, EveryTextIsDrawnWithTheGameFonts) {
    std::map<std::string, std::string> tags;
    for (SystemLanguage language : LocalizationManager::TableLanguages())
        tags[LocalizationManager::GetLanguageId(language)] =
            LocalizationManager::GetLanguageTag(language);
    for (const Cell& c : LanguageCells()) {
        if (c.text.empty()) continue;
        Engine::TextStyle style;
        style.language = tags.at(c.column);
        const std::string families = Engine::DefaultFontFamilies(style.language);
        std::set<std::string> listed;
        for (size_t from = 0; from < families.size();) {
            size_t comma = std::min(families.find(',', from), families.size());
            listed.insert(families.substr(from, comma - from));
            from = families.find_first_not_of(' ', comma + 1);
        }
        for (bool bold : {false, true}) {
            style.bold = bold;
            EXPECT_EQ(Engine::CountMissingGlyphs(c.text, style), 0) << c.where << ": " << c.text;
            for (const std::string& family : Engine::FontFamiliesUsed(c.text, style)) {
                EXPECT_TRUE(listed.contains(family))
                    << c.where << (bold ? " (bold)" : "") << " is drawn in part with " << family
                    << ", not one of " << families << ": " << c.text;
            }
        }
    }
}

}  // namespace
