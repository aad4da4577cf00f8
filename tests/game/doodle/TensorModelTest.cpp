// The classifier component and the word catalogue, on models the tests write themselves: a
// "probe" model whose score j is input pixel j, so a single ink pixel picks the winning class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "game/doodle/TensorModel.h"
#include "tools/tflite/ModelWriter.h"

namespace {

using DrawAI::PredefinedCatalog;
using DrawAI::TensorModel;
namespace fs = std::filesystem;

// Must equal both the number of catalogue rows and the model's score count, since a score's index
// is used as a row number.
constexpr int CLASSES = 340;
constexpr int PIXELS = 64 * 64;

// Score j = input pixel j (pixel order: top row first), for j below 340.
std::vector<uint8_t> ProbeModel() {
    TfliteWriter::ModelWriter w;
    int in = w.Input("input", {1, 64, 64, 1});
    int flat = w.Reshape(in, {1, PIXELS});
    std::vector<float> weights(static_cast<size_t>(CLASSES) * PIXELS, 0.0f);
    // Weight row j has its single 1 in column j, so class 7 sets element 7 * 4096 + 7 = 28679.
    // With the bias at zero each score is exactly its pixel's input value.
    for (int j = 0; j < CLASSES; ++j) weights[static_cast<size_t>(j) * PIXELS + j] = 1.0f;
    int dense = w.FullyConnected(flat, w.HalfConstant("w", {CLASSES, PIXELS}, weights),
                                 w.Constant("b", {CLASSES}, std::vector<float>(CLASSES, 0.0f)));
    w.Output(dense);
    return w.Finish();
}

// A packaged-assets folder holding models/model_middle.tflite.
class Assets {
public:
    // Passing null leaves the models folder empty, which is how a missing model is played.
    explicit Assets(const std::vector<uint8_t>* model) {
        // Tests run as parallel processes: the process id keeps their folders apart.
        folder_ = fs::path(::testing::TempDir()) /
                  ("doodle_assets_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        // A process id can come round again, so leftovers of an earlier run are removed before the
        // folder is filled.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "models");
        if (model) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before anyone is pointed at it.
            std::ofstream(folder_ / "models/model_middle.tflite", std::ios::binary)
                .write(reinterpret_cast<const char*>(model->data()),
                       static_cast<std::streamsize>(model->size()));
        }
        // The assets folder is a setting for the whole process, so two of these objects must not
        // be alive at the same time.
        Engine::Paths::SetAssetsFolder(folder_);
    }
    ~Assets() {
        // The setting is taken back before the folder goes, so that it does not point at a deleted
        // path.
        Engine::Paths::SetAssetsFolder({});
        fs::remove_all(folder_);
    }

private:
    fs::path folder_;
    // Tells apart the folders made one after another within the same process.
    static inline int counter_ = 0;
};

// A 64 by 64 one-channel picture with ink at the given (x, row from the top) cells.
Engine::Picture Picture(std::initializer_list<std::pair<int, int>> ink, float value = 1.0f,
                        int side = 64) {
    Engine::Picture p =
        Engine::Picture::Create(side, side, Engine::PictureFormat::r8, Engine::Color::Clear());
    // Engine pictures count y from the bottom, so the top row of a 64-pixel picture is y = 63.
    for (auto [x, top] : ink) p.SetPixel(x, side - 1 - top, Engine::Color{value, value, value, 1});
    return p;
}

// The picture whose single ink pixel makes class `index` win the probe model.
Engine::Picture PictureFor(int index) {
    // Undoes the row-by-row order: class 221 is x = 29 in row 3, as 3 * 64 + 29 = 221.
    return Picture({{index % 64, index / 64}});
}

// Has a loaded classifier on the probe model ready for each test and collects its answers, so a
// test chooses the winning class by the pixel it inks.
class Classifier : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = ProbeModel();
        // The model file has to be in place before the Step below, because Start reads it then.
        assets_ = std::make_unique<Assets>(&model_);
        object_ = Engine::GameObject::Create("classifier");
        tensorModel_ = object_->AddComponent<TensorModel>();
        world_.Step();  // Start loads the model
        // The output only exists after a successful load, so a failed one stops the test here with
        // the log.
        ASSERT_TRUE(tensorModel_->output.has_value()) << log_.Dump();
        tensorModel_->OnPredictionReponseEvent.Add(
            this, "record", [this](std::string word, bool correct) {
                responses_.emplace_back(std::move(word), correct);
            });
    }

    std::pair<std::string, bool> Predict(const Engine::Picture& picture,
                                         const std::string& target) {
        // Old answers are dropped first, so the size check proves exactly one answer to this call.
        // It arrives before PredictClass returns, which is why no frame is stepped.
        responses_.clear();
        tensorModel_->PredictClass(&picture, target);
        EXPECT_EQ(responses_.size(), 1u);
        // EXPECT does not stop the test, so a missing answer gives an empty pair instead of
        // indexing an empty list.
        return responses_.empty() ? std::pair<std::string, bool>{} : responses_[0];
    }

    Engine::LogCapture log_;
    Engine::World world_;
    std::vector<uint8_t> model_;
    std::unique_ptr<Assets> assets_;
    Engine::GameObject* object_ = nullptr;
    TensorModel* tensorModel_ = nullptr;
    std::vector<std::pair<std::string, bool>> responses_;
};

