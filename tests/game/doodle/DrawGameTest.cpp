// The drawing canvas and the draw-and-guess game on a small scene made here: a canvas camera
// drawing into a render texture, the brush, the board, the HUD and the packaged classifier.
// Pointer events are handed to the game's handlers directly, at world points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "game/doodle/DrawingAI.h"
#include "game/doodle/TensorModel.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ui/ButtonBase.h"
#include "tests/support/Construction.h"
#include "tests/support/DrawScene.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

// Drives the drawing game the way a player would, but without an input system: pointer events go
// straight to the touch handlers, and world steps let the stamps render and the timers run. The
// handlers stamp the canvas and grow a bounding box; lifting the finger crops the picture to that
// box and asks the classifier, whose answer comes back through an event and moves the game towards
// a win. Tests that need a known answer call the response handler themselves. The fixture builds a
// fresh scene for each test, and tests that go through several cases often rebuild it to start
// from zero attempts. Later tests put the free recogniser, the submit button and the instruction
// pages on the same scene, and the last compares the rendered capture with the generator's own.
class DrawGameTest : public ::testing::Test, protected TestSupport::DrawScene {
protected:
    Engine::LogCapture log;
    // Counts answers from the classifier only; guesses that a test passes to OnPredictionResponse
    // directly do not raise it.
    int responses = 0;

    void SetUp() override { Build("Door", true, "content"); }

    // The scene; `assets` is where the classifier finds its model.
    void Build(const std::string& target, bool withHud, const std::filesystem::path& assets) {
        // Set before the scene is built, so that the classifier looks for its model in this
        // folder. A test can pass a folder without a model to get a classifier that fails.
        Engine::Paths::SetAssetsFolder(std::filesystem::absolute(assets));
        responses = 0;
        DrawScene::Build(target, withHud);
        // Subscribed after the scene is built, since it is this scene's model that must be
        // counted.
        model->OnPredictionReponseEvent.Add(this, "count", [this](std::string, bool) { ++responses; });
    }

    void TearDown() override {
        // The world goes first, so its components are torn down while the assets folder is still
        // set.
        world.reset();
        Engine::Paths::SetAssetsFolder({});
    }

