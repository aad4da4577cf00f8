// Detectors, trigger answers, cannon, pins, spawners, proximity character and sockets, on the
// virtual clock; contacts come from the real physics engines where the physics matters, and
// straight through the detector's contact hooks where only the detector's rules do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "game/minigames/tap/Cannon.h"
#include "game/minigames/tap/CollisionDetectors.h"
#include "game/minigames/tap/PinPull.h"
#include "game/minigames/tap/PopcornAnswer.h"
#include "game/minigames/tap/Spawners.h"
#include "game/minigames/tap/TriggerPuzzleAnswers.h"

using namespace InGame;
using namespace Engine;

namespace {

// Google Test builds a fresh fixture for each test, so no objects, warnings or counters carry over
// from one test to the next.
class ContactTest : public ::testing::Test {
protected:
    World world;
    LogCapture capture;
    // The console is silenced for the length of a test and TearDown turns it back on, so a derived
    // fixture that overrides SetUp has to call this one. Log lines are still checked, through the
    // capture.
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    GameObject* Obj(const std::string& name, int layer = 0) {
        auto* g = GameObject::Create(name);
        g->SetLayer(layer);
        return g;
    }
    // Builds the value for both enter and exit hooks. An object without a 2D collider still makes
    // a usable report, since the detector rules tested here go by the object, not the collider.
    static Trigger2D Enter2D(GameObject* other) {
        return {other ? other->GetComponent<Collider2D>() : nullptr, nullptr, other};
    }
    // Leaves both leading pointers null on purpose: the 3D tests that use it only need the object
    // that came in.
    static Trigger Enter3D(GameObject* other) { return {nullptr, nullptr, other}; }
};

// ---- detectors --------------------------------------------------------------------------------

TEST_F(ContactTest, DetectorKeepsOneEntryPerObjectThroughTheRealTrigger) {
    auto* zone = Obj("zone");
    auto* box = zone->AddComponent<BoxCollider2D>();
    // Centred on the origin, the zone covers y from -0.5 to 0.5.
    box->size = {4, 1};
    box->isTrigger = true;
    auto* detector = zone->AddComponent<CollisionDetector2D>();
    int triggered = 0, exited = 0;
    detector->OnTriggered.Add(this, "t", [&](std::shared_ptr<TriggeredInfoObject2D> info) {
        ++triggered;
        // The exit event belongs to the entry, not to the detector, so it is subscribed anew
        // inside the enter handler for the entry just made.
        info->OnTriggerExited.Add(this, "x", [&](std::shared_ptr<TriggeredInfoObject2D>) { ++exited; });
    });
    // A falling body with two colliders crosses the zone: one entry, one warning each way.
    auto* rock = Obj("rock");
    rock->transform().SetPosition({0, 4});
    rock->AddComponent<Rigidbody2D>();
    rock->AddComponent<CircleCollider2D>()->radius = 0.3f;
    rock->AddComponent<BoxCollider2D>()->size = {0.2f, 2.0f};
    // With gravity of 9.81 the rock falls about 4 units in 0.9 seconds, from y = 4 to nearly 0.
    // Its tall box reaches the zone after some 0.71 seconds and its circle after some 0.81, so
    // both overlap by now and the second report has met the entry of the first.
    world.StepSeconds(0.9);
    // A hard assert, because the next two lines index the list.
    ASSERT_EQ(detector->CurrentTriggers.size(), 1u);
    EXPECT_EQ(detector->CurrentTriggers[0]->other.Get(), rock);
    EXPECT_EQ(detector->CurrentTriggers[0]->actor.Get(), zone);
    // Long enough for both colliders to drop out below. The first exit closes the entry; the
    // second finds none and gives the exit warning checked at the end.
    world.StepSeconds(2);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(exited, 1);
    EXPECT_TRUE(detector->CurrentTriggers.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "Detecting a trigger that has already triggered")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "Exiting an undetected or already exiting trigger")) << capture.Dump();
}

