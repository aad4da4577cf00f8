// The shipped doodle model: its contract at the runtime, and its accuracy through the game's
// own classifier on freshly generated drawings that training never saw (training used set
// seeds 1 and 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/render/Picture.h"
#include "game/doodle/StrokeCapture.h"
#include "game/doodle/TensorModel.h"
#include "inference/TfLite.h"
#include "tools/doodlegen/DoodleGenerator.h"

namespace {

// Checks the packaged model file twice: directly through the TfLite C API, for shape, size and
// finite scores, and through the game's classifier component, for accuracy. The direct tests share
// one interpreter that the fixture loads once for the whole suite. A separate check ties the label
// file to the catalogue row by row, since a score's position is what names a word. The accuracy
// test generates drawings from fixed seeds, flips each into the engine's row order, collects the
// answers through an event and sets limits both per word and overall.
constexpr const char* MODEL_PATH = "content/models/model_middle.tflite";
constexpr const char* LABELS_PATH = "tools/doodle-labels.txt";
constexpr int CATALOGUE_SIZE = 340;
constexpr uint64_t HELD_OUT_SEED = 7001;
constexpr int PER_CLASS = 100;

// An unreadable file yields an empty list instead of an error, so it shows up as a count mismatch
// in the label test. Order is kept, because a label's position is its class index.
std::vector<std::string> ReadLabels() {
    std::vector<std::string> labels;
    std::ifstream in(LABELS_PATH);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') labels.push_back(line);
    return labels;
}

class DoodleModel : public ::testing::Test {
protected:
    // Runs once for the suite and only records how far loading got; SetUp turns a failed stage
    // into a test failure. The byte buffer is kept in a static because the runtime does not copy
    // it: it must outlive the model.
    static void SetUpTestSuite() {
        std::ifstream f(MODEL_PATH, std::ios::binary);
        bytes_ = new std::vector<char>((std::istreambuf_iterator<char>(f)), {});
        model_ = TfLiteModelCreate(bytes_->data(), bytes_->size());
        if (model_) interpreter_ = TfLiteInterpreterCreate(model_, nullptr);
        const int dims[4] = {1, 64, 64, 1};
        if (interpreter_) {
            // The resize has to come before the allocation, which lays out the tensors for the
            // shape then in force. If the resize fails, && skips the allocation and resized_ stays
            // false.
            resized_ = TfLiteInterpreterResizeInputTensor(interpreter_, 0, dims, 4) == kTfLiteOk &&
                       TfLiteInterpreterAllocateTensors(interpreter_) == kTfLiteOk;
        }
    }
    // Released in reverse order of creation: the interpreter uses the model, and the model reads
    // from the bytes.
    static void TearDownTestSuite() {
        if (interpreter_) TfLiteInterpreterDelete(interpreter_);
        if (model_) TfLiteModelDelete(model_);
        delete bytes_;
        interpreter_ = nullptr;
        model_ = nullptr;
    }
    // The checks follow the loading order, so the first to fail names the stage that broke. A
    // fatal failure here also keeps the test body from running on null pointers.
    void SetUp() override {
        ASSERT_FALSE(bytes_->empty()) << "cannot read " << MODEL_PATH;
        ASSERT_NE(model_, nullptr) << MODEL_PATH << " is not a model the runtime accepts";
        ASSERT_NE(interpreter_, nullptr) << "the runtime cannot run " << MODEL_PATH;
        ASSERT_TRUE(resized_) << "input 0 cannot take the shape 1x64x64x1";
    }

