#pragma once
// The classifier component: turns the 64 by 64 prediction picture of a doodle into one word and
// a verdict. When it starts it loads the packaged model "models/model_middle"; each
// PredictClass binarises the picture into the model's input, runs the model, takes the best of
// the class scores, looks its row up in the word catalogue and raises OnPredictionReponseEvent
// once, synchronously, with the target word (recognised) or the best class's own label (not).
//
// Model contract: input 0 is float32 [1, 64, 64, 1], top row first, -1 for background and 0
// for ink; output 0 holds one float32 score per catalogue row, larger meaning more likely.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Picture.h"
#include "game/doodle/Interpreter.h"
#include "game/doodle/PredefinedCatalog.h"

namespace DrawAI {

class TensorModel : public Engine::Component {
public:
    static constexpr int TOP_RESULTS = 1;
    static constexpr const char* MODEL_RESOURCE = "models/model_middle";
    static constexpr int INPUT_SIDE = 64;

    // Raised once per completed prediction with (word, isCorrect).
    Engine::Event<std::string, bool> OnPredictionReponseEvent;

    // Reads the packaged resource (a path without extension), builds the interpreter, resizes
    // input 0 to [1, 64, 64, 1] and allocates. Throws the binding's exceptions.
    void LoadModel(const std::string& modelName);
    // The output array: 1 by CatalogsCount.
    void InitOutput();
    // Classifies `picture` (none: nothing happens) against the target `itemName` (or a
    // comma-separated list whose first element is the target). Throws when the model is not
    // loaded or a runtime step fails; no response is raised then.
    void PredictClass(const Engine::Picture* picture, const std::string& itemName);
    // Releases the model. PredictClass must not be called afterwards.
    void EndGame();

    // Orders (score, index) pairs largest score first; a NaN score counts as smaller than every
    // number. Negative when `a` goes first.
    static int CompareScores(const std::pair<float, int>& a, const std::pair<float, int>& b);

    std::unique_ptr<TensorFlowLite::Interpreter> interpreter;
    PredefinedCatalog catalogs;
    // An empty pixel of the prediction picture; fixed.
    const Engine::Color bgColor{0, 1, 1, 1};
    std::optional<TensorFlowLite::Array2D<float>> output;

protected:
    void Start() override;
};

}  // namespace DrawAI
