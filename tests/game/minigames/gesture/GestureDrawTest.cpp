// Signs drawn on the canvas and read by the packaged classifier through the free-drawing
// recogniser, in one stroke each, as the player and the bot draw them: the sign a creature
// carries defeats it, a dot and a drawing no creature carries are said and wiped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "game/doodle/DrawingAI.h"
#include "game/doodle/TensorModel.h"
#include "game/minigames/gesture/Gestures.h"
#include "tests/support/Construction.h"
#include "tests/support/DrawScene.h"

using namespace InGame::Gestures;

namespace {

class GestureDrawTest : public ::testing::Test, protected TestSupport::DrawScene {
protected:
    Engine::LogCapture log;
    DrawAI::DrawingAI* ai = nullptr;
    GestureSpawnManager* manager = nullptr;
    GestureFeedback* feedback = nullptr;
    std::vector<std::string> words;
    int unread = 0;

    void SetUp() override {
        Engine::Log::SetConsoleEnabled(false);
        Engine::Paths::SetAssetsFolder(std::filesystem::absolute("content"));
        Build("Door", false);
        // The scene's draw-and-guess game keeps the canvas stamping but hears no guesses: only the
        // recogniser reads the board here.
        model->OnPredictionReponseEvent.RemoveReceiver(game);
        TestSupport::Construction scene(*world);
        ai = Engine::GameObject::Create("Recogniser")->AddComponent<DrawAI::DrawingAI>();
        ai->canvasRenderer = canvas;
        ai->tensorModel = model;
        ai->renderTexture = game->renderTexture;
        ai->predictTexture = game->predictTexture;
        auto* creature = Engine::GameObject::Create("Smudge");
        creature->AddComponent<GestureGameItem>();
        creature->SetActive(false);
        manager = Engine::GameObject::Create("Spawner")->AddComponent<GestureSpawnManager>();
        manager->drawingAI = ai;
        manager->gestureItemTemplate = Engine::ObjectTemplate::Of(creature);
        manager->setCustomSpawnPoint = true;
        feedback = Engine::GameObject::Create("Feedback")->AddComponent<GestureFeedback>();
        feedback->spawnManager = manager;
        scene.End();
        world->Step();
        ai->OnWordGuessed.Add(this, "words", [this](std::string w) { words.push_back(w); });
        ai->OnNoWordGuessed.Add(this, "unread", [this] { ++unread; });
    }
    void TearDown() override {
        world.reset();
        Engine::Paths::SetAssetsFolder({});
        Engine::Log::SetConsoleEnabled(true);
    }

    GestureGameItem* Spawn(const std::string& word) {
        auto type = std::make_shared<GestureData>();
        type->correctGestureWords = {word};
        type->gestureItemSpeed = 0.01f;
        type->customSpawnPosition = {0, 4, 0};
        type->customTargetPosition = {0, -4, 0};
        manager->gestureItemDataList = {type};
        return manager->SpawnGestureItem();
    }

    // One stroke through world points, the stamps drawn before the finger lifts, then the
    // cool-down waited out.
    void Stroke(const std::vector<DrawAI::Point2>& points) {
        ai->OnTouchDown(Pointer({points.front().x, points.front().y}).get());
        for (auto p : points) ai->OnTouchDrag(Pointer({p.x, p.y}).get());
        world->Step();
        ai->OnTouchUp(Pointer({points.back().x, points.back().y}).get());
        world->Step(70);
    }
};

// Every sign the level's creatures carry, drawn in one stroke the ways the bot draws it first,
// is read as that sign and defeats its creature.
TEST_F(GestureDrawTest, EachCreatureSignDrawnInOneStrokeDefeatsItsCreature) {
    ASSERT_TRUE(DrawAI::GetBotDoodleSource().strokes) << "the doodle source is linked in";
    for (const char* sign : {"circle", "triangle", "zigzag", "star", "lightning"}) {
        for (uint64_t seed : {1ull, 1001ull}) {
            SCOPED_TRACE(std::string(sign) + " seed " + std::to_string(seed));
            GestureGameItem* creature = Spawn(sign);
            words.clear();
            auto strokes = DrawAI::PlaceBotDoodle(sign, {0, 0}, {2.3f, 2.3f}, true, seed);
            ASSERT_EQ(strokes.size(), 1u);
            Stroke(strokes.front());
            ASSERT_EQ(words.size(), 1u);
            EXPECT_EQ(words[0], sign);
            EXPECT_TRUE(creature->Matched());
            EXPECT_FALSE(ai->bounds.HasDrawing());
            manager->ClearSpawnedGestureItems();
        }
    }
}

TEST_F(GestureDrawTest, ADotIsNotReadAndADrawingNoCreatureCarriesIsAMiss) {
    GestureGameItem* creature = Spawn("circle");
    Stroke({{0.5f, 0.5f}});
    EXPECT_TRUE(words.empty()) << "a dot is not shown to the classifier";
    EXPECT_EQ(unread, 1);
    EXPECT_FALSE(ai->bounds.HasDrawing()) << "the dot is wiped";
    EXPECT_EQ(feedback->shownText, "Draw a bigger sign");
    EXPECT_TRUE(creature->Alive());

    Stroke(DrawAI::PlaceBotDoodle("line", {0, 0}, {2.3f, 2.3f}, true, 1).front());
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NE(words[0], "circle");
    EXPECT_TRUE(creature->Alive());
    EXPECT_EQ(feedback->shownText, "Nobody carries " + words[0]);
    EXPECT_FALSE(ai->bounds.HasDrawing());
}

}  // namespace
