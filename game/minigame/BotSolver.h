#pragma once
// How the autoplay bot plays a minigame, told by the minigame's own components. A family
// registers a solver beside its component, in the component's own library:
//
//   INKSTORY_BOT_SOLVER(InGame::TappedAnswer) {
//       solver.Solve([](InGame::TappedAnswer& answer, InGame::BotHand& hand) { ...; return true; })
//           .Mistake([](InGame::TappedAnswer& answer, InGame::BotHand& hand) { ...; return true; });
//   }
//
// The bot asks the solver of the puzzle's current answer first, then the solvers of the other
// components of the minigame scene (a sling that makes a trigger answer fire, say). A wrong
// answer of the puzzle is played as a mistake by solving it. See docs/autoplay.md.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace InGame {

// The touches a solver makes, as a player's finger would: scripted through the real input
// path, starting next frame. Positions are world points.
class BotHand {
public:
    virtual ~BotHand() = default;
    virtual void Tap(Engine::Vec3 worldPosition, const std::string& what) = 0;
    // Down on the first point, through the others `framesPerPoint` frames apart, up on the last.
    virtual void Drag(const std::vector<Engine::Vec3>& path, int framesPerPoint, const std::string& what) = 0;
};

// One move each call, or false when nothing can be done now (the bot asks again next frame).
using BotMove = std::function<bool(Engine::Component&, BotHand&)>;

struct BotSolver {
    std::string typeName;  // for messages
    BotMove solve;
    BotMove mistake;  // empty: the bot cannot make this kind err
    // The mistake needs a moment the scene brings (a window shut): until it comes, the bot
    // waits instead of solving, so --mistakes still errs first.
    bool waitsToErr = false;
};

class BotSolvers {
public:
    static BotSolvers& Instance();
    // One solver per component type: a second registration of a type is refused and kept as a
    // problem, which the bot reports when it starts.
    bool Register(std::type_index type, BotSolver solver);
    const std::vector<std::string>& Problems() const { return problems_; }
    // The solver of exactly this component's type (a subclass registers its own), or null.
    const BotSolver* Find(const Engine::Component& component) const;

private:
    std::unordered_map<std::type_index, BotSolver> solvers_;
    std::vector<std::string> problems_;
};

template <class T>
class BotSolverBuilder {
public:
    explicit BotSolverBuilder(BotSolver& solver) : solver_(solver) {}
    BotSolverBuilder& Solve(std::function<bool(T&, BotHand&)> move) {
        solver_.solve = Wrap(std::move(move));
        return *this;
    }
    BotSolverBuilder& Mistake(std::function<bool(T&, BotHand&)> move) {
        solver_.mistake = Wrap(std::move(move));
        return *this;
    }
    BotSolverBuilder& MistakeWhenItComes(std::function<bool(T&, BotHand&)> move) {
        solver_.waitsToErr = true;
        return Mistake(std::move(move));
    }

private:
    static BotMove Wrap(std::function<bool(T&, BotHand&)> move) {
        return [move = std::move(move)](Engine::Component& c, BotHand& hand) { return move(static_cast<T&>(c), hand); };
    }
    BotSolver& solver_;
};

template <class T>
bool RegisterBotSolver(const char* typeName, void (*describe)(BotSolverBuilder<T>&)) {
    static_assert(std::is_base_of_v<Engine::Component, T>, "a bot solver is registered for a component type");
    BotSolver solver;
    solver.typeName = typeName;
    BotSolverBuilder<T> builder(solver);
    describe(builder);
    return BotSolvers::Instance().Register(typeid(T), std::move(solver));
}

// What a solver remembers of each object it plays (a mistake's time, drawings made), kept
// while the object lives: entries of objects that are gone are dropped at each look-up, and
// ids are never reissued in a process, so a reloaded minigame starts afresh.
template <class State>
class BotMemory {
public:
    State& Of(const Engine::Object& object) {
        std::erase_if(states_, [](const auto& entry) { return !Engine::Object::IsAlive(Unkey(entry.first)); });
        return states_[Key(object.Id())];
    }
    void Forget(const Engine::Object& object) { states_.erase(Key(object.Id())); }
    bool Knows(const Engine::Object& object) const { return states_.count(Key(object.Id())) > 0; }

private:
    static uint64_t Key(Engine::ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }
    static Engine::ObjectId Unkey(uint64_t key) {
        return Engine::ObjectId{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32)};
    }
    std::map<uint64_t, State> states_;
};

// The centre of a component's object, where a finger touches it.
inline Engine::Vec3 TouchPoint(const Engine::Component& c) { return c.transform().position(); }

}  // namespace InGame

#define INKSTORY_BOT_CONCAT_INNER(a, b) a##b
#define INKSTORY_BOT_CONCAT(a, b) INKSTORY_BOT_CONCAT_INNER(a, b)
#define INKSTORY_BOT_SOLVER(Type)                                                                              \
    static void INKSTORY_BOT_CONCAT(InkstoryBotSolver_, __LINE__)(::InGame::BotSolverBuilder<Type> & solver);    \
    [[maybe_unused]] static const bool INKSTORY_BOT_CONCAT(inkstoryBotSolverRegistered_, __LINE__) =              \
        ::InGame::RegisterBotSolver<Type>(#Type, &INKSTORY_BOT_CONCAT(InkstoryBotSolver_, __LINE__));             \
    static void INKSTORY_BOT_CONCAT(InkstoryBotSolver_, __LINE__)([[maybe_unused]] ::InGame::BotSolverBuilder<Type> & solver)
