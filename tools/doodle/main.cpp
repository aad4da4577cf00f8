// doodle_classify: shows a person what the doodle model sees in a drawing.
//
//   doodle_classify [--model FILE] DRAWING.png|DRAWING.json
//
// A PNG of dark ink on light paper (any size) is cropped around the ink and scaled the way the
// game captures a drawing; a JSON file of strokes ([[[x, y], ...], ...] in pixels, y downwards)
// is drawn with the game's brush first. Prints the best label on the first line, then the three
// best labels with their scores, then the time taken. Without --model it reads the packaged
// model "models/model_middle".
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Picture.h"
#include "game/doodle/Interpreter.h"
#include "game/doodle/PredefinedCatalog.h"
#include "tools/doodle/DrawingInput.h"

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& message) {
    std::fprintf(stderr, "doodle_classify: %s\n", message.c_str());
    return 1;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string modelPath, drawingPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            modelPath = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: doodle_classify [--model FILE] DRAWING.png|DRAWING.json\n");
            return 0;
        } else if (drawingPath.empty()) {
            drawingPath = arg;
        } else {
            return Fail("more than one drawing given");
        }
    }
    if (drawingPath.empty())
        return Fail("usage: doodle_classify [--model FILE] DRAWING.png|DRAWING.json");
    Engine::Log::SetConsoleEnabled(false);

    auto drawing = Engine::ReadFileBytes(drawingPath);
    if (!drawing) return Fail(drawing.Error());
    auto model = modelPath.empty() ? Engine::ReadAssetBytes("models/model_middle")
                                   : Engine::ReadFileBytes(modelPath);
    if (!model) return Fail(model.Error());

    // The runtime refuses a bad model by throwing, here or when it sizes the tensors.
    std::optional<TensorFlowLite::Interpreter> interpreter;
    try {
        interpreter.emplace(std::move(model).Value());
        const std::array<int32_t, 4> shape = {1, DrawAI::PREDICT_SIZE, DrawAI::PREDICT_SIZE, 1};
        interpreter->ResizeInputTensor(0, shape);
        interpreter->AllocateTensors();
    } catch (const TensorFlowLite::TensorFlowLiteException& e) {
        return Fail("the model " + (modelPath.empty() ? std::string("models/model_middle") : modelPath) +
                    " cannot be used: " + e.what());
    }
    DrawAI::PredefinedCatalog catalog;

    Clock::time_point start = Clock::now();
    std::string error;
    std::optional<DrawAI::InkImage> picture;
    if (EndsWith(drawingPath, ".json")) {
        std::string text(drawing.Value().begin(), drawing.Value().end());
        auto strokes = DoodleTool::ParseStrokes(text, error);
        if (strokes) picture = DoodleTool::CaptureStrokes(*strokes, error);
    } else {
        Engine::Picture image;
        if (!image.LoadImage(drawing.Value(), drawingPath))
            return Fail("cannot decode " + drawingPath);
        // Grey levels, top row first (the picture's row 0 is its bottom row).
        std::vector<float> grey(static_cast<size_t>(image.Width()) * image.Height());
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                Engine::Color c = image.GetPixel(x, image.Height() - 1 - y);
                // Transparent paper counts as light.
                float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                grey[static_cast<size_t>(y) * image.Width() + x] = c.a * luma + (1.0f - c.a);
            }
        }
        picture = DoodleTool::CaptureImage(grey, image.Width(), image.Height(), error);
    }
    if (!picture) return Fail(error);
    std::vector<float> input = DrawAI::ModelInput(*picture);
    Clock::time_point captured = Clock::now();

    std::vector<float> scores(static_cast<size_t>(catalog.CatalogsCount()));
    try {
        interpreter->SetInputTensorData(0, input);
        interpreter->Invoke();
        interpreter->GetOutputTensorData(0, scores);
    } catch (const TensorFlowLite::TensorFlowLiteException& e) {
        return Fail(std::string(e.what()) + " (the model does not take a 64x64 drawing or give " +
                    std::to_string(scores.size()) + " scores)");
    }
    Clock::time_point ran = Clock::now();

    std::vector<int> order(scores.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::partial_sort(order.begin(), order.begin() + 3, order.end(),
                      [&](int a, int b) { return scores[a] > scores[b]; });
    auto label = [&](int index) {
        const std::string& row = catalog.catalogs[index];
        return row.substr(0, row.find(','));
    };
    std::printf("%s\n", label(order[0]).c_str());
    for (int rank = 0; rank < 3; ++rank) {
        std::printf("%d. %-24s %.4f\n", rank + 1, label(order[rank]).c_str(), scores[order[rank]]);
    }
    std::printf("time: %.3f ms (capture %.3f ms, model %.3f ms)\n", Milliseconds(start, ran),
                Milliseconds(start, captured), Milliseconds(captured, ran));
    return 0;
}