    // A stroke through world points, then a frame so the stamps are drawn.
    void Stroke(const std::vector<Engine::Vec2>& points, int id = 0) {
        // Needs at least one point. A single point gives a press and a release with no drag
        // between them, which is how the tests draw a dot.
        game->OnTouchDown(Pointer(points.front(), id).get());
        for (size_t i = 1; i < points.size(); ++i) game->OnTouchDrag(Pointer(points[i], id).get());
        game->OnTouchUp(Pointer(points.back(), id).get());
        world->Step();
    }
    // Assumes 60 frames a second. Adding 0.5 rounds to the nearest frame, so a product such as
    // 65.999 still gives 66 frames and not 65.
    void Seconds(double s) { world->Step(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(DrawGameTest, StampsAccumulateInTheCanvasPictureOnlyWhileTheGameRuns) {
    const Engine::Picture& picture = canvas->CanvasTexture()->picture();
    Stroke({{-1, 0}, {1, 0}});
    Stroke({{0, -1}, {0, 1}});
    // Pixels: 384 + 32 per world unit across, rows counted from the bottom.
    EXPECT_GT(picture.GetPixel(384 - 32, 384).r, 0.9f) << "the first stroke is still there";
    EXPECT_GT(picture.GetPixel(384, 384 + 32).r, 0.9f);
    // This pixel is world point (3, 3), which neither stroke comes near.
    EXPECT_EQ(picture.GetPixel(384 + 96, 384 + 96).r, 0.0f) << "the board stays clear elsewhere";
    canvas->EndGame();
    // Ending the game changes nothing in the picture by itself; the clear shows only once the
    // camera has rendered another frame.
    world->Step();
    const Engine::Color cleared = picture.GetPixel(384 - 32, 384);
    EXPECT_EQ(cleared.r, 0.0f) << "the camera clears again";
    // The tolerance is one step of an 8-bit channel, the rounding the stored colour may pick up.
    EXPECT_NEAR(cleared.g, BOARD.g, 1 / 255.0f);
}

TEST_F(DrawGameTest, ATapLeavesOneStampAndATwentyPixelCapture) {
    const uint64_t before = canvas->StampCount();
    game->OnTouchDown(Pointer({0.5f, 0.5f}).get());
    // The stamp is counted on the press itself, before any frame is rendered.
    EXPECT_EQ(canvas->StampCount(), before + 1);
    EXPECT_EQ(game->bounds.minVector, (DrawAI::Point2{0.5f, 0.5f}));
    EXPECT_EQ(game->bounds.maxVector, (DrawAI::Point2{0.5f, 0.5f}));
    // Renders the stamp into the canvas picture, which the crop below reads.
    world->Step();
    game->GenerateCachedTexture();
    ASSERT_NE(game->cachedTexture, nullptr);
    // The box of one point has no width, so only the margin is left: 0 x 32 + 20 = 20 pixels.
    EXPECT_EQ(game->cachedTexture->width(), 20);
    EXPECT_EQ(game->cachedTexture->height(), 20);
}

TEST_F(DrawGameTest, OnlyTheFirstFingerAndTheMouseDraw) {
    struct Case {
        int id;
        bool draws;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{0, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.id);
        // Without the reset, a box left by an earlier case would make HasDrawing true for a finger
        // that must not draw.
        game->bounds.Reset();
        const uint64_t before = canvas->StampCount();
        game->OnTouchDown(Pointer({1, 1}, c.id).get());
        game->OnTouchDrag(Pointer({2, 1}, c.id).get());
        EXPECT_EQ(canvas->StampCount() > before, c.draws);
        EXPECT_EQ(game->bounds.HasDrawing(), c.draws);
        game->OnTouchUp(Pointer({2, 1}, c.id).get());
    }
    // The handlers take the base event type, so an event that carries no pointer must be ignored,
    // not cast blindly.
    Engine::BaseEventData notAPointer(nullptr);
    const uint64_t before = canvas->StampCount();
    game->OnTouchDown(&notAPointer);
    EXPECT_EQ(canvas->StampCount(), before);
}

TEST_F(DrawGameTest, LeavingTheBoardPausesTheStrokeWhichGoesOnFromTheLastPointInside) {
    game->OnTouchDown(Pointer({0, 0.5f}).get());
    game->OnTouchDrag(Pointer({1, 0.5f}).get());
    game->OnTouchExit(Pointer({3, 0.5f}).get());
    // Taken after the exit, so the checks below count only what happens from then on.
    const uint64_t outside = canvas->StampCount();
    game->OnTouchDrag(Pointer({3, 3}).get());
    EXPECT_EQ(canvas->StampCount(), outside) << "nothing is drawn off the board";
    game->OnTouchEnter(Pointer({1, 1}).get());
    game->OnTouchDrag(Pointer({1, 1}).get());
    // The segment runs from (1, 0.5) to (1, 1). Had the stroke gone on from the exit point (3,
    // 0.5) or from (3, 3), it would be longer and leave more stamps.
    EXPECT_EQ(canvas->StampCount(), outside + 4) << "one straight segment from (1, 0.5): 2 canvas units, 4 stamps";
    EXPECT_EQ(game->bounds.maxVector, (DrawAI::Point2{1, 1})) << "the point off the board is not in the box";
}

TEST_F(DrawGameTest, TheLiftedFingerDrawsTheLastSegmentToo) {
    game->OnTouchDown(Pointer({0, 1}).get());
    game->OnTouchDrag(Pointer({1, 1}).get());
    const uint64_t before = canvas->StampCount();
    // The release is at a new point, one unit past the last drag, so the handler itself has to
    // draw that stretch and add it to the box.
    game->OnTouchUp(Pointer({2, 1}).get());
    EXPECT_EQ(canvas->StampCount(), before + 8) << "a unit is 4 canvas units: 8 stamps half a unit apart";
    EXPECT_EQ(game->bounds.maxVector, (DrawAI::Point2{2, 1}));
}

TEST_F(DrawGameTest, GuessesAtMostOnceASecondAndTheLaterGuessSeesBothStrokes) {
    Stroke({{-1, -1}, {1, -1}});
    EXPECT_EQ(responses, 1);
    Seconds(0.5);
    Stroke({{-1, 1}, {1, 1}});
    EXPECT_EQ(responses, 1) << "a stroke ending in the cool-down is not guessed";
    // Together with the 0.5 s above this passes the one-second cool-down that began with the first
    // guess.
    Seconds(0.6);
    Stroke({{-1, -1}, {-1, 1}});
    EXPECT_EQ(responses, 2);
    ASSERT_NE(game->cachedTexture, nullptr);
    // The third stroke is vertical, so alone it would give a crop only 20 pixels wide. The
    // expected 84 shows that the earlier strokes are still in the box.
    EXPECT_EQ(game->cachedTexture->width(), 2 * 32 + 20) << "the crop spans every stroke since the clear";
}

// What the game answers to a series of guesses from the classifier.
TEST_F(DrawGameTest, QuestionsUntilTheTargetAnAcceptedWordOrTheGameGivesIn) {
    struct Guess {
        const char* word;
        bool verdict;
    };
    struct Case {
        const char* name;
        std::vector<Guess> guesses;
        std::vector<std::string> acceptable;
        size_t successAt;  // index of the guess that succeeds
    };
    // Each row ends the game by a different rule: the classifier's verdict, the fourth wrong
    // guess, a repeated wrong guess, or a word from the accepted list compared without regard to
    // case.
    const Case cases[] = {
        {"the target at once", {{"Door", true}}, {}, 0},
        {"four different wrong words", {{"ant", false}, {"bee", false}, {"cat", false}, {"dog", false}}, {}, 3},
        {"the same wrong word twice", {{"ant", false}, {"ant", false}}, {}, 1},
        {"an accepted word in other letters", {{"ant", false}, {"bucket", false}}, {"BuCkEt"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, because attempts, earlier guesses and a pending success would
        // otherwise carry over.
        Build("Door", true, "content");
        game->acceptableWords = c.acceptable;
        for (size_t i = 0; i < c.guesses.size(); ++i) {
            game->OnPredictionResponse(c.guesses[i].word, c.guesses[i].verdict);
            const std::string answer = std::string("DRAW_ANSWER_ ") + c.guesses[i].word;
            if (i < c.successAt) {
                EXPECT_EQ(label->text, "ISIT " + answer) << i;
                EXPECT_FALSE(game->SuccessPending()) << i;
            } else {
                EXPECT_EQ(label->text, "BINGO " + answer) << i;
                EXPECT_TRUE(game->SuccessPending());
                EXPECT_FALSE(label->gameObject().activeSelf()) << "the success hides the label";
            }
        }
        // The guess that succeeds counts as an attempt too, so four guesses give 4.
        EXPECT_EQ(game->currentAttempts, static_cast<float>(c.guesses.size()));
        EXPECT_FALSE(game->HasWon()) << "the win waits 0.3 s";
        // 0.2 s is 12 frames, short of the 18 that 0.3 s takes; the 9 frames added below make 21,
        // just past it.
        Seconds(0.2);
        EXPECT_FALSE(game->HasWon());
        Seconds(0.15);
        EXPECT_TRUE(game->HasWon());
    }
}

TEST_F(DrawGameTest, ARecognisedDrawingAsksNoMore) {
    game->OnPredictionResponse("Door", true);
    const int before = responses;
    Stroke({{-1, 0}, {1, 0}});
    EXPECT_EQ(responses, before) << "no prediction once the classifier named the target";
}

TEST_F(DrawGameTest, WithoutAHudTheGameStillWins) {
    Build("Door", false, "content");
    // Four different wrong words make the game give in, which takes it through both the question
    // and the success paths with no label to write to.
    for (const char* w : {"ant", "bee", "cat", "dog"}) game->OnPredictionResponse(w, false);
    Seconds(0.4);
    EXPECT_TRUE(game->HasWon());
}

TEST_F(DrawGameTest, DrawingsThatCannotBeGuessedSayWhyAndGiveNoVerdict) {
    struct Case {
        const char* name;
        std::vector<std::vector<Engine::Vec2>> strokes;
        const char* logged;
    };
    // World x = 100 falls on pixel 384 + 32 x 100 = 3584, far beyond the canvas picture, although
    // the strokes themselves are accepted and have a real box.
    const Case cases[] = {
        {"an empty board", {}, "nothing is drawn since the last clear"},
        {"a single dot", {{{0.5f, 0.5f}}}, "the drawing is a single dot"},
        {"a drawing off the canvas picture", {{{100, 100}, {102, 101}}}, "the drawing lies outside the canvas picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("Door", true, "content");
        // Cleared after the build, so the message looked for must come from this case's drawing.
        log.Clear();
        for (const auto& s : c.strokes) Stroke(s);
        // With no stroke there is no release to trigger a prediction, so it is asked for directly.
        if (c.strokes.empty()) game->RaisePrediction();
        EXPECT_EQ(responses, 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Dump();
        EXPECT_EQ(game->currentAttempts, 0) << "nothing counts against the player";
    }
}

TEST_F(DrawGameTest, WithoutAModelEachDrawingCountsAndTheGameGivesIn) {
    Build("Door", true, ::testing::TempDir());  // no model in this folder
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "TensorModel")) << log.Dump();
    for (int i = 0; i < 4; ++i) {
        // Four horizontal lines at y = -1, 0, 1 and 2, one for each attempt the game allows.
        Stroke({{-1, static_cast<float>(i) - 1}, {1, static_cast<float>(i) - 1}});
        EXPECT_TRUE(log.Contains("the classifier failed")) << log.Dump();
        EXPECT_EQ(game->SuccessPending(), i == 3) << i;
        EXPECT_EQ(label->text, i < 3 ? "STUDIO_GUESS_UNAVAILABLE" : "BINGO STUDIO_GUESS_UNAVAILABLE");
        // Longer than the cool-down, so the next stroke is really sent to the classifier. After
        // the last stroke it also covers the 0.3 s wait before the win.
        Seconds(1.1);
    }
    EXPECT_TRUE(game->HasWon());
    // A failed classifier raises no response event, so the attempts above were counted by another
    // route than a guess.
    EXPECT_EQ(responses, 0);
}

TEST_F(DrawGameTest, ATargetNoRowAcceptsIsReportedWhenTheGameBegins) {
    struct Case {
        const char* target;
        Engine::LogLevel level;
        const char* logged;
    };
    for (const Case& c : {Case{"unicorn", Engine::LogLevel::warning, "no catalogue row accepts the target 'unicorn'"},
                          Case{"", Engine::LogLevel::error, "itemName is empty"}}) {
        SCOPED_TRACE(c.target);
        // Cleared before the build, not after it, because the target is checked while the scene
        // starts.
        log.Clear();
        Build(c.target, true, "content");
        EXPECT_TRUE(log.Contains(c.level, c.logged)) << log.Dump();
    }
    log.Clear();
    // The counterpart to the cases above: a target that the catalogue does accept must not bring
    // up the warning.
    Build("flower", true, "content");
    EXPECT_FALSE(log.Contains("no catalogue row")) << log.Dump();
}

// The tick saves the drawing into its slot (or not) and answers the minigame in every case.
TEST_F(DrawGameTest, TheSubmitButtonSavesTheDrawingAndAnswersTheMinigame) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool saveImage;
        bool diskFull;
        bool saved;
    };
    const fs::path data = fs::path(::testing::TempDir()) / "draw-game-saves";
    for (const Case& c : {Case{"saved", true, false, true}, Case{"not asked to save", false, false, false},
                          Case{"the disk is full", true, true, false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        Engine::Paths::SetPersistentDataFolder(data);
        // The shared store is closed here and again at the end of the case, so that none stays
        // open on a folder that the next case deletes.
        Engine::PreferenceStore::CloseShared();
        // A regular file named Textures makes it impossible to create the folder of that name, so
        // the save fails without having to fill a disk.
        if (c.diskFull) std::ofstream(data / "Textures") << "a file where the folder goes";
        Build("Door", true, "content");
        TestSupport::Construction scene(*world);
        auto* textures = Engine::GameObject::Create("Textures")->AddComponent<Data::TexturesManager>();
        auto* submit = Engine::GameObject::Create("Submit")->AddComponent<UI::ActionButton>();
        auto* answer = Engine::GameObject::Create("Answer")->AddComponent<InGame::Draw::DrawPuzzleAnswer>();
        // The references are set before scene.End() and the Step that follows, so the components
        // find them when they start.
        answer->drawGame = game;
        answer->submitButton = submit;
        answer->saveImage = c.saveImage;
        answer->imageSlot = Data::TextureSlots::door;
        answer->texturesManager = textures;
        scene.End();
        world->Step();
        EXPECT_FALSE(submit->gameObject().activeSelf()) << "hidden until the game is won";
        Stroke({{-1, -1}, {1, 1}});
        // The verdict is handed in directly, since the diagonal line above is there only to give
        // the save something to write.
        game->OnPredictionResponse("Door", true);
        Seconds(0.4);
        ASSERT_TRUE(game->HasWon());
        EXPECT_TRUE(submit->gameObject().activeSelf());
        // Drops anything logged while drawing and winning, so an error found below comes from the
        // submit.
        log.Clear();
        submit->Submit();
        // Expected in every case, a failed save included: the player must not be stuck in the
        // minigame because the disk is full.
        EXPECT_TRUE(answer->Completed());
        EXPECT_EQ(fs::is_regular_file(data / "Textures" / "door_Texture Slot"), c.saved);
        EXPECT_EQ(log.Contains(Engine::LogLevel::error, "Not enough space on device"), c.diskFull) << log.Dump();
        // The world is destroyed before the store is closed, so no component is left that could
        // still use it.
        world.reset();
        Engine::PreferenceStore::CloseShared();
    }
    Engine::Paths::SetPersistentDataFolder({});
}

// The free-drawing recogniser on the same board: every guess is a word, never a verdict, and
// after EndAI nothing is asked again.
TEST_F(DrawGameTest, TheRecogniserNamesWhatItSeesUntilItEnds) {
    TestSupport::Construction scene(*world);
    auto* ai = Engine::GameObject::Create("Recogniser")->AddComponent<DrawAI::DrawingAI>();
    // The recogniser borrows the game's canvas, model and textures, but events are sent to it
    // alone, so the game's own handlers stay out of this test.
    ai->canvasRenderer = canvas;
    ai->tensorModel = model;
    ai->renderTexture = game->renderTexture;
    ai->predictTexture = game->predictTexture;
    scene.End();
    world->Step();
    std::vector<std::string> words;
    ai->OnWordGuessed.Add(this, "words", [&](std::string w) { words.push_back(w); });
    const int zigzagClass = static_cast<int>(
        std::find(DoodleGen::ClassNames().begin(), DoodleGen::ClassNames().end(), "zigzag") - DoodleGen::ClassNames().begin());
    DoodleGen::Doodle zigzag;
    // Tries seeds from 1 up until a zigzag has exactly one stroke, because each lifted finger may
    // bring a guess and the test expects one. The doodle starts with no strokes, so at least one
    // is generated.
    for (uint64_t seed = 1; zigzag.strokes.size() != 1; ++seed) zigzag = DoodleGen::GenerateDoodle(zigzagClass, seed);
    for (const auto& s : zigzag.strokes) {
        ai->OnTouchDown(Pointer({s.front().x, s.front().y}).get());
        for (auto p : s) ai->OnTouchDrag(Pointer({p.x, p.y}).get());
        world->Step();  // the stamps are drawn at the frame's render, before the finger lifts
        ai->OnTouchUp(Pointer({s.back().x, s.back().y}).get());
    }
    world->Step();
    ASSERT_EQ(words.size(), 1u) << "one stroke, one guess";
    EXPECT_EQ(words[0], "zigzag");
    // Waits out the cool-down first, so that the silence after EndAI cannot be put down to it.
    Seconds(1.1);
    ai->EndAI(false);
    ai->OnTouchDown(Pointer({0, 0.5f}).get());
    ai->OnTouchUp(Pointer({1, 0.5f}).get());
    EXPECT_EQ(ai->drawnTexture(), nullptr) << "the prediction picture is gone";
    EXPECT_EQ(words.size(), 1u);
}

// Instruction pages and the colour selectors show one object of their list at a time.
TEST_F(DrawGameTest, InstructionsShowOnePageAndStartTheSequenceAfterTheLast) {
    TestSupport::Construction scene(*world);
    std::vector<Engine::Ref<Engine::GameObject>> pages;
    for (const char* name : {"Page 1", "Page 2"}) pages.emplace_back(Engine::GameObject::Create(name));
    auto* sequence = Engine::GameObject::Create("Sequence")->AddComponent<Halvorn::Sequences::Detail::Sequencer>();
    auto* manager = Engine::GameObject::Create("Instructions")->AddComponent<DrawAI::MultiInstructionsManager>();
    manager->instructionList = pages;
    manager->secuence = sequence;
    scene.End();
    world->Step();
    int finished = 0;
    sequence->OnSecuenceFinished.Add(this, "finished", [&] { ++finished; });
    auto shown = [&] { return std::make_pair(pages[0]->activeSelf(), pages[1]->activeSelf()); };
    EXPECT_EQ(shown(), std::make_pair(true, false));
    manager->GoNextInstruction();
    EXPECT_EQ(shown(), std::make_pair(false, true));
    // Called on the last page, this leaves the index and the visible page as they are and starts
    // the sequence, which has no steps and so finishes at once.
    manager->GoNextInstruction();
    EXPECT_EQ(manager->currentIndex, 1) << "the last page stays";
    EXPECT_EQ(finished, 1) << "the sequence (without steps) ran";

    auto* selector = Engine::GameObject::Create("Colours")->AddComponent<DrawAI::MultiColorSelector>();
    // The selector takes over the same two objects, with page 2 still showing, so selecting page 1
    // must also hide page 2. Selecting null hides both.
    selector->toSelectObjectsList = pages;
    selector->SetCurrentSelectedObject(pages[0]);
    EXPECT_EQ(shown(), std::make_pair(true, false));
    selector->SetCurrentSelectedObject(nullptr);
    EXPECT_EQ(shown(), std::make_pair(false, false));
}

// The player's strokes reach the classifier as the doodle model's training pictures did: the
// same doodles, stamped by the renderer here and by the software canvas of the generator.
TEST_F(DrawGameTest, TheCaptureIsTheOneTheModelWasTrainedOn) {
    const auto& words = DoodleGen::ClassNames();
    int pictures = 0, sameClass = 0;
    double differing = 0;
    // Every third word with two seeds each, a sample of the classes that keeps the number of
    // rendered frames down.
    for (size_t w = 0; w < words.size(); w += 3) {
        for (uint64_t seed : {11u, 12u}) {
            const DoodleGen::Doodle doodle = DoodleGen::GenerateDoodle(static_cast<int>(w), seed);
            game->Clear();
            // Renders the clear before new strokes arrive, so no ink of the previous doodle is
            // left in the picture.
            world->Step();
            for (const auto& s : doodle.strokes) {
                if (s.empty()) continue;
                std::vector<Engine::Vec2> points;
                for (auto p : s) points.push_back({p.x, p.y});
                game->OnTouchDown(Pointer(points.front()).get());
                for (size_t i = 1; i < points.size(); ++i) game->OnTouchDrag(Pointer(points[i]).get());
                game->HandleUp(canvas, Pointer(points.back()).get(), false);  // no guess, no last stamp
            }
            world->Step();
            // The game itself holds the capture textures, so it is passed as the object that
            // CaptureForPrediction fills; the result is then read from predefinedPredictTex.
            DrawAI::CapturePictures& capture = *game;
            ASSERT_EQ(DrawAI::CaptureForPrediction(canvas, game->bounds, capture, "test"), DrawAI::CaptureOutcome::captured);
            const DrawAI::InkImage trained = DoodleGen::CaptureDoodle(doodle);
            const auto pixels = game->predefinedPredictTex->picture().GetPixels();
            int diff = 0;
            // Compares where there is ink, not how strong it is. Engine pixels start at the bottom
            // row and the generator's at the top, so y = 0 is matched with row 63.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    diff += (pixels[static_cast<size_t>(63 - y) * 64 + x].r > 0) != (trained.At(x, y) > 0);
            differing += diff / 4096.0;
            std::string seen, expected;
            model->OnPredictionReponseEvent.Add(this, "seen", [&](std::string word, bool) { seen = word; });
            // The target matches no catalogue row, so the answer is the label of the best class
            // and the two pictures can be compared by word.
            model->PredictClass(&game->predefinedPredictTex->picture(), "CustomItemName");
            Engine::Picture training = Engine::Picture::Create(64, 64, Engine::PictureFormat::r8);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    training.SetPixel(x, 63 - y, {trained.At(x, y) / 255.0f, 1, 1, 1});
            // Removed before the second handler is added; otherwise the second prediction would
            // overwrite seen as well and the two words would always agree. The handlers also hold
            // references to locals of this loop pass, so neither may outlive it.
            model->OnPredictionReponseEvent.Remove(this, "seen");
            model->OnPredictionReponseEvent.Add(this, "seen", [&](std::string word, bool) { expected = word; });
            model->PredictClass(&training, "CustomItemName");
            model->OnPredictionReponseEvent.Remove(this, "seen");
            sameClass += seen == expected;
            ++pictures;
        }
    }
    std::printf("%d pictures: %.2f%% of the input pixels differ on average, %d of the same class\n", pictures,
                100 * differing / pictures, sameClass);
    // 0.005 of 4096 pixels is about 20 a picture. It limits the average, so a single doodle may
    // differ by more.
    EXPECT_LT(differing / pictures, 0.005);
    // One picture in the whole run may change class, which leaves room for a doodle so close
    // between two words that a few pixels decide it.
    EXPECT_GE(sameClass, pictures - 1);
}

}  // namespace