TEST_F(Classifier, StartLoadsThePackagedModelAndSizesTheOutput) {
    EXPECT_EQ(tensorModel_->output->rows, 1);
    EXPECT_EQ(tensorModel_->output->columns, 340);
    EXPECT_EQ(tensorModel_->catalogs.CatalogsCount(), 340);
}

TEST_F(Classifier, BlankPaperIsAllMinusOneAndStillAnswers) {
    // All 340 scores tie at -1, so no particular winner is expected, only some word that is not
    // the target.
    auto [word, correct] = Predict(Picture({}), "zebra");
    for (float v : tensorModel_->output->values) ASSERT_EQ(v, -1.0f);
    EXPECT_FALSE(correct);
    EXPECT_FALSE(word.empty());
}

TEST_F(Classifier, TopRowIsReadFirstAndFaintInkCounts) {
    // Ink at x = 7 of the top row is input 7: the "apple" row.
    auto [word, correct] = Predict(Picture({{7, 0}}, 1.0f / 255.0f), "Apple");
    EXPECT_EQ(tensorModel_->output->values[7], 0.0f);
    // The index works out as 4032 / 64 = 63, the last pixel of the top row, which was left blank.
    EXPECT_EQ(tensorModel_->output->values[64 * 63 / 64], -1.0f);
    EXPECT_TRUE(correct);
    EXPECT_EQ(word, "Apple") << "the target keeps the case it was written in";
}

// The expected word is the target as written when the verdict is correct, up to its first comma if
// it has one. Otherwise it is the first label of the best row.
struct Verdict {
    int bestRow;
    const char* target;
    const char* word;
    bool correct;
};

// The target is lower-cased and searched for in the text of the whole best row. "ant,angel"
// matches row 5 because that text stands there, while "ant,bee" does not, though "ant" alone
// would.
TEST_F(Classifier, VerdictsFollowSubstringsOfTheBestRow) {
    // clang-format off
    const Verdict cases[] = {
        {7, "Apple", "Apple", true},
        {221, "apple", "apple", true},            // "pineapple" contains it
        {5, "Angel", "Angel", true},
        {5, "zebra", "ant", false},
        {5, "ant,bee", "ant", false},            // the whole text, comma included, is the needle
        {5, "ant,angel", "ant", true},
        {334, "bottle of wine", "bottle of wine", true},
        {334, "zebra", "glue", false},           // a label ends at its first comma
        {83, "Flamingo", "crocodile", false},    // row 83 is the label alone
        {4, "Flamingo", "Flamingo", true},
        {339, "ZigZag", "ZigZag", true},
        {0, "shark", "shark", true},
    };
    // clang-format on
    for (const Verdict& c : cases) {
        // Names the case in any failure below, as the checks themselves show only the words.
        SCOPED_TRACE(std::string("row ") + std::to_string(c.bestRow) + ", target " + c.target);
        auto [word, correct] = Predict(PictureFor(c.bestRow), c.target);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(correct, c.correct);
    }
}