TEST_F(ContactTest, DetectorRulesOnEntryAndExit) {
    auto* detector = Obj("zone")->AddComponent<CollisionDetector2D>();
    auto* onLayer0 = Obj("a", 0);
    auto* onLayer3 = Obj("b", 3);
    // Only the switch is set; the mask keeps its default, which lets layer 0 in and keeps layer 3
    // out.
    detector->useLayerFilter = true;
    std::vector<std::string> order;
    detector->OnTriggered.Add(this, "t", [&](std::shared_ptr<TriggeredInfoObject2D> info) {
        order.push_back("event");
        info->OnTriggerExited.Add(this, "x", [&, detector](std::shared_ptr<TriggeredInfoObject2D> i) {
            // Records the state as an exit handler sees it: the flag is already off while the
            // entry is still in the list. Handlers may rely on that order, so removing the entry
            // before raising the event would break this test.
            order.push_back(std::string("exit flag ") + (i->IsTriggering ? "on" : "off") + " listed " +
                            std::to_string(detector->CurrentTriggers.size()));
        });
    });
    detector->OnTriggerEnterActions.AddListener(this, "a", [&] { order.push_back("actions"); });

    detector->OnTriggerEnter2D(Enter2D(onLayer3));
    // Without the filter, an exit for an object that was never listed logs a warning. The zero
    // count below therefore shows that the filter applies to exits as well as to entries.
    detector->OnTriggerExit2D(Enter2D(onLayer3));
    EXPECT_TRUE(detector->CurrentTriggers.empty()) << "layer 3 is outside the default filter";
    EXPECT_EQ(capture.Count(LogLevel::warning), 0u) << "filtered reports are silent\n" << capture.Dump();

    detector->OnTriggerEnter2D(Enter2D(onLayer0));
    // Keeps the entry at hand after the detector drops it, so its flag can be read and a second
    // exit forced on it.
    auto entry = detector->CurrentTriggers.at(0);
    detector->OnTriggerExit2D(Enter2D(onLayer0));
    EXPECT_EQ(order, (std::vector<std::string>{"event", "actions", "exit flag off listed 1"}));
    EXPECT_TRUE(detector->CurrentTriggers.empty());
    EXPECT_FALSE(entry->IsTriggering);

    // The entry has already ended, so forcing it out again must only warn. The recorded order was
    // compared before this call and is not looked at again.
    detector->ForceExitTrigger(entry);
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "Exiting an undetected or already exiting trigger"));

    // Collisions follow the same rules with their own texts; the 3D detector is the same.
    auto* d3 = Obj("zone3")->AddComponent<CollisionDetector>();
    Collision c;
    // Layer 3 is accepted here because this detector's layer filter was not switched on.
    c.gameObject = onLayer3;
    d3->OnCollisionEnter(c);
    d3->OnCollisionEnter(c);
    EXPECT_EQ(d3->CurrentCollisions.size(), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "Detecting a collider that has already collided"));
    d3->OnCollisionExit(c);
    d3->OnCollisionExit(c);
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "Exiting an undetected or already exited collision"));
    // A mask holds one bit per layer: 1u << 3 is 8 and matches layer 3, while 1u holds only the
    // bit of layer 0.
    EXPECT_TRUE(LayerUtility::IsInLayerMask(*onLayer3, 1u << 3));
    EXPECT_FALSE(LayerUtility::IsInLayerMask(*onLayer3, 1u));
}

// ---- trigger puzzle answers -------------------------------------------------------------------

class TriggerAnswerTest : public ContactTest {
protected:
    CollisionDetector2D* detector = nullptr;
    TriggerPuzzleAnswer2D* answer = nullptr;
    GameObject* valid = nullptr;
    GameObject* wrong = nullptr;
    // Holds the result of Completed() at the moment of each submission, in order, so false stands
    // for a wrong answer and true for a right one.
    std::vector<bool> submissions;

