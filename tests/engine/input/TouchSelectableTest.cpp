/*
 * Plays scripted touches against objects in a world and checks which object answers, when its
 * selection ends and which pointer events a surface hears. The fixture places an object with a
 * TouchArea and a TouchSelectable and sends the selectable's two signals to a log. Down, Move and
 * Up each queue one event and step one frame, so a check can follow straight after them. Touches
 * are written as world points and turned into pixels by ScreenOf. The last tests listen through
 * EventTrigger instead and log event names in the order they arrive.
 */
#include <gtest/gtest.h>

#include <deque>

#include "engine/input/EventTrigger.h"
#include "engine/input/TouchSelectable.h"
#include "tests/engine/input/PlayFixture.h"

namespace InputTest {
namespace {

// Records what a selectable reports, the way a tap answer listens to it.
struct SelectLog {
    std::vector<int> selectedBy;
    // Filled together with selectedBy, so the same index in both lists is the same press.
    std::vector<Vec3> pressedAt;
    int deselects = 0;
    // The handlers capture this, so a log must stay at one address once it watches something; a
    // moved or copied log would leave them writing to the old place.
    void Watch(TouchSelectable& s) {
        s.OnSelect.Add(this, "select", [this](const Finger& f) {
            selectedBy.push_back(f.index);
            pressedAt.push_back(f.worldPosition);
        });
        s.OnDeselect.Add(this, "deselect", [this] { ++deselects; });
    }
};

class Selectables : public PlayFixture {
protected:
    // The logs live as long as the fixture, so no listener outlives what it writes to.
    SelectLog& NewLog() { return logs_.emplace_back(); }