TEST_F(Classifier, EveryClassCanWin) {
    for (int index = 0; index < CLASSES; ++index) {
        // A row without a comma, such as "zigzag", gives npos here, and substr then takes the
        // whole row.
        std::string label = tensorModel_->catalogs.catalogs[index].substr(
            0, tensorModel_->catalogs.catalogs[index].find(','));
        auto [word, correct] = Predict(PictureFor(index), "no such target");
        // ASSERT ends the loop at the first wrong class, as a shift by one would otherwise report
        // hundreds of failures.
        ASSERT_EQ(word, label) << "class " << index;
        ASSERT_FALSE(correct);
    }
}

TEST_F(Classifier, NoReceiverStillRunsTheModel) {
    tensorModel_->OnPredictionReponseEvent.Clear();
    // PredictClass is called directly because the Predict helper demands an answer. The score of 0
    // at index 12 is the proof that the model ran.
    Engine::Picture p = PictureFor(12);
    tensorModel_->PredictClass(&p, "banana");
    EXPECT_EQ(tensorModel_->output->values[12], 0.0f);
}

TEST_F(Classifier, NoPictureDoesNothing) {
    tensorModel_->PredictClass(nullptr, "banana");
    EXPECT_TRUE(responses_.empty());
}

TEST_F(Classifier, APictureOfTheWrongSizeFailsWithoutAResponse) {
    // 32 by 32 gives 1024 values where the model takes 4096, so the copy into the input tensor is
    // refused. The exception reaches the caller and the event is not raised.
    Engine::Picture small = Picture({{1, 1}}, 1.0f, 32);
    try {
        tensorModel_->PredictClass(&small, "banana");
        ADD_FAILURE() << "expected a failure";
    } catch (const TensorFlowLite::TensorFlowLiteException& e) {
        EXPECT_STREQ(e.what(), "TensorFlowLite operation failed.");
    }
    EXPECT_TRUE(responses_.empty());
    // The next prediction starts from scratch.
    EXPECT_EQ(Predict(PictureFor(12), "banana"), (std::pair<std::string, bool>{"banana", true}));
}

TEST_F(Classifier, EndGameReleasesTheModel) {
    tensorModel_->EndGame();
    // The interpreter object outlives its release and can still be asked, while the output is
    // gone.
    EXPECT_TRUE(tensorModel_->interpreter->IsDisposed());
    EXPECT_FALSE(tensorModel_->output.has_value());
    Engine::Picture p = PictureFor(3);
    // A prediction after the end must fail loudly and without an answer, and the second EndGame
    // below must do no harm.
    EXPECT_THROW(tensorModel_->PredictClass(&p, "angel"), std::logic_error);
    EXPECT_TRUE(responses_.empty());
    tensorModel_->EndGame();
}

TEST(ClassifierStart, AMissingModelFailsStartAndEveryLaterPrediction) {
    Engine::LogCapture log;
    Assets assets(nullptr);
    Engine::World world;
    auto* object = Engine::GameObject::Create("classifier");
    auto* tensorModel = object->AddComponent<TensorModel>();
    int responses = 0;
    // The counter's address serves as the receiver's key, since there is no fixture object to use.
    tensorModel->OnPredictionReponseEvent.Add(&responses, "count",
                                              [&](std::string, bool) { ++responses; });
    // The failed load ends up in the log and does not escape from Step, so the world carries on
    // with a classifier that cannot predict.
    world.Step();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "Failed to create TensorFlowLite Model"))
        << log.Dump();
    EXPECT_FALSE(tensorModel->output.has_value());
    Engine::Picture p = PictureFor(3);
    EXPECT_ANY_THROW(tensorModel->PredictClass(&p, "angel"));
    EXPECT_EQ(responses, 0);
}

TEST(ScoreOrder, LargestFirstWithNaNLast) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative result puts the first pair ahead, so larger scores sort to the front. The second
    // member is the class index and breaks no ties: equal scores with different indices give 0.
    EXPECT_LT(TensorModel::CompareScores({2.0f, 0}, {1.0f, 1}), 0);
    EXPECT_GT(TensorModel::CompareScores({1.0f, 0}, {2.0f, 1}), 0);
    EXPECT_EQ(TensorModel::CompareScores({1.0f, 0}, {1.0f, 1}), 0);
    // NaN compares false with everything, so it needs its own rule to keep the order consistent:
    // it goes behind even -1e30, and two NaNs are equal.
    EXPECT_GT(TensorModel::CompareScores({nan, 0}, {-1e30f, 1}), 0);
    EXPECT_LT(TensorModel::CompareScores({-1e30f, 0}, {nan, 1}), 0);
    EXPECT_EQ(TensorModel::CompareScores({nan, 0}, {nan, 1}), 0);
}

