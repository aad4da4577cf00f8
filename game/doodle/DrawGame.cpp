/*
 * Runs a drawing level from the first touch to the submitted answer. A finished stroke is captured
 * and handed to the classifier, whose reply comes back through the model's event and either starts
 * the win timer or asks the player to go on. The game update runs that timer and declares the win,
 * which the puzzle answer polls for each frame before it offers its button. BeginGame has to run
 * first, since it subscribes to the model and wires the HUD. A small instruction pager that leads
 * into a sequence lives here too.
 */
#include "game/doodle/DrawGame.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"
#include "game/audio/AudioManager.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/TensorModel.h"
#include "game/localization/LocalizationManager.h"
#include "game/sequences/Sequencer.h"
#include "game/ui/ButtonBase.h"

namespace DrawAI {
// Works on its own copy and shifts only A to Z, so "Ice Cream" becomes "ice cream" while digits,
// spaces and the bytes of accented letters pass through unchanged, whatever the locale.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// ---- HUD ----------------------------------------------------------------------------------------

void HUD::OnEraserButtonPressed() {
    // The action is empty until a game with this HUD begins, and calling an empty std::function
    // throws, hence the test.
    if (EraserButtonAction) EraserButtonAction();
}

void HUD::OnDialogText(std::string txt) {
    if (Engine::TextLabel* label = content.Get()) label->SetText(std::move(txt));
}

void HUD::HideText() {
    if (Engine::TextLabel* label = content.Get()) label->gameObject().SetActive(false);
}

// ---- Game ---------------------------------------------------------------------------------------

void Game::Awake() {
    ::BaseGame::Game<Game, GameItem>::Awake();
    // Pictures that are already set are kept. Without saveRenderTexture no savedTex is made here,
    // and GenerateSavedTexture then has nothing to write to.
    if (!predefinedPredictTex) predefinedPredictTex = NewPredictionPicture();
    if (!savedTex && saveRenderTexture)
        savedTex = NewPredictionPicture(saveRenderTexture->width(), saveRenderTexture->height());
}

void Game::OnDestroy() {
    // Goes through subscribed_ and not tensorModel, so the handler is taken off the model it was
    // added to even if the tensorModel field has changed since.
    if (TensorModel* model = subscribed_.Get()) model->OnPredictionReponseEvent.Remove(this, &Game::OnPredictionResponse);
    ::BaseGame::Game<Game, GameItem>::OnDestroy();
}

std::string Game::Text(const std::string& id, const std::vector<std::string>& args) const {
    // The fallback keeps only the first argument: "ISIT" with {"cat"} gives "ISIT cat".
    if (!localizationManager) return args.empty() ? id : id + " " + args.front();
    return localizationManager->GetLocalizedTextWithId(id, args);
}

void Game::Say(const std::string& line) {
    if (dialogTriggerAction) dialogTriggerAction(line);
}

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    // The attempt count starts over, and tickerWin at WIN_TIMER means that no win is pending; a 0
    // here would make UpdateGame declare one 0.3 s later.
    currentAttempts = 0;
    isCorrect = false;
    tickerWin = WIN_TIMER;
    const std::string owner = "DrawAI.Game on '" + gameObject().name + "'";
    if (TensorModel* model = tensorModel.Get()) {
        // BeginGame can run more than once, and a second subscription would count each answer
        // twice.
        if (!subscribed_) {
            model->OnPredictionReponseEvent.Add(this, &Game::OnPredictionResponse);
            subscribed_ = model;
        }
        // A target no catalogue row contains can only be won through the acceptable words or
        // by the game giving in; say so, since the level then looks broken to a player.
        const std::string target = LowerAscii(itemName);
        bool known = false;
        // This is a substring test, so "apple" is also known through a row that holds "pineapple".
        // An empty target is found in any row, which is why it gets its own branch ahead of the
        // `known` test.
        for (const std::string& row : model->catalogs.GetCatalogs()) known = known || row.find(target) != std::string::npos;
        if (target.empty()) {
            Engine::Log::Error(owner + ": itemName is empty, so every drawing counts as the target.");
        } else if (!known && acceptableWords.empty()) {
            Engine::Log::Warning(owner + ": no catalogue row accepts the target '" + itemName +
                                 "' and the level lists no acceptableWords; only the frustration rules can end it.");
        }
    } else {
        Engine::Log::Error(owner + ": no tensorModel is set; drawings cannot be recognised.");
    }
    if (HUD* h = hud.Get()) {
        h->EraserButtonAction = [this] { Clear(); };
        // The action holds a Ref and looks the HUD up again for each line, so a line said once the
        // HUD is gone is dropped.
        Engine::Ref<HUD> ref(h);
        SetDialogAction([ref](const std::string& line) {
            if (HUD* live = ref.Get()) live->OnDialogText(line);
        });
    }
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
    // With this picture gone, RaisePrediction returns at its first test, so a stroke that ends
    // later asks nothing. savedTex is left alone.
    predefinedPredictTex.reset();
    cachedTexture.reset();
    if (TensorModel* model = tensorModel.Get()) model->EndGame();
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    if (ticker > 0) ticker -= dt;
    // Success sets tickerWin to 0 and the frames add up from there. With frames of 0.125 s it
    // reads 0.125, 0.25, then 0.375, and the third frame calls SetWin. It is then no longer below
    // WIN_TIMER, so SetWin runs once per success.
    if (tickerWin < WIN_TIMER) {
        tickerWin += dt;
        if (tickerWin >= WIN_TIMER) SetWin();
    }
}

