#pragma once
// Counts how often each level was attempted (in the preference store, never reset) and writes
// the level attempt, completion and skip lines.
#include <string>

#include "engine/core/Component.h"

namespace Backend {

class AnalyticsManager : public Engine::Component {
public:
    static constexpr const char* LEVELTRIES_KEY = "tries_";
    int GetLevelTries(const std::string& levelId) const;
    void AddLevelTry(const std::string& levelId);
    void SendCompletedLevelEvent(const std::string& levelId);
    void LevelSkipedEvent(const std::string& levelId);
};

}  // namespace Backend