    // Both copies need the exact byte size of the tensor, so the input must hold 64 x 64 = 4096
    // floats and the output 340. The EXPECTs do not stop the function: after a failed copy out,
    // the caller may get the -1 filler back.
    static std::vector<float> Scores(const std::vector<float>& input) {
        std::vector<float> scores(CATALOGUE_SIZE, -1.0f);
        EXPECT_EQ(TfLiteTensorCopyFromBuffer(TfLiteInterpreterGetInputTensor(interpreter_, 0),
                                             input.data(), input.size() * sizeof(float)),
                  kTfLiteOk);
        EXPECT_EQ(TfLiteInterpreterInvoke(interpreter_), kTfLiteOk);
        EXPECT_EQ(TfLiteTensorCopyToBuffer(TfLiteInterpreterGetOutputTensor(interpreter_, 0),
                                           scores.data(), scores.size() * sizeof(float)),
                  kTfLiteOk);
        return scores;
    }
    static int Best(const std::vector<float>& scores) {
        return static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    }

    static std::vector<char>* bytes_;
    static TfLiteModel* model_;
    static TfLiteInterpreter* interpreter_;
    static bool resized_;
};

std::vector<char>* DoodleModel::bytes_ = nullptr;
TfLiteModel* DoodleModel::model_ = nullptr;
TfLiteInterpreter* DoodleModel::interpreter_ = nullptr;
bool DoodleModel::resized_ = false;

TEST_F(DoodleModel, MeetsTheModelContract) {
    EXPECT_LT(bytes_->size(), 1u << 20) << "the model should stay well under a megabyte";
    ASSERT_EQ(TfLiteInterpreterGetInputTensorCount(interpreter_), 1);
    const TfLiteTensor* in = TfLiteInterpreterGetInputTensor(interpreter_, 0);
    EXPECT_EQ(TfLiteTensorType(in), kTfLiteFloat32);
    ASSERT_EQ(TfLiteTensorNumDims(in), 4);
    const int expected[4] = {1, 64, 64, 1};
    for (int d = 0; d < 4; ++d) EXPECT_EQ(TfLiteTensorDim(in, d), expected[d]) << "dimension " << d;
    // 64 x 64 x 1 floats of 4 bytes: 4096 x 4 = 16384.
    EXPECT_EQ(TfLiteTensorByteSize(in), 16384u);
    const TfLiteTensor* out = TfLiteInterpreterGetOutputTensor(interpreter_, 0);
    EXPECT_EQ(TfLiteTensorType(out), kTfLiteFloat32);
    // One float for each catalogue row: 340 x 4 = 1360.
    EXPECT_EQ(TfLiteTensorByteSize(out), 1360u);

    // A blank picture still gets an answer: finite scores, one of them best.
    const std::vector<float> scores = Scores(std::vector<float>(4096, -1.0f));
    for (float s : scores) EXPECT_TRUE(std::isfinite(s));
}

TEST(DoodleLabels, TrainerLabelsAreTheCatalogueLabels) {
    const std::vector<std::string> labels = ReadLabels();
    const DrawAI::PredefinedCatalog catalogue;
    // Fatal, because the loop below indexes labels by catalogue row and would run past a shorter
    // list.
    ASSERT_EQ(static_cast<int>(labels.size()), catalogue.CatalogsCount());
    for (int i = 0; i < catalogue.CatalogsCount(); ++i) {
        const std::string& row = catalogue.GetCatalogs()[i];
        // Only the text before the first comma counts. A row without a comma gives npos, and
        // substr then keeps the whole row.
        EXPECT_EQ(labels[i], row.substr(0, row.find(','))) << "row " << i;
    }
}

// The picture the game hands to its classifier: one channel, row 0 at the bottom.
Engine::Picture ToPicture(const DrawAI::InkImage& ink) {
    Engine::Picture p = Engine::Picture::Create(ink.width, ink.height, Engine::PictureFormat::r8,
                                                Engine::Color::Clear());
    for (int top = 0; top < ink.height; ++top)
        for (int x = 0; x < ink.width; ++x) {
            const float v = ink.At(x, top) / 255.0f;
            // Ink rows count from the top and picture rows from the bottom, so in a 64-row image
            // top 0 lands in row 63 and top 63 in row 0. Blank pixels are skipped, as they already
            // hold the clear colour.
            if (v > 0) p.SetPixel(x, ink.height - 1 - top, Engine::Color{v, v, v, 1});
        }
    return p;
}

TEST(DoodleClassifier, RecognisesHeldOutDrawingsOfEveryTrainedWord) {
    Engine::LogCapture log;
    Engine::World world;
    // Must be set before the Step below, because the model is looked up when the component starts;
    // it is put back right after, so later tests do not inherit it.
    Engine::Paths::SetAssetsFolder(std::filesystem::absolute("content"));
    Engine::GameObject* object = Engine::GameObject::Create("classifier");
    auto* classifier = object->AddComponent<DrawAI::TensorModel>();
    world.Step();  // Start loads the packaged model
    Engine::Paths::SetAssetsFolder({});
    ASSERT_TRUE(classifier->output.has_value()) << log.Dump();
    std::vector<std::string> answers;
    classifier->OnPredictionReponseEvent.Add(
        &answers, "record",
        [&answers](std::string word, bool) { answers.push_back(std::move(word)); });

    const auto& names = DoodleGen::ClassNames();
    const std::set<std::string> trained(names.begin(), names.end());
    int correct = 0, total = 0;
    std::map<std::pair<std::string, std::string>, int> confusions;
    std::string report;
    for (size_t c = 0; c < names.size(); ++c) {
        int hits = 0;
        for (int k = 0; k < PER_CLASS; ++k) {
            // The seed depends on nothing but the set, the class and the drawing number, so a
            // failing drawing can be generated again.
            const uint64_t seed = DoodleGen::SampleSeed(HELD_OUT_SEED, static_cast<int>(c), k);
            const DrawAI::InkImage ink =
                DoodleGen::CaptureDoodle(DoodleGen::GenerateDoodle(static_cast<int>(c), seed));
            ASSERT_EQ(ink.width, DrawAI::PREDICT_SIZE) << names[c] << " drawing " << k;
            const Engine::Picture picture = ToPicture(ink);
            // Emptied for each drawing, so the size check below proves that this call answered
            // exactly once, before it returned.
            answers.clear();
            // No catalogue row contains this target, so the answer is the best class's label.
            classifier->PredictClass(&picture, "CustomItemName");
            ASSERT_EQ(answers.size(), 1u) << log.Dump();
            const std::string& guess = answers[0];
            ASSERT_TRUE(trained.count(guess))
                << "untrained word \"" << guess << "\" won on a drawing of " << names[c];
            if (guess == names[c])
                ++hits;
            else
                ++confusions[{names[c], guess}];
        }
        const double accuracy = 100.0 * hits / PER_CLASS;
        char line[96];
        std::snprintf(line, sizeof line, "  %-12s %6.1f%%\n", names[c].c_str(), accuracy);
        // With 100 drawings a word, each miss costs one point: 10 misses still pass the limit
        // below, 11 fail.
        report += line;
        // Each word must be recognisable on its own, not only on average.
        EXPECT_GE(accuracy, 90.0) << names[c];
        correct += hits;
        total += PER_CLASS;
    }
    const double overall = 100.0 * correct / total;
    // The count comes first in the pair so that sorting goes by it; sorting through reverse
    // iterators puts the largest first.
    std::vector<std::pair<int, std::pair<std::string, std::string>>> worst;
    for (const auto& [pair, n] : confusions) worst.push_back({n, pair});
    std::sort(worst.rbegin(), worst.rend());
    report += "most frequent confusions (drawn -> guessed):\n";
    for (size_t i = 0; i < std::min<size_t>(worst.size(), 10); ++i)
        report += "  " + worst[i].second.first + " -> " + worst[i].second.second + ": " +
                  std::to_string(worst[i].first) + "\n";
    std::printf("held-out top-1 %.2f%% over %d drawings\n%s", overall, total, report.c_str());
    // Stricter than the limit per word: on average a word may miss no more than 3 of its 100
    // drawings.
    EXPECT_GE(overall, 97.0);
}

}  // namespace