void Game::OnTouchDown(Engine::BaseEventData* eventData) {
    // A press that HandleDown turns away starts no stroke and so makes no sound.
    if (!HandleDown(canvasRenderer.Get(), eventData)) return;
    if (Engine::AudioSource* pencil = strokeAudio.Get()) pencil->Play();
}

void Game::OnTouchUp(Engine::BaseEventData* eventData) {
    if (!HandleUp(canvasRenderer.Get(), eventData, true)) return;
    if (Engine::AudioSource* pencil = strokeAudio.Get()) pencil->Stop();
    // A stroke that ends during the countdown is not queued: its ink stays on the canvas and waits
    // for a later stroke to trigger the guess. The ticker is set before the capture, so a capture
    // that fails uses up the second as well.
    if (ticker <= 0) {
        ticker = COUNT_DOWN_PREDICT;
        RaisePrediction();
    }
}

void Game::GenerateCachedTexture() {
    // The DrawAI:: prefix is needed because this method hides the free function of the same name.
    if (const DrawCanvas* canvas = canvasRenderer.Get())
        DrawAI::GenerateCachedTexture(*canvas, renderTexture.get(), bounds, cachedTexture);
}

void Game::RaisePrediction() {
    if (!predefinedPredictTex || isCorrect) return;
    const std::string owner = "DrawAI.Game on '" + gameObject().name + "'";
    // A capture that yields no picture ends here and costs no attempt.
    if (CaptureForPrediction(canvasRenderer.Get(), bounds, *this, owner) != CaptureOutcome::captured) return;
    // On true the work goes on in OnPredictionResponse, which does its own counting; only the path
    // below counts here.
    if (AskClassifier(tensorModel.Get(), *predefinedPredictTex, itemName, owner)) return;
    // Without a classifier the player would draw forever: each drawing counts as a guess that
    // found nothing, and the game gives in past maxGenericFailedAttempts as it does for guesses.
    currentAttempts += 1;
    // With the default limit of 3, the first three unanswered drawings show the message and the
    // fourth ends the game as a success.
    if (currentAttempts > static_cast<float>(maxGenericFailedAttempts)) {
        Success(Text(UNAVAILABLE_KEY));
    } else {
        Say(Text(UNAVAILABLE_KEY));
    }
}

// Takes a fresh crop, then brings it to the saved size. With a saveRenderTexture the scaling
// happens there, and the result is copied pixel for pixel into savedTex, which Awake made in the
// same size. Without one the crop is scaled straight into savedTex. If either picture is missing,
// savedTex stays as it was.
void Game::GenerateSavedTexture() {
    GenerateCachedTexture();
    if (!cachedTexture || !savedTex) return;
    if (saveRenderTexture) {
        Engine::Picture::CopyScaled(cachedTexture->picture(), saveRenderTexture->picture());
        saveRenderTexture->MarkChanged();
        savedTex->picture().CopyRect(saveRenderTexture->picture(),
                                     {0, 0, saveRenderTexture->width(), saveRenderTexture->height()}, 0, 0);
    } else {
        Engine::Picture::CopyScaled(cachedTexture->picture(), savedTex->picture());
    }
    savedTex->Apply();
}