    // Makes a goal zone, two objects and an answer that accepts only one of them. Call it before
    // raising contacts: the fields are set first, and the closing step lets the answer start up
    // and subscribe to the detector.
    void Build(bool maintained, float duration = 0) {
        detector = Obj("goal")->AddComponent<CollisionDetector2D>();
        valid = Obj("key", 2);
        // On the same layer as the valid object, so the layer mask lets both through and only the
        // target list tells them apart.
        wrong = Obj("sock", 2);
        answer = Obj("answer")->AddComponent<TriggerPuzzleAnswer2D>();
        answer->detector = detector;
        answer->validTargets = {valid};
        answer->targetsLayers = 1u << 2;
        answer->mantainedTrigger = maintained;
        answer->mantainDuration = duration;
        answer->OnAnswerSubmitted.Add(this, "s", [&](PuzzleAnswer* a) { submissions.push_back(a->Completed()); });
        world.Step();
    }
};

TEST_F(TriggerAnswerTest, InstantModeJudgesTheFirstJudgedEntryOnly) {
    Build(false);
    detector->OnTriggerEnter2D(Enter2D(wrong));
    detector->OnTriggerEnter2D(Enter2D(valid));
    // The object has to leave first. Entering again while still listed would be dropped by the
    // detector as a duplicate and would never reach the answer.
    detector->OnTriggerExit2D(Enter2D(wrong));
    detector->OnTriggerEnter2D(Enter2D(wrong));
    EXPECT_EQ(submissions, (std::vector<bool>{false, true})) << "after the valid target nothing more is judged";
    auto* outsider = Obj("bird", 7);
    answer->validTargets.push_back(outsider);
    detector->OnTriggerEnter2D(Enter2D(outsider));
    EXPECT_EQ(submissions.size(), 2u);
}

TEST_F(TriggerAnswerTest, MaintainedModeCountsAgainFromZeroAfterLeaving) {
    Build(true, 2);
    detector->OnTriggerEnter2D(Enter2D(valid));
    // 1.5 of the 2 seconds needed, which is the 0.75 expected further down.
    world.StepSeconds(1.5);
    detector->OnTriggerEnter2D(Enter2D(wrong));
    EXPECT_TRUE(submissions.empty()) << "a wrong object is ignored while the target is held";
    detector->OnTriggerExit2D(Enter2D(valid));
    // Progress is neither advanced nor cleared while the target is away; it stays at 0.75 until
    // the next entry resets it.
    world.StepSeconds(1);
    EXPECT_NEAR(answer->NormalizedProgress(), 0.75f, 0.02f);
    detector->OnTriggerEnter2D(Enter2D(valid));
    // A fresh count stands at 1.9 / 2 = 0.95 here. Had it resumed from 1.5 seconds, it would have
    // completed after another 0.5 and submitted already. The next 0.2 seconds carry it past 2.
    world.StepSeconds(1.9);
    EXPECT_TRUE(submissions.empty());
    EXPECT_LT(answer->NormalizedProgress(), 0.99f);
    world.StepSeconds(0.2);
    EXPECT_EQ(submissions, (std::vector<bool>{true}));
    world.StepSeconds(1);
    EXPECT_EQ(submissions.size(), 1u) << "the progress stops once completed";
}

TEST_F(TriggerAnswerTest, CollisionsAreJudgedTooWhenAsked) {
    detector = Obj("goal")->AddComponent<CollisionDetector2D>();
    valid = Obj("key", 2);
    // Both passes share one detector and one key but make their own answer, so each pass has to
    // clean up after itself.
    for (bool maintained : {false, true}) {
        SCOPED_TRACE(maintained);
        submissions.clear();
        auto* a = Obj("answer")->AddComponent<TriggerPuzzleAnswer2D>();
        a->detector = detector;
        a->validTargets = {valid};
        a->targetsLayers = 1u << 2;
        a->alsoDetectCollisions = true;
        a->mantainedTrigger = maintained;
        // Matters only in the maintained pass. No time passes between the entry and the checks, so
        // the one-second hold cannot complete and the trigger submits nothing there.
        a->mantainDuration = 1;
        a->OnAnswerSubmitted.Add(this, "s", [&](PuzzleAnswer* p) { submissions.push_back(p->Completed()); });
        world.Step();
        detector->OnTriggerEnter2D(Enter2D(valid));
        Collision2D c;
        c.gameObject = valid;
        detector->OnCollisionEnter2D(c);
        if (!maintained) {
            // One submission from the trigger and one from the collision: a right answer by
            // trigger does not stop the collision from being judged.
            EXPECT_EQ(submissions, (std::vector<bool>{true, true}));
        } else {
            EXPECT_EQ(submissions, (std::vector<bool>{false}));
            EXPECT_TRUE(capture.Contains(LogLevel::error, "TODO: Mantained trigger not implemented for collisions"));
        }
        // Empties the detector's lists. Left in place, the key would count as a duplicate in the
        // next pass and raise no event.
        detector->OnTriggerExit2D(Enter2D(valid));
        detector->OnCollisionExit2D(c);
        // Removes this pass's answer, which would otherwise still listen to the shared detector
        // and add its own submissions to the next pass.
        world.Destroy(&a->gameObject());
        world.Step();
    }
}

