#pragma once
// Records a level attempt or completion for the current level, sends its tracking event and
// offers the level to push registration; ends at once.
#include "game/sequences/Sequencer.h"

namespace Backend {
class AnalyticsManager;
}
namespace Data {
class ProgressionManager;
}

namespace Halvorn::Sequences::Detail {

enum class AnalyticsEventType : int { levelCompleted = 0, addLevelAttempt = 1 };

class AnalyticsStep : public SequenceStep {
public:
    AnalyticsEventType eventType = AnalyticsEventType::levelCompleted;
    Backend::AnalyticsManager* analyticsManager = nullptr;      // injected
    Data::ProgressionManager* progressionManager = nullptr;     // injected
    void ExcecuteStep() override;
};

}  // namespace Halvorn::Sequences::Detail
