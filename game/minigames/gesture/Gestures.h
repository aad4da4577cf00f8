#pragma once
// The gesture creatures: each carries a sign above it and walks (or floats) towards a target;
// the free-drawing recogniser names what the player draws, and every creature whose word list
// holds that word vanishes through its dying sequence. One that reaches its target dies the
// same way, but counts as arrived: the answers judge the level on that, the feedback label
// says what each drawing did.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
class TextLabel;
class Transform;
}  // namespace Engine
namespace DrawAI {
class DrawingAI;
}
namespace Halvorn::Sequences::Detail {
class Sequencer;
}
namespace Localization {
class LocalizationManager;
}

namespace InGame::Gestures {

// One creature type, a data asset ("gestures/<name>.gesture.json").
struct GestureData {
    std::shared_ptr<Engine::Sprite> gestureTexture;
    // Classifier labels that defeat the creature, compared exactly (they arrive in lower case).
    std::vector<std::string> correctGestureWords;
    float gestureItemSpeed = 1;  // world units per second
    Engine::Vec3 customTargetPosition;
    Engine::Vec3 customSpawnPosition;

    const std::shared_ptr<Engine::Sprite>& GestureTexture() const { return gestureTexture; }
    const std::vector<std::string>& CorrectGestureWords() const { return correctGestureWords; }
    float GestureItemSpeed() const { return gestureItemSpeed; }
    Engine::Vec3 GestureTargetPosition() const { return customTargetPosition; }
    Engine::Vec3 GestureSpawnPoint() const { return customSpawnPosition; }
    bool Accepts(const std::string& word) const;
};

enum class GestureState : int { waiting = 0, walking = 1, dying = 2, dead = 3 };

class GestureGameItem : public Engine::Component {
public:
    std::shared_ptr<GestureData> gestureTemplateData;
    Engine::Vec3 target;
    Engine::Tween walkTween;
    Engine::Ref<Engine::SpriteRenderer> gestureItemSprite;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> secuencer;
    Engine::Event<GestureGameItem*> OnGestureDied;
    // Raised when the walk ends at the target, before the dying sequence starts.
    Engine::Event<GestureGameItem*> OnGestureArrived;
    // Designer-wired feedback: a drawing matched this creature / it reached its target.
    Engine::ActionList<> onMatchedActions, onArrivedActions;

    GestureState State() const { return state_; }
    bool Matched() const { return matched_; }
    bool Arrived() const { return arrived_; }
    // Living: walking or waiting to walk, neither dying nor dead.
    bool Alive() const { return state_ == GestureState::waiting || state_ == GestureState::walking; }

    void InitZombie(std::shared_ptr<GestureData> data, Engine::Vec3 targetPosition);
    void InitZombie(std::shared_ptr<GestureData> data);
    void StartPursuit();
    void StopPursuit();
    void Die();
    // A word of its list defeats a living creature (Matched() tells).
    void CheckWordIsCorrect(std::string word);

protected:
    void OnDestroy() override;

private:
    void Listen();
    void OnSequenceFinished();
    void OnWalkEnded();
    GestureState state_ = GestureState::waiting;
    bool matched_ = false;
    bool arrived_ = false;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> listened_;
};

class GestureSpawnManager : public Engine::Component {
public:
    Engine::Ref<DrawAI::DrawingAI> drawingAI;
    Engine::ObjectTemplate gestureItemTemplate;
    std::vector<std::shared_ptr<GestureData>> gestureItemDataList;
    bool setCustomSpawnPoint = false;
    std::vector<Engine::Ref<Engine::Transform>> spawnPosition;
    float spawnWaitTime = 1;
    bool fixedNumberItemsToSpawn = false;
    int numItemsToSpawn = 10;
    int currentTotalSpawned = 0;
    bool pursuitSingleTarget = false;
    Engine::Ref<Engine::Transform> target;
    bool playOnStart = false;
    std::vector<Engine::Ref<GestureGameItem>> spawnedGestureItems;
    Engine::RoutineHandle spawnRoutine;

    // Creatures a drawing defeated and creatures that reached their target, since the start.
    int defeatedCount = 0;
    int arrivedCount = 0;
    // Defeats the answers have given so far, and the frame of the last: the puzzle takes one
    // answer a frame, so one word that defeats two creatures is answered over two frames.
    int defeatsAnswered = 0;
    uint64_t defeatsAnsweredFrame = UINT64_MAX;
    Engine::Event<GestureGameItem*> OnGestureDefeated;
    Engine::Event<GestureGameItem*> OnGestureArrived;
    // Every recognised word with the number of creatures it defeated (0: a miss), and the
    // number of creatures that were on screen when it came.
    Engine::Event<std::string, int, int> OnWordRouted;
    // A stroke ended but gave the recogniser nothing to read (a dot, a drawing off the board).
    Engine::Event<> OnDrawingUnread;

    bool IsSpawning() const { return spawning_; }
    // Creatures in the list that still walk.
    int LivingCount() const;

    void StartGestureItemSpawn();
    void StopGestureItemSpawn();
    void ClearSpawnedGestureItems();
    void OnWordGuessed(std::string word);
    void OnNoWordGuessed();
    GestureGameItem* SpawnGestureItem();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine SpawnLoop();
    void OnGestureDied(GestureGameItem* item);
    void OnItemArrived(GestureGameItem* item);
    void StopListening(GestureGameItem& item);
    bool spawning_ = false;
    bool warnedNoTemplate_ = false;
    Engine::Ref<DrawAI::DrawingAI> listenedAI_;
};

// One creature to defeat. A scene lists as many as the level asks for, numbered 1, 2, ... in
// `defeatsNeeded` and answered in order: the answer is right once that many creatures were
// defeated, and wrong when any creature reaches its target before.
class GestureDefeatAnswer : public PuzzleAnswer {
public:
    Engine::Ref<GestureSpawnManager> spawnManager;
    int defeatsNeeded = 1;

    void HandleDefeated(GestureGameItem* item);
    void HandleArrived(GestureGameItem* item);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

// Says what each drawing did: the word seen and whether it hit, a miss, nobody on screen, a
// drawing too small to read; each with its designer-wired sound and animation.
class GestureFeedback : public Engine::Component {
public:
    Engine::Ref<GestureSpawnManager> spawnManager;
    Engine::Ref<Engine::TextLabel> label;
    // What holds the label (a card): hidden until the first drawing is answered.
    Engine::Ref<Engine::GameObject> panel;
    Localization::LocalizationManager* localizationManager = nullptr;  // injected, optional
    std::string hitTextId = "GESTURE_HIT";
    std::string missTextId = "GESTURE_MISS";
    std::string nobodyTextId = "GESTURE_NOBODY";
    std::string unreadTextId = "GESTURE_UNREAD";
    Engine::ActionList<> onHitActions, onMissActions, onUnreadActions;
    // What the label says now, in the language's words (tests read it without a label).
    std::string shownText;

    void HandleWord(std::string word, int defeated, int onScreen);
    void HandleUnread();
    // The word as the player's language says it ("a circle"): the sign's own text, the draw
    // answer's, or the label itself.
    std::string WordText(const std::string& word) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show(const std::string& id, const std::string& argument, const std::string& fallback);
};

}  // namespace InGame::Gestures
