#pragma once
// The application object: one persistent instance carrying the settings and switches that
// other parts read (level thresholds from the remote configuration, the debug switch), the
// debug mode with its developer console, the push-registration trigger, and a level list of
// its own with the played marks kept in "game.bin" (MD5 hashes of the level names).
//
// The story's progression decides what is played; the level list is reached only through the
// console's commands (and whoever calls GenerateLevelList).
#include <cstdint>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "game/events/EventChannels.h"

namespace Engine {
class DeveloperConsole;
}

namespace Korvane {

struct LevelHash {
    std::uint64_t low = 0, high = 0;
    // By high, then low, both unsigned.
    auto operator<=>(const LevelHash& other) const {
        if (auto c = high <=> other.high; c != 0) return c;
        return low <=> other.low;
    }
    bool operator==(const LevelHash&) const = default;
    // The MD5 of the name's UTF-8 bytes: bytes 0-7 little-endian as low, 8-15 as high.
    static LevelHash Of(const std::string& name);
};

class GameApplication : public Engine::SingletonPersistent<GameApplication> {
public:
    static constexpr int DATA_VERSION = 1;
    static constexpr const char* SAVED_FILE_NAME = "game.bin";

    int PushNotificationMinLevel = 10;  // packed level number that triggers push registration
    int RateMinLevel = 5;               // packed level number whose win screen asks for a rating
    bool DisableNativeAds = true;
    bool skipEndLevelAds = false;

    std::string debugCode;
    bool isDebugMode = false;  // never stored: every new application object starts without it
    bool hasSetupAdNetworks = false;
    bool hasRegisteredPN = false;
    bool hasAds = false;
    // Raised once per process when the player reaches PushNotificationMinLevel.
    std::shared_ptr<Events::BasicEvent> InitFireBaseEvent;
    Engine::Ref<Engine::DeveloperConsole> terminal;

    bool isAtTestLevel = false;
    std::string testLevelName;
    int testLevelNumber = -1;
    // The packaged scenes from build index 1 on, by name; absent: every name counts as present.
    std::optional<std::vector<std::string>> scenesInBuild;

    // The level list.
    std::optional<std::vector<std::string>> levelList;
    std::vector<LevelHash> levelHashList;
    std::set<LevelHash> savedLevelHashes;
    std::vector<int> levelIndices;
    int levelIndexPos = 0;
    int startLevelNumber = 0;
    int numPlayedLevels = 0;

    void SetDebugCode(const std::string& code) { debugCode = code; }
    const std::string& GetDebugCode() const { return debugCode; }
    bool IsDebugMode() const { return isDebugMode; }
    void SetSkipEndLevelAds(bool value) { skipEndLevelAds = value; }
    bool IsSkipEndLevelAds() const { return skipEndLevelAds; }
    void Init() {}
    void SetupAdNetworks() { hasSetupAdNetworks = true; }
    bool HasSetupAdNetworks() const { return hasSetupAdNetworks; }

    // Debug mode on (once): ads off, the console made with its level commands.
    void EnableDebugMode();
    void TurnOnAds();
    // Starts push registration the first time `levelId` (a packed level number) reaches the
    // threshold.
    void RegisterPN(int levelId);
    bool HasScene(const std::string& name) const;
    bool IsAtTestLevel() const { return !testLevelName.empty(); }
    void ShowTerminal();
    static std::string LocalizedTextPreprocess(std::string s);
    Engine::Routine WaitForData();

    void GenerateLevelList(std::vector<std::string> levels);
    void UpdateLevelList();
    void BeginLevel() { levelIndexPos = 0; }
    bool HasUnplayedLevel() const { return !levelIndices.empty(); }
    bool NextLevel();
    bool HasLevelList() const { return levelList.has_value(); }
    int GetLevelNumber() const;
    int GetLevelIndex() const;
    // Throws std::out_of_range past the end of an empty list.
    std::string GetLevelName() const;
    bool IsAtEndLevel() const { return levelIndexPos >= static_cast<int>(levelIndices.size()); }
    void LoadSavedLevels();
    void SaveData();

    // The persistent instance's debug switch, false when there is no application object.
    static bool DebugModeOn() {
        GameApplication* app = Instance();
        return app && app->isDebugMode;
    }

protected:
    void Awake() override;

private:
    void RegisterCommands(Engine::DeveloperConsole& console);
};

}  // namespace Korvane
