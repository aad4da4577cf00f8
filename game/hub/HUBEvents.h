#pragma once
// The HUB's small event hub: timeline markers and the minigame's completion step submit
// events; the level being played listens. Both sides see it only through the interfaces.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace InGame::HUB {

enum class HUBEventType : int { sceneStart = 0, sceneEnd = 1, minigameCompleted = 2 };

struct HUBEventSubmissionInfo {
    HUBEventType EventType = HUBEventType::sceneStart;
    std::function<void(bool)> OnEventSubmitted;  // optional; called with true once delivered
    HUBEventSubmissionInfo(HUBEventType type, std::function<void(bool)> onSubmitted = {})
        : EventType(type), OnEventSubmitted(std::move(onSubmitted)) {}
};

struct HUBEventInfo {
    HUBEventType EventType;
    explicit HUBEventInfo(HUBEventType type) : EventType(type) {}
};

class IHUBEventsSubmitter {
public:
    virtual ~IHUBEventsSubmitter() = default;
    virtual void SubmitHUBEvent(const HUBEventSubmissionInfo& submissionInfo) = 0;
};

class IHUBEventRaiser {
public:
    virtual ~IHUBEventRaiser() = default;
    virtual Engine::Event<const HUBEventInfo&>& OnHUBEventRaised() = 0;
};

namespace Detail {

class HUBEventsManager : public Engine::Component, public IHUBEventsSubmitter, public IHUBEventRaiser {
public:
    void SubmitHUBEvent(const HUBEventSubmissionInfo& submissionInfo) override;
    Engine::Event<const HUBEventInfo&>& OnHUBEventRaised() override { return onHUBEventRaised_; }
    // Scene wiring: submit an event by its number (timeline markers, wired actions).
    void SubmitHUBEventType(int eventType);

private:
    Engine::Event<const HUBEventInfo&> onHUBEventRaised_;
};

}  // namespace Detail

using Detail::HUBEventsManager;

}  // namespace InGame::HUB
