/*
 * Turns a prediction picture into a word and a verdict by running a TensorFlow Lite model and
 * looking up the row of the best score. Start loads the model and sizes the output array, and
 * PredictClass needs both. Each prediction flows from pixels to input floats, through the
 * interpreter into `output`, then from ranked scores to the event. EndGame drops both, after which
 * PredictClass throws for any picture it is given.
 */
#include "game/doodle/TensorModel.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/scene/Registry.h"

namespace DrawAI {
namespace {

// Only ASCII A to Z change; the bytes of other UTF-8 characters pass through untouched.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Without a comma `find` gives npos and the whole text comes back: "cat,kitten" gives "cat", and
// "cat" stays "cat".
std::string FirstElement(const std::string& text) {
    return text.substr(0, text.find(','));
}

// Three-way comparison of two floats in which NaN is below every number and equal to NaN.
int CompareFloat(float x, float y) {
    bool xNan = x != x, yNan = y != y;
    if (xNan || yNan) return xNan == yNan ? 0 : (xNan ? -1 : 1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

void TensorModel::Start() {
    LoadModel(MODEL_RESOURCE);
    InitOutput();
}

void TensorModel::LoadModel(const std::string& modelName) {
    auto bytes = Engine::ReadAssetBytes(modelName);
    if (!bytes) Engine::Log::Error("TensorModel: cannot read the model resource: " + bytes.Error());
    // A missing resource reaches the binding as an empty model, which it refuses.
    interpreter = std::make_unique<TensorFlowLite::Interpreter>(bytes ? std::move(bytes).Value()
                                                                      : std::vector<uint8_t>{});
    const std::array<int32_t, 4> shape = {1, INPUT_SIDE, INPUT_SIDE, 1};
    interpreter->ResizeInputTensor(0, shape);
    // Resizing an input leaves the tensors without valid buffers, so allocation must come after it
    // and before any data is set.
    interpreter->AllocateTensors();
}

void TensorModel::InitOutput() {
    output.emplace(1, catalogs.CatalogsCount());
}

int TensorModel::CompareScores(const std::pair<float, int>& a, const std::pair<float, int>& b) {
    // The arguments are swapped to sort descending: for a = 0.9 and b = 0.2 this compares 0.2 with
    // 0.9 and gives -1, so a goes first.
    return CompareFloat(b.first, a.first);
}

void TensorModel::PredictClass(const Engine::Picture* picture, const std::string& itemName) {
    if (picture == nullptr) return;
    const int width = picture->Width(), height = picture->Height();
    std::vector<float> input(static_cast<size_t>(width) * height);
    // All pixels in one read (rows bottom first), rather than one call per pixel.
    const std::vector<Engine::Color> pixels = picture->GetPixels();
    // `k` counts in the model's order: in a 64 by 64 picture, pixel (0, 63) fills input[0] and
    // pixel (0, 0) fills input[4032].
    size_t k = 0;
    // The picture's row 0 is its bottom row; the model reads the top row first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Engine::Color& pixel = pixels[static_cast<size_t>(y) * width + x];
            Engine::Color substituted =
                pixel == bgColor ? Engine::Color::White() : Engine::Color::Black();
            float luma = 0.299f * substituted.r + 0.587f * substituted.g + 0.114f * substituted.b;
            // Background turns white, luma 1, input -1; any other colour turns black, input 0. The
            // cap keeps rounding in the weighted sum from going past -1.
            input[k++] = -std::min(luma, 1.0f);
        }
    }
    if (!output || interpreter == nullptr || interpreter->IsDisposed()) {
        throw std::logic_error("TensorModel.PredictClass: no model is loaded");
    }
    interpreter->SetInputTensorData(0, input);
    interpreter->Invoke();
    interpreter->GetOutputTensorData(0, *output);

    const int count = catalogs.CatalogsCount();
    std::vector<std::pair<float, int>> ranked;
    ranked.reserve(count);
    for (int i = 0; i < count; ++i) ranked.emplace_back((*output)(0, i), i);
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return CompareScores(a, b) < 0; });

    for (int r = 0; r < TOP_RESULTS; ++r) {
        std::string entry = Lower(catalogs.catalogs[ranked[r].second]);
        // The target is sought in the whole lower-cased row, not just its first element, so
        // "Kitten" matches a row "Cat,Kitten".
        bool verdict = entry.find(Lower(itemName)) != std::string::npos;
        if (OnPredictionReponseEvent.Empty()) return;
        if (verdict) {
            OnPredictionReponseEvent.Raise(FirstElement(itemName), true);
        } else {
            OnPredictionReponseEvent.Raise(FirstElement(entry), false);
        }
    }
}

void TensorModel::EndGame() {
    if (interpreter) interpreter->Dispose();
    output.reset();
}

INKSTORY_COMPONENT(DrawAI::TensorModel, "TensorModel") {
    type.Operation("EndGame", &TensorModel::EndGame);
}

}  // namespace DrawAI
