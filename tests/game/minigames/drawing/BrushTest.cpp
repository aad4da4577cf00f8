// The brush and the tracing answers on a small scene made here: a brush on a canvas, a trigger
// probe, dots and an ink blot with real 2D physics on the virtual clock. Pointer events are
// handed to the brush's handlers at world points, as the drawing surface would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "game/doodle/DrawCanvas.h"
#include "game/minigames/drawing/Brush.h"
#include "game/minigames/drawing/BrushAnswers.h"
#include "game/minigames/drawing/BrushFeedback.h"
#include "game/sequences/Sequencer.h"
#include "tests/support/Construction.h"

namespace {

using namespace Engine;
using InGame::Brush;
using InGame::DottedPathAnswer;
using InGame::ConnectDots::ConnectDotsAnswer;
using InGame::FacePaint::FacePaintAnswer;

// A layer number, not a mask: the probe's filter shifts it into 1u << 9. The dots and the blot sit
// on it, so they are what the probe can report; anything on another layer goes unnoticed.
constexpr int TARGETS = 9;
// Shared by the stamp and the canvas camera's culling mask, which must agree or the camera would
// not see the stamp. Bit 30 is the highest that stays positive in a 32-bit signed int.
constexpr int BRUSH_LAYER = 30;

// Five dots on a row (A to E), an ink blot below the row and an object on another layer.
class BrushScene : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: the raw pointers below lead to objects of this
    // world, and construction, which was made from it, goes before it.
    World world;
    LogCapture log;
    Brush* brush = nullptr;
    DrawAI::DrawCanvas* canvas = nullptr;
    InGame::CollisionDetector2D* probe = nullptr;
    std::map<std::string, GameObject*> things;
    // One entry for each OnAnswerSubmitted, in order, so the tests can check both the verdicts and
    // that no further one came.
    std::vector<bool> submissions;
    // Opened in SetUp and ended in Begin. In between, a test can still add answers and set their
    // fields before anything wakes.
    std::unique_ptr<TestSupport::Construction> construction;

    void SetUp() override {
        RenderSystem::Of(world);
        construction = std::make_unique<TestSupport::Construction>(world);
        auto* camera = GameObject::Create("CanvasCamera")->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
        // StartingClearsTheCanvasPicture fills this picture with 96 * 96 colours, so the two sizes
        // must change together.
        camera->targetTexture = std::make_shared<RenderTexture>(96, 96);
        camera->cullingMask = 1 << BRUSH_LAYER;
        camera->clearFlags = CameraClearFlags::depth;
        GameObject* stamp = GameObject::Create("Stamp");
        stamp->SetLayer(BRUSH_LAYER);
        auto* mesh = stamp->AddComponent<MeshRenderer>();
        mesh->mesh = Mesh::Circle();
        mesh->sharedMaterial = std::make_shared<Material>(Color::White());
        stamp->SetActive(false);
        canvas = GameObject::Create("Board")->AddComponent<DrawAI::DrawCanvas>();
        canvas->canvasCamera = camera;
        canvas->brushObj = stamp;
        // Plain blue, so that a cleared canvas can be told from the red one that the clearing test
        // paints beforehand.
        canvas->clearTexture = std::make_shared<Texture>(Picture::Create(8, 8, PictureFormat::rgba32, Color{0, 0, 1, 1}));
        brush = GameObject::Create("Brush")->AddComponent<Brush>();
        brush->drawCanvas = canvas;

        GameObject* p = GameObject::Create("Probe");
        // Five units above the row and 3.5 above the nearest target, so the probe touches nothing
        // until a stroke brings it down.
        p->transform().SetPosition({0, 5, 0});
        auto* body = p->AddComponent<Rigidbody2D>();
        // Without gravity the probe stays where it was put, and without sleep it goes on being
        // simulated while it rests there.
        body->gravityScale = 0;
        body->allowSleep = false;
        auto* tip = p->AddComponent<CircleCollider2D>();
        // The tip meets a target when their centres are closer than 0.1 + 0.3 = 0.4. Neighbouring
        // dots are 1 apart, so even halfway between two, 0.5 from each, it touches neither.
        tip->radius = 0.1f;
        tip->isTrigger = true;
        probe = p->AddComponent<InGame::CollisionDetector2D>();
        probe->useLayerFilter = true;
        probe->filterLayers = 1u << TARGETS;

        const char* names[] = {"A", "B", "C", "D", "E"};
        // The x positions run -2, -1, 0, 1, 2 for A to E, all at y = 0.
        for (int i = 0; i < 5; ++i) Target(names[i], {-2.0f + i, 0}, TARGETS);
        // Low enough that strokes along the row miss it. The straight way from here to A passes B
        // at a distance of 0.6, more than the 0.4 needed to touch, so the detour adds no dot by
        // accident.
        Target("Blot", {0, -1.5f}, TARGETS);
        // Same shape as a dot but on layer 0, which the probe's filter leaves out.
        Target("Elsewhere", {0, 1.5f}, 0);
    }

