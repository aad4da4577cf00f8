// The shared SDK conventions: records on the wire, the offline store, the logger, URLs and
// the binary files, without a backend.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/platform/BinaryObject.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextureImage.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/Records.h"
#include "game/korvane/RemoteConfig.h"
#include "tests/game/korvane/SdkFixture.h"

using namespace Korvane;
using namespace Korvane::SDK;

namespace {

class ConventionsTest : public KorvaneTest::SdkTest {};

TEST_F(ConventionsTest, RecordsWriteEveryMemberInOrderAndReadLeniently) {
    AuthenInfo auth;
    auth.kvUid = "";
    // Compared as text, not as parsed JSON, so the order of the members counts and empty ones must
    // be written too.
    EXPECT_EQ(auth.ToJson().dump(),
              R"({"advertisingId":"","developerDeviceId":"","bundleId":"","platform":"","country":"","device":"",)"
              R"("osVersion":"","kvUid":"","facebookId":""})");
    TrackingEvent e{"open", "", 5, "s", "c", "1.0-2", "u"};
    EXPECT_EQ(e.ToJson().dump(),
              R"({"eventName":"open","value":"","timeInMs":5,"id":"s","cfgId":"c","appVersion":"1.0-2","eventId":"u"})");
    // An unknown member is skipped whatever its type, here an array.
    GameConfig c = GameConfig::FromJson(ParseJson(R"({"cfgId":"x","unknown":[1,2],"RateMinLevel":7})"));
    EXPECT_EQ(c.cfgId, "x");
    EXPECT_EQ(c.RateMinLevel, 7);
    EXPECT_EQ(c.pushNotificationMinLevel, 10) << "a missing member keeps its default";
    EXPECT_TRUE(c.showCrossPromote);
    // In turn: no JSON at all, a number for a string, a string for a number, an array for the
    // object, a number too large for the member, and a wrong type inside a nested record. All of
    // them must arrive as RecordError, so a caller needs to catch only one type.
    for (const char* bad : {"not json", R"({"cfgId": 3})", R"({"RateMinLevel": "5"})", "[1]", R"({"RateMinLevel": 1e99})",
                            R"({"adsFrequencyDef": {"Interstitial": true}})"}) {
        EXPECT_THROW(GameConfig::FromJson(ParseJson(bad)), RecordError) << bad;
    }
    // Compares the JSON forms: reading back a default configuration must lose or change no member
    // that is written.
    EXPECT_EQ(GameConfig::FromJson(GameConfig().ToJson()).ToJson(), GameConfig().ToJson());
}

TEST_F(ConventionsTest, TheOfflineStoreRefusesEmptyKeysAndReadsBoolsAsOne) {
    Engine::LogCapture log;
    OfflineData::SetInt("", 3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "[Korvane]KorvaneOfflineData - SetInt: Key can't null"))
        << log.Dump();
    // The refused write stored nothing, so the caller's default 7 comes back and not the 3.
    EXPECT_EQ(OfflineData::GetInt("", 7), 7);
    // Only a stored 1 reads as true. The 2 gives false even though the default passed is true, so
    // the default is for missing keys, not for odd values.
    OfflineData::SetInt("flag", 2);
    EXPECT_FALSE(OfflineData::GetBool("flag", true));
    OfflineData::SetBool("flag", true);
    EXPECT_TRUE(OfflineData::GetBool("flag", false));
    EXPECT_TRUE(OfflineData::GetBool("missing", true));
    // Deleting a file that does not exist reports false instead of throwing.
    EXPECT_FALSE(Utils::DeleteSaveFile("nothing.bin"));
}

TEST_F(ConventionsTest, LogLinesCarryTheTagButNeverThePlayerId) {
    auto& device = DeviceInfo::Instance();
    // Gives the logger an id it could leak. The checks below compare whole lines, so an id
    // anywhere in the text would fail them.
    device.kvUID = "kv-secret-id";
    Engine::LogCapture log;
    // A tag passed by the caller replaces the default "[Korvane]" and is not added to it.
    Logger::Error("broken", "[CrossPromo]");
    Logger::Important("said");
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].text, "[CrossPromo]broken");
    EXPECT_EQ(log.Records()[0].level, Engine::LogLevel::error);
    EXPECT_EQ(log.Records()[1].text, "[Korvane]said");
    Logger::Info("quiet");
    Logger::Warning("quiet");
    EXPECT_EQ(log.Records().size(), 2u) << "Info and Warning are switched off";
}