TEST_F(TriggerAnswerTest, RightActionsEndTheTriggerSubscriptionWhenAsked) {
    Build(false);
    // Checked first so that the zero below means the subscription was removed, not that it was
    // never made.
    EXPECT_EQ(detector->OnTriggered.Count(), 1u);
    answer->PlayRightActions();
    EXPECT_EQ(detector->OnTriggered.Count(), 0u);
}

// ---- cannon -----------------------------------------------------------------------------------

class CannonTest : public ContactTest {
protected:
    CannonObject* cannon = nullptr;
    CannonAnswer* answer = nullptr;
    GameObject* target = nullptr;
    GameObject* wall = nullptr;
    std::vector<bool> submissions;

    void SetUp() override {
        ContactTest::SetUp();
        // Without gravity a bullet keeps its speed and flies straight, which makes the flight
        // times below simple to work out.
        world.Subsystem<PhysicsWorld3D>().SetGravity({0, 0, 0});
        auto* bulletTemplate = Obj("bullet");
        bulletTemplate->AddComponent<Rigidbody>();
        bulletTemplate->AddComponent<SphereCollider>()->radius = 0.2f;
        bulletTemplate->AddComponent<CollisionDetector>();
        bulletTemplate->AddComponent<CannonBulletObject>();
        bulletTemplate->transform().SetPosition({100, 100, 100});  // a live original, out of the way
        target = Obj("target");
        target->transform().SetPosition({0, 10, 0});
        target->AddComponent<BoxCollider>()->size = {2, 1, 2};
        wall = Obj("wall");
        wall->transform().SetPosition({6, 10, 0});
        wall->AddComponent<BoxCollider>()->size = {2, 1, 2};
        auto* aim = Obj("aim");
        aim->transform().SetPosition({0, 1, 0});
        ConstructionScope scope(world);  // aimed before it wakes, as in a scene file
        auto* c = Obj("cannon");
        cannon = c->AddComponent<CannonObject>();
        cannon->bulletPrefab = ObjectTemplate::Of(bulletTemplate);
        cannon->correctTarget = target;
        cannon->shootDirection = &aim->transform();
        cannon->shootSpeed = 20;
        // Three bullets against two needed hits leave one over after a win, so the last check of
        // the winning test shows the cannon refusing to fire, not running dry.
        cannon->bulletCount = 3;
        // The construction scope lasts to the end of SetUp, so the answer too has its cannon, hit
        // count and listener before it wakes.
        answer = Obj("answer")->AddComponent<CannonAnswer>();
        answer->cannon = cannon;
        answer->targetHits = 2;
        answer->OnAnswerSubmitted.Add(this, "s", [&](PuzzleAnswer* a) { submissions.push_back(a->Completed()); });
    }
    // Moves the cannon but not the aim object, and shots still go straight up. From x = 0 they
    // meet the target, which spans x from -1 to 1; from x = 6 they meet the wall, which spans 5 to
    // 7.
    void Aim(float x) { cannon->transform().SetPosition({x, 0, 0}); }
};

