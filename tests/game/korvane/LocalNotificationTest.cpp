// Local notifications: the asset's texts in the player's language, one notification per
// title, times that make no sense refused, and the reminder asked on leaving and dropped on
// coming back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/AssetLibrary.h"
#include "game/korvane/LocalNotification.h"
#include "game/localization/LocalizationManager.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/Construction.h"

namespace {

using Engine::DesktopLocalNotifications;
using Engine::LocalNotifications;
using Korvane::LocalNotificationKV;

// Each test gets its own folder, preferences and world. The system language, the installed
// notifications, the assets folder and the asset cache belong to the whole process, so SetUp()
// replaces them and TearDown() must put every one back, or the next test in the binary would
// inherit them.
class LocalNotificationTest : public ::testing::Test {
protected:
    Engine::Testing::TempFolder dir;
    Engine::PreferenceStore prefs{dir / "prefs.sqlite"};
    Engine::World world;
    Localization::LocalizationManager* texts = nullptr;
    // Borrowed: the installed LocalNotifications owns the object. The pointer is good until
    // TearDown() puts the previous one back.
    DesktopLocalNotifications* desktop = nullptr;
    std::unique_ptr<LocalNotifications> previous;

    void SetUp() override {
        // Spanish makes the SP column the expected one: "T" reads "¡Inky te extraña!" and "B"
        // reads "Vuelve.".
        Engine::Device::SetSystemLanguageForTesting(Engine::SystemLanguage::Spanish);
        auto installed = std::make_unique<DesktopLocalNotifications>();
        // Taken before the move, since `installed` is null afterwards.
        desktop = installed.get();
        previous = LocalNotifications::Install(std::move(installed));
        Engine::Paths::SetAssetsFolder(dir.Path());
        Engine::AssetLibrary::Instance().Clear();
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Localization");
        texts = g->AddComponent<Localization::LocalizationManager>();
        // Tab-separated: the first row names the columns, and each later row is a text id followed
        // by its English and Spanish text.
        texts->localizationFile.push_back(std::make_shared<Localization::TextAsset>(Localization::TextAsset{
            "ID\tEN\tSP\nT\tInky misses you!\t¡Inky te extraña!\nB\tCome back.\tVuelve.\n"}));
        texts->preferences = &prefs;
        building.End();
    }
    void TearDown() override {
        LocalNotifications::Install(std::move(previous));
        Engine::AssetLibrary::Instance().Clear();
        Engine::Paths::SetAssetsFolder({});
        Engine::Device::SetSystemLanguageForTesting(std::nullopt);
        // A test that stops at a failed ASSERT between the two pause reports would otherwise leave
        // the process paused for the tests after it.
        if (Engine::Application::isPaused()) Engine::Application::ReportPause(false);
    }
    // Writes below the folder that SetUp() made the assets folder, so a file is loaded as
    // "notifications/<name>". The stream is a temporary: it is closed, and the file complete, when
    // the statement ends.
    void WriteAsset(const std::string& name, const std::string& json) {
        std::filesystem::create_directories(dir / "notifications");
        std::ofstream(dir / "notifications" / name) << json;
    }
};

TEST_F(LocalNotificationTest, ScheduledInThePlayersLanguageOncePerTitleAndCancelled) {
    LocalNotificationKV kv{"T", "B"};
    // Read before the request so that the time can be bracketed. If this reads 1000.0 and the
    // request is made at 1000.2, fireAt is 1060.2: no less than 1060, and no more than the clock
    // read afterwards plus 60.
    double before = LocalNotifications::Now();
    ASSERT_TRUE(kv.ScheduleNotification(60, texts));
    ASSERT_EQ(desktop->scheduled.size(), 1u);
    EXPECT_EQ(desktop->scheduled[0].title, "¡Inky te extraña!");
    EXPECT_EQ(desktop->scheduled[0].body, "Vuelve.");
    EXPECT_GE(desktop->scheduled[0].fireAt, before + 60);
    EXPECT_LE(desktop->scheduled[0].fireAt, LocalNotifications::Now() + 60);

    // The new time must replace the old one too: the first request's fireAt, about before + 60,
    // would fail the check against before + 120.
    ASSERT_TRUE(kv.ScheduleNotification(120, texts));
    ASSERT_EQ(desktop->scheduled.size(), 1u) << "asking again replaces";
    EXPECT_GE(desktop->scheduled[0].fireAt, before + 120);

    // The same two ids swapped, so "T" is the title of one and the body of the other. Cancelling
    // `kv` must go by the title id alone; a match on either id would remove both.
    LocalNotificationKV other{"B", "T"};
    ASSERT_TRUE(other.ScheduleNotification(5, texts));
    kv.CancelNotification();
    ASSERT_EQ(desktop->scheduled.size(), 1u) << "cancelling one title leaves the other";
    EXPECT_EQ(desktop->scheduled[0].key, "B");
    kv.CancelNotification();  // nothing scheduled under the title any more: no effect
    EXPECT_EQ(desktop->scheduled.size(), 1u);
}

TEST_F(LocalNotificationTest, ATimeThatIsNoTimeOrAMissingTextSchedulesNothing) {
    struct Case {
        const char* what;
        LocalNotificationKV kv;
        double time;
        bool withTexts;
    };
    // NaN compares false with everything, so a plain "time < 0" test would let it through;
    // infinity passes such a test as well. Both need refusing in their own right.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{"in the past", {"T", "B"}, -1, true}, Case{"not a number", {"T", "B"}, nan, true},
                          Case{"never", {"T", "B"}, inf, true}, Case{"no title text", {"NOPE", "B"}, 10, true},
                          Case{"no body text", {"T", "NOPE"}, 10, true}, Case{"no table", {"T", "B"}, 10, false}}) {
        SCOPED_TRACE(c.what);
        // Captured anew for each case, so the warning of an earlier case cannot satisfy this one's
        // check.
        Engine::LogCapture log;
        EXPECT_FALSE(c.kv.ScheduleNotification(c.time, c.withTexts ? texts : nullptr));
        EXPECT_TRUE(desktop->scheduled.empty());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "not scheduled"));
    }
    // The lower bound is inclusive: 0 is accepted where -1 was refused above.
    EXPECT_TRUE(LocalNotificationKV({"T", "B"}).ScheduleNotification(0, texts)) << "now is a time";
}