TEST_F(ConventionsTest, UrlsAreBaseFollowedByPathAndTheProxyEscapesItsTarget) {
    GameInfo info;
    // The API address is kept in Base64 and decoded by ApiBase, while the proxy address is plain
    // text. ApiBase already ends in a slash, so paths are appended without one.
    info.apiURL = Utils::EncodeBase64("https://api.example.test/v1/");
    info.proxyURL = "https://api.example.test/game/proxy?link=";
    EXPECT_EQ(info.ApiBase() + "rc/build", "https://api.example.test/v1/rc/build");
    EXPECT_EQ(Utils::DecodeBase64("aHR0cDovLzEyNy4wLjAuMTo4NzY1Lw=="), "http://127.0.0.1:8765/");
    // Text that is not Base64 decodes to an empty string, not to an exception.
    EXPECT_EQ(Utils::DecodeBase64("not base64!"), "");
    // The target is a single query value of the proxy, so its own separators must be escaped: a
    // bare "&x=" would be read as a second parameter of the proxy. The space becomes %20, not a
    // plus sign.
    EXPECT_EQ(RemoteConfig::ProxyRequestURL(info, "https://cdn.test/c.json?v=2&x=a b"),
              "https://api.example.test/game/proxy?link=https%3A%2F%2Fcdn.test%2Fc.json%3Fv%3D2%26x%3Da%20b");
    // The override is static and also applies to info, which was made before it. It gets the
    // missing trailing slash and replaces the proxy's base as well.
    GameInfo::SetApiOverride("http://127.0.0.1:9");
    EXPECT_EQ(info.ApiBase(), "http://127.0.0.1:9/");
    EXPECT_EQ(info.ProxyBase(), "http://127.0.0.1:9/game/proxy?link=");
}

TEST_F(ConventionsTest, RequestsCarryTokenAndBodyOnlyWhenGiven) {
    // Passed by pointer to tell two cases apart: null sends no token header, while a pointer to an
    // empty string sends the header with an empty value.
    std::string token;
    // An empty body means no Content-Type either, even for a POST.
    auto none = Utils::GetRequest("http://x/", "POST", nullptr, "", 5);
    EXPECT_EQ(none->FindRequestHeader("Korvane-Token"), nullptr);
    EXPECT_EQ(none->FindRequestHeader("Content-Type"), nullptr);
    auto empty = Utils::GetRequest("http://x/", "POST", &token, "{}", 5);
    ASSERT_NE(empty->FindRequestHeader("Korvane-Token"), nullptr);
    EXPECT_EQ(*empty->FindRequestHeader("Korvane-Token"), "");
    EXPECT_EQ(*empty->FindRequestHeader("Content-Type"), "application/json");
    EXPECT_EQ(empty->timeout, 5);
}

TEST_F(ConventionsTest, AuthenticationAnswersAreReadTheWayTheBackendWritesThem) {
    struct Case {
        const char* body;
        const char* id;
    };
    // The member's name is matched without regard to case. An answer with another member gives an
    // empty id, not an error; only text without a colon throws.
    const Case cases[] = {
        {R"({"kvuid":"abc123"})", "abc123"},
        {R"({"KvUid":"abc123"})", "abc123"},
        {R"({"player":"abc123"})", ""},
        {R"({"kvuid":"abc","other":"x"})", "abc,other"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseAuthenAnswer(c.body), c.id) << c.body;
    EXPECT_THROW(ParseAuthenAnswer("no colon"), std::runtime_error);
}

TEST_F(ConventionsTest, SavedFilesRoundTripAndABadOneIsRefusedWithItsName) {
    GameConfig c;
    c.cfgId = "stored";
    // The kind "GameConfig" is stored with the data, and LoadFile compares it with the kind it is
    // asked for.
    ASSERT_TRUE(Utils::SaveFile(c.ToJson(), "GameConfig", "save.bin"));
    EXPECT_EQ(GameConfig::FromJson(Utils::LoadFile("GameConfig", "save.bin")).cfgId, "stored");
    // Caught by hand because the message matters: it must name the file and both kinds. FAIL
    // returns from the test and throws nothing, so the handler below cannot swallow it.
    try {
        Utils::LoadFile("TrackingEvents", "save.bin");
        FAIL() << "a file of another kind was read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'save.bin' holds a GameConfig, not a TrackingEvents");
    }
    // The packaged default reads as the game's configuration.
    auto bytes = Engine::ReadAssetBytes(RemoteConfig::DEFAULT_CONFIG_ASSET);
    // Has to hold before Value() is used below; on failure the asset's own error is printed.
    ASSERT_TRUE(bytes) << bytes.Error();
    EXPECT_EQ(GameConfig::FromJson(Utils::ConvertByteArrayToSerializeObject(bytes.Value(), "GameConfig", "default")).cfgId,
              "localConfig");
}

