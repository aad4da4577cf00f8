// The preference store opened on an arbitrary file and write-ahead log, as a damaged or foreign
// save in the data folder would be: it must read, write and close without crashing, and never
// report a value of another type. Input: 4 bytes (little-endian) of main-file length, the main
// file, then the log.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "inkstory-fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) __builtin_trap();
        return fs::path(pattern);
    }();
    return folder;
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
    if (size < 4) return 0;
    uint32_t mainSize;
    std::memcpy(&mainSize, data, 4);
    data += 4;
    size -= 4;
    mainSize = std::min<uint32_t>(mainSize, static_cast<uint32_t>(size));
    const fs::path file = Folder() / "prefs.sqlite";
    Write(file, data, mainSize);
    if (size > mainSize) Write(file.string() + "-wal", data + mainSize, size - mainSize);
    {
        Engine::PreferenceStore store(file);
        for (const char* key : {"CurrentLevelId", "Game Completed", "language", "AUDIO_SETTING"}) {
            store.GetString(key, "");
            store.GetInt(key, 0);
            store.GetFloat(key, 0.0f);
            store.HasKey(key);
        }
        if (!store.SetInt("Game Completed", 1)) return 0;
        if (store.GetInt("Game Completed", 0) != 1 || store.GetString("Game Completed", "d") != "d") __builtin_trap();
        store.DeleteKey("language");
    }
    return 0;
}
