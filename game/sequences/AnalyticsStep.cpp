/*
 * Reports the level at the story's current position, first to the minigame analytics and then,
 * when a tracking instance exists, as an event named after the level title. The position is read
 * when the step runs, so a win sequence needs this step before AdvanceProgressStep, which moves it
 * on. The step ends within the same call, whichever event it sent.
 */
#include "game/sequences/AnalyticsStep.h"

#include "engine/scene/Registry.h"
#include "game/app/GameApplication.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/TrackingManager.h"
#include "game/minigame/AnalyticsManager.h"
#include "game/story/ProgressionManager.h"

namespace Halvorn::Sequences::Detail {

void AnalyticsStep::ExcecuteStep() {
    if (analyticsManager && progressionManager) {
        const auto& level = progressionManager->GetCurrentChapterLevelData();
        auto* tracking = Korvane::SDK::TrackingManager::Instance();
        if (eventType == AnalyticsEventType::levelCompleted) {
            analyticsManager->SendCompletedLevelEvent(level.levelTitle);
            if (tracking) {
                tracking->SendEvent(std::string(Korvane::EventsDef::COMPLETED_LEVEL) + "_" + level.levelTitle,
                                    level.minigameSceneName);
            }
        } else {
            analyticsManager->AddLevelTry(level.levelTitle);
            if (tracking) {
                tracking->SendEvent(std::string(Korvane::EventsDef::LEVEL_ATTEMPTS) + "_" + level.levelTitle,
                                    level.minigameSceneName);
            }
            // Gives (-1, -1, -1) once the story is completed, unlike the level record above, which
            // then stays on the last level.
            Data::LevelId id = progressionManager->CurrentLevelIndex();
            // Packs the id into one number: chapter 2, hub 3, level 4 gives 20304. Ids stay
            // distinct while hub and level are below 100.
            if (auto* app = Korvane::GameApplication::Instance()) app->RegisterPN(id.chapter * 10000 + id.hub * 100 + id.level);
        }
    }
    // Outside the check, so a missing manager costs the report but not the rest of the sequence.
    EndStep();
}

}  // namespace Halvorn::Sequences::Detail

using Halvorn::Sequences::Detail::AnalyticsEventType;
INKSTORY_ENUM(AnalyticsEventType, "AnalyticsEventType", {"levelCompleted", AnalyticsEventType::levelCompleted},
              {"addLevelAttempt", AnalyticsEventType::addLevelAttempt});

INKSTORY_COMPONENT(Halvorn::Sequences::Detail::AnalyticsStep, "AnalyticsStep") {
    using Halvorn::Sequences::Detail::AnalyticsStep;
    using Halvorn::Sequences::Detail::SequenceStep;
    type.Base<SequenceStep>()
        .Field("eventType", &AnalyticsStep::eventType)
        .Inject("analyticsManager", &AnalyticsStep::analyticsManager)
        .Inject("progressionManager", &AnalyticsStep::progressionManager);
}
