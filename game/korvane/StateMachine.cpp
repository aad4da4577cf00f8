/*
 * Moves states on and off a stack and runs their enter, suspend, resume and exit steps in a fixed
 * order. The public methods ignore a null state before touching the stack, then combine Enter and
 * Leave, so old states finish leaving before the new one enters.
 */
#include "game/korvane/StateMachine.h"

#include "engine/scene/Registry.h"

namespace Korvane::Utilities {

void StateMachine::Enter(IState* state) {
    if (!state) return;
    stack_.emplace_back(state);
    state->onEnter();
}

void StateMachine::Leave(bool suspend) {
    // Callers must make sure the stack is not empty. The entry is popped before the steps run, so
    // a step that asks for CurrentState() already sees the state below.
    IState* state = stack_.back().Get();
    stack_.pop_back();
    if (!state) return;
    if (suspend) state->onSuspend();
    state->onExit();
}

void StateMachine::PushState(IState* state, bool suspendCurrState) {
    if (!state) return;
    if (suspendCurrState) {
        if (IState* current = CurrentState()) current->onSuspend();
    }
    Enter(state);
}

void StateMachine::PopState() {
    if (stack_.empty()) return;
    Leave(false);
    // Runs even if the state below was pushed over without being suspended, so onResume must
    // tolerate a state that is already shown.
    if (IState* current = CurrentState()) current->onResume();
}

void StateMachine::SwitchState(IState* state, bool) {
    if (!state) return;
    while (!stack_.empty()) Leave(true);
    Enter(state);
}

void StateMachine::ReplaceState(IState* state) {
    if (!state) return;
    if (!stack_.empty()) Leave(true);
    Enter(state);
}

void StateMachine::RefreshWithState(IState* state) {
    if (!state) return;
    while (!stack_.empty()) Leave(false);
    Enter(state);
}

}  // namespace Korvane::Utilities

INKSTORY_COMPONENT(Korvane::Utilities::IState, "IState") {
    type.Field("guiMain", &Korvane::Utilities::IState::guiMain);
}
INKSTORY_COMPONENT(Korvane::Utilities::StateMachine, "StateMachine") {
    using Korvane::Utilities::StateMachine;
    type.Operation("PopState", &StateMachine::PopState);
}
