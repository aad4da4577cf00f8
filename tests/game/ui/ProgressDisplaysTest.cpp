/*
 * Checks how the progress of a minigame reaches the screen and how some labels fill themselves in.
 * The formatting functions are tried against plain tables. The bar and the counter then run in a
 * stepped world, where setting progress on the manager notifies them and starts their tweens. The
 * praise and title labels have a fixture of their own, with a two-phrase table and a temporary
 * preference store. Widgets are wired before their first step, and the tween checks count on
 * frames of fixed length.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"
#include "game/minigame/MiniGameManager.h"
#include "game/ui/ProgressDisplays.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/Construction.h"

namespace {

// Shared by the world and by the expected tween share below, so the two cannot drift apart.
constexpr double FRAME = 1.0 / 60.0;

TEST(ProgressFormatTest, CounterTextAndBarFraction) {
    struct Case {
        float progress;
        int target;
        const char* text;
        float fraction;
    };
    // The text keeps the raw value while the fraction is held between 0 and 1: 7 of 4 reads "7/4"
    // but fills 1, and -1 of 4 fills 0. The large value must print all its digits, where a default
    // stream would switch to an exponent.
    const Case cases[] = {
        {2, 5, "2/5", 0.4f},     {1.5f, 3, "1.5/3", 0.5f}, {0, 1, "0/1", 0},
        {7, 4, "7/4", 1},        {-1, 4, "-1/4", 0},       {1234567, 10, "1234567/10", 1},
        {0.1f, 10, "0.1/10", 0.01f},
        {3, 0, "3/0", 0},  // a zero target never makes the fill NaN or infinite
        {0, 0, "0/0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UI::FormatProgress(c.progress, c.target), c.text);
        EXPECT_FLOAT_EQ(UI::ProgressFraction(c.progress, c.target), c.fraction) << c.text;
    }
}

TEST(ProgressFormatTest, CountedInStepsPerAnswer) {
    struct Case {
        float progress;
        int target, steps;
        const char* text;
    };
    // The right-hand number is target times steps, the left one progress times steps, rounded. So
    // 1.333 of 2 in 3 steps gives 4 and 6, and 0.9 of 1 in 2 steps gives 1.8, shown as 2. A step
    // count of zero or less falls back to the plain format.
    const Case cases[] = {
        {2.0f / 3.0f, 1, 3, "2/3"},  // the float quotient of two hits out of three
        {1.0f / 3.0f, 1, 3, "1/3"}, {0, 1, 3, "0/3"}, {1, 1, 3, "3/3"},
        {1.0f + 1.0f / 3.0f, 2, 3, "4/6"},  // a second answer of three hits under way
        {0.9f, 1, 2, "2/2"},                // rounded to the nearest step
        {1.5f, 3, 0, "1.5/3"},              // no steps: as the plain counter reads
        {1.5f, 3, -2, "1.5/3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UI::FormatProgressInSteps(c.progress, c.target, c.steps), c.text)
            << c.progress << " of " << c.target << " in " << c.steps;
    }
}

class ProgressWidgetsTest : public ::testing::Test {
protected:
    Engine::World world{Engine::WorldOptions{true, FRAME}};
    InGame::MiniGameManager* manager = nullptr;

    void SetUp() override {
        manager = Engine::GameObject::Create("MiniGame")->AddComponent<InGame::MiniGameManager>();
        // With a target of 4, each whole point is a quarter of the bar, which a float holds
        // exactly.
        manager->SetTargetProgress(4);
    }

    // A bar object wired as the injector would, started in the next frame.
    UI::ProgressBar* MakeBar(bool showOnlyOnProgressed) {
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Bar");
        auto* fill = g->AddComponent<Engine::UI::Image>();
        fill->type = Engine::UI::ImageType::filled;
        // Starts empty, so the first tween is measured from a known value.
        fill->fillAmount = 0;
        auto* bar = g->AddComponent<UI::ProgressBar>();
        bar->barFill = fill;
        bar->showOnlyOnProgressed = showOnlyOnProgressed;
        bar->miniGameManager = manager;
        building.End();
        // This step starts the bar; one that shows only on progress has hidden itself by the time
        // it is returned.
        world.Step();
        return bar;
    }
    static float Fill(UI::ProgressBar* bar) { return bar->barFill->fillAmount; }
};

TEST_F(ProgressWidgetsTest, BarJumpsToThePreviousValueThenTweensToTheNewOne) {
    auto* bar = MakeBar(false);
    manager->SetProgress(1);
    // Outlasts the half-second tween, so the bar rests at 1/4 before the next change.
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(Fill(bar), 0.25f);

    manager->SetProgress(2);
    EXPECT_FLOAT_EQ(Fill(bar), 0.25f) << "set at once to the previous value";
    // Three frames are 0.05 s, a tenth of the tween. An out-cubic curve has then covered 1 -
    // 0.9^3, about 0.27 of the way, which puts the fill near 0.32.
    world.Step(3);
    float early = Fill(bar);
    EXPECT_GT(early, 0.25f);
    EXPECT_LT(early, 0.5f);
    // Out-cubic: more than a linear share of the way after the first frames.
    EXPECT_GT((early - 0.25f) / 0.25f, 3 * FRAME / 0.5);
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Fill(bar), 0.5f);
}

TEST_F(ProgressWidgetsTest, ChangeDuringATweenStopsItAndStartsFromThePreviousTarget) {
    auto* bar = MakeBar(false);
    manager->SetProgress(1);
    // Five frames are about a sixth of the tween, so the fill is still near 0.1 when the next
    // change arrives.
    world.Step(5);  // mid-tween towards 0.25
    ASSERT_LT(Fill(bar), 0.25f);
    manager->SetProgress(3);
    EXPECT_FLOAT_EQ(Fill(bar), 0.25f) << "jumps to the target of the stopped tween";
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(Fill(bar), 0.75f);
    // Looked up by the image being tweened: neither the stopped tween nor its successor may be
    // left on it.
    EXPECT_FALSE(Engine::Tween::IsTweening(bar->barFill.Get()));
}

TEST_F(ProgressWidgetsTest, BarHiddenUntilTheFirstProgressThenStaysVisible) {
    auto* hidden = MakeBar(true);
    EXPECT_FALSE(hidden->gameObject().activeSelf());
    auto* shown = MakeBar(false);
    EXPECT_TRUE(shown->gameObject().activeSelf());

    manager->SetProgress(1);
    // Checked with no step in between. The bar has to show itself from the progress event, since
    // its object is inactive until then.
    EXPECT_TRUE(hidden->gameObject().activeSelf());
    manager->SetProgress(1);  // same value again: still an update, still visible
    world.StepSeconds(0.6);
    EXPECT_TRUE(hidden->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Fill(hidden), 0.25f);
}

TEST_F(ProgressWidgetsTest, BarDestroyedBeforeTheManagerIsNotCalledAgain) {
    auto* bar = MakeBar(false);
    world.Destroy(&bar->gameObject());
    // The destruction is given a frame to take effect before the listener list is checked.
    world.Step();
    EXPECT_TRUE(manager->OnProgressUpdated.Empty()) << "the destroyed bar still listens";
    // A subscription left behind would be called here, on an object that no longer exists.
    manager->SetProgress(2);
    world.Step();
}

TEST_F(ProgressWidgetsTest, CounterShowsProgressAndFlashesOnEveryChange) {
    // Set before the counter exists, so the label can get this value only by reading the manager
    // when it starts, not from an event.
    manager->SetProgress(1.5f);
    manager->SetTargetProgress(3);
    TestSupport::Construction building(world);
    auto* g = Engine::GameObject::Create("Counter");
    auto* label = g->AddComponent<Engine::UI::Text>();
    // Starts transparent, so any flash shows up as a rise in alpha.
    label->color.a = 0;
    auto* counter = g->AddComponent<UI::ProgressText>();
    counter->miniGameManager = manager;
    building.End();
    world.Step();
    EXPECT_EQ(label->text, "1.5/3") << "shown when it starts";
    EXPECT_FLOAT_EQ(label->color.a, 0) << "but not flashed";

    manager->SetProgress(2);
    EXPECT_EQ(label->text, "2/3");
    // The flash is near its peak after half a second, and a quarter of a second later it is part
    // of the way down.
    world.StepSeconds(0.5);
    EXPECT_NEAR(label->color.a, 1, 0.05);
    world.StepSeconds(0.25);
    EXPECT_GT(label->color.a, 0.1f);
    EXPECT_LT(label->color.a, 0.9f);

    manager->SetProgress(3);  // mid fade-out: the flash starts over from where it is
    // Read after the change, so a restart that jumped to another alpha would already be part of
    // this starting value.
    float from = label->color.a;
    world.StepSeconds(0.45);
    EXPECT_GT(label->color.a, from) << "fading in again";
    // Together with the 0.45 s above this makes 1.15 s, enough for the new flash to rise and die
    // away completely.
    world.StepSeconds(0.7);
    EXPECT_FLOAT_EQ(label->color.a, 0);
    EXPECT_EQ(label->text, "3/3");
}

TEST_F(ProgressWidgetsTest, CounterInStepsCountsTheHitsOfOneAnswer) {
    manager->SetTargetProgress(1);
    TestSupport::Construction building(world);
    auto* g = Engine::GameObject::Create("Counter");
    auto* label = g->AddComponent<Engine::UI::Text>();
    auto* counter = g->AddComponent<UI::ProgressText>();
    counter->miniGameManager = manager;
    counter->stepsPerAnswer = 3;
    building.End();
    world.Step();
    EXPECT_EQ(label->text, "0/3");
    manager->SetProgress(2.0f / 3.0f);
    EXPECT_EQ(label->text, "2/3");
    manager->SetProgress(1);
    EXPECT_EQ(label->text, "3/3");
}

class PraiseAndTitleTest : public ::testing::Test {
protected:
    // The order of these members matters. They are destroyed in reverse, so the world goes first,
    // then the preference store it uses, and last the folder that holds the store's file.
    Engine::Testing::TempFolder dir;
    Engine::PreferenceStore prefs{dir / "prefs.sqlite"};
    Engine::World world;
    Localization::LocalizationManager* localization = nullptr;

    void SetUp() override {
        // Fixed before the manager is created, so the starting language does not depend on the
        // machine running the test.
        Engine::Device::SetSystemLanguageForTesting(Engine::SystemLanguage::English);
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Localization");
        localization = g->AddComponent<Localization::LocalizationManager>();
        localization->localizationFile.push_back(std::make_shared<Localization::TextAsset>(Localization::TextAsset{
            "ID\tEN\tSP\r\nENDING_PHRASE_1\tGreat!\t¡Genial!\r\nENDING_PHRASE_2\tSuperb!\t¡Estupendo!\r\n"}));
        // Must match the number of ENDING_PHRASE rows in the table above, which are numbered from
        // 1.
        localization->positiveTextCount = 2;
        // Language changes are then kept in the temporary store and not in the shared one.
        localization->preferences = &prefs;
        building.End();
    }
    void TearDown() override { Engine::Device::SetSystemLanguageForTesting(std::nullopt); }
};

TEST_F(PraiseAndTitleTest, PraiseIsPickedTheFrameAfterEnablingAndAgainOnALanguageChange) {
    TestSupport::Construction building(world);
    auto* g = Engine::GameObject::Create("Praise");
    auto* label = g->AddComponent<Engine::UI::Text>();
    auto* praise = g->AddComponent<UI::PositiveText>();
    praise->localizationManager = localization;
    building.End();
    EXPECT_EQ(label->text, "") << "not in the enabling frame";
    world.Step();
    // Either phrase may be picked, so both are accepted here and after each language change.
    EXPECT_TRUE(label->text == "Great!" || label->text == "Superb!") << label->text;
    EXPECT_FALSE(praise->mustUpdate);

    localization->SetLanguage(Engine::SystemLanguage::Spanish);
    // The new pick is made inside SetLanguage; no frame passes before this check.
    EXPECT_TRUE(label->text == "¡Genial!" || label->text == "¡Estupendo!") << label->text;

    // Enabled again: one subscription, and a new pick is due.
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_TRUE(praise->mustUpdate);
    int updates = 0;
    localization->OnLocalizationChanged.Add(this, "count", [&] { ++updates; });
    // Emptied so that the text found below must have been written by the coming language change.
    label->text.clear();
    localization->SetLanguage(Engine::SystemLanguage::English);
    EXPECT_TRUE(label->text == "Great!" || label->text == "Superb!") << label->text;
    // The test's own listener has to go, or the list could not be empty at the end.
    localization->OnLocalizationChanged.Remove(this, "count");

    world.Destroy(g);
    world.Step();
    EXPECT_TRUE(localization->OnLocalizationChanged.Empty()) << "the destroyed label still listens";
}

TEST_F(PraiseAndTitleTest, TitleLabelShowsItsTitleWhenItStarts) {
    auto* g = Engine::GameObject::Create("Title");
    auto* label = g->AddComponent<Engine::UI::Text>();
    auto* title = g->AddComponent<UI::LevelText>();
    title->title = "Chapter One";
    world.Step();
    EXPECT_EQ(label->text, "Chapter One");
    // A component attached to no object shows the value the field has before anyone assigns it.
    EXPECT_EQ(UI::LevelText().title, UI::LevelText::DEFAULT_TITLE);
}

}  // namespace
