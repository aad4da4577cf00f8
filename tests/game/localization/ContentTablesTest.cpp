// The shipped text tables: they load cleanly in every language they have a column for, every
// text can be drawn with the installed fonts, and the id families the game builds are complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/render/Text.h"
#include "game/doodle/PredefinedCatalog.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/TextTable.h"

using namespace Localization;

namespace {

struct Table {
    std::string name;
    std::string text;
};

// In the order the Boot scene lists them. The draw answers have only English and Spanish and
// come first: a table without the player's column reads the column used so far, so placed
// first they fall back to English, and the later tables find their own column again.
std::vector<Table> Tables() {
    std::vector<Table> tables;
    for (const char* name : {"draw_answers.tsv", "texts.tsv", "ending_phrases.tsv"}) {
        auto text = Engine::ReadAssetText(std::string("localization/") + name);
        EXPECT_TRUE(text.Ok()) << text.Error();
        tables.push_back({name, text.Ok() ? text.Value() : ""});
    }
    return tables;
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

TEST(ContentTablesTest, EveryLanguageColumnLoadsWithoutErrors) {
    auto tables = Tables();
    for (const char* column : {"EN", "SP", "AR", "JA"}) {
        Engine::LogCapture log;
        TextMap texts;
        size_t at = 1;
        for (const auto& t : tables) AddTextTable(t.text, column, at, texts);
        EXPECT_EQ(log.Count(Engine::LogLevel::error), 0u) << column << ":\n" << log.Dump();
        for (const auto& [id, text] : texts) {
            EXPECT_FALSE(text.empty()) << column << " " << id;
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

        // Draw answers in English where the table has no column; the later tables in their own.
        const std::map<std::string_view, std::pair<const char*, const char*>> expected = {
            {"EN", {"a cat", "The Village"}},
            {"SP", {"un gato", "El pueblo"}},
            {"AR", {"a cat", "القرية"}},
            {"JA", {"a cat", "村"}},
        };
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

TEST(ContentTablesTest, EveryTextHasGlyphsInTheInstalledFonts) {
    for (const auto& t : Tables()) {
        auto lines = SplitTableLines(t.text);
        for (size_t i = 1; i < lines.size(); ++i) {
            auto cells = SplitTableCells(lines[i]);
            for (size_t c = 1; c < cells.size(); ++c) {
                EXPECT_EQ(Engine::CountMissingGlyphs(cells[c]), 0)
                    << t.name << " line " << i << " column " << c << ": " << cells[c];
            }
        }
    }
}

}  // namespace
