#pragma once
// The free-drawing front ends: BasicDrawing only draws; DrawingAI also captures the doodle
// when a stroke ends (at most once a second) and raises OnWordGuessed with every word the
// classifier sees. GestureTestText shows those words; the two selectors switch between scene
// objects from UI controls. The pointer handlers are wired to the drawing surface's pointer
// events (an EventTrigger): down, up, drag, enter, exit.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/doodle/StrokeInput.h"

namespace Engine {
class GameObject;
class TextLabel;
}  // namespace Engine
namespace Localization {
class LocalizationManager;
}

namespace DrawAI {

class DrawCanvas;
class TensorModel;

class BasicDrawing : public Engine::Component, public StrokeInput {
public:
    Engine::Ref<DrawCanvas> canvasRenderer;

    void OnTouchDown(Engine::BaseEventData* eventData) { HandleDown(canvasRenderer.Get(), eventData); }
    void OnTouchDrag(Engine::BaseEventData* eventData) { HandleDrag(canvasRenderer.Get(), eventData); }
    void OnTouchUp(Engine::BaseEventData* eventData) { HandleUp(canvasRenderer.Get(), eventData, false); }
    void OnTouchEnter(Engine::BaseEventData* eventData) { HandleEnter(eventData); }
    void OnTouchExit(Engine::BaseEventData* eventData) { HandleExit(eventData); }
    void Clear();
};

class DrawingAI : public Engine::Component, public StrokeInput, public CapturePictures {
public:
    static constexpr float COUNT_DOWN_PREDICT = 1.0f;

    Engine::Event<std::string> OnWordGuessed;
    // A stroke ended, a guess was due and no word came: nothing to read (a dot, a crop off the
    // canvas) or no classifier to ask. Listeners can wipe the board and say so.
    Engine::Event<> OnNoWordGuessed;
    Engine::Ref<DrawCanvas> canvasRenderer;
    Engine::Ref<TensorModel> tensorModel;
    // No catalogue row contains it, so every response is the best class's own label.
    std::string itemName = "CustomItemName";
    float ticker = 0;

    void OnTouchDown(Engine::BaseEventData* eventData) { HandleDown(canvasRenderer.Get(), eventData); }
    void OnTouchDrag(Engine::BaseEventData* eventData) { HandleDrag(canvasRenderer.Get(), eventData); }
    void OnTouchUp(Engine::BaseEventData* eventData);
    void OnTouchEnter(Engine::BaseEventData* eventData) { HandleEnter(eventData); }
    void OnTouchExit(Engine::BaseEventData* eventData) { HandleExit(eventData); }
    void Clear();

    void BeginAI();
    void EndAI(bool isRefresh);
    void RaisePrediction();
    void GenerateCachedTexture();
    void OnPredictionResponse(std::string itemName, bool isCorrect);
    // The prediction picture after a fresh capture and prediction.
    const Engine::Texture* drawnTexture();

protected:
    void Awake() override;
    void Start() override { BeginAI(); }
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<TensorModel> subscribed_;
};

class GestureTestText : public Engine::Component {
public:
    Engine::Ref<DrawingAI> drawingAI;
    Engine::Ref<Engine::TextLabel> label;
    Localization::LocalizationManager* localizationManager = nullptr;  // injected

    void OnWordGuessed(std::string word);

protected:
    void Start() override;
    void OnDestroy() override;
};

class MultiColorCameraManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> cameras;
    void SetCurrentCamera(Engine::Ref<Engine::GameObject> enabledCamera);
};

class MultiColorSelector : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> toSelectObjectsList;
    void SetCurrentSelectedObject(Engine::Ref<Engine::GameObject> selectedItem);
};

// Shows exactly `chosen` among `objects`.
void ActivateOnly(const std::vector<Engine::Ref<Engine::GameObject>>& objects, const Engine::GameObject* chosen);

}  // namespace DrawAI
