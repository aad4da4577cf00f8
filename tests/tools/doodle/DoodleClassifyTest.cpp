// The drawing inputs of doodle_classify and the command itself, on a model the test writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/doodle/DrawingInput.h"
#include "tools/tflite/ModelWriter.h"

namespace {

using DoodleTool::CaptureImage;
using DoodleTool::CaptureStrokes;
using DoodleTool::ParseStrokes;
namespace fs = std::filesystem;

int InkPixels(const DrawAI::InkImage& image) {
    int n = 0;
    for (uint8_t v : image.pixels) n += v != 0;
    return n;
}

TEST(Strokes, BadFilesAreRefusedWithAReason) {
    // clang-format off
    const std::pair<std::string, const char*> cases[] = {
        {"{}", "not a JSON list of strokes"},
        {"[[1, 2]]", "not an [x, y] pair"},
        {"[[[1, 2, 3]]]", "not an [x, y] pair"},
        {"[[[\"a\", 2]]]", "not an [x, y] pair"},
        {"[3]", "not a list of [x, y] points"},
        {"[[[1, 2]", "not valid JSON: line 1, column 9"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested more than 256 levels deep"},
    };
    // clang-format on
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseStrokes(text, error)) << text.substr(0, 40);
        EXPECT_NE(error.find(reason), std::string::npos) << text.substr(0, 40) << ": " << error;
    }
    std::string error;
    auto empty = ParseStrokes("[[]]", error);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(CaptureStrokes(*empty, error));
    EXPECT_EQ(error, "the strokes hold no point");
}

TEST(Strokes, AreDrawnWithTheGamesBrushAndCaptured) {
    std::string error;
    auto strokes = ParseStrokes("[[[100, 300], [400, 300]], [[250, 200], [250, 400]]]", error);
    ASSERT_TRUE(strokes) << error;
    auto picture = CaptureStrokes(*strokes, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 64);
    // A cross 300 wide and 200 tall in a square of 320 that hangs down from its top-left
    // corner: the bar 110 pixels down lands on row 22, the post on the middle column, and the
    // square's bottom third (below the drawing) is paper.
    EXPECT_NE(picture->At(5, 22), 0);
    EXPECT_NE(picture->At(32, 5), 0);
    EXPECT_EQ(picture->At(2, 2), 0);
    EXPECT_EQ(picture->At(32, 55), 0);
}

TEST(Image, InkIsCroppedToTheGamesSquare) {
    // A 300 x 200 page with a dark 40 x 40 block at (100, 50): the square starts 10 pixels
    // above and left of the ink and is 60 pixels wide, so the block fills the middle.
    const int w = 300, h = 200;
    std::vector<float> grey(w * h, 1.0f);
    for (int y = 50; y < 90; ++y)
        for (int x = 100; x < 140; ++x) grey[y * w + x] = 0.1f;
    std::string error;
    auto picture = CaptureImage(grey, w, h, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->At(32, 32), 230);
    EXPECT_EQ(picture->At(3, 3), 0);
    EXPECT_EQ(picture->At(60, 60), 0);
    EXPECT_GT(InkPixels(*picture), 30 * 30);
    EXPECT_LT(InkPixels(*picture), 54 * 54);
}

TEST(Image, InkAtThePageEdgeStaysSquare) {
    // Ink touching the top-left corner: the square is not clipped, so the ink keeps its shape.
    const int w = 50, h = 50;
    std::vector<float> grey(w * h, 1.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) grey[y * w + x] = 0.0f;
    std::string error;
    auto picture = CaptureImage(grey, w, h, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_NE(picture->At(32, 32), 0);
    EXPECT_EQ(picture->At(32, 4), 0) << "the margin above the ink is paper";
    EXPECT_EQ(picture->At(4, 32), 0) << "the margin left of the ink is paper";
}

TEST(Image, LightPaperAloneIsRefused) {
    std::string error;
    EXPECT_FALSE(CaptureImage(std::vector<float>(64 * 64, 0.8f), 64, 64, error));
    EXPECT_EQ(error, "the image has no dark ink");
}

// Score j = -j * (number of paper pixels): class 0 wins any drawing with paper in it, then 1.
std::vector<uint8_t> RankingModel() {
    TfliteWriter::ModelWriter w;
    int in = w.Input("input", {1, 64, 64, 1});
    int flat = w.Reshape(in, {1, 4096});
    std::vector<float> weights(340 * 4096);
    for (int j = 0; j < 340; ++j)
        for (int p = 0; p < 4096; ++p) weights[j * 4096 + p] = 0.001f * static_cast<float>(j);
    w.Output(w.FullyConnected(flat, w.HalfConstant("w", {340, 4096}, weights),
                              w.Constant("b", {340}, std::vector<float>(340, 0.0f))));
    return w.Finish();
}

std::string RunCommand(const std::string& arguments, int& status) {
    std::string command = std::string(DOODLE_CLASSIFY) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> buffer;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    status = pipe ? pclose(pipe) : -1;
    return output;
}

TEST(Command, PrintsTheBestLabelFirstThenThreeScoresAndTheTime) {
    // Test runs may overlap on one machine: the process id keeps their folders apart.
    fs::path dir = fs::path(::testing::TempDir()) / ("doodle_classify_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto model = RankingModel();
    std::ofstream(dir / "model.tflite", std::ios::binary)
        .write(reinterpret_cast<const char*>(model.data()),
               static_cast<std::streamsize>(model.size()));
    std::ofstream(dir / "tap.json") << "[[[120, 80]]]";
    int status = 0;
    std::string out = RunCommand(
        "--model " + (dir / "model.tflite").string() + " " + (dir / "tap.json").string(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')), "airplane") << out;
    EXPECT_NE(out.find("1. airplane"), std::string::npos) << out;
    EXPECT_NE(out.find("2. alarm clock"), std::string::npos) << out;
    EXPECT_NE(out.find("3. ambulance"), std::string::npos) << out;
    EXPECT_NE(out.find("time: "), std::string::npos) << out;

    std::ofstream(dir / "broken.json") << "[[[1]]]";
    out = RunCommand(
        "--model " + (dir / "model.tflite").string() + " " + (dir / "broken.json").string(),
        status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("not an [x, y] pair"), std::string::npos) << out;
    fs::remove_all(dir);
}

TEST(Command, AModelTheRuntimeRefusesGetsOneErrorLineAndExitOne) {
    fs::path dir = fs::path(::testing::TempDir()) / ("doodle_classify_refused_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "tap.json") << "[[[120, 80]]]";
    auto model = RankingModel();
    // Cases: not a model at all, an empty file, and a real model cut short.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text", "not a model"},
        {"empty", ""},
        {"truncated", std::string(reinterpret_cast<const char*>(model.data()), model.size() / 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        fs::path file = dir / (std::string(name) + ".tflite");
        std::ofstream(file, std::ios::binary) << bytes;
        int status = 0;
        std::string out = RunCommand("--model " + file.string() + " " + (dir / "tap.json").string(), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_TRUE(out.starts_with("doodle_classify: the model " + file.string() + " cannot be used: ")) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