TEST_F(CannonTest, EnoughHitsWinAndDisableTheCannon) {
    world.Step();
    cannon->ShootBullet();
    EXPECT_EQ(cannon->RemainingBullets(), 2);
    EXPECT_EQ(cannon->bulletObjects.size(), 1u);
    // The target's underside is at y = 9.5 and the bullet's radius is 0.2, so contact comes after
    // about 9.3 units, or 0.47 seconds at speed 20.
    world.StepSeconds(1);
    EXPECT_EQ(cannon->CorrectBullets, 1);
    // This list holds only bullets still in flight. A judged bullet leaves it but remains as a
    // child of the cannon, as the child count below shows.
    EXPECT_TRUE(cannon->bulletObjects.empty());
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 0.5f);
    ASSERT_EQ(cannon->transform().childCount(), 1);
    world.Destroy(&cannon->transform().GetChild(0)->gameObject());  // judged bullets stay; clear the way
    world.Step();
    cannon->ShootBullet();
    world.StepSeconds(1);
    EXPECT_EQ(submissions, (std::vector<bool>{true}));
    EXPECT_FALSE(cannon->Enabled);
    cannon->ShootBullet();
    EXPECT_EQ(cannon->RemainingBullets(), 1) << "a disabled cannon does not fire";
}

TEST_F(CannonTest, MissesSpendTheSupplyAndLoseOnlyWhenNothingFlies) {
    Aim(6);  // at the wall
    world.Step();
    for (int i = 0; i < 3; ++i) {
        cannon->ShootBullet();
        // After the loop the first bullet has flown for 0.3 seconds, about 6 of the 9.3 units to
        // the wall, so the supply is spent while all three are still on their way.
        world.StepSeconds(0.1);
    }
    EXPECT_EQ(cannon->RemainingBullets(), 0);
    EXPECT_FALSE(cannon->Finished) << "bullets are still in flight";
    world.StepSeconds(1.5);
    EXPECT_TRUE(cannon->Finished);
    EXPECT_EQ(cannon->CorrectBullets, 0);
    EXPECT_EQ(submissions, (std::vector<bool>{false}));
}

// ---- occupancy (popcorn) answer ----------------------------------------------------------------

class PopcornTest : public ContactTest {
protected:
    popcornAnswer* answer = nullptr;
    CollisionDetector* left = nullptr;
    CollisionDetector* right = nullptr;
    GameObject* kernelA = nullptr;
    GameObject* kernelB = nullptr;
    int rights = 0, wrongs = 0;

    // The mesh renderer serves as the zone's light. Pass false for a zone without one.
    CollisionDetector* Zone(const std::string& name, bool light = true) {
        auto* g = Obj(name);
        if (light) g->AddComponent<MeshRenderer>();
        return g->AddComponent<CollisionDetector>();
    }
    void SetUp() override {
        ContactTest::SetUp();
        left = Zone("left");
        right = Zone("right");
        kernelA = Obj("a");
        kernelB = Obj("b");
        answer = Obj("answer")->AddComponent<popcornAnswer>();
        answer->detectors = {left, right};
        answer->detectionTime = 0.5f;
        // The answer can submit on many frames in a row, so right and wrong submissions are
        // counted rather than listed.
        answer->OnAnswerSubmitted.Add(this, "s", [&](PuzzleAnswer* a) { ++(a->Completed() ? rights : wrongs); });
    }
    // Uses the renderer without checking for it, so call it only for zones made with a light.
    static Color Light(CollisionDetector* d) { return d->GetComponent<MeshRenderer>()->material().color; }
};