    TouchSelectable* Selectable(const char* name, Vec3 position, SelectLog& log,
                                float radius = 0.5f) {
        // Place has already added the circle TouchArea that a press is tested against, so only the
        // selectable is added here.
        auto* s = Place(name, position, radius)->AddComponent<TouchSelectable>();
        log.Watch(*s);
        return s;
    }

private:
    // A deque, since emplace_back leaves references to its earlier elements valid. Tests hold
    // several logs by reference and the handlers point at them, while a growing vector could move
    // its elements.
    std::deque<SelectLog> logs_;
};

TEST_F(Selectables, APressSelectsWithItsFingerAndTheLiftDeselects) {
    SelectLog& log = NewLog();
    auto* coin = Selectable("Coin", {1, 2, 0}, log);
    // The press is 0.2 right of the centre and inside the 0.5 radius, so the hit point differs
    // from the object's own position and the check on x can tell them apart.
    Down(ScreenOf({1.2f, 2, 0}));
    EXPECT_TRUE(coin->isSelected());
    ASSERT_EQ(log.selectedBy, std::vector<int>{0});
    EXPECT_NEAR(log.pressedAt[0].x, 1.2f, 1e-3f) << "the finger carries the world point it hit";
    EXPECT_NEAR(log.pressedAt[0].y, 2, 1e-3f);
    world.Step(5);
    EXPECT_EQ(log.deselects, 0) << "a held finger keeps the selection";
    Up(ScreenOf({3, 3, 0}));
    EXPECT_FALSE(coin->isSelected());
    EXPECT_EQ(log.deselects, 1) << "the lift ends the selection wherever the finger is";
}

TEST_F(Selectables, APressBesideTheObjectSelectsNothing) {
    SelectLog& log = NewLog();
    Selectable("Coin", {0, 0, 0}, log);
    // 0.6 from the centre is just outside the 0.5 radius.
    Tap(ScreenOf({0.6f, 0, 0}));
    EXPECT_TRUE(log.selectedBy.empty());
}

TEST_F(Selectables, TwoFingersSelectTwoObjects) {
    SelectLog& left = NewLog();
    SelectLog& right = NewLog();
    auto* a = Selectable("Left", {-1.5f, 0, 0}, left);
    auto* b = Selectable("Right", {1.5f, 0, 0}, right);
    // The touch ids 100 and 200 are the platform's; the log below shows finger indexes 0 and 1,
    // handed out in the order of the presses.
    Down(ScreenOf({-1.5f, 0, 0}), 100);
    Down(ScreenOf({1.5f, 0, 0}), 200);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(left.selectedBy, std::vector<int>{0});
    EXPECT_EQ(right.selectedBy, std::vector<int>{1});
    Up(ScreenOf({-1.5f, 0, 0}), 100);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected()) << "lifting one finger leaves the other's selection alone";
    Up(ScreenOf({1.5f, 0, 0}), 200);
    EXPECT_EQ(right.deselects, 1);
}

TEST_F(Selectables, ASecondFingerOnAHeldObjectIsIgnored) {
    SelectLog& log = NewLog();
    auto* s = Selectable("Big", {0, 0, 0}, log, 1.5f);
    // Both presses fall inside the 1.5 radius, so the second is turned away because the object is
    // held, not because it misses.
    Down(ScreenOf({-0.5f, 0, 0}), 1);
    Down(ScreenOf({0.5f, 0, 0}), 2);
    EXPECT_EQ(log.selectedBy, std::vector<int>{0});
    Up(ScreenOf({0.5f, 0, 0}), 2);
    EXPECT_TRUE(s->isSelected()) << "the second finger's lift is not the holder's";
    Up(ScreenOf({-0.5f, 0, 0}), 1);
    EXPECT_EQ(log.deselects, 1);
}

TEST_F(Selectables, ACanceledTouchDeselectsEveryHeldObject) {
    SelectLog& left = NewLog();
    SelectLog& right = NewLog();
    auto* a = Selectable("Left", {-1.5f, 0, 0}, left);
    auto* b = Selectable("Right", {1.5f, 0, 0}, right);
    Down(ScreenOf({-1.5f, 0, 0}), 0);
    Down(ScreenOf({1.5f, 0, 0}), 1);
    // The cancel event names no touch, and it ends both of them.
    Cancel();
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(left.deselects + right.deselects, 2);
    world.Step(3);
    EXPECT_EQ(left.deselects + right.deselects, 2) << "no ghost touch comes back";
}

TEST_F(Selectables, LostFocusDeselectsEveryHeldObject) {
    SelectLog& log = NewLog();
    auto* s = Selectable("Held", {0, 0, 0}, log);
    Down(ScreenOf({0, 0, 0}));
    LoseFocus();
    EXPECT_FALSE(s->isSelected());
    EXPECT_EQ(log.deselects, 1);
    Up(ScreenOf({0, 0, 0}));  // the platform's late lift of a finger already lifted
    EXPECT_EQ(log.deselects, 1);
}

TEST_F(Selectables, AForcedDeselectEndsTheSelectionOnceAndANewPressSelectsAgain) {
    SelectLog& log = NewLog();
    auto* s = Selectable("Handle", {0, 0, 0}, log);
    Down(ScreenOf({0, 0, 0}));
    // The finger is still down here, so its later lift must find no selection left to end.
    s->Deselect();
    EXPECT_EQ(log.deselects, 1);
    s->Deselect();
    EXPECT_EQ(log.deselects, 1) << "deselecting an unselected object raises nothing";
    Up(ScreenOf({0, 0, 0}));
    EXPECT_EQ(log.deselects, 1);
    Down(ScreenOf({0, 0, 0}));
    EXPECT_TRUE(s->isSelected());
    EXPECT_EQ(log.selectedBy.size(), 2u);
}

TEST_F(Selectables, DeactivatingAHeldObjectDeselectsIt) {
    SelectLog& log = NewLog();
    auto* s = Selectable("Held", {0, 0, 0}, log);
    Down(ScreenOf({0, 0, 0}));
    // The check follows without a step, so the notification has to be raised inside SetActive
    // itself.
    s->gameObject().SetActive(false);
    EXPECT_EQ(log.deselects, 1);
    // The finger is still down as the object comes back. Had that selected the object again, the
    // lift below would raise a second deselect.
    s->gameObject().SetActive(true);
    Up(ScreenOf({0, 0, 0}));
    EXPECT_EQ(log.deselects, 1);
}

TEST_F(Selectables, DestroyingAHeldObjectEndsItsSelectionWithoutANotification) {
    SelectLog& log = NewLog();
    auto* s = Selectable("Held", {0, 0, 0}, log);
    Down(ScreenOf({0, 0, 0}));
    world.Destroy(&s->gameObject());
    world.Step();
    // Unlike deactivation, destruction raises nothing, neither in the step that follows it nor at
    // the late lift.
    EXPECT_EQ(log.deselects, 0);
    Up(ScreenOf({0, 0, 0}));
    EXPECT_EQ(log.deselects, 0);
}

TEST_F(Selectables, ADragHandleFollowsTheFingerKeepingTheGrabOffset) {
    SelectLog& log = NewLog();
    GameObject* point = GameObject::Create("DragPoint");
    point->transform().SetPosition({0, 0, 2});
    auto* handle = Selectable("Grab", {0, 0, 2}, log, 1);
    handle->dragWithFinger = true;
    // The target is an object of its own that starts where the handle is, so the checks can tell
    // which of the two moved.
    handle->dragTarget = &point->transform();
    Down(ScreenOf({0.5f, 0, 0}));
    Move(ScreenOf({0.5f, 0.1f, 0}));  // a movement far below any drag threshold still drags
    EXPECT_NEAR(point->transform().position().y, 0.1f, 1e-3f);
    Move(ScreenOf({2.5f, -1, 0}));
    Vec3 p = point->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-3f)
        << "grabbed 0.5 right of the point, so the point stays 0.5 left of the finger";
    EXPECT_NEAR(p.y, -1, 1e-3f);
    EXPECT_NEAR(p.z, 2, 1e-5f) << "dragging keeps the depth";
    EXPECT_EQ(handle->transform().position(), Vec3(0, 0, 2)) << "only the drag target moves";
    Up(ScreenOf({2.5f, -1, 0}));
    // The lift ended the drag. If it still ran, the point would follow to x = -0.5.
    Move(ScreenOf({0, 0, 0}));
    EXPECT_NEAR(point->transform().position().x, 2, 1e-3f);
}