TEST(Catalogue, HasItsRowsInOrderWithTheirIrregularities) {
    PredefinedCatalog catalog;
    const auto& rows = catalog.GetCatalogs();
    // Compares addresses, not contents, to show that both calls hand out the same list.
    EXPECT_EQ(&rows, &catalog.GetCatalogs()) << "shared, not a copy";
    ASSERT_EQ(catalog.CatalogsCount(), 340);
    EXPECT_EQ(rows[0], "airplane,shark");
    EXPECT_EQ(rows[339], "zigzag");
    EXPECT_EQ(rows[83], "crocodile");
    EXPECT_EQ(rows[4], "crocodile,flamingo,kangaroo,river,squiggle,waterslide");
    // Repeated words within a row are kept as they are. They change no verdict, since matching
    // only asks whether the text occurs.
    EXPECT_EQ(rows[46], "bus,bus,firetruck,school bus,train,van,weibo,wechat");
    EXPECT_EQ(rows[108], "fan,fan");
    EXPECT_EQ(rows[334],
              "glue, bottle of wine,pencil,bottle of hand sanitizer,soap,soda bottle,milk bottle");
    EXPECT_EQ(rows[337], "yoga pose,fan,push-ups,dunk pose");
    size_t longest = 0;
    for (const auto& row : rows) {
        // Each row is compared with its own lower-cased copy. Targets are lower-cased before the
        // search, so a capital in a row could never be matched.
        EXPECT_EQ(row, [&] {
            std::string lower = row;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower;
        }()) << "rows are lower case";
        // A row has one element more than it has commas, so a row without any counts as 1.
        longest = std::max<size_t>(longest, std::count(row.begin(), row.end(), ',') + 1);
    }
    EXPECT_EQ(longest, 30u);
    // Splits at commas and keeps the spaces, which the checks below depend on. At the last element
    // the comma is npos, and substr cuts the oversized length at the end of the row.
    auto elements = [](const std::string& row) {
        std::vector<std::string> out;
        for (size_t start = 0;;) {
            size_t comma = row.find(',', start);
            out.push_back(row.substr(start, comma - start));
            if (comma == std::string::npos) return out;
            start = comma + 1;
        }
    };
    // In these rows the element ends in a space. Comparing whole elements pins that space, which a
    // plain substring search for "calves" would miss.
    for (int i : {22, 100, 101, 161, 166, 235, 299}) {
        auto e = elements(rows[i]);
        EXPECT_NE(std::find(e.begin(), e.end(), "calves "), e.end())
            << "row " << i << ": " << rows[i];
    }
    EXPECT_EQ(elements(rows[334])[1], " bottle of wine");
    // Both spellings are pinned row by row, because a target matches by its exact letters.
    for (int i : {44, 78, 88, 220, 261, 326})
        EXPECT_NE(rows[i].find("recyling bin"), std::string::npos) << i;
    for (int i : {11, 24}) EXPECT_NE(rows[i].find("recycling bin"), std::string::npos) << i;
}

TEST(Catalogue, LabelsAreThoseOfTheModelContract) {
    PredefinedCatalog catalog;
    // clang-format off
    const std::pair<int, const char*> labels[] = {
        {1, "alarm clock"}, {65, "iphone"}, {74, "cup of coffee"}, {142, "helmet"}, {221, "pineapple"},
        {255, "converse shoe"}, {296, "t-shirt"}, {304, "the eiffel tower"}, {321, "truck"}, {334, "glue"},
    };
    // clang-format on
    for (auto [index, label] : labels) {
        // The label is the text before the first comma, and the score's index picks the row. An
        // added or removed row would shift all later labels, which these samples from 1 to 334
        // would reveal.
        const std::string& row = catalog.catalogs[index];
        EXPECT_EQ(row.substr(0, row.find(',')), label) << index;
    }
}

}  // namespace
