/*
 * Turns touches and the mouse into pointer events on game objects, and key presses into submit and
 * cancel on the selected one. Process does one frame: for each pointer it stores the position,
 * raycasts, and then handles press, release or hover and drag from the topmost hit. Press state
 * lives in the pointer's event data until release, while click history lasts beyond it. Handlers
 * may destroy objects or change lists, so objects are held as Ref and read again, and several
 * lists are walked as copies.
 */
#include "engine/input/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/TouchArea.h"

namespace Engine {

using namespace ExecuteEvents;

Raycaster::~Raycaster() {
    if (system_) system_->RemoveRaycaster(*this);
}

EventSystem::EventSystem(World& world) : world_(world), input_(world.Subsystem<Input>()) {
    touchAreas_ = std::make_unique<TouchAreaRaycaster>();
    AddRaycaster(*touchAreas_);
}

// Raycasters that outlive the system must not call back into it. The owned touchAreas_ is
// destroyed after this body, and with its system_ cleared it no longer touches raycasters_.
EventSystem::~EventSystem() {
    for (Raycaster* r : raycasters_) r->system_ = nullptr;
}

// A raycaster belongs to one system at a time: adding it again does nothing, and adding it
// elsewhere first takes it out of its former system.
void EventSystem::AddRaycaster(Raycaster& raycaster) {
    if (raycaster.system_ == this) return;
    if (raycaster.system_) raycaster.system_->RemoveRaycaster(raycaster);
    raycaster.system_ = this;
    raycasters_.push_back(&raycaster);
}

void EventSystem::RemoveRaycaster(Raycaster& raycaster) {
    if (raycaster.system_ != this) return;
    raycaster.system_ = nullptr;
    std::erase(raycasters_, &raycaster);
}

// True when a is in front of b. World hits compare distance in whole thousandths, so 5.0001 and
// 5.0004 both count as 5000 and the higher sortingOrder decides; other groups use sortingOrder,
// then depth, and distance last.
bool EventSystem::IsOnTop(const RaycastResult& a, const RaycastResult& b) {
    if (a.sortGroup != b.sortGroup) return a.sortGroup < b.sortGroup;
    if (a.sortGroup == RaycastResult::WORLD) {
        // Whole thousandths keep the order transitive while flat scenes tie at equal depth.
        long long da = std::llround(static_cast<double>(a.distance) * 1000.0);
        long long db = std::llround(static_cast<double>(b.distance) * 1000.0);
        if (da != db) return da < db;
        return a.sortingOrder > b.sortingOrder;
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.distance < b.distance;
}

void EventSystem::RaycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out) {
    out.clear();
    for (Raycaster* r : std::vector<Raycaster*>(raycasters_)) {
        size_t first = out.size();
        r->Raycast(screenPosition, out);
        for (size_t i = first; i < out.size(); ++i) {
            out[i].module = r;
            out[i].screenPosition = screenPosition;
        }
    }
    // Stable, so hits that tie keep the order in which their raycasters were added.
    std::stable_sort(out.begin(), out.end(), IsOnTop);
}

bool EventSystem::ReadsBefore(Vec2 a, Vec2 b, float rowHeight) {
    // Fixed bands keep the order transitive; a row is counted from the top of the screen.
    float h = rowHeight > 0 ? rowHeight : 1;
    // Negating y puts higher points in lower rows. With a height of 36, y 700 and 690 both give
    // row -20 and are ordered by x, while 680 gives -19 and comes later.
    double rowA = std::floor(-a.y / h), rowB = std::floor(-b.y / h);
    if (rowA != rowB) return rowA < rowB;
    return a.x < b.x;
}

// Lists one touchable point per handler, in reading order. A candidate counts only if a raycast at
// its point reaches the same handler. Handlers are recorded only on success, so a later candidate
// can still stand in for a covered one.
std::vector<TouchTarget> EventSystem::TouchTargets() {
    std::vector<TouchTarget> candidates;
    for (Raycaster* r : std::vector<Raycaster*>(raycasters_)) r->ListTargets(candidates);
    auto handlerOf = [](GameObject* g) -> GameObject* {
        if (GameObject* h = GetEventHandler<IPointerDownHandler>(g)) return h;
        if (GameObject* h = GetEventHandler<IPointerClickHandler>(g)) return h;
        return GetEventHandler<IDragHandler>(g);
    };
    Vec2 screen = input_.screenSize();
    std::vector<TouchTarget> out;
    std::vector<RaycastResult> hits;
    for (const TouchTarget& c : candidates) {
        GameObject* object = c.gameObject.Get();
        Vec2 p = c.screenPosition;
        if (!object || !(p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y)) continue;
        GameObject* handler = handlerOf(object);
        if (!handler) continue;
        if (std::any_of(out.begin(), out.end(), [&](const TouchTarget& t) { return t.gameObject.Get() == handler; }))
            continue;
        RaycastAll(p, hits);
        if (hits.empty() || handlerOf(hits.front().gameObject.Get()) != handler) continue;
        out.push_back({handler, p});
    }
    float row = screen.y / 20;
    std::stable_sort(out.begin(), out.end(), [row](const TouchTarget& a, const TouchTarget& b) {
        return ReadsBefore(a.screenPosition, b.screenPosition, row);
    });
    return out;
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    for (const Pointer& p : pointers_) {
        if (p.active && p.data->pointerId == pointerId) return p.data.get();
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const PointerEventData* d = GetPointer(pointerId);
    return d && d->pointerCurrentRaycast.isValid() &&
           d->pointerCurrentRaycast.sortGroup == RaycastResult::SCREEN_UI;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selecting_) {
        Log::Error(
            "EventSystem: an object was selected while the selection was changing (from a select "
            "or "
            "deselect handler); the request is ignored. Select it on the next frame instead.");
        return;
    }
    if (object == selected_.Get()) return;
    // Stays set through both handlers, so a nested request ends in the error above. OnDeselect
    // still sees the old selection, OnSelect the new one.
    selecting_ = true;
    BaseEventData data(this);
    Execute<IDeselectHandler>(selected_.Get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
    selected_ = object;
    Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
    selecting_ = false;
}

// Also matches inactive pointers: a finger id used again finds its earlier lastPress and
// clickTime, which multi-clicks need. The returned reference is good only until another pointer is
// added, while the event data keeps its address.
EventSystem::Pointer& EventSystem::GetOrCreate(int pointerId) {
    for (Pointer& p : pointers_) {
        if (p.data->pointerId == pointerId) return p;
    }
    Pointer p;
    p.data = std::make_unique<PointerEventData>(this);
    p.data->pointerId = pointerId;
    pointers_.push_back(std::move(p));
    return pointers_.back();
}

void EventSystem::Raycast(PointerEventData& data) {
    RaycastAll(data.position, hits_);
    data.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
}

// ---- the frame ------------------------------------------------------------------------------

void EventSystem::Process() {
    std::vector<int> seen;
    for (const Touch& t : std::vector<Touch>(input_.touches())) {
        Pointer& p = GetOrCreate(t.fingerId);
        seen.push_back(t.fingerId);
        p.data->position = t.position;
        p.data->delta = t.deltaPosition;
        p.data->button = PointerButton::left;
        ProcessPointer(p, t.phase == TouchPhase::began, t.isLifted(),
                       t.phase == TouchPhase::canceled);
    }
    if (!input_.mouseAsTouch) {
        Pointer& p = GetOrCreate(-1);
        seen.push_back(-1);
        Vec2 now = input_.mousePosition();
        p.data->delta = p.active ? now - p.data->position : Vec2{};
        p.data->position = now;
        p.data->button = PointerButton::left;
        ProcessPointer(p, input_.GetMouseButtonDown(0), input_.GetMouseButtonUp(0),
                       !input_.hasFocus());
        p.active = true;  // the mouse hovers even when no button is held
    }
    // A finger that vanished without lifting (the touch list was reset) is released as canceled.
    for (Pointer& p : pointers_) {
        // Turning mouseAsTouch on ends the mouse pointer here as well, since -1 is then no longer
        // seen.
        if (p.active && std::find(seen.begin(), seen.end(), p.data->pointerId) == seen.end()) {
            Raycast(*p.data);
            ProcessRelease(*p.data, true);
            HandleExitAndEnter(*p.data, nullptr);
            p.active = false;
        }
    }

    if (GameObject* selected = selected_.Get()) {
        BaseEventData data(this);
        // While the keyboard's finger shows, Enter and Space are its press, not a submit.
        bool fingerHasKeys = input_.keyboardFinger().visible();
        if (!fingerHasKeys && (input_.GetKeyDown(submitKey) || input_.GetKeyDown(alternateSubmitKey)))
            Execute<ISubmitHandler>(selected, [&](ISubmitHandler& h) { h.OnSubmit(data); });
        // Read again because the submit handler may have cleared or destroyed the selection.
        if (input_.GetKeyDown(cancelKey) && selected_.Get())
            Execute<ICancelHandler>(selected_.Get(), [&](ICancelHandler& h) { h.OnCancel(data); });
    }
}

// Press and release can come in the same frame; both then run, in that order, so a quick tap can
// still click. The caller has to set position and delta first, as the raycast and the drag read
// them.
void EventSystem::ProcessPointer(Pointer& pointer, bool pressed, bool released, bool canceled) {
    PointerEventData& d = *pointer.data;
    d.used = false;
    Raycast(d);
    if (pressed) {
        pointer.active = true;
        ProcessPress(pointer);
    }
    if (released) {
        ProcessRelease(d, canceled);
        // A finger leaves what it was over once it lifts; the mouse stays where it is.
        if (d.pointerId >= 0) {
            HandleExitAndEnter(d, nullptr);
            pointer.active = false;
        }
        return;
    }
    pointer.active = true;
    HandleExitAndEnter(d, d.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(d);
}

void EventSystem::ProcessPress(Pointer& pointer) {
    PointerEventData& d = *pointer.data;
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.canceled = false;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    // Handlers run in between: what was hit is looked up again each time.
    auto over = [&d] { return d.pointerCurrentRaycast.gameObject.Get(); };

    DeselectIfSelectionChanged(over());
    // Sends enter before down, as a finger has no hover phase before it touches.
    if (d.pointerEnter.Get() != over()) HandleExitAndEnter(d, over());

    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        over(), [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler, the object that would take the click becomes the press, so
    // ProcessRelease can match it.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over());

    // Counts from press to press on the same object. With a multiClickTime of 0.3, presses at 1.0,
    // 1.2 and 1.6 give counts 1, 2 and 1.
    double now = world_.time().unscaledTime;
    if (pressed && pressed == pointer.lastPress.Get() && now - d.clickTime < multiClickTime)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    pointer.lastPress = pressed;

    d.pointerPress = pressed;
    d.rawPointerPress = over();
    d.pointerDrag = GetEventHandler<IDragHandler>(over());
    if (GameObject* drag = d.pointerDrag.Get())
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

// Order is up, then click or drop, then end drag; fields are cleared only after the handlers that
// read them. A click needs the release to be over an object whose click handler is the pressed
// one. A drag by the pressed object itself leaves it eligible, so letting go over it clicks and
// sends no drop. A cancel skips click and drop but still sends up and end drag.
void EventSystem::ProcessRelease(PointerEventData& d, bool canceled) {
    d.canceled = canceled;
    Execute<IPointerUpHandler>(d.pointerPress.Get(),
                               [&](IPointerUpHandler& h) { h.OnPointerUp(d); });

    // The up handler may have destroyed things: every object is looked up again.
    GameObject* press = d.pointerPress.Get();
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    if (!canceled && press && press == clickHandler && d.eligibleForClick) {
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    } else if (!canceled && d.dragging && d.pointerDrag) {
        ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
    }
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    if (d.dragging) {
        Execute<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    GameObject* drag = d.pointerDrag.Get();
    if (!drag || !d.isPointerMoving()) return;
    if (!d.dragging) {
        // Measured from the press point, in squares to avoid a root: with a threshold of 10, a
        // move of (6, 8) gives 36 + 64 = 100 and starts the drag. OnInitializePotentialDrag can
        // clear useDragThreshold to start at the first movement.
        bool far = (d.position - d.pressPosition).SqrLength() >= dragThreshold * dragThreshold;
        if (d.useDragThreshold && !far) return;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // A drag taken by another object than the press ends the press without a click.
    GameObject* press = d.pointerPress.Get();
    if (press && press != d.pointerDrag.Get()) {
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

// With no old or no new object, all hovered ones exit; with both, only the branches below the
// common ancestor change. Moving from Panel/A to Panel/B, A exits and B enters, while Panel gets
// nothing.
void EventSystem::HandleExitAndEnter(PointerEventData& d, GameObject* newEnter) {
    GameObject* oldEnter = d.pointerEnter.Get();
    if (!newEnter || !oldEnter) {
        for (const Ref<GameObject>& h : std::vector<Ref<GameObject>>(d.hovered)) {
            Execute<IPointerExitHandler>(h.Get(),
                                         [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        }
        d.hovered.clear();
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (oldEnter == newEnter && oldEnter) return;

    // Objects above both keep the pointer: exit and enter stop at the common ancestor.
    GameObject* common = nullptr;
    for (GameObject* a = oldEnter; a && !common; a = a->parent()) {
        for (GameObject* b = newEnter; b; b = b->parent()) {
            if (a == b) {
                common = a;
                break;
            }
        }
    }
    for (GameObject* t = oldEnter; t && t != common; t = t->parent()) {
        Ref<GameObject> ref(t);
        Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        // Compared by id and not through Get, which may be empty once the handler has run.
        std::erase_if(d.hovered, [&](const Ref<GameObject>& h) { return h.Id() == ref.Id(); });
    }
    d.pointerEnter = newEnter;
    std::vector<Ref<GameObject>> chain;
    // Collected before the first enter handler runs, since handlers may move or destroy objects on
    // the way up.
    for (GameObject* t = newEnter; t && t != common; t = t->parent()) chain.emplace_back(t);
    for (const Ref<GameObject>& t : chain) {
        d.hovered.push_back(t);
        Execute<IPointerEnterHandler>(t.Get(),
                                      [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
    }
}

// A press on the selected object, or on a child without a select handler of its own, keeps the
// selection; a press elsewhere clears it. Selecting the new object is left to the handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* over) {
    GameObject* handler = GetEventHandler<ISelectHandler>(over);
    if (handler != selected_.Get()) SetSelectedGameObject(nullptr);
}

}  // namespace Engine