// A promotion list as the win screen sees it, without downloading anything.
class CrossPromoTest : public KorvaneTest::SdkTest {
protected:
    Engine::World world;
    CrossPromo* promo = nullptr;
    CrossPromoButton* button = nullptr;
    void SetUp() override {
        SdkTest::SetUp();
        auto* services = Engine::GameObject::Create("Services");
        promo = services->AddComponent<CrossPromo>();
        button = Engine::GameObject::Create("Tile")->AddComponent<CrossPromoButton>();
        // Gives the new components their first frame before a test touches them.
        world.Step();
    }
    // Appends one promotion. Without an image the entry is like one whose download has not
    // finished. The bundle id and the name are built from the campaign, so an empty campaign still
    // gives a usable entry.
    void Add(const std::string& campaign, bool withImage, int width = 1024, int height = 512) {
        CrossPromo::CrossPromoData d;
        CrossPromoResponse r;
        r.campaignId = campaign;
        r.bundleId = "com.example." + campaign;
        r.name = "Game " + campaign;
        r.resolution = "256x256";
        // Set before the image information is worked out: the cell size comes from the response's
        // "256x256", so a 1024 by 512 sheet has 4 columns and 2 rows.
        d.response = r;
        if (withImage) {
            d.texture = std::make_shared<Engine::Texture>(Engine::Picture::Create(width, height));
            CrossPromo::UpdateCrossPromoImageInfo(d);
        }
        promo->cpData.push_back(std::move(d));
    }
};

TEST_F(CrossPromoTest, TheSheetIsCutIntoCellsAndPlayedAtTwentyFramesASecond) {
    Add("a", true);
    EXPECT_EQ(promo->GetGridSize(0), (Engine::Vec2{4, 2}));
    button->SetContent(0);
    // The rectangle is scale, then offset. Cell 5 is column 1 of the second row, so x starts at
    // 0.25. Rows count from the top but the texture's v axis from the bottom, so the second row
    // starts at 0 and the first, with cell 0, at 0.5.
    button->PlaceFrame(5);
    EXPECT_EQ(button->textureST, (Engine::Vec4{0.25f, 0.5f, 0.25f, 0.0f}));
    button->PlaceFrame(0);
    EXPECT_EQ(button->textureST, (Engine::Vec4{0.25f, 0.5f, 0.0f, 0.5f}));
    // Eight cells at 0.05 s: 21 frames of 1/60 s are seven cells on, and at 0.4 s the loop is round.
    world.Step(21);
    // 21 added steps of 1/60 s may end a rounding error short of 0.35 s, so the seventh change may
    // still be due; 6 and 7 are both right.
    EXPECT_GE(button->crossPromoFrame, 6);
    EXPECT_LE(button->crossPromoFrame, 7);
    world.Step(3);
    EXPECT_EQ(button->crossPromoFrame, 0);
}

// The tile as the win screen places it: its picture in a child, the game's own animator.
class CrossPromoTileTest : public CrossPromoTest {
protected:
    Engine::UI::TextureImage* sheet = nullptr;
    Engine::Animator* animator = nullptr;
    void SetUp() override {
        CrossPromoTest::SetUp();
        sheet = Engine::GameObject::Create("Sheet", &button->transform())->AddComponent<Engine::UI::TextureImage>();
        std::string error;
        animator = button->gameObject().AddComponent<Engine::Animator>();
        // A failed load leaves the controller empty and puts the reason in error, which the
        // assertion prints.
        animator->controller = Engine::AnimatorController::Load("animations/promo_tile.controller.json", error);
        ASSERT_TRUE(animator->controller) << error;
        animator->restartOnEnable = true;
        button->image = sheet;
        button->animator = animator;
        world.Step();
    }
};

TEST_F(CrossPromoTileTest, ThePictureShowsTheSheetCellByCellWhileTheTileShows) {
    Add("a", true);
    promo->UpdateButton(*button, false);
    EXPECT_EQ(sheet->texture, promo->GetTexture(0));
    EXPECT_EQ(sheet->uvRect, Engine::UI::SheetCell(0, 4, 2));
    std::vector<int> cells;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        // Checked after every step, so the picture may not lag a frame behind the button's
        // counter.
        EXPECT_EQ(sheet->uvRect, Engine::UI::SheetCell(button->crossPromoFrame, 4, 2)) << "step " << i;
        // A cell lasts about three steps; recording only the changes reduces each stay to one
        // entry.
        if (cells.empty() || cells.back() != button->crossPromoFrame) cells.push_back(button->crossPromoFrame);
    }
    // Half a second at 20 cells a second: every cell once, in order, and round again.
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));

    // One cell only: shown whole and never stepped.
    promo->cpData.clear();
    // The image is exactly one 256 by 256 cell, so the grid is 1 by 1.
    Add("b", true, 256, 256);
    // The earlier update moved the rotation on, and the list now holds a single entry, so the
    // index is put back by hand.
    promo->crossPromoIndex = 0;
    promo->UpdateButton(*button, false);
    // Ten steps are a sixth of a second, time enough for a sheet with several cells to change
    // three times.
    world.Step(10);
    EXPECT_EQ(sheet->uvRect, (Engine::UI::UiRect{0, 0, 1, 1}));

    button->Hide();
    EXPECT_EQ(sheet->texture, nullptr) << "a hidden tile keeps no picture alive";
}