TEST_F(Selectables, TheNearestAreaWinsAndSortingOrderBreaksTies) {
    SelectLog& back = NewLog();
    SelectLog& front = NewLog();
    SelectLog& top = NewLog();
    Selectable("Back", {0, 0, 1}, back);
    auto* f = Selectable("Front", {0, 0, 0}, front);
    // Both areas lie under this tap, and the one at z = 0 is hit before the one at z = 1.
    Tap(ScreenOf({0, 0, 0}));
    EXPECT_EQ(front.selectedBy.size(), 1u);
    EXPECT_TRUE(back.selectedBy.empty());
    auto* t = Selectable("Top", {0, 0, 0}, top);
    // Top and Front share the depth 0, so the higher sortingOrder decides between them.
    t->gameObject().GetComponent<TouchArea>()->sortingOrder = 1;
    Tap(ScreenOf({0, 0, 0}));
    EXPECT_EQ(top.selectedBy.size(), 1u);
    EXPECT_EQ(front.selectedBy.size(), 1u);
    t->gameObject().GetComponent<TouchArea>()->SetEnabled(false);
    f->gameObject().SetActive(false);
    Tap(ScreenOf({0, 0, 0}));
    EXPECT_EQ(back.selectedBy.size(), 1u) << "disabled and inactive areas are not touched";
}

TEST_F(Selectables, BoxAndSphereShapesFollowTheirObject) {
    SelectLog& box = NewLog();
    SelectLog& ball = NewLog();
    auto* b = Selectable("Box", {0, 0, 0}, box);
    auto* area = b->gameObject().GetComponent<TouchArea>();
    area->shape = TouchShape::box;
    area->size = {2, 1, 0};
    b->transform().SetEulerAngles({0, 0, 90});  // now 1 wide and 2 high
    // The turned box reaches 0.5 to each side and 1 up and down, so the tap at y = 0.9 lands and
    // the one at x = 0.9 misses.
    Tap(ScreenOf({0, 0.9f, 0}));
    Tap(ScreenOf({0.9f, 0, 0}));
    EXPECT_EQ(box.selectedBy.size(), 1u);
    auto* s = Selectable("Ball", {-2, 3, 0}, ball);
    s->gameObject().GetComponent<TouchArea>()->shape = TouchShape::sphere;
    s->transform().SetLocalScale({2, 2, 2});
    // 0.9 above the centre lies inside the scaled radius of 1 but outside the plain 0.5.
    Tap(ScreenOf({-2, 3.9f, 0}));
    EXPECT_EQ(ball.selectedBy.size(), 1u) << "radius 0.5 scaled by 2";
}

TEST_F(Selectables, ObjectsOnLayersTheCameraDoesNotSeeAreNotTouched) {
    OrthographicScreenToWorld camera;
    // Every layer bit is set except bit 8, the layer the object is put on below.
    camera.layers = ~(1u << 8);
    input.SetCameraProvider([&] { return &camera; });
    SelectLog& log = NewLog();
    auto* s = Selectable("Hidden", {0, 0, 0}, log);
    s->gameObject().SetLayer(8);
    Tap(ScreenOf({0, 0, 0}));
    EXPECT_TRUE(log.selectedBy.empty());
    s->gameObject().SetLayer(0);
    Tap(ScreenOf({0, 0, 0}));
    EXPECT_EQ(log.selectedBy.size(), 1u);
}