TEST_F(PopcornTest, EveryZoneMustStayFilledWithoutAGapAndTheLightsFollow) {
    const Color green{0, 1, 0, 1}, white{1, 1, 1, 1};
    left->OnTriggerEnter(Enter3D(kernelA));
    world.StepSeconds(0.3);
    EXPECT_EQ(Light(left), green);
    EXPECT_EQ(Light(right), white) << "an empty zone is white, also after another one was seen";
    EXPECT_EQ(answer->currentFillTime, 0) << "one zone of two does not count";

    right->OnTriggerEnter(Enter3D(kernelB));
    world.StepSeconds(0.3);
    // Both zones have been filled for 0.3 of the 0.5 seconds, hence a progress of 0.6. The
    // tolerances allow for frame steps.
    EXPECT_NEAR(answer->currentFillTime, 0.3f, 0.02f);
    EXPECT_NEAR(answer->NormalizedProgress(), 0.6f, 0.04f);
    // One frame of a gap restarts the count; the emptied zone turns white in that frame.
    right->OnTriggerExit(Enter3D(kernelB));
    world.Step();
    EXPECT_EQ(answer->currentFillTime, 0);
    EXPECT_EQ(answer->NormalizedProgress(), 0);
    EXPECT_EQ(Light(right), white);
    right->OnTriggerEnter(Enter3D(kernelB));
    // 0.4 seconds is short of 0.5 by itself, but added to the earlier 0.3 it would have been
    // enough, so a count that merely paused would fail here.
    world.StepSeconds(0.4);
    EXPECT_EQ(rights, 0) << "the count began again from nothing";
    world.StepSeconds(0.2);
    // At least one, not exactly one: each further frame past the detection time submits again, so
    // the number depends on the frame length.
    EXPECT_GE(rights, 1) << "filled past the detection time";
    int after = rights;
    world.Step();
    EXPECT_EQ(rights, after + 1) << "it keeps answering right every frame";
    EXPECT_EQ(wrongs, 0);
}

TEST_F(PopcornTest, AZoneWithoutALightCountsButNoZonesOrAnEmptySlotNeverFill) {
    // A zone whose object has no light is still counted; an answer with no zones, or with an
    // empty slot, is never all filled.
    auto* dark = Zone("dark", false);
    answer->detectors = {dark};
    dark->OnTriggerEnter(Enter3D(kernelA));
    world.StepSeconds(0.6);
    EXPECT_GE(rights, 1);
    // The kernel is never taken out of the dark zone, so from here on only the detector list can
    // stop the answer from filling.
    rights = 0;
    answer->detectors = {};
    world.StepSeconds(1);
    EXPECT_EQ(rights, 0);
    // The dark zone is still occupied and was enough alone, so the empty slot is what holds the
    // answer back.
    answer->detectors = {dark, nullptr};
    world.StepSeconds(1);
    EXPECT_EQ(rights, 0);
    EXPECT_EQ(answer->NormalizedProgress(), 0);
}

TEST_F(ContactTest, TemplateInstantiatorPutsEachCopyAtItsOwnPlace) {
    auto* original = Obj("fish");
    original->transform().SetPosition({9, 9, 0});  // a live original, far from the jar
    auto* jar = Obj("jar");
    jar->transform().SetPosition({-1.5f, 2, 0});
    jar->transform().SetEulerAngles({0, 0, 30});
    auto* instantiator = jar->AddComponent<TemplateInstantiator>();
    instantiator->templateObject = ObjectTemplate::Of(original);
    instantiator->InstantiateTemplate(2);
    ASSERT_EQ(jar->transform().childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        Transform* copy = jar->transform().GetChild(i);
        // Checked both ways: a zero local position shows that the copy sits on its parent, and the
        // world position shows that the original's place at (9, 9, 0) was not carried over.
        EXPECT_NEAR((copy->localPosition() - Vec3{}).Length(), 0, 1e-4f) << "copy " << i;
        EXPECT_NEAR((copy->position() - Vec3{-1.5f, 2, 0}).Length(), 0, 1e-4f) << "copy " << i;
    }
    instantiator->InstantiateTemplate(0);
    EXPECT_EQ(jar->transform().childCount(), 2);
}

// ---- pin pull ---------------------------------------------------------------------------------