    // Makes a trigger disc and files it under its name for At and Answer. A repeated name would
    // replace the earlier entry in things, though both objects would stay in the world.
    GameObject* Target(const std::string& name, Vec2 at, int layer) {
        GameObject* g = GameObject::Create(name);
        g->SetLayer(layer);
        g->transform().SetPosition({at.x, at.y, 0});
        auto* c = g->AddComponent<CircleCollider2D>();
        c->radius = 0.3f;
        c->isTrigger = true;
        // Starts dark, so a lit child later on can only be the work of the feedback, which finds
        // its dots through the answer.
        GameObject::Create("Lit", &g->transform())->SetActive(false);
        things[name] = g;
        return g;
    }

    // Call this before Begin, while the construction is still open, so that the answer wakes with
    // its detector, brush and path already set. A must offer the fields filled in here;
    // ConnectDotsAnswer and FacePaintAnswer both do.
    template <class A>
    A* Answer(bool intermittent, int maxWrong, const std::string& dots = "ABCDE") {
        auto* answer = GameObject::Create("Answer")->AddComponent<A>();
        // Each letter must name a target made in SetUp: looking up an unknown one in the map adds
        // a null entry and puts that null on the path.
        for (char d : dots) answer->dottedPath.push_back(things[std::string(1, d)]);
        answer->detector = probe;
        answer->brush = brush;
        answer->intermittentConnect = intermittent;
        answer->maxWrongCount = maxWrong;
        // Completed() is read at the moment of submission, so an answer that empties its lists or
        // starts afresh afterwards does not alter what was recorded.
        answer->OnAnswerSubmitted.Add(this, "record", [this](InGame::PuzzleAnswer* a) { submissions.push_back(a->Completed()); });
        return answer;
    }

    // Wakes the scene and runs its first frame.
    void Begin() {
        construction->End();
        world.Step();
    }

