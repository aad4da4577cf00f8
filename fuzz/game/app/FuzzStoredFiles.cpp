// What the game reads back from its data folder: the stored sound settings (JSON in the
// preference store) and "game.bin", the played levels. The first byte picks the reader, the
// rest is the stored text or file. Readers must refuse or keep what they could read, never
// crash; what they accept must survive a write and a second read unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "game/app/GameApplication.h"
#include "game/audio/SoundSystem.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Process {
    std::filesystem::path data;
    Engine::World world;
    Korvane::GameApplication* app = nullptr;
    Process() {
        Engine::Log::SetConsoleEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-fuzz-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        data = pattern;
        Engine::Paths::SetPersistentDataFolder(data);
        app = Engine::GameObject::Create("App")->AddComponent<Korvane::GameApplication>();
    }
};

void SoundSettings(const std::string& text) {
    Audio::AudioSetting first;
    if (!Audio::AudioSetting::FromJson(text, first)) return;
    Audio::AudioSetting second;
    second.musicEnabled = !first.musicEnabled;  // a read that keeps nothing would be caught
    Check(Audio::AudioSetting::FromJson(first.ToJson().dump(), second));
    Check(second == first);
}

void PlayedLevels(Process& p, const uint8_t* bytes, size_t size) {
    {
        std::ofstream out(p.data / Korvane::GameApplication::SAVED_FILE_NAME, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    p.app->LoadSavedLevels();
    const auto read = p.app->savedLevelHashes;
    Check(read.size() <= (size >= 4 ? (size - 4) / 16 : 0));
    p.app->SaveData();
    p.app->savedLevelHashes.clear();
    p.app->LoadSavedLevels();
    Check(p.app->savedLevelHashes == read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Process process;
    if (size < 1) return 0;
    switch (data[0] % 2) {
        case 0: SoundSettings(std::string(reinterpret_cast<const char*>(data + 1), size - 1)); break;
        case 1: PlayedLevels(process, data + 1, size - 1); break;
    }
    return 0;
}