TEST_F(CrossPromoTileTest, TheAnimatorHearsShowAndHideAndAStaleHideLosesToTheNextShow) {
    Add("a", true);
    // An animator that starts over on enabling forgets old triggers by itself; one that goes
    // on where it was must not find the hide of a moment it was off.
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restarting animator" : "animator going on");
        animator->restartOnEnable = restart;
        promo->isEnableCP = true;
        promo->UpdateButton(*button, false);
        world.Step();
        EXPECT_EQ(animator->CurrentStateName(), "Appear");
        // 40 steps, two thirds of a second, let the appearing animation finish.
        world.Step(40);
        EXPECT_EQ(animator->CurrentStateName(), "Shown");

        promo->isEnableCP = false;
        promo->UpdateButton(*button, false);  // hides: the trigger is set, then the tile goes off
        EXPECT_FALSE(button->gameObject().activeSelf());
        promo->isEnableCP = true;
        // Shown again with no step since the hide, so the animator had no frame in which to use up
        // the hide trigger.
        promo->UpdateButton(*button, false);
        // A few steps instead of one, so that a leftover hide would have time to pull the animator
        // out of "Appear".
        world.Step(3);
        EXPECT_EQ(animator->CurrentStateName(), "Appear") << "the hide set before the tile went off came back";
        world.Step(40);
        EXPECT_EQ(animator->CurrentStateName(), "Shown");
    }
}

TEST_F(CrossPromoTest, ShownPromotionsRotateAndOnlyLoadedOnesAreShown) {
    Add("a", true);
    Add("b", true);
    Add("c", true);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        promo->UpdateButton(*button, false);
        // The index the button was given, not the promotion's own index, which may already point
        // to the next one.
        shown.push_back(button->index);
        // The rotation frees what it moved past; give each image back as a fresh download would.
        for (auto& d : promo->cpData) {
            if (!d.texture) d.texture = std::make_shared<Engine::Texture>(Engine::Picture::Create(1024, 512));
        }
    }
    // The fourth update wraps round to the first promotion.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));

    promo->cpData.clear();
    promo->crossPromoIndex = 0;
    // The two entries without an image come first, so the search has to step over both to reach
    // index 2.
    Add("a", false);
    Add("b", false);
    Add("c", true);
    // No image is given back in this loop, so the only loaded one has to last through all three
    // updates.
    for (int i = 0; i < 3; ++i) {
        promo->UpdateButton(*button, false);
        EXPECT_EQ(button->index, 2);
    }
    // Switching promotions off takes effect at the next update, which clears the button's content
    // and deactivates its object.
    promo->isEnableCP = false;
    promo->UpdateButton(*button, false);
    EXPECT_FALSE(button->hasContent);
    EXPECT_FALSE(button->gameObject().activeSelf());
}

TEST_F(CrossPromoTest, ATapOpensTheStorePageWithTheReferrerOnlyWhenThereIsACampaign) {
    auto bridge = std::make_unique<Engine::DesktopNativeBridge>();
    // Ownership moves to Install, so this plain pointer is kept to read the opened URLs. It may be
    // used only while the bridge stays installed.
    auto* desktop = bridge.get();
    // Reports success without opening anything, so the test starts no browser or store.
    desktop->opener = [](const std::string&) { return true; };
    auto previous = Engine::NativeBridge::Install(std::move(bridge));
    // An empty campaign makes the bundle id "com.example.", which is why the first expected URL
    // ends in a dot.
    Add("", true);
    Add("c7", true);
    promo->OnCrossPromoTap(0);
    promo->OnCrossPromoTap(1);
    ASSERT_EQ(desktop->openedURLs.size(), 2u);
    EXPECT_EQ(desktop->openedURLs[0], "market://details?id=com.example.");
    // The referrer is escaped twice: "=" becomes "%3D", and its percent sign then becomes "%25",
    // giving "%253D". Decoding the URL once leaves "campaign_id%3Dc7" as the referrer's value.
    EXPECT_EQ(desktop->openedURLs[1], "market://details?id=com.example.c7&referrer=campaign_id%253Dc7");
    Engine::NativeBridge::Install(nullptr);
}

}  // namespace
