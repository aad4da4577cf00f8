#pragma once
// A small game loop for minigames that run their own per-frame logic instead of answers and a
// puzzle manager. BaseGame owns the run state and forwards the frame, the physics step and the
// frame end to the game hooks only while running. Game<P, C> keeps a list of items of type C,
// begins them, updates them and deletes them in one controlled pass; GameItem<P, C> is the item
// side, which knows its game of type P and can end it.
//
//   IDLE (after start) -> RUNNING (BeginGame of Game<P, C>) -> WIN or LOSE (the first of SetWin
//   and SetLose, from the game or any item). The ended states are exactly 0 and 1.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace BaseGame {

enum class RunState : int32_t { IDLE = -2, RUNNING = -1, WIN = 0, LOSE = 1 };

class BaseGame : public Engine::Component {
public:
    float deltaTime = 0;
    RunState runState = RunState::IDLE;
    // Asks a host to show a line of dialogue; empty when nobody listens.
    std::function<void(const std::string&)> dialogTriggerAction;

    float GetDeltaTime() const { return deltaTime; }
    void SetDialogAction(std::function<void(const std::string&)> action) { dialogTriggerAction = std::move(action); }

    bool HasEnd() const { return runState == RunState::WIN || runState == RunState::LOSE; }
    bool HasWon() const { return runState == RunState::WIN; }
    bool HasLost() const { return runState == RunState::LOSE; }
    // Only while running; the first ending stays, and Cleanup runs once.
    void SetWin();
    void SetLose();

    virtual void BeginGame(bool isRefresh);
    virtual void EndGame(bool isRefresh) {}
    virtual void UpdateGame(float dt) {}
    virtual void FixedUpdateGame(float dt) {}
    virtual void LateUpdateGame(float dt) {}
    virtual void Cleanup() {}

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    int frameEndHandler_ = 0;
};

class BaseGameItem : public Engine::Component {};

template <class P, class C>
class Game;

template <class P, class C>
class GameItem : public BaseGameItem {
public:
    Engine::Ref<P> game;
    bool isDeleted = false;

    void SetGame(P* owner) { game = owner; }
    void SetWin() {
        if (P* g = game.Get()) g->SetWin();
    }
    void SetLose() {
        if (P* g = game.Get()) g->SetLose();
    }
    void Delete() { isDeleted = true; }
    bool IsDeleted() const { return isDeleted; }
    // Removes the item's scene object, only once it is marked deleted.
    void Destroy() {
        if (isDeleted) Engine::Destroy(&gameObject());
    }

    virtual void OnItemCreated() {}
    virtual void OnItemDestroyed() {}
    virtual void BeginGame() { isDeleted = false; }
    virtual void EndGame() {}
    virtual void UpdateGame(float dt) {}
    virtual void FixedUpdateGame(float dt) {}
    virtual void LateUpdateGame(float dt) {}

protected:
    void Awake() override { OnItemCreated(); }
    void OnDestroy() override { OnItemDestroyed(); }
};

template <class P, class C>
class Game : public BaseGame {
public:
    std::vector<Engine::Ref<C>> gameItems;
    bool autoAddItems = true;

    void AddObject(C* item) {
        if (!item) return;
        item->SetGame(dynamic_cast<P*>(this));
        item->BeginGame();
        if (std::find(gameItems.begin(), gameItems.end(), Engine::Ref<C>(item)) == gameItems.end())
            gameItems.emplace_back(item);
    }

    virtual void OnGameCreated() { gameItems.clear(); }
    virtual void OnGameDestroyed() { gameItems.clear(); }

    void BeginGame(bool isRefresh) override {
        runState = RunState::RUNNING;
        if (autoAddItems) {
            for (C* item : world().template FindObjectsOfType<C>()) AddObject(item);
        }
    }
    void EndGame(bool isRefresh) override {}

    // One pass that updates the live items and drops the deleted ones. Items appended during
    // the pass lie behind `n`, survive the compaction and are first updated next frame.
    void UpdateGame(float dt) override {
        const size_t n = gameItems.size();
        size_t keep = 0;
        for (size_t i = 0; i < n; ++i) {
            Engine::Ref<C> ref = gameItems[i];
            C* item = ref.Get();
            if (!item) continue;  // its object went another way: nothing left to end
            if (item->IsDeleted()) {
                item->SetGame(nullptr);
                item->EndGame();
                item->Destroy();
                continue;
            }
            item->UpdateGame(dt);
            gameItems[keep++] = ref;
        }
        if (keep < n) gameItems.erase(gameItems.begin() + static_cast<std::ptrdiff_t>(keep),
                                      gameItems.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void FixedUpdateGame(float dt) override {
        for (size_t i = 0; i < gameItems.size(); ++i) {
            C* item = gameItems[i].Get();
            if (item && !item->IsDeleted()) item->FixedUpdateGame(dt);
        }
    }
    void LateUpdateGame(float dt) override {
        for (size_t i = 0; i < gameItems.size(); ++i) {
            C* item = gameItems[i].Get();
            if (item && !item->IsDeleted()) item->LateUpdateGame(dt);
        }
    }
    // The ended game no longer runs its update pass, so deleted items go now; their list
    // entries stay.
    void Cleanup() override {
        for (size_t i = 0; i < gameItems.size(); ++i) {
            C* item = gameItems[i].Get();
            if (item && item->IsDeleted()) item->Destroy();
        }
    }

protected:
    void Awake() override { OnGameCreated(); }
    void OnDestroy() override {
        OnGameDestroyed();
        BaseGame::OnDestroy();
    }
};

}  // namespace BaseGame