TEST_F(ContactTest, PinPullMovesAtItsSpeedAndReverses) {
    auto start = Sprite::Placeholder("start");
    auto end = Sprite::Placeholder("end");
    auto* g = Obj("pin");
    auto* head = g->AddComponent<SpriteRenderer>();
    head->sprite = start;
    auto* pin = g->AddComponent<PinPull>();
    pin->targetPosition = {5, 0, 0};
    pin->pinPullSpeed = 5;
    pin->hasReverseMovement = true;
    pin->pinPullSprite = head;
    pin->startSprite = start;
    pin->endSprite = end;
    world.Step();
    pin->MovePinPull();
    // At 5 units per second the 5 unit trip takes one second, so the pin is halfway, at 2.5, after
    // half of it.
    world.StepSeconds(0.5);
    EXPECT_NEAR(g->transform().position().x, 2.5f, 0.1f);
    // 1.1 seconds in total overshoots the trip by a tenth, yet the pin must stand at exactly 5 and
    // not beyond.
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(g->transform().position().x, 5);
    EXPECT_EQ(head->sprite, end);
    pin->MovePinPull();
    world.StepSeconds(1.1);
    EXPECT_FLOAT_EQ(g->transform().position().x, 0);
    EXPECT_EQ(head->sprite, start);

    // Without reversing, a second move has nowhere to go: it ends at once and swaps nothing.
    pin->hasReverseMovement = false;
    // The return trip left the pin at 0, so this move covers the whole distance again. The one
    // after it starts on the target.
    pin->MovePinPull();
    world.StepSeconds(1.1);
    pin->MovePinPull();
    world.Step();
    EXPECT_FLOAT_EQ(g->transform().position().x, 5);
    EXPECT_EQ(head->sprite, start);
    // The reference turns false once the object is destroyed, whereas the plain pointer must not
    // be used after that.
    Ref<GameObject> alive(g);
    pin->destroyOnEndMove = true;
    // The pin already stands on its target, so the move ends at once and two frames are enough for
    // it to be gone.
    pin->MovePinPull();
    world.Step(2);
    EXPECT_FALSE(alive) << "the pin removed itself";
}

// ---- spawner, proximity character, sockets ----------------------------------------------------

TEST_F(ContactTest, SpawnerRhythmAndOneTimeSpawns) {
    auto* model = Obj("coin");
    model->SetActive(false);
    auto* p1 = Obj("p1");
    p1->transform().SetPosition({1, 0, 0});
    auto* p2 = Obj("p2");
    p2->transform().SetPosition({3, 0, 0});
    auto* s = Obj("spawner")->AddComponent<Spawner>();
    s->templateObject = ObjectTemplate::Of(model);
    s->delayBetweenSpawns = 1;
    s->positions = {&p1->transform(), &p2->transform()};
    world.Step();
    // The spawner began by itself in the step above. A second routine running beside it would
    // double the count to six.
    s->StartSpawn();  // already spawning: no second routine
    world.StepSeconds(2.6);
    EXPECT_EQ(s->spawned.size(), 3u) << "at 0.5, 1.5 and 2.5 seconds";
    for (auto& g : s->spawned) {
        float x = g->transform().position().x;
        // In the default position mode a copy lands exactly on one of the listed points, so exact
        // comparison is fine.
        EXPECT_TRUE(x == 1 || x == 3) << x;
    }
    s->StopSpawining();
    world.StepSeconds(2);
    EXPECT_EQ(s->spawned.size(), 3u);

    s->mode = SpawningMode::oneTime;
    s->spawnPositionMode = SpawnPosition::convexRanged;
    // In one-time mode each call stands for one spawn, so two calls in a row add two copies and
    // bring the total from three to five. The 0.6 seconds cover the half-second wait.
    s->StartSpawn();
    s->StartSpawn();
    world.StepSeconds(0.6);
    ASSERT_EQ(s->spawned.size(), 5u);
    float x = s->spawned.back()->transform().position().x;
    // This mode may place a copy anywhere between the points, so a range from 1 to 3 is checked
    // instead of the two values.
    EXPECT_TRUE(x >= 1 && x <= 3) << x;

    s->positions.clear();
    s->StartSpawn();
    world.StepSeconds(0.6);
    EXPECT_EQ(s->spawned.size(), 6u) << "no positions: it spawns at its own place";
}

