/*
 * Checks the application component in a small world: its defaults, the push threshold, the debug
 * console, the level list with its save file, and the debug code tapped in Morse. ShellFixture
 * sends the persistent data to a temporary folder before it creates the component, so tests can
 * write the bytes of game.bin themselves and read back what was saved. Console commands run
 * through the terminal that debug mode creates, so debug mode has to be enabled first. CheatTest
 * adds the tapping component to the same set-up and steps the world between taps, since a pause is
 * what ends a letter.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/app/GameApplication.h"
#include "engine/ui/Text.h"

using Korvane::GameApplication;

namespace {

TEST(GameApplicationTest, FreshObjectHasItsDefaults) {
    Engine::World world;
    auto* app = Engine::GameObject::Create("App")->AddComponent<GameApplication>();
    EXPECT_FALSE(app->IsDebugMode());
    EXPECT_EQ(app->PushNotificationMinLevel, 10);
    EXPECT_EQ(app->RateMinLevel, 5);
    EXPECT_TRUE(app->DisableNativeAds);
    EXPECT_FALSE(app->IsSkipEndLevelAds());
    // The instance is known as soon as the component is added; no frame has been stepped.
    EXPECT_EQ(GameApplication::Instance(), app);
}

TEST(GameApplicationTest, EmptyDebugCodeReadsEmpty) {
    Engine::World world;
    auto* app = Engine::GameObject::Create("App")->AddComponent<GameApplication>();
    app->SetDebugCode("");
    EXPECT_EQ(app->GetDebugCode(), "");
    app->SetDebugCode("..--");
    EXPECT_EQ(app->GetDebugCode(), "..--");
}

TEST(GameApplicationTest, DebugModeIsOffWithoutAnApplicationObject) {
    Engine::World world;
    // A static question, so it can be asked while no instance exists, and the answer must then be
    // false.
    EXPECT_FALSE(GameApplication::DebugModeOn());
}

}  // namespace

// ---- debug mode, push trigger, the level list and its save file

#include <filesystem>
#include <fstream>

#include "engine/console/DeveloperConsole.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "game/app/CheatManager.h"
#include "game/korvane/Korvane.h"
#include "game/events/EventChannels.h"

namespace {

class ShellFixture : public ::testing::Test {
protected:
    std::filesystem::path data;
    Engine::World world{Engine::WorldOptions{true, 0.1}};
    Engine::LogCapture log;
    GameApplication* app = nullptr;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-app-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the folder's real name is in pattern only
        // after this call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        data = pattern;
        // Set before the component is created, so that it never sees the real data folder.
        Engine::Paths::SetPersistentDataFolder(data);
        app = Engine::GameObject::Create("App")->AddComponent<GameApplication>();
    }
    void TearDown() override {
        Engine::Paths::SetPersistentDataFolder({});
        // The overload with an error code does not throw when the folder cannot be removed.
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Gives the whole file as bytes. A file that cannot be opened reads as an empty list, not as
    // an error.
    std::vector<uint8_t> Saved() const {
        std::ifstream in(data / "game.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteSaved(const std::vector<uint8_t>& bytes) const {
        // Opening for output truncates, so a shorter content leaves no tail of the earlier file
        // behind.
        std::ofstream out(data / "game.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The terminal exists only once debug mode is on. A second call is harmless, as enabling again
    // makes no second console.
    Engine::DeveloperConsole& Console() {
        app->EnableDebugMode();
        return *app->terminal.Get();
    }
};

TEST_F(ShellFixture, PushRegistrationStartsOnceFromTheThreshold) {
    auto channel = std::make_shared<Events::BasicEvent>();
    int raised = 0;
    struct Counter : Events::EventReceiver<> {
        int* n;
        explicit Counter(int* count) : n(count) {}
        void OnEventRaised() override { ++*n; }
    } counter{&raised};
    channel->RegisterListener(&counter);
    app->InitFireBaseEvent = channel;
    // With the default threshold of 10, level 9 raises nothing, 10 raises the event, and 20 finds
    // the registration already made.
    for (int level : {9, 10, 20}) app->RegisterPN(level);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(app->hasRegisteredPN);
}

TEST_F(ShellFixture, DebugModeOnceMakesOneConsoleWithTheLevelCommands) {
    app->EnableDebugMode();
    app->EnableDebugMode();
    EXPECT_TRUE(app->IsDebugMode());
    EXPECT_EQ(world.FindObjectsOfType<Engine::DeveloperConsole>(true).size(), 1u);
    Engine::DeveloperConsole& console = *app->terminal.Get();
    EXPECT_EQ(console.gameObject().name, "Terminal");
    EXPECT_TRUE(console.showButtons);
    struct Want {
        const char* name;
        int min, max;
        const char* help;
    };
    for (const Want& w : {Want{"goto", 1, 2, "Go to level"}, Want{"next", 0, 0, "Go to next level"},
                          Want{"prev", 0, 0, "Go to previous level"}, Want{"reset", 0, 0, "Reset game"},
                          Want{"clear_save", 0, 0, "Clear save"}, Want{"whoami", 0, 0, "Get current level's name"}}) {
        const auto* c = console.FindCommand(w.name);
        // Stops the test when a command is absent, because the lines below dereference the result.
        ASSERT_TRUE(c) << w.name;
        EXPECT_EQ(c->minArguments, w.min) << w.name;
        EXPECT_EQ(c->maxArguments, w.max) << w.name;
        EXPECT_EQ(c->help, w.help) << w.name;
    }
}

TEST_F(ShellFixture, TheConsoleListsTheRequestsThatCouldNotReachTheBackend) {
    // The record of failed requests is shared by the whole process, so it is emptied here and
    // again at the end to keep tests independent.
    Korvane::Reachability::ResetForTesting();
    Engine::DeveloperConsole& console = Console();
    EXPECT_TRUE(console.Execute("network"));
    EXPECT_EQ(console.lines().back(), "Every request reached the backend");
    Korvane::Reachability::Unreachable("[Korvane]Error: Couldn't connect to server");
    Korvane::Reachability::Unreachable("[CrossPromo]Error: Couldn't connect to server");
    EXPECT_TRUE(console.Execute("network"));
    ASSERT_GE(console.lines().size(), 2u);
    // Requests are listed in the order in which they failed, so the latest is the last line.
    EXPECT_EQ(console.lines().back(), "[CrossPromo]Error: Couldn't connect to server");
    EXPECT_EQ(console.lines()[console.lines().size() - 2], "[Korvane]Error: Couldn't connect to server");
    Korvane::Reachability::ResetForTesting();
}

TEST_F(ShellFixture, ConsoleCommandsSetTheTestLevelAndRefuseBadArguments) {
    Engine::DeveloperConsole& console = Console();
    EXPECT_TRUE(console.Execute("goto Lamp_2 7"));
    EXPECT_EQ(app->testLevelName, "Lamp_2");
    EXPECT_EQ(app->testLevelNumber, 7);
    EXPECT_EQ(app->GetLevelName(), "Lamp_2");
    EXPECT_EQ(app->GetLevelNumber(), 7);
    // No level list was generated here: the name and number come from the test level alone, and
    // the index reads -1.
    EXPECT_EQ(app->GetLevelIndex(), -1);
    EXPECT_TRUE(console.Execute("whoami"));
    EXPECT_EQ(console.lines().back(), "Lamp_2");
    // Three kinds of refusal for goto follow: too few arguments, too many, and a second argument
    // that is not a number.
    EXPECT_FALSE(console.Execute("goto"));
    EXPECT_NE(console.lines().back().find("'goto' takes 1 to 2 arguments, not 0: Go to level"), std::string::npos)
        << console.lines().back();
    EXPECT_FALSE(console.Execute("goto a b c"));
    EXPECT_FALSE(console.Execute("goto Lamp seven"));
    EXPECT_EQ(app->testLevelNumber, 7) << "a refused command changes nothing";
    EXPECT_FALSE(console.Execute("fly"));
    EXPECT_NE(console.lines().back().find("Unknown command 'fly'"), std::string::npos);
    EXPECT_TRUE(console.Execute("help"));
}

TEST_F(ShellFixture, ResetWritesAnEmptySaveAndClearSaveOnAnEmptyListFailsLeavingTheFile) {
    Engine::DeveloperConsole& console = Console();
    EXPECT_TRUE(console.Execute("reset"));
    // Two little-endian 16-bit values: version 1, then a count of 0 entries.
    EXPECT_EQ(Saved(), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The extra 9 marks the file. Without it, a clear_save that wrote an empty save would leave
    // the same four bytes and go unnoticed.
    WriteSaved({1, 0, 0, 0, 9});
    EXPECT_FALSE(console.Execute("clear_save"));
    EXPECT_NE(console.lines().back().find("Error: "), std::string::npos) << console.lines().back();
    EXPECT_EQ(Saved(), (std::vector<uint8_t>{1, 0, 0, 0, 9}));
}

TEST_F(ShellFixture, UnplayedLevelsOfOneFamilyAreSpreadApart) {
    app->GenerateLevelList({"a_1", "a_2", "b_1", "b_2"});
    std::vector<std::string> order;
    // levelIndices holds positions in levelList. Here they come out as 0, 2, 1, 3, so that the two
    // families alternate.
    for (int i : app->levelIndices) order.push_back((*app->levelList)[static_cast<size_t>(i)]);
    EXPECT_EQ(order, (std::vector<std::string>{"a_1", "b_1", "a_2", "b_2"}));
    EXPECT_EQ(app->startLevelNumber, 1);
}

TEST_F(ShellFixture, PlayedLevelsAreHashedIntoTheSaveFileAndReadBack) {
    app->GenerateLevelList({"lamp", "apples", "boats"});
    // One before the first position, so the first NextLevel enters lamp without marking any level
    // as played.
    app->levelIndexPos = -1;
    EXPECT_TRUE(app->NextLevel());  // from before the first level to the first
    EXPECT_EQ(app->GetLevelName(), "lamp");
    // The index counts from one: position 0 reads as 1.
    EXPECT_EQ(app->GetLevelIndex(), 1);
    EXPECT_TRUE(app->NextLevel());  // lamp played
    EXPECT_TRUE(app->NextLevel());  // apples played
    // At the end NextLevel returns false but still saves boats as played, and the current level
    // stays boats.
    EXPECT_FALSE(app->NextLevel());  // boats played: the end
    EXPECT_TRUE(app->IsAtEndLevel());
    EXPECT_EQ(app->GetLevelName(), "boats");
    const auto bytes = Saved();
    // A header of 4 bytes and 16 bytes for each of the three hashes, 52 in all. Byte 2 is the low
    // byte of the count.
    ASSERT_EQ(bytes.size(), 4u + 3 * 16);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
    // Entries in the set's order: ascending by high, then low.
    std::vector<Korvane::LevelHash> hashes;
    for (const char* n : {"lamp", "apples", "boats"}) hashes.push_back(Korvane::LevelHash::Of(n));
    std::sort(hashes.begin(), hashes.end());
    uint64_t low = 0;
    // Reads bytes 11 down to 4, the most significant first, since the low half of the first entry
    // is stored little-endian right after the header.
    for (int i = 7; i >= 0; --i) low = (low << 8) | bytes[4 + static_cast<size_t>(i)];
    EXPECT_EQ(low, hashes[0].low);
    // The MD5 of "lamp", bytes 0-7 little-endian.
    EXPECT_EQ(Korvane::LevelHash::Of("").low, 0x04b2008fd98c1dd4ULL);

    // Emptied so that the three entries found afterwards can only have come from the file.
    app->savedLevelHashes.clear();
    app->LoadSavedLevels();
    EXPECT_EQ(app->savedLevelHashes.size(), 3u);
    // Loading restores only the hashes; this call matches them against the level list and counts
    // the played ones.
    app->UpdateLevelList();
    EXPECT_EQ(app->numPlayedLevels, 3);
    EXPECT_FALSE(app->HasUnplayedLevel());
}

TEST_F(ShellFixture, SaveFilesThatSayNothingOrEndEarlyLoadWhatTheyHold) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t entries;
        bool logged;
    };
    // Version 1 with a count of 2, followed by the 16 bytes of a single entry. Reading the second
    // runs out of data, which is logged, while the first is kept.
    std::vector<uint8_t> one = {1, 0, 2, 0};
    for (int i = 0; i < 16; ++i) one.push_back(static_cast<uint8_t>(i));
    const std::vector<Case> cases = {
        {"version 0: nothing saved", {0, 0, 5, 0, 1, 2, 3}, 0, false},
        {"no entries", {1, 0, 0, 0}, 0, false},
        {"two promised, one there", one, 1, true},
        {"one byte", {1}, 0, true},
    };
    for (const auto& c : cases) {
        // Each case also checks whether an error was logged, so lines from the case before must
        // not remain.
        log.Clear();
        WriteSaved(c.bytes);
        app->LoadSavedLevels();
        // The last case expects 0 after one that left 1, so loading must replace the earlier
        // entries and not add to them.
        EXPECT_EQ(app->savedLevelHashes.size(), c.entries) << c.name;
        EXPECT_EQ(log.Contains("[Exception Catched]"), c.logged) << c.name << log.Dump();
    }
    // A missing file is an ordinary first start and loads as an empty set.
    std::filesystem::remove(data / "game.bin");
    app->LoadSavedLevels();
    EXPECT_TRUE(app->savedLevelHashes.empty());
}

TEST_F(ShellFixture, TextPreprocessingAndSceneLookup) {
    // In the source text "\\n" is a backslash and the letter n; each such pair becomes one real
    // line break, including the one at the end.
    EXPECT_EQ(GameApplication::LocalizedTextPreprocess("one\\ntwo\\n"), "one\ntwo\n");
    app->scenesInBuild = std::vector<std::string>{"Hub_0_0"};
    EXPECT_TRUE(app->HasScene("Hub_0_0"));
    EXPECT_FALSE(app->HasScene("Boot"));
    // Without a list of scenes any name is accepted; with one, only the names in it.
    app->scenesInBuild.reset();
    EXPECT_TRUE(app->HasScene("Anything"));
}

// ---- the debug code tapped in Morse

class CheatTest : public ShellFixture {
protected:
    Korvane::CheatManager* cheats = nullptr;
    void SetUp() override {
        // The base set-up comes first, as it creates the application whose debug code the tests
        // set.
        ShellFixture::SetUp();
        cheats = Engine::GameObject::Create("Settings")->AddComponent<Korvane::CheatManager>();
        world.Step();
    }
    // Taps one letter ("01" is dot, dash), each tap a frame apart, then waits `pause` seconds.
    void Letter(const std::string& signals, double pause = 0.6) {
        for (char s : signals) {
            cheats->AddCheatSignal(s);
            world.Step();
        }
        // The default of 0.6 seconds is long enough to close the letter; the single steps between
        // taps are not.
        world.StepSeconds(pause);
    }
};

TEST_F(CheatTest, DotDashAndAPauseDecodeTheLetterA) {
    app->SetDebugCode("abc");
    Letter("01");
    // The letter is kept because the code begins with it; a wrong letter would have emptied the
    // word.
    EXPECT_EQ(cheats->currentCheatWord, "a");
    EXPECT_TRUE(cheats->currentCheatSignal.empty());
}

TEST_F(CheatTest, TheWholeCodeSwitchesDebugModeOnAndAWrongLetterStartsOver) {
    app->SetDebugCode("sos");
    auto* label = Engine::GameObject::Create("Version")->AddComponent<Engine::UI::Text>();
    cheats->txtVersion = label;
    Letter("000");
    Letter("111");
    // The word stands at "so" and the code wants an s next. The wrong letter discards both earlier
    // ones, so the full code is tapped again below.
    Letter("0");  // e: wrong, the word starts again
    EXPECT_EQ(cheats->currentCheatWord, "");
    EXPECT_FALSE(app->IsDebugMode());
    for (const char* l : {"000", "111", "000"}) Letter(l);
    EXPECT_TRUE(app->IsDebugMode());
    EXPECT_EQ(label->text, "CHEAT ENABLE");
    EXPECT_TRUE(app->terminal && app->terminal->isOpen()) << "the console opens in its small view";
}

TEST_F(CheatTest, ASixthTapInOneLetterDropsTheLetterAndTheWord) {
    app->SetDebugCode("ab");
    Letter("01");
    ASSERT_EQ(cheats->currentCheatWord, "a");
    // Six taps without a pause. The sixth is one too many, and it costs the correct "a" from
    // before as well as the unfinished letter.
    Letter("000000");
    EXPECT_EQ(cheats->currentCheatWord, "");
    EXPECT_TRUE(cheats->currentCheatSignal.empty());
}

TEST_F(CheatTest, CodesThatCannotBeTappedNeverSwitchDebugModeOn) {
    // Tapped letters decode to lower case, so the taps for "sos" never match a code in capitals.
    for (const char* code : {"", "SOS"}) {
        app->SetDebugCode(code);
        for (const char* l : {"000", "111", "000"}) Letter(l);
        EXPECT_FALSE(app->IsDebugMode()) << "'" << code << "'";
    }
}

}  // namespace
