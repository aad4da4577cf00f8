#pragma once
// A private packaged-assets folder for one test: created empty, made the assets folder, and
// removed again with the asset cache cleared, so content paths in a test read its own files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Paths.h"
#include "engine/scene/FieldCodec.h"

namespace EngineTest {

class TempAssetsTest : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-assets-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        Engine::Paths::SetAssetsFolder(folder);
        Engine::AssetLibrary::Instance().Clear();
    }
    void TearDown() override {
        Engine::AssetLibrary::Instance().Clear();
        Engine::Paths::SetAssetsFolder({});
        std::filesystem::remove_all(folder);
    }
    // Writes a file under the folder, creating its parent folders.
    void WriteText(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << text;
    }
};

}  // namespace EngineTest