// The Game keeps ownership of the picture, and the next call draws over it. The result is null
// when there is no savedTex, so callers must test it.
const Engine::Texture* Game::drawnTexture() {
    GenerateSavedTexture();
    return savedTex.get();
}

void Game::Clear() {
    // Information, not an error: the eraser is an ordinary touch and runs check for errors.
    Engine::Log::Info("Clear call");
    // The bounds go together with the ink; left as they were, the next crop would still cover the
    // erased strokes.
    bounds.Reset();
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->ClearImage();
}

// Only announces the success and starts the timer; the win itself comes from UpdateGame. A further
// call while the timer runs starts the wait again.
void Game::Success(const std::string& answerText) {
    if (HUD* h = hud.Get()) h->HideText();
    Say(Text(BINGO_KEY, {answerText}));
    if (audioManager) audioManager->PlayCorrectSFX();
    tickerWin = 0;
}

// Tries three ways to succeed in order: the classifier's verdict, the level's acceptable words,
// then giving in. Each path counts one attempt, and the question is asked only when all three
// fail.
void Game::OnPredictionResponse(std::string word, bool verdict) {
    Engine::Log::Info("DrawAI.Game: the drawing looks like '" + word + "'" + (verdict ? " (the target)" : ""));
    isCorrect = verdict;
    const std::string answerText = Text(Localization::LocalizationManager::GetDrawAnswerID(word));
    if (verdict) {
        currentAttempts += 1;
        Success(answerText);
        return;
    }
    const std::string lowered = LowerAscii(word);
    for (const std::string& accepted : acceptableWords) {
        // Whole words are compared with ASCII case ignored, so "Cat" accepts "cat" but not
        // "wildcat".
        if (LowerAscii(accepted) == lowered) {
            currentAttempts += 1;
            Success(answerText);
            return;
        }
    }
    currentAttempts += 1;
    // A word seen for the first time starts at 0 and becomes 1. With the defaults, "cat" twice
    // gives in on the second answer, while four different wrong words give in on the fourth, when
    // currentAttempts passes 3.
    const int repeats = ++failedAttempts[word];
    if (currentAttempts > static_cast<float>(maxGenericFailedAttempts) || repeats >= frustrationReps) {
        Success(answerText);
        return;
    }
    Say(Text(QUESTION_KEY, {answerText}));
    if (audioManager) audioManager->PlayWrongSFX();
}

// ---- MultiInstructionsManager -------------------------------------------------------------------

void MultiInstructionsManager::Start() {
    currentIndex = 0;
    SetInstruction(0);
}

// Shows one entry and hides the others; an index outside the list hides them all. currentIndex is
// not changed here, so a direct call does not move the place GoNextInstruction counts from.
void MultiInstructionsManager::SetInstruction(int index) {
    for (size_t i = 0; i < instructionList.size(); ++i) {
        if (Engine::GameObject* g = instructionList[i].Get()) g->SetActive(static_cast<int>(i) == index);
    }
}

void MultiInstructionsManager::GoNextInstruction() {
    // With three entries, two calls move to the second and third, and the next call starts the
    // sequence with the third still showing. An empty list starts the sequence at once.
    if (currentIndex + 1 >= static_cast<int>(instructionList.size())) {
        if (auto* s = secuence.Get()) s->StartSequence();
        return;
    }
    ++currentIndex;
    SetInstruction(currentIndex);
}

INKSTORY_COMPONENT(HUD, "HUD") {
    type.Field("content", &HUD::content)
        .Field("eraserButton", &HUD::eraserButton)
        .Operation("OnEraserButtonPressed", &HUD::OnEraserButtonPressed)
        .Operation("OnDialogText", &HUD::OnDialogText)
        .Operation("HideText", &HUD::HideText);
}

