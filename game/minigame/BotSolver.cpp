/*
 * Holds the process-wide table from component type to bot solver; refused registrations leave a
 * message in problems_ instead of stopping the program.
 */
#include "game/minigame/BotSolver.h"

namespace InGame {

BotSolvers& BotSolvers::Instance() {
    static BotSolvers solvers;
    return solvers;
}

bool BotSolvers::Register(std::type_index type, BotSolver solver) {
    if (!solver.solve) {
        problems_.push_back("the bot solver of " + solver.typeName + " has no Solve move");
        return false;
    }
    // An existing entry is left untouched, and `it` then points at that first solver.
    auto [it, added] = solvers_.try_emplace(type, std::move(solver));
    if (!added) problems_.push_back(it->second.typeName + " has two bot solvers; the second is ignored");
    return added;
}

const BotSolver* BotSolvers::Find(const Engine::Component& component) const {
    auto it = solvers_.find(typeid(component));
    return it == solvers_.end() ? nullptr : &it->second;
}

}  // namespace InGame