TEST_F(ContactTest, ProximityCharacterLocksOnTheLatestOuterEntry) {
    auto* npc = Obj("npc");
    auto* outer = Obj("outer")->AddComponent<CollisionDetector>();
    auto* inner = Obj("inner")->AddComponent<CollisionDetector>();
    auto* character = npc->AddComponent<ProximityNPC>();
    character->outerDetecor = outer;
    character->innerDetecor = inner;
    character->outerAction = DetectionActions::lookAt;
    character->innerAction = DetectionActions::follow;
    auto* left = Obj("left");
    left->transform().SetPosition({-4, 0, 4});
    auto* right = Obj("right");
    right->transform().SetPosition({4, 0, 4});
    world.Step();
    // The inner zone fires before the outer one has locked anything, so there is nobody to follow
    // yet. This object never leaves, and that same entry is what makes the character follow once
    // the lock exists.
    inner->OnTriggerEnter(Enter3D(left));
    world.Step(5);
    EXPECT_FALSE(character->lockedObject);
    EXPECT_EQ(npc->transform().position(), Vec3{});
    EXPECT_NEAR(npc->transform().eulerAngles().y, 0, 1e-3f);

    outer->OnTriggerEnter(Enter3D(right));
    outer->OnTriggerEnter(Enter3D(left));
    EXPECT_EQ(character->lockedObject.Get(), &left->transform());
    world.Step();
    // The object at x = -4, z = 4 lies 45 degrees to the left of forward, which reads as 360 - 45
    // = 315. Facing the earlier, right-hand object would give 45.
    EXPECT_NEAR(npc->transform().eulerAngles().y, 315, 0.1f) << "turned toward the left object";
    // The step is taken along the character's own turned axes, so it veers further left.
    EXPECT_LT(npc->transform().position().x, 0) << "the inner zone fired: it follows";
    character->SetActive(false);
    Vec3 held = npc->transform().position();
    world.Step(3);
    EXPECT_EQ(npc->transform().position(), held);
}

TEST_F(ContactTest, SocketSnapsAPlugUnlessAnObstacleSawItFirst) {
    // Declared outside the scope below because the contacts are raised after it closes, once the
    // components are awake.
    GameObject *plugA, *plugB;
    CollisionDetector *socketDetector, *obstacleDetector;
    {
        ConstructionScope scope(world);  // fields set before Awake, as a scene file does
        plugA = Obj("plugA");
        plugA->AddComponent<PlugInConector>();
        plugB = Obj("plugB");
        plugB->AddComponent<PlugInConector>();
        auto* socketSpot = Obj("spot");
        // The spot is a separate object away from the socket zone, so a snap to the zone itself,
        // at the origin, would not pass.
        socketSpot->transform().SetPosition({2, 3, 0});
        auto* socketZone = Obj("socket");
        socketDetector = socketZone->AddComponent<CollisionDetector>();
        auto* socket = socketZone->AddComponent<PlugInSocket>();
        socket->detector = socketDetector;
        socket->socketTransform = &socketSpot->transform();
        auto* obstacleZone = Obj("obstacle");
        obstacleDetector = obstacleZone->AddComponent<CollisionDetector>();
        auto* obstacle = obstacleZone->AddComponent<PlugInObstacleDetector>();
        obstacle->detector = obstacleDetector;
        obstacle->conector = plugA->GetComponent<PlugInConector>();
    }
    world.Step();

    obstacleDetector->OnTriggerEnter(Enter3D(plugB));  // any plug blocks the configured one
    // The block falls on the connector set in the obstacle's field, not on the plug that touched
    // it.
    EXPECT_FALSE(plugA->GetComponent<PlugInConector>()->CanPlugIn());
    socketDetector->OnTriggerEnter(Enter3D(plugA));
    EXPECT_EQ(plugA->transform().position(), Vec3{});
    // Plug B touched the obstacle but was not itself blocked, so it still snaps into place.
    socketDetector->OnTriggerEnter(Enter3D(plugB));
    EXPECT_EQ(plugB->transform().position(), (Vec3{2, 3, 0}));
    EXPECT_TRUE(capture.Contains(LogLevel::info, "dosocket"));
}

}  // namespace
