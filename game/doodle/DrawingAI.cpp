/*
 * Lets the player draw freely and, in DrawingAI, names what was drawn. A finished stroke leads to
 * a capture and a question to the classifier; the reply arrives through the model's event and is
 * passed on to listeners such as GestureTestText, which shows it in the player's language. If no
 * question could be put, listeners get OnNoWordGuessed instead. The two selectors are separate
 * from this path and share one helper that shows a single object of a list.
 */
#include "game/doodle/DrawingAI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/TensorModel.h"
#include "game/localization/LocalizationManager.h"

namespace DrawAI {

void BasicDrawing::Clear() {
    Engine::Log::Info("Clear call");
    bounds.Reset();
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->ClearImage();
}

void DrawingAI::Awake() {
    // This picture also marks the component as running: EndAI drops it, and RaisePrediction does
    // nothing without it.
    if (!predefinedPredictTex) predefinedPredictTex = NewPredictionPicture();
}

void DrawingAI::BeginAI() {
    if (TensorModel* model = tensorModel.Get()) {
        model->OnPredictionReponseEvent.Add(this, &DrawingAI::OnPredictionResponse);
        // Remembers which model holds the handler, so OnDestroy removes it from that one even if
        // tensorModel is changed later.
        subscribed_ = model;
    }
}

void DrawingAI::OnDestroy() {
    if (TensorModel* model = subscribed_.Get()) model->OnPredictionReponseEvent.Remove(this, &DrawingAI::OnPredictionResponse);
}

void DrawingAI::Update() {
    if (ticker > 0) ticker -= Engine::Time::deltaTime();
}

void DrawingAI::OnTouchUp(Engine::BaseEventData* eventData) {
    if (!HandleUp(canvasRenderer.Get(), eventData, false)) return;
    // Strokes that end at 0, 0.5 and 1.25 s ask at the first and the third; the second is skipped,
    // though its ink stays on the canvas. The ticker is set before the capture, so a failed
    // capture also starts the wait.
    if (ticker <= 0) {
        ticker = COUNT_DOWN_PREDICT;
        RaisePrediction();
    }
}

void DrawingAI::Clear() {
    Engine::Log::Info("Clear call");
    // Resets the bounds along with the ink, so that the next crop is framed by the new strokes
    // alone.
    bounds.Reset();
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->ClearImage();
}

void DrawingAI::GenerateCachedTexture() {
    // Unqualified, the call would find this method and not the free function, hence the DrawAI::
    // prefix.
    if (const DrawCanvas* canvas = canvasRenderer.Get())
        DrawAI::GenerateCachedTexture(*canvas, renderTexture.get(), bounds, cachedTexture);
}

void DrawingAI::RaisePrediction() {
    // After EndAI the pictures are gone and the classifier is never asked again.
    if (!predefinedPredictTex) return;
    const std::string owner = "DrawingAI on '" + gameObject().name + "'";
    // The order matters: the classifier is asked only once a new picture has been captured, so a
    // failed capture never sends an older one. Either failure raises the same event, and on
    // success the word comes through OnPredictionResponse.
    if (CaptureForPrediction(canvasRenderer.Get(), bounds, *this, owner) != CaptureOutcome::captured ||
        !AskClassifier(tensorModel.Get(), *predefinedPredictTex, itemName, owner))
        OnNoWordGuessed.Raise();
}

void DrawingAI::OnPredictionResponse(std::string word, bool isCorrect) {
    // The verdict is dropped, since free drawing has no target to meet.
    if (!OnWordGuessed.Empty()) OnWordGuessed.Raise(word);
}

const Engine::Texture* DrawingAI::drawnTexture() {
    // This is a full prediction that ignores the ticker, so asking for the picture can also raise
    // the guess events. The result is null after EndAI; otherwise the picture stays owned by this
    // component.
    RaisePrediction();
    return predefinedPredictTex.get();
}

void DrawingAI::EndAI(bool isRefresh) {
    // Drawing still works after this, but strokes no longer lead to a guess. The handler stays on
    // the model until OnDestroy.
    predefinedPredictTex.reset();
    cachedTexture.reset();
    if (TensorModel* model = tensorModel.Get()) model->EndGame();
}

void GestureTestText::Start() {
    if (DrawingAI* ai = drawingAI.Get()) ai->OnWordGuessed.Add(this, &GestureTestText::OnWordGuessed);
}

void GestureTestText::OnDestroy() {
    if (DrawingAI* ai = drawingAI.Get()) ai->OnWordGuessed.Remove(this, &GestureTestText::OnWordGuessed);
}

void GestureTestText::OnWordGuessed(std::string word) {
    Engine::TextLabel* text = label.Get();
    // Without an assigned label, the one on this same object is used. If there is none, or no
    // localization manager, the word is not shown.
    if (!text) text = GetComponent<Engine::TextLabel>();
    if (!text || !localizationManager) return;
    text->SetText(localizationManager->GetLocalizedTextWithId(Localization::LocalizationManager::GetDrawAnswerID(word)));
}

// Compares by identity. A null `chosen` hides the whole list, and one that is not in the list does
// the same without being activated itself. Empty references are skipped.
void ActivateOnly(const std::vector<Engine::Ref<Engine::GameObject>>& objects, const Engine::GameObject* chosen) {
    for (const auto& ref : objects) {
        if (Engine::GameObject* g = ref.Get()) g->SetActive(g == chosen);
    }
}

void MultiColorCameraManager::SetCurrentCamera(Engine::Ref<Engine::GameObject> enabledCamera) {
    ActivateOnly(cameras, enabledCamera.Get());
}

void MultiColorSelector::SetCurrentSelectedObject(Engine::Ref<Engine::GameObject> selectedItem) {
    ActivateOnly(toSelectObjectsList, selectedItem.Get());
}

INKSTORY_COMPONENT(BasicDrawing, "BasicDrawing") {
    type.Field("canvasRenderer", &BasicDrawing::canvasRenderer)
        .Operation("OnTouchDown", &BasicDrawing::OnTouchDown)
        .Operation("OnTouchDrag", &BasicDrawing::OnTouchDrag)
        .Operation("OnTouchUp", &BasicDrawing::OnTouchUp)
        .Operation("OnTouchEnter", &BasicDrawing::OnTouchEnter)
        .Operation("OnTouchExit", &BasicDrawing::OnTouchExit)
        .Operation("Clear", &BasicDrawing::Clear);
}

// EndAI is offered as an operation, while BeginAI is not, because Start already calls it.
INKSTORY_COMPONENT(DrawingAI, "DrawingAI") {
    type.Field("canvasRenderer", &DrawingAI::canvasRenderer)
        .Field("renderTexture", &DrawingAI::renderTexture)
        .Field("predictTexture", &DrawingAI::predictTexture)
        .Field("tensorModel", &DrawingAI::tensorModel)
        .Field("itemName", &DrawingAI::itemName)
        .Operation("OnTouchDown", &DrawingAI::OnTouchDown)
        .Operation("OnTouchDrag", &DrawingAI::OnTouchDrag)
        .Operation("OnTouchUp", &DrawingAI::OnTouchUp)
        .Operation("OnTouchEnter", &DrawingAI::OnTouchEnter)
        .Operation("OnTouchExit", &DrawingAI::OnTouchExit)
        .Operation("Clear", &DrawingAI::Clear)
        .Operation("EndAI", &DrawingAI::EndAI);
}

INKSTORY_COMPONENT(GestureTestText, "GestureTestText") {
    type.Field("drawingAI", &GestureTestText::drawingAI)
        .Field("label", &GestureTestText::label)
        .Inject("localizationManager", &GestureTestText::localizationManager);
}

INKSTORY_COMPONENT(MultiColorCameraManager, "MultiColorCameraManager") {
    type.Field("cameras", &MultiColorCameraManager::cameras)
        .Operation("SetCurrentCamera", &MultiColorCameraManager::SetCurrentCamera);
}

INKSTORY_COMPONENT(MultiColorSelector, "MultiColorSelector") {
    type.Field("toSelectObjectsList", &MultiColorSelector::toSelectObjectsList)
        .Operation("SetCurrentSelectedObject", &MultiColorSelector::SetCurrentSelectedObject);
}

}  // namespace DrawAI
