#pragma once
// A stack of screens for the scene it lives in: the top state is the one shown. Pushing can
// suspend the state below (hidden, kept); popping resumes it. The base state only shows and
// hides its `guiMain`; subclasses override the four steps and call the base to keep that.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/korvane/Singletons.h"

namespace Korvane::Utilities {

class IState : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> guiMain;

    virtual void onSuspend() { Show(false); }
    virtual void onResume() { Show(true); }
    virtual void onEnter() { Show(true); }
    virtual void onExit() { Show(false); }

private:
    void Show(bool shown) {
        if (auto* gui = guiMain.Get()) gui->SetActive(shown);
    }
};

class StateMachine : public SingletonScene<StateMachine> {
public:
    void PushState(IState* state, bool suspendCurrState);
    void PopState();
    // Every state leaves (suspended, then exited) for `state`; `useLoading` changes nothing.
    void SwitchState(IState* state, bool useLoading);
    // Only the top state leaves (suspended, then exited) for `state`.
    void ReplaceState(IState* state);
    // Every state is exited without being suspended first, then `state` enters.
    void RefreshWithState(IState* state);
    int Count() const { return static_cast<int>(stack_.size()); }
    // The top state; null when the stack is empty or the top state was destroyed.
    IState* CurrentState() const { return stack_.empty() ? nullptr : stack_.back().Get(); }

private:
    void Enter(IState* state);
    // Takes the top state off; the steps run on it unless it was destroyed meanwhile.
    void Leave(bool suspend);
    std::vector<Engine::Ref<IState>> stack_;
};

}  // namespace Korvane::Utilities
