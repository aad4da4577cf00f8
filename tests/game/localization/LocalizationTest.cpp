/*
 * Checks localized text from the raw table up to the label that displays it: splitting and
 * formatting first, then a manager that builds its texts for one language, then the components
 * that show them. The manager tests share a preference store in a temporary folder and a world.
 * The device language, saved choice and start language have to be set before the manager wakes,
 * because it picks its language then. Labels get their first text on the next frame and afterwards
 * change inside SetLanguage, without another frame. The last tests cover the names a language goes
 * by and need no manager.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "game/localization/TextTable.h"
#include "game/story/ProgressionManager.h"
#include "game/util/GameRandom.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/Construction.h"

using namespace Localization;
using Engine::LogLevel;
using Engine::SystemLanguage;

namespace {

// ---- the table format ------------------------------------------------------------------------

TEST(TextTableTest, EveryCrAndEveryLfEndsALine) {
    // CR LF counts as two line ends, so "c\r\nd" gives "c", an empty line and "d". Files with such
    // endings therefore have their texts at every second index.
    EXPECT_EQ(SplitTableLines("a\nb\rc\r\nd"),
              (std::vector<std::string_view>{"a", "b", "c", "", "d"}));
    // An empty text is one empty line and not an empty list.
    EXPECT_EQ(SplitTableLines(""), (std::vector<std::string_view>{""}));
    // Three tabs make four cells: the trailing tab opens a last empty one, and the spaces around x
    // are kept.
    EXPECT_EQ(SplitTableCells("id\t\t x \t"), (std::vector<std::string_view>{"id", "", " x ", ""}));
}

TEST(TextTableTest, CellsAreVerbatimAndLinesWithoutAnIdAreSkipped) {
    Engine::LogCapture log;
    TextMap texts;
    // Passed by reference and used both ways: it goes in as the column to fall back on and comes
    // out as the index where the header has the language, here 2 for SP.
    size_t column = 1;
    AddTextTable(
        "ID\tEN\tSP\r\nHELLO\t Hello \t\"Hola\"\r\n\tno id\tsin id\r\n\r\nQUOTE\t\"a\\tb\"\tx",
        "SP", column, texts);
    EXPECT_EQ(column, 2u);
    // Quotes are part of the text and are not stripped, and the backslash followed by t inside
    // QUOTE is two ordinary characters, so it does not split the cell. The line with an empty id
    // and the blank lines are passed over without a log entry.
    EXPECT_EQ(texts, (TextMap{{"HELLO", "\"Hola\""}, {"QUOTE", "x"}}));
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
}

TEST(TextTableTest, ShortLinesAndRepeatedIdsAreLoggedAndTheFirstTextStays) {
    Engine::LogCapture log;
    TextMap texts;
    size_t column = 1;
    // The CR LF pairs leave empty lines, so the indexes count them.
    AddTextTable("ID\tEN\tSP\r\nA\tone\tuno\r\nB\ttwo\r\nA\tagain\totra", "SP", column, texts);
    // B is left out altogether instead of being stored empty, so a later lookup reports it as
    // missing. The second A does not replace "uno".
    EXPECT_EQ(texts, (TextMap{{"A", "uno"}}));
    // Counting gives 0 for the header, 1 empty, 2 for A, 3 empty and 4 for B. The two cells of B
    // have indexes 0 and 1, so column 2 is past its end.
    EXPECT_TRUE(log.Contains(LogLevel::error,
                             "Error while adding translation id: B, the line has 2 cells and no "
                             "text in column 2 - At Index 4"))
        << log.Dump();
    EXPECT_TRUE(log.Contains(
        LogLevel::error,
        "Error while adding translation id: A, this id already has a text - At Index 6"))
        << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::error), 2u);
}

TEST(TextTableTest, AHeaderWithoutTheColumnKeepsTheColumnSoFar) {
    TextMap texts;
    size_t column = 1;
    AddTextTable("ID\tEN\tFR\nX\tx-en\tx-fr", "KO", column, texts);
    // KO is not in the header, so the index that was passed in stays, and column 1 of this table
    // is English.
    EXPECT_EQ(column, 1u);
    EXPECT_EQ(texts.at("X"), "x-en");

    // Both are reset because the calls below are meant to share one column index and one map, as
    // the tables of one manager do.
    column = 1;
    texts.clear();
    AddTextTable("ID\tEN\tKO\nA\ta-en\ta-ko", "KO", column, texts);
    AddTextTable("ID\tEN\tFR\nB\tb-en\tb-fr", "KO", column, texts);  // no KO: column 2 carries over
    EXPECT_EQ(texts, (TextMap{{"A", "a-ko"}, {"B", "b-fr"}}));
}

// One format with its arguments and the result it must give; a null result means that formatting
// has to fail with an error text.
struct FormatCase {
    const char* format;
    std::vector<std::string> args;
    const char* expected;  // nullptr: the placeholders do not fit
};

TEST(TextTableTest, PlaceholdersTakeTheArgumentsAndDoubledBracesAreLiteral) {
    // In "{{0}} is {0}" the doubled braces each become a single one and leave the 0 between them
    // as plain text, while the last {0} takes "x". Extra arguments are ignored, but an index
    // without an argument fails. An index is digits only: a sign, a space or a letter is refused,
    // and so is a number far too large for an index, which must not wrap round to a valid one.
    const FormatCase cases[] = {
        {"Is it {0}?", {"a cat"}, "Is it a cat?"},
        {"{1} then {0}, {1}", {"a", "b"}, "b then a, b"},
        {"{{0}} is {0}", {"x"}, "{0} is x"},
        {"a }} b", {}, "a } b"},
        {"unused args", {"x", "y"}, "unused args"},
        {"{0}", {"{1}"}, "{1}"},  // arguments are never read as formats
        {"", {}, ""},
        {"Is it {0}?", {}, nullptr},
        {"{1}", {"only one"}, nullptr},
        {"{x}", {"x"}, nullptr},
        {"{}", {"x"}, nullptr},
        {"{-1}", {"x"}, nullptr},
        {"{0 }", {"x"}, nullptr},
        {"{99999999999999999999}", {"x"}, nullptr},
        {"open {0", {"x"}, nullptr},
        {"close }", {}, nullptr},
        {"{", {}, nullptr},
    };
    for (const auto& c : cases) {
        std::string out, error;
        bool ok = FormatText(c.format, c.args, out, error);
        // The output is compared only on success. On failure it is the error text that has to be
        // filled, since the manager puts it in the log.
        if (c.expected) {
            EXPECT_TRUE(ok) << c.format << ": " << error;
            EXPECT_EQ(out, c.expected) << c.format;
        } else {
            EXPECT_FALSE(ok) << c.format << " gave " << out;
            EXPECT_FALSE(error.empty()) << c.format;
        }
    }
}

// ---- the manager and its labels --------------------------------------------------------------

constexpr const char* TEXTS =
    "ID\tEN\tSP\tKO\r\n"
    "HELLO\tHello\tHola\t안녕\r\n"
    "ISIT\tIs it {0}?\t¿Es {0}?\t{0}인가요?\r\n"
    "1_2_3_MG_0\tTap {0} times\tToca {0} veces\t{0}번 탭\r\n"
    "0_0_0_MG_0\tTap the lamp\tToca la lámpara\t램프를 탭\r\n"
    "0_0_0_MG_1\tThree taps\tTres toques\t세 번\r\n"
    "0_0_0_WIN_0\tLight!\t¡Luz!\t빛!\r\n";

// Wraps a text in the shared asset type that the manager's list holds, so that no file is needed.
std::shared_ptr<TextAsset> Table(std::string text) {
    return std::make_shared<TextAsset>(TextAsset{std::move(text)});
}

class LocalizationTest : public ::testing::Test {
protected:
    // The order of these members matters. They are destroyed from the last to the first, so the
    // world and its managers, which hold a plain pointer to the store, go before the store, and
    // the store goes before its folder.
    Engine::Testing::TempFolder dir;
    std::unique_ptr<Engine::PreferenceStore> prefs =
        std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
    Engine::World world;

    // A fixed device language keeps the results the same on every machine; tests that need another
    // one set it before they wake a manager.
    void SetUp() override { Engine::Device::SetSystemLanguageForTesting(SystemLanguage::English); }
    // Both settings are static and would otherwise carry over into the next test.
    void TearDown() override {
        Engine::Device::SetSystemLanguageForTesting(std::nullopt);
        LocalizationManager::SetStartLanguage(std::nullopt);
    }

    // Wakes a manager with the given tables, as the Boot scene does.
    LocalizationManager* StartManager(std::vector<std::string> tables = {TEXTS}) {
        // Holds back the waking of new components until End, so the fields can be filled in first,
        // as they are when a scene is loaded.
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Localization");
        auto* m = g->AddComponent<LocalizationManager>();
        for (auto& t : tables) m->localizationFile.push_back(Table(t));
        // Has to be set before End, because waking reads the saved language from it and loads the
        // tables to match.
        m->preferences = prefs.get();
        building.End();
        return m;
    }

    // A label with a text component wired as the injector would; shown after the next frame.
    template <class C>
    C* Label(LocalizationManager* manager, std::string name) {
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create(std::move(name));
        g->AddComponent<Engine::UI::Text>();
        auto* c = g->AddComponent<C>();
        // Set before End so that the label already has its manager when it wakes. Fields such as
        // textId may still follow after this function returns, as long as they are set before the
        // next frame.
        c->localizationManager = manager;
        building.End();
        return c;
    }
    // Only for objects that have a UI::Text, as those made by Label do; there is no null check for
    // an object without one.
    static const std::string& Shown(const Engine::Component* c) {
        return c->gameObject().GetComponent<Engine::UI::Text>()->text;
    }
};

TEST_F(LocalizationTest, FirstStartOnASpanishDeviceUsesSpanishAndStoresNothing) {
    Engine::Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    auto* m = StartManager();
    EXPECT_EQ(m->CurrentLanguage(), SystemLanguage::Spanish);
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "Hola");
    // The device language is used but not saved, so a player who has not chosen keeps following
    // the device.
    EXPECT_FALSE(prefs->HasKey("language"));
}

TEST_F(LocalizationTest, FirstStartOnAGermanDeviceReadsEnglishAndNamesGerman) {
    Engine::Device::SetSystemLanguageForTesting(SystemLanguage::German);
    auto* m = StartManager();
    auto* name = Label<CurrentLanguageText>(m, "LanguageName");
    world.Step();
    // The manager keeps German as its language and only the column falls back to English. That is
    // why the texts read English while the language label says German.
    EXPECT_EQ(m->CurrentLanguage(), SystemLanguage::German);
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "Hello");
    EXPECT_EQ(Shown(name), "German");
}

TEST_F(LocalizationTest, TheSavedChoiceWinsOverTheDevice) {
    Engine::Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    // Stored before the manager exists, since the saved number is read as it wakes. The device is
    // set to Spanish so that the two sources disagree.
    prefs->SetInt("language", static_cast<int>(SystemLanguage::Korean));
    auto* m = StartManager();
    EXPECT_EQ(m->CurrentLanguage(), SystemLanguage::Korean);
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "안녕");
}

TEST_F(LocalizationTest, TheStartLanguageWinsUntilThePlayerChoosesAndIsNeverStored) {
    Engine::Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    prefs->SetInt("language", static_cast<int>(SystemLanguage::English));
    // Three sources disagree here: Spanish from the device, English from the store and Korean as
    // the start language, which has to win.
    LocalizationManager::SetStartLanguage(SystemLanguage::Korean);
    auto* first = StartManager();
    EXPECT_EQ(first->CurrentLanguage(), SystemLanguage::Korean);
    EXPECT_EQ(first->GetLocalizedTextWithId("HELLO"), "안녕");
    // The start language leaves the player's saved choice as it was.
    EXPECT_EQ(prefs->GetInt("language", -1), static_cast<int>(SystemLanguage::English));
    // Another scene's manager starts in it too, until the player picks a language.
    EXPECT_EQ(StartManager()->CurrentLanguage(), SystemLanguage::Korean);
    // Choosing a language ends the start language for managers that wake later as well; otherwise
    // the next one would come up in Korean again.
    first->SetLanguage(SystemLanguage::Spanish);
    EXPECT_EQ(StartManager()->GetLocalizedTextWithId("HELLO"), "Hola");
}

TEST_F(LocalizationTest, AStoredNumberOutsideTheListReadsTheFirstColumn) {
    prefs->SetInt("language", 77);
    auto* m = StartManager();
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "Hello");
    // The number is kept and not replaced by a known language: its name is then just its digits,
    // while the texts come from column 1, English in this table.
    EXPECT_EQ(LocalizationManager::GetLanguageShownName(m->CurrentLanguage()), "77");
}

TEST_F(LocalizationTest, LookupsFillPlaceholdersOrGiveTheMissingText) {
    Engine::Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    auto* m = StartManager();
    // Opened after the manager has started, so the counts below cover the lookups alone.
    Engine::LogCapture log;
    std::vector<std::string> word{"un gato"};
    EXPECT_EQ(m->GetLocalizedTextWithId("ISIT", word), "¿Es un gato?");
    EXPECT_EQ(log.Count(LogLevel::error), 0u);

    // A text whose placeholder cannot be filled is not shown half done. The player gets the same
    // message as for an unknown id, and the log tells the two cases apart.
    EXPECT_EQ(m->GetLocalizedTextWithId("ISIT"),
              "Missing localization for text with id: ISIT , current language: Spanish");
    EXPECT_TRUE(
        log.Contains(LogLevel::error, "the placeholder {0} has no argument (0 given) , ISIT"))
        << log.Dump();

    // Ids are matched with their case, so "hello" does not find HELLO.
    EXPECT_EQ(m->GetLocalizedTextWithId("hello"),
              "Missing localization for text with id: hello , current language: Spanish");
    EXPECT_TRUE(
        log.Contains(LogLevel::error, "No text has this id in the current language , hello"))
        << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::error), 2u);
}

TEST_F(LocalizationTest, LevelTextsByTypeAndTheirQuietMissingTexts) {
    auto* m = StartManager();
    Engine::LogCapture log;
    // The id is made from the three level numbers and a suffix for the type: MG_0 for the
    // objective, MG_1 for the secondary objective and WIN_0 for the punch line. Level (0, 0, 0)
    // with the objective type thus reads 0_0_0_MG_0.
    EXPECT_EQ(m->GetLevelLocalizationText({0, 0, 0}, LocalizationTextType::objective),
              "Tap the lamp");
    EXPECT_EQ(m->GetLevelLocalizationText({0, 0, 0}, LocalizationTextType::secondaryObjective),
              "Three taps");
    EXPECT_EQ(m->GetLevelLocalizationText({0, 0, 0}, LocalizationTextType::punchLine), "Light!");
    // Level texts are returned as written, placeholders and all.
    EXPECT_EQ(m->GetLevelLocalizationText({1, 2, 3}, LocalizationTextType::objective),
              "Tap {0} times");

    // The last case casts a number outside the enum, which must give a message of its own and not
    // fall into one of the known types.
    const std::pair<LocalizationTextType, const char*> missing[] = {
        {LocalizationTextType::objective, "Missing Objective text for (4, 5, 6)English"},
        {LocalizationTextType::secondaryObjective,
         "Missing Secondary Objective text for (4, 5, 6)English"},
        {LocalizationTextType::punchLine, "Missing Punch Line text for (4, 5, 6)English"},
        {static_cast<LocalizationTextType>(7),
         "Unhandled localization text type 7 for level localization texts"},
    };
    for (auto [type, text] : missing) EXPECT_EQ(m->GetLevelLocalizationText({4, 5, 6}, type), text);
    // This level has an objective but no punch line, so a missing text is decided for each type
    // and not for the level as a whole.
    EXPECT_EQ(m->GetLevelLocalizationText({1, 2, 3}, LocalizationTextType::punchLine),
              "Missing Punch Line text for (1, 2, 3)English");
    // Missing level texts are not logged, unlike a failed lookup by id.
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
}

TEST_F(LocalizationTest, LaterTablesAddTextsAndTheFirstDefinitionStays) {
    // Opened before the manager starts, because the repeated id is reported while the tables load.
    Engine::LogCapture log;
    auto* m = StartManager({TEXTS, "ID\tEN\tSP\nHELLO\tHi again\tHola otra vez\nBYE\tBye\tAdiós"});
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "Hello");
    EXPECT_EQ(m->GetLocalizedTextWithId("BYE"), "Bye");
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    // The index starts again at 0 with each table's header. This one uses LF alone, so no empty
    // lines are counted and HELLO stands at 1.
    EXPECT_TRUE(log.Contains(
        "Error while adding translation id: HELLO, this id already has a text - At Index 1"));
}

TEST_F(LocalizationTest, AnEmptyTableEntryIsReportedAndTheRestStillLoad) {
    // Built by hand because StartManager wraps every entry in an asset and cannot leave one null.
    TestSupport::Construction building(world);
    auto* g = Engine::GameObject::Create("Localization");
    auto* m = g->AddComponent<LocalizationManager>();
    m->localizationFile = {nullptr, Table(TEXTS)};
    m->preferences = prefs.get();
    // The tables load when End wakes the manager, so the capture has to be open before that.
    Engine::LogCapture log;
    building.End();
    EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "Hello");
    EXPECT_TRUE(log.Contains(LogLevel::error, "has no text file at localizationFile[0]"))
        << log.Dump();
}

TEST_F(LocalizationTest, SwitchingToKoreanStoresItAndEveryLiveLabelChangesAtOnce) {
    // Never woken: only its current level is read.
    auto* story = Engine::GameObject::Create("Progression");
    story->SetActive(false);
    auto& progression = *story->AddComponent<Data::ProgressionManager>();
    progression.currentLevelIndex = {0, 0, 0};
    auto* m = StartManager();
    auto* hello = Label<LocalizedText>(m, "Hello");
    hello->textId = "HELLO";
    // No text type is set on this label, so it also covers the default, which is the objective.
    auto* objective = Label<LocalizaedLevelText>(m, "Objective");
    objective->progressionManager = &progression;
    auto* punchLine = Label<LocalizaedLevelText>(m, "PunchLine");
    punchLine->progressionManager = &progression;
    punchLine->textType = LocalizationTextType::punchLine;
    auto* language = Label<CurrentLanguageText>(m, "Language");
    world.Step();
    EXPECT_EQ(Shown(hello), "Hello");
    EXPECT_EQ(Shown(objective), "Tap the lamp");
    EXPECT_EQ(Shown(punchLine), "Light!");
    EXPECT_EQ(Shown(language), "English");

    int raised = 0;
    // Reading through the manager inside the callback checks the order of work: the new texts must
    // be in place before the event is raised, or labels would fetch the old ones.
    m->OnLocalizationChanged.Add(&raised, "count", [&] {
        ++raised;
        // Listeners see the rebuilt table.
        EXPECT_EQ(m->GetLocalizedTextWithId("HELLO"), "안녕");
    });
    // No frame follows, so the checks below hold only if the labels are updated within this call.
    m->SetLanguage(SystemLanguage::Korean);
    // The stored value is the number of the enum entry, so renumbering the enum would change what
    // saved choices mean.
    EXPECT_EQ(prefs->GetInt("language", -1), 23);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Shown(hello), "안녕");
    EXPECT_EQ(Shown(objective), "램프를 탭");
    EXPECT_EQ(Shown(punchLine), "빛!");
    EXPECT_EQ(Shown(language), "한국어");
}

TEST_F(LocalizationTest, DestroyedLabelsStopListening) {
    auto* m = StartManager();
    auto* kept = Label<LocalizedText>(m, "Kept");
    kept->textId = "HELLO";
    auto* gone = Label<LocalizedText>(m, "Gone");
    gone->textId = "HELLO";
    world.Step();
    world.Destroy(&gone->gameObject());
    // The frame lets the destruction finish, so the label is gone before the language changes.
    world.Step();
    m->SetLanguage(
        SystemLanguage::Spanish);  // would reach the destroyed label if it still listened
    EXPECT_EQ(Shown(kept), "Hola");
}

TEST_F(LocalizationTest, ALabelOutlivingItsManagerLetsGoQuietly) {
    auto* m = StartManager();
    auto* label = Label<LocalizedText>(m, "Label");
    label->textId = "HELLO";
    world.Step();
    world.Destroy(&m->gameObject());
    world.Step();
    // A scene action may still ask for an update; then the label goes. Touching the destroyed
    // manager here is a use after free, which the sanitizer build reports.
    label->UpdateText();
    // With no manager left to ask, the label keeps the text it had.
    EXPECT_EQ(Shown(label), "Hello");
    // The label's own teardown must not reach for the manager either, although it was once
    // registered there as a listener.
    world.Destroy(&label->gameObject());
    world.Step();
}

TEST_F(LocalizationTest, WorldTextLabelsAreKeptUpToDateToo) {
    auto* m = StartManager();
    TestSupport::Construction building(world);
    // Put together by hand because Label always adds a UI::Text, and this object must have only
    // the world-space TextLabel for LocalizedText to write to.
    auto* g = Engine::GameObject::Create("Hint");
    auto* worldLabel = g->AddComponent<Engine::TextLabel>();
    auto* text = g->AddComponent<LocalizedText>();
    text->localizationManager = m;
    text->textId = "HELLO";
    building.End();
    world.Step();
    EXPECT_EQ(worldLabel->text, "Hello");
    m->SetLanguage(SystemLanguage::Spanish);
    EXPECT_EQ(worldLabel->text, "Hola");
}

TEST_F(LocalizationTest, ALabelWithoutATextComponentSaysSo) {
    auto* m = StartManager();
    Engine::LogCapture log;
    // Has no component to write to. The label must report this by the object's name and survive
    // both the frame and the language change.
    auto* g = Engine::GameObject::Create("Bare");
    auto* text = g->AddComponent<LocalizedText>();
    text->localizationManager = m;
    world.Step();
    m->SetLanguage(SystemLanguage::Spanish);
    EXPECT_TRUE(log.Contains(LogLevel::error,
                             "LocalizedText on 'Bare' has no Text or TextLabel on its object"))
        << log.Dump();
}

TEST_F(LocalizationTest, PositivePhrasesAreDrawnFromTheWholeRange) {
    std::string phrases = "ID\tEN\n";
    // The phrase ids count from 1, so a count of 5 covers ENDING_PHRASE_1 to ENDING_PHRASE_5.
    for (int n = 1; n <= 5; ++n)
        phrases += "ENDING_PHRASE_" + std::to_string(n) + "\tphrase " + std::to_string(n) + "\n";
    auto* m = StartManager({phrases});
    m->positiveTextCount = 5;
    // A fixed seed gives the same draws on every run, so the counts below cannot fail by chance
    // now and then.
    Utility::GameRandom::Seed(7);
    Engine::LogCapture log;
    std::map<std::string, int> seen;
    for (int i = 0; i < 1000; ++i) ++seen[m->GetRandomPositiveReinforcementText()];
    // A message for a missing id would be a sixth key, and a phrase that never came up would leave
    // fewer than five.
    EXPECT_EQ(seen.size(), 5u);
    for (auto& [text, count] : seen) {
        EXPECT_TRUE(text.starts_with("phrase ")) << text;
        // An even draw gives about 1000 / 5 = 200 for each phrase; half of that still exposes an
        // end of the range that is rarely reached.
        EXPECT_GT(count, 100) << text;
    }
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();

    // A count larger than the table shows the missing-text message for the ids past its end.
    m->positiveTextCount = 6;
    bool missingSeen = false;
    // Each draw has one chance in six of hitting the missing id, so 200 draws are ample, and the
    // loop stops at the first hit.
    for (int i = 0; i < 200 && !missingSeen; ++i) {
        missingSeen =
            m->GetRandomPositiveReinforcementText() ==
            "Missing localization for text with id: ENDING_PHRASE_6 , current language: English";
    }
    EXPECT_TRUE(missingSeen);
}

TEST_F(LocalizationTest, ACountBelowOneIsReportedInsteadOfDrawing) {
    auto* m = StartManager();
    m->positiveTextCount = 0;
    Engine::LogCapture log;
    // With nothing to draw from, the id is left without its number and goes through the usual
    // missing-text message.
    EXPECT_EQ(m->GetRandomPositiveReinforcementText(),
              "Missing localization for text with id: ENDING_PHRASE_ , current language: English");
    EXPECT_TRUE(log.Contains(LogLevel::error, "has positiveTextCount 0; it needs at least 1"))
        << log.Dump();
}

TEST(LocalizationNamesTest, ColumnsShownNamesAndDrawAnswerIds) {
    // The column and the name are separate matters. All three Chinese entries share one column and
    // one name, while languages without a column read English but keep their own name, as German
    // does.
    const std::tuple<SystemLanguage, const char*, const char*> cases[] = {
        {SystemLanguage::Arabic, "AR", "عربى"},
        {SystemLanguage::Chinese, "ZH", "中文"},
        {SystemLanguage::English, "EN", "English"},
        {SystemLanguage::French, "FR", "Français"},
        {SystemLanguage::Japanese, "JA", "日本語"},
        {SystemLanguage::Korean, "KO", "한국어"},
        {SystemLanguage::Portuguese, "PT", "Português"},
        {SystemLanguage::Spanish, "SP", "Español"},
        {SystemLanguage::Vietnamese, "VI", "Tiếng Việt"},
        {SystemLanguage::ChineseSimplified, "ZH", "中文"},
        {SystemLanguage::ChineseTraditional, "ZH", "中文"},
        {SystemLanguage::German, "EN", "German"},
        {SystemLanguage::SerboCroatian, "EN", "SerboCroatian"},
        {SystemLanguage::Unknown, "EN", "Unknown"},
    };
    for (auto [language, column, shown] : cases) {
        EXPECT_EQ(LocalizationManager::GetLanguageId(language), column) << column;
        EXPECT_EQ(LocalizationManager::GetLanguageShownName(language), shown) << column;
    }
    // The space after the underscore belongs to the id, and the tables have it too. The label goes
    // in unchanged, with its capitals and spaces.
    EXPECT_EQ(LocalizationManager::GetDrawAnswerID("Hot Air Balloon"),
              "DRAW_ANSWER_ Hot Air Balloon");
}

TEST(LocalizationNamesTest, ALanguageIsNamedByItsColumnOrItsTagInAnyCase) {
    // Spanish shows why both forms are needed: its column is SP but its tag is es. The whole name
    // has to match, so "F", "FRA" and "zh-" find nothing even though each overlaps a valid one.
    const std::pair<const char*, std::optional<SystemLanguage>> cases[] = {
        {"FR", SystemLanguage::French},     {"fr", SystemLanguage::French},
        {"SP", SystemLanguage::Spanish},    {"es", SystemLanguage::Spanish},
        {"zh", SystemLanguage::Chinese},    {"zh-CN", SystemLanguage::Chinese},
        {"Ko", SystemLanguage::Korean},     {"VI", SystemLanguage::Vietnamese},
        {"EN", SystemLanguage::English},    {"ar", SystemLanguage::Arabic},
        {"JA", SystemLanguage::Japanese},   {"pt", SystemLanguage::Portuguese},
        // Not a column of the tables, or only part of a name.
        {"DE", std::nullopt}, {"", std::nullopt}, {"F", std::nullopt}, {"FRA", std::nullopt},
        {"zh-", std::nullopt}, {"zh-cnx", std::nullopt},
    };
    for (auto [name, language] : cases) {
        EXPECT_EQ(LocalizationManager::LanguageNamed(name), language) << '"' << name << '"';
    }
    // Each table language must come back from its own column name. This holds only while no two of
    // them share a column, as the Chinese variants would.
    for (SystemLanguage language : LocalizationManager::TableLanguages()) {
        EXPECT_EQ(LocalizationManager::LanguageNamed(LocalizationManager::GetLanguageId(language)), language);
    }
}

}  // namespace
