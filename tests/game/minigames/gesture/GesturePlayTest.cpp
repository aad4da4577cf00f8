// The misty marsh played in process as a player plays it: each smudge's sign drawn with a finger
// on the board through real input, read by the packaged classifier, the smudge puffed away, the
// counter and the label answering every stroke; a wrong sign, a dot and a smudge that reaches
// Inky lose the minigame, which starts again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TouchArea.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Text.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawingAI.h"
#include "game/minigames/gesture/Gestures.h"
#include "game/story/ProgressionManager.h"
#include "game/util/GameRandom.h"
#include "tests/support/ScenePlay.h"

using namespace InGame::Gestures;

namespace {

class GesturePlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;
    const Data::LevelId marsh{1, 4, 0};

    void SetUp() override { Start(); }
    void Start() {
        Engine::PreferenceStore::Shared().SetString(Data::ProgressionManager::PROGRESSION_INDEX_KEY, "1_4_0");
        ASSERT_TRUE(play.Boot());
        ASSERT_TRUE(play.ToMinigame("Mini_MarshSmudges"));
    }

    GestureSpawnManager* Spawner() { return play.Get<GestureSpawnManager>("Smudges"); }
    DrawAI::DrawingAI* Recogniser() { return play.Get<DrawAI::DrawingAI>("Recogniser"); }
    std::string Said() {
        auto* label = play.Get<Engine::TextLabel>("Minigame/Said/Body/Text");
        return label ? label->text : "";
    }
    std::string Counter() {
        auto* text = play.Get<Engine::UI::Text>("Minigame/ProgressCounter/Progress");
        return text ? text->text : "";
    }

    GestureGameItem* NextSmudge() {
        GestureGameItem* item = nullptr;
        play.Until(
            [&] {
                for (const auto& ref : Spawner()->spawnedGestureItems)
                    if (ref && ref->Alive()) item = ref.Get();
                return item != nullptr;
            },
            "a smudge in sight", 10);
        return item;
    }

    // One stroke of `word` on the board once the recogniser's cool-down is over.
    ::testing::AssertionResult Draw(const std::string& word, uint64_t seed = 1) {
        if (!play.Until([&] { return Recogniser()->ticker <= 0; }, "the cool-down", 3)) return ::testing::AssertionFailure();
        const DrawAI::DrawCanvas* canvas = Recogniser()->canvasRenderer.Get();
        DrawAI::Point2 centre, half;
        if (!canvas || !DrawAI::BotDrawingSurface(*canvas, centre, half)) return ::testing::AssertionFailure() << "no board";
        std::vector<Engine::Vec3> path;
        const auto strokes = DrawAI::PlaceBotDoodle(word, centre, half, true, seed);
        for (auto p : strokes.front()) path.push_back({p.x, p.y, 0});
        return play.Stroke(path);
    }
};

TEST_F(GesturePlayTest, EverySmudgeIsPuffedAwayByItsSignAndTheMarshIsWon) {
    for (int defeated = 1; defeated <= 5; ++defeated) {
        SCOPED_TRACE("smudge " + std::to_string(defeated));
        GestureGameItem* smudge = NextSmudge();
        ASSERT_NE(smudge, nullptr) << play.log().Dump();
        const std::string sign = smudge->gestureTemplateData->correctGestureWords.front();
        ASSERT_TRUE(Draw(sign));
        ASSERT_TRUE(play.Until([&] { return smudge->Matched(); }, "the smudge seen", 1)) << "drawn: " << sign << "; said: " << Said();
        EXPECT_EQ(Said().rfind("Poof! You drew ", 0), 0u) << Said();
        EXPECT_FALSE(Recogniser()->bounds.HasDrawing()) << "the board is wiped for the next sign";
        if (defeated < 5) EXPECT_EQ(Counter(), std::to_string(defeated) + "/5");
        ASSERT_TRUE(play.Until([&] { return !smudge->gameObject().activeSelf(); }, "the puff over", 2));
    }
    EXPECT_EQ(Spawner()->arrivedCount, 0);
    ASSERT_TRUE(play.Until([&] { return play.Find("WinBanner") != nullptr; }, "the win", 3));
    ASSERT_TRUE(play.Until([&] { return play.CurrentLevel() != marsh; }, "the story moving on", 6));
}

TEST_F(GesturePlayTest, AWrongSignADotAndASmudgeReachingInkyLoseAndTheMarshStartsAgain) {
    GestureGameItem* smudge = NextSmudge();
    ASSERT_NE(smudge, nullptr);
    ASSERT_TRUE(Draw("line"));
    ASSERT_TRUE(play.Until([&] { return Said() == "Nobody holds a line."; }, "the miss said", 1)) << Said();
    EXPECT_TRUE(smudge->Alive());
    EXPECT_FALSE(Recogniser()->bounds.HasDrawing());

    ASSERT_TRUE(play.Until([&] { return Recogniser()->ticker <= 0; }, "the cool-down", 3));
    const auto* canvas = Recogniser()->canvasRenderer.Get();
    const Engine::Vec3 c = canvas->transform().position();
    ASSERT_TRUE(play.Stroke({c, c}));
    EXPECT_EQ(Said(), "Draw a bigger sign!");
    EXPECT_FALSE(Recogniser()->bounds.HasDrawing()) << "the dot is wiped";

    ASSERT_TRUE(play.Until([&] { return Spawner()->arrivedCount > 0; }, "a smudge reaching Inky", 20));
    ASSERT_TRUE(play.Until([&] { return play.Find("LoseBanner") != nullptr; }, "the loss", 2));
    EXPECT_EQ(play.CurrentLevel(), marsh);
    // The minigame is loaded again, from its first smudge.
    ASSERT_TRUE(play.Until(
        [&] { return Spawner() && Spawner() != nullptr && play.Find("LoseBanner") == nullptr && Spawner()->arrivedCount == 0; },
        "the marsh again", 6));
}

// Left alone, the smudges come one after another and reach Inky in the order they came, each
// whole and apart from the others: a smudge from a near point catching up with one from a far
// point would stand over it, its sign hiding the other's, while both crowd round Inky.
class GestureSpacingTest : public GesturePlayTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        Utility::GameRandom::Seed(GetParam());
        Start();
    }
};

TEST_P(GestureSpacingTest, SmudgesLeftAloneNeverStandOverEachOther) {
    constexpr float APART = 1.0f;  // a smudge's body is a unit wide, its sign above it narrower
    float closest = 99;
    std::string when;
    ASSERT_TRUE(play.Until(
        [&] {
            std::vector<GestureGameItem*> alive;
            for (const auto& ref : Spawner()->spawnedGestureItems)
                if (ref && ref->Alive()) alive.push_back(ref.Get());
            for (size_t i = 0; i < alive.size(); ++i)
                for (size_t j = i + 1; j < alive.size(); ++j) {
                    const float d = (alive[i]->transform().position() - alive[j]->transform().position()).Length();
                    if (d < closest) closest = d, when = std::to_string(play.world().time().time);
                }
            return Spawner()->arrivedCount > 0;
        },
        "a smudge reaching Inky", 30));
    EXPECT_GE(closest, APART) << "two smudges " << closest << " units apart at " << when << " s";
}

INSTANTIATE_TEST_SUITE_P(SpawnChoices, GestureSpacingTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
