/*
 * Exercises the path a player's drawing takes through TexturesManager: a save turns the picture
 * into black ink on clear ground, writes it as a PNG under the persistent data folder, stores its
 * width as a preference and notifies listeners. Reading a slot goes back through that file and
 * falls back to the slot's default when the file is absent or unreadable. The fixture gives each
 * test its own folder, store and world, and records notifications, so a test can compare disk,
 * preferences, log and listeners after one call. The failure cases check that a save which does
 * not complete changes none of these but the log.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneLoader.h"
#include "game/story/TexturesManager.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace Data;
using Engine::Color;

namespace {

constexpr Color CYAN{0, 1, 1, 1};

// A drawing as the canvas hands it over: cyan paper with the given pixels set.
std::shared_ptr<Engine::Texture> Drawing(int width, int height, std::vector<std::pair<int, int>> ink = {},
                                         Color inkColor = Color::White()) {
    // Paper goes down first and ink over it, so a listed pixel is no longer cyan. The default
    // white ink still reads back black after a save, because a save keeps no ink colours.
    auto picture = Engine::Picture::Create(width, height, Engine::PictureFormat::rgba32, CYAN);
    for (auto [x, y] : ink) picture.SetPixel(x, y, inkColor);
    return std::make_shared<Engine::Texture>(std::move(picture));
}

// Members are built in this order and destroyed in reverse: `dir` needs `temp` to exist, and the
// store closes before the folder object goes away.
class TexturesManagerTest : public ::testing::Test {
protected:
    Engine::Testing::TempFolder temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<Engine::PreferenceStore> prefs;
    Engine::World world;
    TexturesManager* manager = nullptr;
    // Compared by pointer in the tests, so equality means the manager returned this very object
    // and not a copy of its pixels.
    std::shared_ptr<Engine::Texture> dogDefault =
        std::make_shared<Engine::Texture>(Engine::Picture::Create(4, 4), "dog default");
    std::vector<TextureSlots> updates;

    // The data folder is set before the manager exists and before any path is asked for. The
    // manager only borrows the store through a raw pointer; the fixture keeps ownership.
    void SetUp() override {
        Engine::Paths::SetPersistentDataFolder(dir);
        prefs = std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
        auto* g = Engine::GameObject::Create("Textures");
        manager = g->AddComponent<TexturesManager>();
        manager->preferences = prefs.get();
        manager->defaultTextures = {{TextureSlots::dog, dogDefault}};
        manager->OnTextureUpdated.Add(this, "record", [this](TextureSlots s) { updates.push_back(s); });
    }
    // The folder setting is static and outlives the fixture, so it is reset here to keep later
    // tests off this test's folder.
    void TearDown() override { Engine::Paths::SetPersistentDataFolder({}); }
    std::filesystem::path DogFile() const { return dir / "Textures" / "dog_Texture Slot"; }
};

TEST_F(TexturesManagerTest, SlotNamesKeepTheirCaseInFilesAndKeys) {
    struct Case {
        TextureSlots slot;
        const char* file;
        const char* key;
    };
    const Case cases[] = {
        {TextureSlots::dog, "/Textures/dog_Texture Slot", "text_dog_res"},
        {TextureSlots::gillete, "/Textures/gillete_Texture Slot", "text_gillete_res"},
        {TextureSlots::loverFace, "/Textures/loverFace_Texture Slot", "text_loverFace_res"},
        {TextureSlots::Ticket, "/Textures/Ticket_Texture Slot", "text_Ticket_res"},
        {TextureSlots::BaseballBat, "/Textures/BaseballBat_Texture Slot", "text_BaseballBat_res"},
    };
    std::string data = dir.string();
    EXPECT_EQ(manager->GetFolderPath(), data + "/Textures");
    for (const auto& c : cases) {
        EXPECT_EQ(manager->GetFilePath(c.slot), data + c.file);
        EXPECT_EQ(TexturesManager::GetTextureResKey(c.slot), c.key);
    }
    // A value no member has still gets a file of its own.
    EXPECT_EQ(TextureSlotName(static_cast<TextureSlots>(42)), "42");
}

TEST_F(TexturesManagerTest, TheDogDrawingReplacesTheDefaultOnceSaved) {
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::dog), dogDefault);
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::duck), nullptr);
    EXPECT_FALSE(std::filesystem::exists(DogFile()));

    // Capturing starts right before the save, so the path found in the log can only come from it.
    Engine::LogCapture log;
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(8, 8, {{1, 2}, {5, 5}}));

    EXPECT_EQ(updates, std::vector<TextureSlots>{TextureSlots::dog});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::info, DogFile().string())) << log.Dump();
    // The fallback of -1 tells a missing key apart from a stored width.
    EXPECT_EQ(prefs->GetInt("text_dog_res", -1), 8);
    auto shown = manager->GetTexture2D(TextureSlots::dog);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, dogDefault);
    EXPECT_EQ(shown->width(), 8);
    EXPECT_EQ(shown->picture().GetPixel(1, 2), Color::Black());
    EXPECT_EQ(shown->picture().GetPixel(0, 0), Color::Clear());
    // Every call hands out a fresh texture the caller may change freely.
    EXPECT_NE(manager->GetTexture2D(TextureSlots::dog), shown);
    // Other slots still show their defaults.
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::duck), nullptr);
}

TEST_F(TexturesManagerTest, OnlyExactCyanBecomesTransparent) {
    struct Case {
        const char* what;
        Color input;
        Color saved;
    };
    // Only the first row may come out clear. The second differs from cyan by 0.02 in one channel,
    // which still counts if channels are held as bytes: 0.98 is about 250 against 255. The last
    // row shows that input alpha does not carry over: a transparent pixel is not cyan, so it turns
    // black.
    const Case cases[] = {
        {"cyan paper", CYAN, Color::Clear()},
        {"almost cyan", {0, 0.98f, 1, 1}, Color::Black()},
        {"white ink", Color::White(), Color::Black()},
        {"red ink", {1, 0, 0, 1}, Color::Black()},
        {"transparent", Color::Clear(), Color::Black()},
    };
    // A wide strip, one pixel per case: the stored resolution is the width.
    auto picture = Engine::Picture::Create(std::size(cases), 1);
    for (size_t i = 0; i < std::size(cases); ++i) picture.SetPixel(int(i), 0, cases[i].input);
    manager->SaveTexture2D(TextureSlots::boat, Engine::Texture(std::move(picture)));

    EXPECT_EQ(prefs->GetInt("text_boat_res", -1), int(std::size(cases)));
    // Reads the file itself and not through GetTexture2D, so the check covers what was written
    // rather than what loading makes of it.
    auto bytes = Engine::ReadFileBytes(dir / "Textures" / "boat_Texture Slot");
    ASSERT_TRUE(bytes) << bytes.Error();
    // The file name has no extension, so the format has to be told from its content.
    EXPECT_EQ(Engine::SniffImageKind(bytes.Value()), Engine::ImageKind::png);
    Engine::Picture onDisk = Engine::DecodePng(bytes.Value());
    // Must stop the test on a wrong width, since the loop below reads one pixel per case.
    ASSERT_EQ(onDisk.Width(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(onDisk.GetPixel(int(i), 0), cases[i].saved) << cases[i].what;
}

TEST_F(TexturesManagerTest, ADrawingWithoutCyanSavesAllBlack) {
    // All paper and no ink, this first save comes out fully clear. The black pixels checked at the
    // end therefore prove that the second save replaced it.
    manager->SaveTexture2D(TextureSlots::broom, *Drawing(3, 3, {}, {}));
    auto picture = Engine::Picture::Create(3, 3, Engine::PictureFormat::rgba32, {0.2f, 0.9f, 0.9f, 1});
    manager->SaveTexture2D(TextureSlots::broom, Engine::Texture(std::move(picture)));
    auto shown = manager->GetTexture2D(TextureSlots::broom);
    ASSERT_NE(shown, nullptr);
    for (Color c : shown->picture().GetPixels()) EXPECT_EQ(c, Color::Black());
}

TEST_F(TexturesManagerTest, SavingTwiceOverwritesAndNotifiesTwice) {
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(4, 4, {{0, 0}}));
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(16, 16, {{15, 15}}));

    EXPECT_EQ(updates, (std::vector<TextureSlots>{TextureSlots::dog, TextureSlots::dog}));
    EXPECT_EQ(prefs->GetInt("text_dog_res", -1), 16);
    auto shown = manager->GetTexture2D(TextureSlots::dog);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 16);
    // Pixel (0, 0) was inked in the first drawing and is paper in the second, so clear here means
    // the drawings are not merged.
    EXPECT_EQ(shown->picture().GetPixel(0, 0), Color::Clear());
    EXPECT_EQ(shown->picture().GetPixel(15, 15), Color::Black());
    // Nothing but the drawing itself is left in the folder.
    EXPECT_EQ(Engine::Testing::Listing(dir / "Textures"), std::vector<std::string>{"dog_Texture Slot"});
}

TEST_F(TexturesManagerTest, AFailedSaveLeavesNoTraceAndTheAnswerGoesOn) {
    // The textures folder cannot be made: a file sits where it belongs.
    { std::ofstream(dir / "Textures") << "in the way"; }

    // SaveTexture2D lets the failure out as an exception, while TrySaveTexture2D turns the same
    // failure into a log line and `false`.
    EXPECT_THROW(manager->SaveTexture2D(TextureSlots::dog, *Drawing(8, 8)), std::runtime_error);
    Engine::LogCapture log;
    EXPECT_FALSE(manager->TrySaveTexture2D(TextureSlots::dog, *Drawing(8, 8)));

    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "Not enough space on device")) << log.Dump();
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(prefs->HasKey("text_dog_res"));
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::dog), dogDefault);
}

TEST_F(TexturesManagerTest, AFullDiskKeepsThePreviousDrawingWhole) {
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(4, 4, {{1, 1}}));
    const std::string before = Engine::Testing::Slurp(DogFile());
    // Ink noise that no PNG squeezes into the few bytes the disk has left.
    std::vector<std::pair<int, int>> ink;
    // Inks every third index, 21846 pixels in all. 7919 is odd, so indices of one row land on
    // different columns: i = 3 gives 23757 % 256 = 205. The largest product, about 519 million,
    // still fits an int.
    for (int i = 0; i < 256 * 256; i += 3) ink.push_back({(i * 7919) % 256, i / 256});
    auto big = Drawing(256, 256, ink);

    // A child process takes the file size limit, so it cannot affect the tests that run after this
    // one. The lambda returns an empty string for success and otherwise the reason for the
    // failure.
    auto outcome = Engine::Testing::RunInChild([&]() -> std::string {
        // The store of the parent must not cross the fork; the child opens its own.
        Engine::PreferenceStore childPrefs(dir / "child-prefs.sqlite");
        // Changes only the child's copy of the manager; the parent's still points at its own
        // store. Opening the child's store before the limit is set keeps that step clear of it.
        manager->preferences = &childPrefs;
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the save can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512, 512};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
        Engine::LogCapture log;
        if (manager->TrySaveTexture2D(TextureSlots::dog, *big)) return "the save claimed to succeed";
        if (!log.Contains(Engine::LogLevel::error, "Not enough space on device")) return "no message:\n" + log.Dump();
        // The child inherits the one entry recorded by the parent's successful save, so one is the
        // count with no new notification.
        if (updates.size() != 1) return "a failed save notified its listeners";
        if (childPrefs.HasKey("text_dog_res")) return "a failed save stored its resolution";
        return {};
    });
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.message << " (signal " << outcome.signal << ")";
    // Parent and child share the disk, so this sees what the child's failed save did to the file;
    // the listing below also rules out a partial file left beside it.
    EXPECT_EQ(Engine::Testing::Slurp(DogFile()), before);
    EXPECT_EQ(Engine::Testing::Listing(dir / "Textures"), std::vector<std::string>{"dog_Texture Slot"});
}

TEST_F(TexturesManagerTest, AnEmptyDrawingIsRefusedAndTheSavedOneKept) {
    manager->SaveTexture2D(TextureSlots::dog, *Drawing(4, 4, {{1, 1}}));
    // A canvas that captured nothing is an error, not a blank drawing over the real one.
    EXPECT_FALSE(manager->TrySaveTexture2D(TextureSlots::dog, Engine::Texture()));
    // The one notification comes from the first save.
    EXPECT_EQ(updates.size(), 1u);
    auto shown = manager->GetTexture2D(TextureSlots::dog);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 4);
    EXPECT_EQ(shown->picture().GetPixel(1, 1), Color::Black());
}

TEST_F(TexturesManagerTest, ABrokenSavedFileShowsTheDefaultWithOneLogLine) {
    std::filesystem::create_directories(dir / "Textures");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cut-off PNG needs its explicit length of 16, eight signature bytes and eight of the
    // first chunk's header, because the literal holds zero bytes that would end a plain C string.
    const Case cases[] = {
        {"empty file", ""},
        {"not an image", "hello"},
        {"cut-off PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& c : cases) {
        { std::ofstream(DogFile(), std::ios::binary) << c.bytes; }
        // A new capture per case keeps the count of one record from including earlier cases.
        Engine::LogCapture log;
        EXPECT_EQ(manager->GetTexture2D(TextureSlots::dog), dogDefault) << c.what;
        EXPECT_EQ(log.Records().size(), 1u) << c.what << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains(DogFile().string())) << c.what << "\n" << log.Dump();
    }
    // A slot without a default gives nothing rather than a blank image.
    { std::ofstream(dir / "Textures" / "duck_Texture Slot") << "junk"; }
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::duck), nullptr);
}

TEST_F(TexturesManagerTest, TheFirstDefaultOfASlotWins) {
    auto second = std::make_shared<Engine::Texture>(Engine::Picture::Create(2, 2), "second");
    auto wine = std::make_shared<Engine::Texture>(Engine::Picture::Create(2, 2), "wine");
    // SetUp already listed a default for the dog, so this entry comes second for its slot and must
    // be passed over, while the Wine entry after it must still be found.
    manager->defaultTextures.push_back({TextureSlots::dog, second});
    manager->defaultTextures.push_back({TextureSlots::Wine, wine});
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::dog), dogDefault);
    EXPECT_EQ(manager->GetTexture2D(TextureSlots::Wine), wine);
}

// The boot scene names each slot's default art by its member name.
TEST_F(TexturesManagerTest, ASceneSetsTheDefaultsBySlotName) {
    Engine::Testing::TempFolder content;
    std::filesystem::create_directories(content / "art");
    ASSERT_TRUE(Engine::SavePngFile(Engine::Picture::Create(6, 6, Engine::PictureFormat::rgba32, Color::White()),
                                    (content / "art" / "bat.png").string()));
    // Relative art paths resolve against this folder, and the library is emptied so that art
    // cached by an earlier test cannot stand in for the file.
    Engine::Paths::SetAssetsFolder(content.Path());
    Engine::AssetLibrary::Instance().Clear();
    Engine::Scene& scene = world.CreateScene("Boot");
    auto result = Engine::LoadSceneText(scene, R"({"format": 1, "objects": [
        {"name": "Textures", "components": [{"type": "TexturesManager", "fields": {
           "defaultTextures": [{"slot": "BaseballBat", "texture": "art/bat.png"}]}}]}]})",
                                        {.contentFolder = content.Path(), .label = "Boot.json"});
    // Reset before the first assertion on the result, because a failing ASSERT leaves the test at
    // once and would keep the folder set.
    Engine::Paths::SetAssetsFolder({});
    ASSERT_TRUE(result.ok()) << result.errors.front();
    auto* loaded = result.roots[0]->GetComponent<TexturesManager>();
    ASSERT_NE(loaded, nullptr);
    // The scene text sets only the default textures, so the store is attached by hand, as in
    // SetUp.
    loaded->preferences = prefs.get();
    auto bat = loaded->GetTexture2D(TextureSlots::BaseballBat);
    ASSERT_NE(bat, nullptr);
    // Together with the width of 6, this shows that the real file was loaded.
    EXPECT_FALSE(bat->isPlaceholder());
    EXPECT_EQ(bat->width(), 6);
    // The loaded manager knows only the scene's defaults; the dog default belongs to the fixture's
    // own manager.
    EXPECT_EQ(loaded->GetTexture2D(TextureSlots::dog), nullptr);
    Engine::AssetLibrary::Instance().Clear();
}

}  // namespace
