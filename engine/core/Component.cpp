/*
 * Connects a component to the world of its owner: enabling and disabling, leaving the per-frame
 * lists, running routines, and naming its type for messages. GameObject sets owner_ only after
 * construction, so a component's constructor must not use world(), transform() or name().
 * SetEnabled records the flag at once, but calls on the world only for an awake component on an
 * active object.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace Engine {

Component::Component() = default;

// Slots start at -1, and 0 or more means the component still holds a place in that list. One that
// was never attached has no owner and skips this.
Component::~Component() {
    // Normally the world has taken us off every list already; this covers teardown paths.
    if (owner_ && (updateSlot_ >= 0 || fixedSlot_ >= 0 || lateSlot_ >= 0)) {
        owner_->world().RemoveFromLists(*this);
    }
}

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->name; }

namespace {
std::unordered_map<std::type_index, std::string>& RegisteredNames() {
    // A function-local static is built on first use, so a registration that runs during static
    // initialisation still finds a constructed map.
    static std::unordered_map<std::type_index, std::string> names;
    return names;
}
}  // namespace

void NameComponentType(std::type_index type, std::string name) { RegisteredNames()[type] = std::move(name); }

std::string Component::TypeName() const {
    auto& names = RegisteredNames();
    // typeid(*this) gives the dynamic type, so a class derived from a registered one does not
    // inherit its name.
    if (auto it = names.find(typeid(*this)); it != names.end()) return it->second;
    int status = 0;
    // The demangler returns malloc'ed memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    // Cutting at '<' first keeps a "::" inside template arguments from being taken for the last
    // one: Engine::Box<Game::Item> becomes Box<Game::Item>.
    auto head = full.substr(0, full.find('<'));
    auto colon = head.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_ || destroying_) return;
    if (value) {
        owner_->world().EnableComponent(*this);
    } else if (live_) {
        // Cleared before the hook runs, so isActiveAndEnabled() already answers false inside
        // OnDisable. A component that is not live gets no OnDisable.
        live_ = false;
        owner_->world().RemoveFromLists(*this);
        owner_->world().Call(*this, &Component::OnDisable, "OnDisable");
    }
}

bool Component::isActiveAndEnabled() const { return live_; }

// Runs when a class has no override, and takes the component off the update list. An override that
// calls this base version therefore stops its own updates; the two hooks below work the same way.
void Component::Update() {
    wantsUpdate_ = false;
    owner_->world().Remove(owner_->world().update_, updateSlot_);
}

void Component::FixedUpdate() {
    wantsFixedUpdate_ = false;
    owner_->world().Remove(owner_->world().fixed_, fixedSlot_);
}

void Component::LateUpdate() {
    wantsLateUpdate_ = false;
    owner_->world().Remove(owner_->world().late_, lateSlot_);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Only the object's state counts here: a disabled component on an active object may still
    // start routines.
    if (!owner_ || !owner_->activeInHierarchy() || destroying_) {
        Log::Error("A routine could not be started because the object '" +
                   (owner_ ? owner_->name : std::string("?")) + "' is inactive.");
        return {};
    }
    // The routine is filed under this component's id, which is what StopAllRoutines passes to find
    // it again.
    return owner_->world().routines().Start(std::move(routine), Id());
}

void Component::StopRoutine(RoutineHandle handle) { owner_->world().routines().Stop(handle); }

void Component::StopAllRoutines() { owner_->world().routines().StopAll(Id()); }

}  // namespace Engine
