#pragma once
// The draw-and-guess game. The level asks for one thing (itemName); each time the finger lifts,
// at most once a second, the drawing is cropped and shown to the classifier. The target, or one
// of the level's acceptableWords, is a success: a localised "BINGO" line and the win 0.3 s
// later. Anything else asks "ISIT" with what the classifier saw, unless the same wrong word came
// back frustrationReps times or the guesses passed maxGenericFailedAttempts: then the game gives
// in and counts the drawing as a success. DrawPuzzleAnswer offers its submit button once the
// game is won, saves the drawing into a picture slot and answers the minigame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/doodle/DrawGameItem.h"
#include "game/doodle/StrokeInput.h"
#include "game/minigame/BaseGame.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/sequences/Sequencer.h"
#include "game/story/TexturesManager.h"

namespace Engine {
class AudioSource;
class GameObject;
class TextLabel;
}  // namespace Engine
namespace Localization {
class LocalizationManager;
}
namespace Audio {
class AudioManager;
}
namespace UI {
class ActionButton;
}

namespace DrawAI {

class DrawCanvas;
class TensorModel;

// Catalogue text is lower-case ASCII; target words may carry capitals.
std::string LowerAscii(std::string text);

class HUD : public Engine::Component {
public:
    Engine::Ref<Engine::TextLabel> content;
    // The button wired to OnEraserButtonPressed, for whoever needs to find it (the bot).
    Engine::Ref<UI::ActionButton> eraserButton;
    std::function<void()> EraserButtonAction;

    void OnEraserButtonPressed();
    void OnDialogText(std::string txt);
    void HideText();
};

class Game : public BaseGame::Game<Game, GameItem>, public StrokeInput, public CapturePictures {
public:
    static constexpr float COUNT_DOWN_PREDICT = 1.0f;
    static constexpr const char* QUESTION_KEY = "ISIT";
    static constexpr const char* BINGO_KEY = "BINGO";
    // Shown when the classifier cannot answer (no model, a broken model).
    static constexpr const char* UNAVAILABLE_KEY = "STUDIO_GUESS_UNAVAILABLE";
    static constexpr float WIN_TIMER = 0.3f;

    Engine::Ref<DrawCanvas> canvasRenderer;
    Engine::Ref<TensorModel> tensorModel;
    float ticker = 0;

    std::string itemName = "Apple";
    std::vector<std::string> acceptableWords;
    int frustrationReps = 2;
    int maxGenericFailedAttempts = 3;
    std::shared_ptr<Engine::RenderTexture> saveRenderTexture;
    std::shared_ptr<Engine::Texture> savedTex;
    Localization::LocalizationManager* localizationManager = nullptr;  // injected
    Audio::AudioManager* audioManager = nullptr;                       // injected when bound
    Engine::Ref<HUD> hud;
    // Played as each stroke starts: the pencil on paper.
    Engine::Ref<Engine::AudioSource> strokeAudio;
    std::map<std::string, int> failedAttempts;
    float currentAttempts = 0;
    bool isCorrect = false;
    float tickerWin = WIN_TIMER;

    void BeginGame(bool isRefresh) override;
    void EndGame(bool isRefresh) override;
    void UpdateGame(float dt) override;

    void OnTouchDown(Engine::BaseEventData* eventData);
    void OnTouchDrag(Engine::BaseEventData* eventData) { HandleDrag(canvasRenderer.Get(), eventData); }
    void OnTouchUp(Engine::BaseEventData* eventData);
    void OnTouchEnter(Engine::BaseEventData* eventData) { HandleEnter(eventData); }
    void OnTouchExit(Engine::BaseEventData* eventData) { HandleExit(eventData); }

    void RaisePrediction();
    void GenerateCachedTexture();
    void GenerateSavedTexture();
    // The drawing as it is saved into a picture slot (one channel, saveRenderTexture's size).
    const Engine::Texture* drawnTexture();
    void Clear();
    void OnPredictionResponse(std::string word, bool verdict);

    // A success is declared and the win follows WIN_TIMER later.
    bool SuccessPending() const { return tickerWin < WIN_TIMER; }
    // The text of a table id, or the id itself without a localization manager.
    std::string Text(const std::string& id, const std::vector<std::string>& args = {}) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Success(const std::string& answerText);
    void Say(const std::string& line);
    Engine::Ref<TensorModel> subscribed_;
};

class MultiInstructionsManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> instructionList;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> secuence;
    int currentIndex = 0;

    void SetInstruction(int index);
    void GoNextInstruction();

protected:
    void Start() override;
};

}  // namespace DrawAI

namespace InGame::Draw {

class DrawPuzzleAnswer : public PuzzleAnswer {
public:
    Engine::Ref<DrawAI::Game> drawGame;
    Engine::Ref<UI::ActionButton> submitButton;
    Engine::Ref<Engine::GameObject> correctText;
    bool saveImage = true;
    Data::TextureSlots imageSlot = Data::TextureSlots::dog;
    Data::TexturesManager* texturesManager = nullptr;  // injected

    void CheckCorrectAnswer();
    void OnSubmitButtonSubmitted(UI::ActionButton* button);

protected:
    void Start() override;
    void Update() override { CheckCorrectAnswer(); }
    void OnDestroy() override;
};

}  // namespace InGame::Draw
