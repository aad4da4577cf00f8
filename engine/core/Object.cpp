/*
 * Keeps the table that turns an ObjectId back into a live object. Construction takes a slot, a
 * freed one first, and stores its index and generation as the id. Destruction empties the slot,
 * moves the generation on and queues the index for reuse, so ids of the former object no longer
 * match.
 */
#include "engine/core/Object.h"

#include <vector>

namespace Engine {
namespace {

using Slot = detail::ObjectSlot;

struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // index 0 stays unused so a zeroed id never resolves
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() {
    auto& t = Table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
        // Growing may have moved the array, so the pointer IsAlive reads must be renewed; reusing
        // a slot moves nothing.
        detail::objectSlots = t.slots.data();
        detail::objectSlotCount = t.slots.size();
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = Table();
    Slot& slot = t.slots[id_.index];
    slot.object = nullptr;
    // Generation 0 means the null id, so a counter that wraps restarts at 1.
    if (++slot.generation == 0) slot.generation = 1;
    t.freeSlots.push_back(id_.index);
    --t.live;
}

Object* Object::Resolve(ObjectId id) { return IsAlive(id) ? Table().slots[id.index].object : nullptr; }

size_t Object::LiveCount() { return Table().live; }

void ThrowMissingReference(std::string_view typeName) {
    throw MissingReferenceError("The referenced object of type " + std::string(typeName) +
                                " has been destroyed or was never set, but it is still accessed.");
}

}  // namespace Engine