// The `true` on audioManager marks it as optional, which is why its uses test for null.
INKSTORY_COMPONENT(Game, "DrawAI.Game") {
    type.Field("canvasRenderer", &Game::canvasRenderer)
        .Field("renderTexture", &Game::renderTexture)
        .Field("predictTexture", &Game::predictTexture)
        .Field("tensorModel", &Game::tensorModel)
        .Field("itemName", &Game::itemName)
        .Field("acceptableWords", &Game::acceptableWords)
        .Field("frustrationReps", &Game::frustrationReps)
        .Field("maxGenericFailedAttempts", &Game::maxGenericFailedAttempts)
        .Field("saveRenderTexture", &Game::saveRenderTexture)
        .Field("hud", &Game::hud)
        .Field("strokeAudio", &Game::strokeAudio)
        .Field("autoAddItems", &Game::autoAddItems)
        .Inject("localizationManager", &Game::localizationManager)
        .Inject("audioManager", &Game::audioManager, true)
        .Operation("OnTouchDown", &Game::OnTouchDown)
        .Operation("OnTouchDrag", &Game::OnTouchDrag)
        .Operation("OnTouchUp", &Game::OnTouchUp)
        .Operation("OnTouchEnter", &Game::OnTouchEnter)
        .Operation("OnTouchExit", &Game::OnTouchExit)
        .Operation("Clear", &Game::Clear)
        .Operation("RaisePrediction", &Game::RaisePrediction);
}

INKSTORY_COMPONENT(MultiInstructionsManager, "MultiInstructionsManager") {
    // A currentIndex set through this field is overwritten with 0 by Start.
    type.Field("instructionList", &MultiInstructionsManager::instructionList)
        .Field("secuence", &MultiInstructionsManager::secuence)
        .Field("currentIndex", &MultiInstructionsManager::currentIndex)
        .Operation("SetInstruction", &MultiInstructionsManager::SetInstruction)
        .Operation("GoNextInstruction", &MultiInstructionsManager::GoNextInstruction);
}

}  // namespace DrawAI

namespace InGame::Draw {

void DrawPuzzleAnswer::Start() {
    if (UI::ActionButton* button = submitButton.Get()) {
        // The hidden button doubles as a flag: CheckCorrectAnswer takes an active button to mean
        // that the answer has already been offered.
        button->gameObject().SetActive(false);
        button->OnButtonSubmitted.Add(this, &DrawPuzzleAnswer::OnSubmitButtonSubmitted);
    }
}

void DrawPuzzleAnswer::OnDestroy() {
    // Pairs with the Add in Start, so the button does not call into a destroyed answer.
    if (UI::ActionButton* button = submitButton.Get())
        button->OnButtonSubmitted.Remove(this, &DrawPuzzleAnswer::OnSubmitButtonSubmitted);
}

void DrawPuzzleAnswer::CheckCorrectAnswer() {
    DrawAI::Game* game = drawGame.Get();
    UI::ActionButton* button = submitButton.Get();
    // Runs every frame; the activeSelf test lets the lines below act once, on the first frame
    // after the win.
    if (Completed() || !game || !game->HasWon() || !button || button->gameObject().activeSelf()) return;
    button->gameObject().SetActive(true);
    if (Engine::GameObject* text = correctText.Get()) text->SetActive(true);
}

void DrawPuzzleAnswer::OnSubmitButtonSubmitted(UI::ActionButton* button) {
    if (saveImage) {
        DrawAI::Game* game = drawGame.Get();
        const Engine::Texture* drawing = game ? game->drawnTexture() : nullptr;
        // A drawing that cannot be saved is logged but does not hold the player back: the answer
        // is submitted below either way.
        if (!texturesManager || !drawing) {
            Engine::Log::Error(std::string(Data::TexturesManager::SAVE_FAILED_MESSAGE) +
                               (texturesManager ? " (the game has no drawing to save)" : " (no texturesManager)"));
        } else {
            texturesManager->TrySaveTexture2D(imageSlot, *drawing);
        }
    }
    SubmitAnswer(true);
}

INKSTORY_COMPONENT(DrawPuzzleAnswer, "DrawPuzzleAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("drawGame", &DrawPuzzleAnswer::drawGame)
        .Field("submitButton", &DrawPuzzleAnswer::submitButton)
        .Field("correctText", &DrawPuzzleAnswer::correctText)
        .Field("saveImage", &DrawPuzzleAnswer::saveImage)
        .Field("imageSlot", &DrawPuzzleAnswer::imageSlot)
        .Inject("texturesManager", &DrawPuzzleAnswer::texturesManager)
        .Operation("CheckCorrectAnswer", &DrawPuzzleAnswer::CheckCorrectAnswer);
}

}  // namespace InGame::Draw