    // The id picks the device as the tests use it: 0 is the first finger, 1 a second one, -1 the
    // left mouse button. The event position holds world x and y directly. The caller owns the
    // event; in Pointer(at).get() it lives only until the handler returns.
    static std::unique_ptr<PointerEventData> Pointer(Vec3 at, int id = 0) {
        auto e = std::make_unique<PointerEventData>(nullptr);
        e->pointerId = id;
        e->position = {at.x, at.y};
        return e;
    }
    Vec3 At(const std::string& name) { return things[name]->transform().position(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // A stroke through the named places (a name, or '~' for the point below the blot's row),
    // each held a few frames so the probe meets it, released over the surface.
    void Stroke(const std::vector<std::string>& through, bool release = true) {
        // The first place is a press and the later ones are drags, so a stroke through a single
        // name is a press and a release with no drag at all.
        bool first = true;
        for (const std::string& name : through) {
            Vec3 at = At(name);
            if (first) brush->OnTouchDown(Pointer(at).get());
            else brush->OnTouchDrag(Pointer(at).get());
            first = false;
            Frames(4);
        }
        // With release false the stroke stays open for the test to end in its own way. The list
        // must not be empty, as back() is read here.
        if (release) brush->OnTouchUp(Pointer(At(through.back())).get());
        Frames(1);
    }
};

// ---- the brush ----------------------------------------------------------------------------

TEST_F(BrushScene, AStrokeStampsTheCanvasAndOpensAndFinishesOnce) {
    int started = 0, finished = 0;
    Begin();
    brush->OnStartDrawing.Add(this, "s", [&] { ++started; });
    brush->OnFinishDrawing.Add(this, "f", [&] { ++finished; });
    // Counted after Begin, so whatever start-up did to the canvas does not enter the comparison.
    const uint64_t before = canvas->StampCount();
    brush->OnTouchDown(Pointer({0, 0, 0}).get());
    EXPECT_EQ(canvas->StampCount(), before + 1) << "one stamp where the press lands";
    EXPECT_TRUE(brush->IsDrawing());
    EXPECT_EQ(started, 1);
    brush->OnTouchDrag(Pointer({1.2f, 0, 0}).get());
    EXPECT_GT(canvas->StampCount(), before + 1) << "the segment is stamped";
    EXPECT_EQ(brush->DrawPos(), (Vec3{1.2f, 0, 0}));
    brush->OnTouchUp(Pointer({1.2f, 0, 0}).get());
    EXPECT_FALSE(brush->IsDrawing());
    EXPECT_EQ(finished, 1);
    brush->OnTouchUp(Pointer({1.2f, 0, 0}).get());
    EXPECT_EQ(finished, 1) << "a release without a stroke finishes nothing";
    EXPECT_TRUE(log.Contains("Touch"));
}

TEST_F(BrushScene, OnlyTheFirstFingerAndMiceDrawAndAnInactiveBrushIgnoresEverything) {
    Begin();
    int started = 0;
    brush->OnStartDrawing.Add(this, "s", [&] { ++started; });
    brush->OnTouchDown(Pointer({0, 0, 0}, 1).get());
    EXPECT_FALSE(brush->IsDrawing()) << "a second finger";
    // The handlers take the base event type, so they have to check for a pointer event before
    // reading an id or a position.
    BaseEventData notAPointer(nullptr);
    brush->OnTouchDown(&notAPointer);
    EXPECT_FALSE(brush->IsDrawing()) << "an event that is not a pointer's";
    brush->OnTouchDown(Pointer({0, 0, 0}, -1).get());
    EXPECT_TRUE(brush->IsDrawing()) << "the left mouse button";
    // Closes the mouse's stroke; otherwise IsDrawing would still be true when the inactive brush
    // is checked below.
    brush->OnTouchUp(Pointer({0, 0, 0}, -1).get());

    brush->SetBrushActive(false);
    const uint64_t stamps = canvas->StampCount();
    brush->OnTouchDown(Pointer({0, 0, 0}).get());
    brush->OnTouchDrag(Pointer({1, 0, 0}).get());
    EXPECT_FALSE(brush->IsDrawing());
    EXPECT_EQ(canvas->StampCount(), stamps);
    // The mouse press is the one start: neither the refused finger, the plain event nor the
    // inactive brush raised another.
    EXPECT_EQ(started, 1);
}

TEST_F(BrushScene, LeavingTheSurfaceStopsDrawingAndComingBackGoesOnFromTheLastPoint) {
    Begin();
    brush->OnTouchDown(Pointer({0, 0, 0}).get());
    brush->OnTouchExit(Pointer({3, 0, 0}).get());
    const uint64_t stamps = canvas->StampCount();
    brush->OnTouchDrag(Pointer({4, 0, 0}).get());
    EXPECT_EQ(canvas->StampCount(), stamps) << "a line outside the drawing area draws nothing";
    // Neither the exit at x = 3 nor the drag to x = 4 moved the tip, so the line after re-entry is
    // drawn from 0 to 1 and not back from outside.
    EXPECT_EQ(brush->DrawPos(), (Vec3{0, 0, 0}));
    brush->OnTouchEnter(Pointer({1, 0, 0}).get());
    brush->OnTouchDrag(Pointer({1, 0, 0}).get());
    EXPECT_GT(canvas->StampCount(), stamps);
    EXPECT_EQ(brush->DrawPos(), (Vec3{1, 0, 0}));
}

TEST_F(BrushScene, AStrokeBegunOutsideTheSurfaceDrawsAndDecidesNothing) {
    auto* answer = Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    const uint64_t stamps = canvas->StampCount();
    // The press landed elsewhere; the finger slides onto the surface and lifts there.
    brush->OnTouchEnter(Pointer(At("A")).get());
    brush->OnTouchDrag(Pointer(At("C")).get());
    // Time for physics to report a touch, so that a count of 0 means the dots were ignored and not
    // merely met too late.
    Frames(4);
    brush->OnTouchUp(Pointer(At("C")).get());
    Frames(1);
    EXPECT_EQ(canvas->StampCount(), stamps);
    EXPECT_TRUE(submissions.empty());
    EXPECT_EQ(answer->CorrectCount(), 0);
}

TEST_F(BrushScene, StartingClearsTheCanvasPicture) {
    // Painted before Begin because the clearing happens when the canvas starts; red afterwards
    // would have stayed.
    canvas->canvasCamera->targetTexture->picture().SetPixels(
        std::vector<Color>(96 * 96, Color{1, 0, 0, 1}));
    Begin();
    const Color c = canvas->canvasCamera->targetTexture->picture().GetPixels()[0];
    EXPECT_FLOAT_EQ(c.r, 0);
    EXPECT_FLOAT_EQ(c.b, 1);
}

// ---- connect the dots ---------------------------------------------------------------------

struct DotsCase {
    // Also becomes the last part of the generated test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    bool intermittent;
    int maxWrong;
    // The outer list holds strokes, each inner list the places one stroke passes.
    std::vector<std::vector<std::string>> strokes;
    std::vector<bool> submitted;  // what the answer submitted, in order
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of DotsCase. Without
// it a failure would print the case as raw bytes.
void PrintTo(const DotsCase& c, std::ostream* os) { *os << c.name; }

// BrushScene is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ConnectDotsCases : public BrushScene, public ::testing::WithParamInterface<DotsCase> {};

// Compares the whole list, so a case also fails on a submission too many. An intermittent stroke
// that leaves dots missing must add nothing, while the same stroke otherwise adds false.
TEST_P(ConnectDotsCases, DecidesOnRelease) {
    const DotsCase& c = GetParam();
    Answer<ConnectDotsAnswer>(c.intermittent, c.maxWrong);
    Begin();
    for (const auto& stroke : c.strokes) Stroke(stroke);
    EXPECT_EQ(submissions, c.submitted);
}

// Two cases traced: in AFailureStartsAfresh the blot makes 1 wrong against a limit of 0, which
// submits false and drops A and B; C, D and E are then 3 of 5, and as strokes may be continued
// nothing more is submitted. In the retry case the second stroke begins on C, where the probe
// already rests, so C must count without the probe newly entering it.
INSTANTIATE_TEST_SUITE_P(
    Strokes, ConnectDotsCases,
    ::testing::Values(
        DotsCase{"EveryDotInOneStroke", false, 0, {{"A", "B", "C", "D", "E"}}, {true}},
        DotsCase{"HalfThenTheRestWhenIntermittent", true, 0, {{"A", "B"}, {"C", "D", "E"}}, {true}},
        DotsCase{"HalfIsAFailureOtherwise", false, 0, {{"A", "B"}}, {false}},
        DotsCase{"OneWrongTooManyFailsWithEveryDot", false, 0, {{"Blot", "A", "B", "C", "D", "E"}}, {false}},
        DotsCase{"AWrongObjectWithinTheLimitIsForgiven", false, 1, {{"Blot", "A", "B", "C", "D", "E"}}, {true}},
        DotsCase{"DotsOutOfOrderCountTheSame", false, 0, {{"E", "C", "D", "A", "B"}}, {true}},
        DotsCase{"ObjectsTheProbeDoesNotWatchAreNothing", false, 0, {{"Elsewhere", "A", "B", "C", "D", "E"}}, {true}},
        DotsCase{"AStrokeOfOnePointIsAFailure", false, 0, {{"C"}}, {false}},
        DotsCase{"OnePointStrokesAddUpWhenIntermittent", true, 0, {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}, {true}},
        DotsCase{"AFailureStartsAfresh", true, 0, {{"A", "B", "Blot"}, {"C", "D", "E"}}, {false}},
        DotsCase{"ARetryFromTheDotTheLastStrokeEndedOnCountsIt", false, 0,
                 {{"A", "B", "C"}, {"C", "B", "A", "D", "E"}}, {false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrushScene, AQuickFingerCollectsEveryDotItPassesBetweenTwoSteps) {
    auto* answer = Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    // From A to E in one frame, over B, C and D, and lifted in the next.
    brush->OnTouchDown(Pointer(At("A")).get());
    // Lets the probe arrive at A first, so that the next frame's move is the 4 units from A to E
    // and not one from its starting place above the row.
    Frames(1);
    brush->OnTouchDrag(Pointer(At("E")).get());
    Frames(1);
    // B, C and D lie between the two positions the probe is given, so a check at the end points
    // alone would find 2 dots, not 5.
    EXPECT_EQ(answer->CorrectCount(), 5);
    brush->OnTouchUp(Pointer(At("E")).get());
    // No frame runs after the release: the verdict is submitted from within OnTouchUp.
    EXPECT_EQ(submissions, std::vector<bool>{true});
}

TEST_F(BrushScene, TheSameDotTwiceCountsOnce) {
    // Intermittent, so the release leaves the count to be read. Otherwise 2 of 5 would be
    // submitted as a failure and the lists emptied.
    auto* answer = Answer<ConnectDotsAnswer>(true, 0);
    Begin();
    Stroke({"A", "B", "A", "B", "A"});
    EXPECT_EQ(answer->CorrectCount(), 2);
    EXPECT_TRUE(submissions.empty());
}

TEST_F(BrushScene, AReleaseOutsideTheSurfaceDecidesNothingUntilTheNextReleaseOverIt) {
    Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    Stroke({"A", "B", "C"}, false);
    brush->OnTouchExit(Pointer(At("C")).get());
    brush->OnTouchUp(Pointer({9, 0, 0}).get());
    Frames(2);
    EXPECT_TRUE(submissions.empty()) << "the stroke stays open";
    EXPECT_TRUE(brush->IsDrawing());
    // A new press goes on collecting into the same lists; its release decides.
    brush->OnTouchDown(Pointer(At("D")).get());
    Frames(4);
    brush->OnTouchDrag(Pointer(At("E")).get());
    Frames(4);
    brush->OnTouchUp(Pointer(At("E")).get());
    EXPECT_EQ(submissions, std::vector<bool>{true});
}

TEST_F(BrushScene, TheProbeFollowsTheTipOnlyWhileAStrokeIsOpen) {
    Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    // About 0.71 from the nearest dots, beyond the reach of 0.4, so only the following is tested
    // here and no dot is collected.
    brush->OnTouchDown(Pointer({0.5f, 0.5f, 0}).get());
    Frames(1);
    EXPECT_EQ(probe->transform().position(), (Vec3{0.5f, 0.5f, 0}));
    brush->OnTouchUp(Pointer({0.5f, 0.5f, 0}).get());
    // Moves the recorded tip by hand with no stroke open. The probe must stay at the old point and
    // not go to (2, 2).
    brush->lastRecordedPos = {2, 2, 0};
    Frames(1);
    EXPECT_EQ(probe->transform().position(), (Vec3{0.5f, 0.5f, 0}));
}

TEST_F(BrushScene, ADisabledAnswerWatchesNothingAndWatchesAgainWhenEnabled) {
    auto* answer = Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    answer->SetEnabled(false);
    // If the answer were still listening, 2 of 5 would be submitted as false at this release.
    Stroke({"A", "B"});
    EXPECT_TRUE(submissions.empty());
    answer->SetEnabled(true);
    Stroke({"A", "B", "C", "D", "E"});
    EXPECT_EQ(submissions, std::vector<bool>{true});
}

TEST_F(BrushScene, AShapeDoneJudgesNoMoreStrokes) {
    auto* answer = Answer<ConnectDotsAnswer>(false, 0);
    Begin();
    Stroke({"A", "B", "C", "D", "E"});
    Stroke({"A", "B"});
    EXPECT_EQ(submissions, std::vector<bool>{true});
    // The lists were emptied after the success, and the second stroke's A and B were not collected
    // into them.
    EXPECT_EQ(answer->CorrectCount(), 0);
}

// ---- face paint ---------------------------------------------------------------------------

class FacePaintTest : public BrushScene {
protected:
    FacePaintAnswer* answer = nullptr;
    GameObject* button = nullptr;
    int sequences = 0;

    // Ends with Begin, so the scene is awake when this returns; further objects or fields that
    // must be ready at waking belong before that call.
    void Make(bool intermittent, int maxWrong) {
        answer = Answer<FacePaintAnswer>(intermittent, maxWrong);
        button = GameObject::Create("Finish");
        button->SetActive(false);
        // Given no steps, so it can finish within the frames that Stroke runs, and the tests need
        // not wait for it.
        auto* sequence = GameObject::Create("Closing")->AddComponent<Halvorn::Sequences::Detail::Sequencer>();
        sequence->OnSecuenceFinished.Add(this, "seq", [this] { ++sequences; });
        answer->endSequenceButton = button;
        answer->sequence = sequence;
        Begin();
    }
};

TEST_F(FacePaintTest, EveryDotUnlocksTheButtonAndTheSequenceAndTheButtonSubmitsOnce) {
    Make(false, 0);
    answer->EndSubmit();
    EXPECT_TRUE(submissions.empty()) << "nothing to submit before the face is painted";
    Stroke({"A", "B", "C", "D", "E"});
    EXPECT_TRUE(answer->canSubmit);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_EQ(sequences, 1);
    EXPECT_TRUE(submissions.empty()) << "the button submits, not the stroke";
    answer->EndSubmit();
    answer->EndSubmit();
    EXPECT_EQ(submissions, std::vector<bool>{true});
}

TEST_F(FacePaintTest, PaintingPastTheWrongLimitUnlocksTheFinishToo) {
    Make(false, 0);
    // One dot and 1 wrong against a limit of 0. Connect the dots submits false for passing the
    // limit; here the finish is unlocked and nothing is submitted yet.
    Stroke({"A", "Blot"});
    EXPECT_TRUE(answer->canSubmit);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(submissions.empty());
}

TEST_F(FacePaintTest, AShortStrokeIsAFailureUnlessItMayBeContinued) {
    Make(false, 0);
    // Unlike the stroke over the blot, this one has 2 of 5 dots and nothing wrong, so neither way
    // to the finish is met and the release is judged a failure.
    Stroke({"A", "B"});
    EXPECT_EQ(submissions, std::vector<bool>{false});
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(answer->CorrectCount(), 0) << "the lists are emptied";
}

TEST_F(FacePaintTest, IntermittentStrokesAddUpToTheFinish) {
    Make(true, 0);
    Stroke({"A", "B"});
    EXPECT_FALSE(answer->canSubmit);
    EXPECT_TRUE(submissions.empty());
    // The 2 dots kept from the first stroke and these 3 make the five that unlock the finish.
    Stroke({"C", "D", "E"});
    EXPECT_TRUE(answer->canSubmit);
}

TEST_F(FacePaintTest, StrokesAfterTheUnlockAreNotHeldAgainstThePaintedFace) {
    Make(false, 0);
    Stroke({"A", "B", "C", "D", "E"});
    // Before the unlock a one-dot stroke would submit false. Now it must neither do that nor play
    // the sequence again, and the face must still be submitted as right.
    Stroke({"A"});
    EXPECT_TRUE(submissions.empty());
    EXPECT_EQ(sequences, 1);
    answer->EndSubmit();
    EXPECT_EQ(submissions, std::vector<bool>{true});
}

// ---- feedback -----------------------------------------------------------------------------

TEST_F(BrushScene, DotsLightUpGoDarkAfterAWrongStrokeAndStayLitOnceTheShapeIsDone) {
    auto* answer = Answer<ConnectDotsAnswer>(false, 0);
    auto* feedback = GameObject::Create("Feedback")->AddComponent<InGame::BrushFeedback>();
    feedback->answers.push_back(answer);
    feedback->brush = brush;
    Begin();
    // Looks the child up by name below the dot, so it depends on Target calling it Lit.
    auto lit = [&](const char* dot) { return things[dot]->transform().Find("Lit")->gameObject().activeSelf(); };
    // Left open so that the lights are seen during the stroke, before any verdict.
    Stroke({"A", "B"}, false);
    EXPECT_TRUE(lit("A"));
    EXPECT_TRUE(lit("B"));
    EXPECT_FALSE(lit("C"));
    brush->OnTouchUp(Pointer(At("B")).get());
    EXPECT_FALSE(lit("A")) << "a stroke judged wrong leaves the dots dark";
    Stroke({"A", "B", "C", "D", "E"});
    // Checked after the release: a right verdict empties the answer's lists too, but unlike a
    // wrong one it must not put the lights out.
    EXPECT_TRUE(lit("A"));
    EXPECT_TRUE(lit("E"));
}

}  // namespace