// ---- pointer events on a surface --------------------------------------------------------------

struct SurfaceLog : Component {
    std::vector<std::string> events;
    std::vector<Vec3> points;
    // An event of another type is logged under a text that no expected list holds, so it fails the
    // comparison. It also adds no point, so points and events share their indexes only while all
    // events are pointer events.
    void Record(const char* what, BaseEventData* data) {
        auto* p = dynamic_cast<PointerEventData*>(data);
        events.push_back(p ? what : "not a pointer event");
        if (p) points.push_back(p->pointerCurrentRaycast.worldPosition);
    }
};

TEST_F(Selectables, ASurfaceGetsDownDragExitEnterAndUpWithWorldPoints) {
    GameObject* surface = Place("Surface", {0, 0, 0});
    auto* area = surface->GetComponent<TouchArea>();
    area->shape = TouchShape::box;
    area->size = {2, 2, 0};
    auto* trigger = surface->AddComponent<EventTrigger>();
    auto* log = surface->AddComponent<SurfaceLog>();
    // The handlers keep the name as a bare pointer, which holds because the callers pass string
    // literals.
    auto wire = [&](ActionList<BaseEventData*>& list, const char* name) {
        list.AddListener(log, name, [log, name](BaseEventData* d) { log->Record(name, d); });
    };
    wire(trigger->pointerDown, "down");
    wire(trigger->pointerUp, "up");
    wire(trigger->drag, "drag");
    wire(trigger->pointerEnter, "enter");
    wire(trigger->pointerExit, "exit");
    wire(trigger->pointerClick, "click");

    Down(ScreenOf({0, 0, 0}));
    Move(ScreenOf({0.5f, 0, 0}));     // 64 pixels: past the drag threshold
    // The surface ends at x = 1. The drag still reaches the object that was pressed, so this frame
    // gives an exit and then a drag.
    Move(ScreenOf({3, 0, 0}));        // off the surface
    Move(ScreenOf({0.5f, 0.5f, 0}));  // back on
    Up(ScreenOf({0.5f, 0.5f, 0}));
    // Released over the object it was pressed on: a click, after the drag as well.
    std::vector<std::string> expected = {"enter", "down", "drag", "exit",  "drag",
                                         "enter", "drag", "up",   "click", "exit"};
    EXPECT_EQ(log->events, expected);
    // Index 2 is the first drag, at x = 0.5, and index 6 the last one, at y = 0.5. The assertion
    // stops the test before it could read past the end.
    ASSERT_GE(log->points.size(), 7u);
    EXPECT_NEAR(log->points[2].x, 0.5f, 1e-3f)
        << "the drag reports the world point under the finger";
    EXPECT_NEAR(log->points[6].y, 0.5f, 1e-3f);
}

TEST_F(Selectables, AClickNeedsThePressAndTheReleaseOnTheSameObject) {
    auto clicks = [&](const char* name) {
        GameObject* g = GameObject::Find(name);
        return static_cast<int>(std::count(g->GetComponent<SurfaceLog>()->events.begin(),
                                           g->GetComponent<SurfaceLog>()->events.end(), "click"));
    };
    for (const char* name : {"A", "B"}) {
        GameObject* g = Place(name, {name[0] == 'A' ? -1.5f : 1.5f, 0, 0});
        auto* log = g->AddComponent<SurfaceLog>();
        g->AddComponent<EventTrigger>()->pointerClick.AddListener(
            log, "click", [log](BaseEventData* d) { log->Record("click", d); });
    }
    // The third point is over neither object, so a press there has no target.
    Vec2 a = ScreenOf({-1.5f, 0, 0}), b = ScreenOf({1.5f, 0, 0}), empty = ScreenOf({0, 3, 0});
    Tap(a);
    EXPECT_EQ(clicks("A"), 1);
    Down(a);
    // No move comes before this lift: the up event itself carries the new position.
    Up(b);
    Down(empty);
    Up(a);
    Down(a);
    Cancel();
    EXPECT_EQ(clicks("A"), 1)
        << "down on A up on B, down outside up on A, and a canceled press do not click";
    EXPECT_EQ(clicks("B"), 0);
}

}  // namespace
}  // namespace InputTest
