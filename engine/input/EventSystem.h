#pragma once
// Sends pointer and selection events (PointerEvents.h) to scene objects, once per frame right
// after Input is read. Every pointer is handled on its own, so two fingers press, drag and
// release two objects independently.
//
// What is under a pointer comes from the registered raycasters, sorted topmost first: screen
// UI (the UI module's canvases) before the world; UI by canvas sort order, then drawing order;
// the world by distance, then sorting order.
// World objects are hit through their TouchArea shapes; other shape sources (physics
// colliders) plug in as further raycasters.
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"

namespace Engine {

class TouchAreaRaycaster;

// Something a pointer can be put on to touch it: an object a raycaster can hit, and a screen
// point of it (its centre).
struct TouchTarget {
    Ref<GameObject> gameObject;
    Vec2 screenPosition;
};

class Raycaster {
public:
    Raycaster() = default;
    virtual ~Raycaster();
    Raycaster(const Raycaster&) = delete;
    Raycaster& operator=(const Raycaster&) = delete;
    // Appends every hit under the screen position (any order; the EventSystem sorts).
    virtual void Raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) = 0;
    // Appends every object it could hit, each with one screen point that hits it (any order,
    // covered or not: the EventSystem sorts and filters). None by default.
    virtual void ListTargets(std::vector<TouchTarget>& out) { (void)out; }

private:
    friend class EventSystem;
    EventSystem* system_ = nullptr;
};

class EventSystem final : public WorldSubsystem {
public:
    explicit EventSystem(World& world);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    World& world() const { return world_; }
    Input& input() const { return input_; }

    // A raycaster is asked while registered; registering twice is ignored. Either side may go
    // away first.
    void AddRaycaster(Raycaster& raycaster);
    void RemoveRaycaster(Raycaster& raycaster);
    TouchAreaRaycaster& touchAreas() const { return *touchAreas_; }

    // Every hit under a screen position, topmost first.
    void RaycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out);
    // What a finger could touch now, in reading order (rows from the top, each left to right):
    // objects that handle a pointer down, click or drag (themselves or through an ancestor,
    // which is then the target), on screen, and topmost at their point, so what a panel
    // covers is left out. One entry per handling object. The keyboard finger's Tab walks it.
    std::vector<TouchTarget> TouchTargets();
    // True when a comes before b in reading order; rows are `rowHeight` pixels tall.
    static bool ReadsBefore(Vec2 a, Vec2 b, float rowHeight);
    // True when a comes before b (a is on top).
    static bool IsOnTop(const RaycastResult& a, const RaycastResult& b);

    // Pixels a pressed pointer must travel before a drag begins.
    float dragThreshold = 10;
    // The most seconds between two presses of one pointer on one object that count as a
    // double click.
    float multiClickTime = 0.3f;
    KeyCode submitKey = KeyCode::enter;
    KeyCode alternateSubmitKey = KeyCode::space;  // Space presses the focused button too
    KeyCode cancelKey = KeyCode::escape;

    // The state of a pointer this frame (nullptr when it is not down and not hovering).
    const PointerEventData* GetPointer(int pointerId) const;
    // True while the pointer is over a screen UI element (game code that reads raw touches
    // uses this to leave presses on buttons alone).
    bool IsPointerOverUI(int pointerId) const;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Sends deselect to the old selection and select to the new one.
    void SetSelectedGameObject(GameObject* object);

    // Called by Input at FramePhase::input after it has read the frame.
    void Process();

private:
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        bool active = false;  // down (or hovering, for the mouse)
        Ref<GameObject> lastPress;
    };
    Pointer& GetOrCreate(int pointerId);
    void Raycast(PointerEventData& data);
    void ProcessPointer(Pointer& pointer, bool pressed, bool released, bool canceled);
    void ProcessPress(Pointer& pointer);
    void ProcessRelease(PointerEventData& data, bool canceled);
    void ProcessDrag(PointerEventData& data);
    void HandleExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* over);

    World& world_;
    Input& input_;
    std::vector<Raycaster*> raycasters_;
    std::unique_ptr<TouchAreaRaycaster> touchAreas_;
    std::vector<Pointer> pointers_;
    std::vector<RaycastResult> hits_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace Engine