TEST_F(LocalNotificationTest, WhatFallsDueIsShownAsAToastAndTheRestWaits) {
    // Schedule() takes a point in time, unlike ScheduleNotification(), which takes seconds from
    // now. One second ago is therefore already due at the first Pump().
    desktop->Schedule({"due", "Inky", "Come back.", LocalNotifications::Now() - 1});
    desktop->Schedule({"later", "Later", "", LocalNotifications::Now() + 3600});
    desktop->Pump();
    ASSERT_EQ(desktop->delivered.size(), 1u);
    EXPECT_EQ(desktop->delivered[0].key, "due");
    EXPECT_EQ(Engine::Toast::Current().text, "Inky: Come back.");
    ASSERT_EQ(desktop->scheduled.size(), 1u);
    EXPECT_EQ(desktop->scheduled[0].key, "later");
    desktop->Pump();
    EXPECT_EQ(desktop->delivered.size(), 1u) << "delivered once";
}

TEST_F(LocalNotificationTest, TheReminderIsAskedOnLeavingAndDroppedOnComingBack) {
    WriteAsset("ComeBack.notification.json", R"({"AlertTitleID": "T", "AlertDescriptionID": "B"})");
    // The asset file is written before the component is built, because the reminder must hold its
    // notification by the time building ends.
    TestSupport::Construction building(world);
    auto* reminder = Engine::GameObject::Create("Reminder")->AddComponent<Korvane::ComeBackReminder>();
    building.End();
    ASSERT_TRUE(reminder->notification);
    reminder->remindAfterSeconds = 3600;

    Engine::Application::ReportPause(true);
    ASSERT_EQ(desktop->scheduled.size(), 1u);
    EXPECT_EQ(desktop->scheduled[0].title, "¡Inky te extraña!");
    // Checked with 100 seconds to spare: the clock has moved on since the request, so fireAt is
    // already slightly below Now() + 3600.
    EXPECT_GT(desktop->scheduled[0].fireAt, LocalNotifications::Now() + 3500);
    world.Step();
    EXPECT_TRUE(desktop->delivered.empty()) << "not due for an hour";

    Engine::Application::ReportPause(false);
    EXPECT_TRUE(desktop->scheduled.empty());
}

TEST_F(LocalNotificationTest, AssetFilesWithoutBothTextsAreRefusedWithTheirPath) {
    WriteAsset("Good.notification.json", R"({"AlertTitleID": "T", "AlertDescriptionID": "B"})");
    WriteAsset("NoBody.notification.json", R"({"AlertTitleID": "T"})");
    // A number where a text id belongs is refused just like an absent key.
    WriteAsset("Typo.notification.json", R"({"AlertTitleID": 3, "AlertDescriptionID": "B"})");
    auto& library = Engine::AssetLibrary::Instance();
    std::string error;
    auto good = std::static_pointer_cast<LocalNotificationKV>(
        library.Load(typeid(LocalNotificationKV), "notifications/Good.notification.json", error));
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->AlertDescriptionID, "B");
    // The last of the three is never written, so a file that does not exist must be reported the
    // same way.
    for (const char* bad : {"notifications/NoBody.notification.json", "notifications/Typo.notification.json",
                            "notifications/Missing.notification.json"}) {
        SCOPED_TRACE(bad);
        // Emptied so that the path found below can only come from this load.
        error.clear();
        EXPECT_FALSE(library.Load(typeid(LocalNotificationKV), bad, error));
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

}  // namespace

namespace {

// Runs on the real content without the fixture, so it sets and resets the process-wide folder and
// cache itself.
TEST(ShippedNotification, TheReminderTheGameShipsLoadsAndItsTextsAreInTheTable) {
    Engine::Paths::SetAssetsFolder(INKSTORY_CONTENT_DIR);
    Engine::AssetLibrary::Instance().Clear();
    std::string error;
    auto kv = std::static_pointer_cast<Korvane::LocalNotificationKV>(Engine::AssetLibrary::Instance().Load(
        typeid(Korvane::LocalNotificationKV), Korvane::ComeBackReminder::DEFAULT_NOTIFICATION, error));
    // Put back before the first assertion, so a failure cannot leave the shipped folder set for
    // later tests. `kv` shares ownership and outlives the clearing.
    Engine::AssetLibrary::Instance().Clear();
    Engine::Paths::SetAssetsFolder({});
    ASSERT_TRUE(kv) << error;
    std::string table = Engine::Testing::Slurp(std::filesystem::path(INKSTORY_CONTENT_DIR) / "localization/texts.tsv");
    // The newline and the tab make the id match a whole first column: "T" is not found in a row
    // that starts with "AT".
    for (const std::string& id : {kv->AlertTitleID, kv->AlertDescriptionID})
        EXPECT_NE(table.find("\n" + id + "\t"), std::string::npos) << id;
}

}  // namespace
