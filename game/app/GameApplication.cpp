/*
 * Keeps the application's switches, its debug console and a list of levels with saved played
 * marks. GenerateLevelList stores the names, and UpdateLevelList hashes them and gathers the
 * unplayed ones in levelIndices, whose values point into the full list; levelIndexPos is a cursor
 * into levelIndices, not into the full list. NextLevel marks the level under the cursor, moves on
 * and saves. LoadSavedLevels fills the marks without rebuilding the indices, so it has to run
 * before UpdateLevelList for them to count. Console commands change the same cursor and marks, and
 * an entered test level overrides what the level getters return in debug mode.
 */
#include "game/app/GameApplication.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/console/DeveloperConsole.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/MaxMediation.h"
#include "game/korvane/Korvane.h"

namespace Korvane {

LevelHash LevelHash::Of(const std::string& name) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(name.data(), name.size(), digest.data(), &size, EVP_md5(), nullptr);
    auto word = [&](int from) {
        std::uint64_t v = 0;
        // The highest byte is taken first and shifted up by the later ones, so the result does not
        // depend on the machine's byte order. Bytes 01 02 followed by six zeros give 0x0201.
        for (int i = 7; i >= 0; --i) v = (v << 8) | digest[static_cast<size_t>(from + i)];
        return v;
    };
    return {word(0), word(8)};
}

void GameApplication::Awake() {
    // An instance that does not get the singleton stops here and leaves its fields as they were.
    if (!ClaimSingleton()) return;
    isDebugMode = false;
    auto& scenes = Engine::SceneManager::Of(world());
    std::vector<std::string> names;
    for (const auto& scene : scenes.BuildScenes()) {
        if (scene.buildIndex >= 1) names.push_back(scene.name);
    }
    // Once assigned, even an empty list counts as known, and HasScene then answers false for every
    // name.
    scenesInBuild = std::move(names);
}

void GameApplication::TurnOnAds() {
    // The flag stays set when debug mode turns the ads off, so a later call does not reach the
    // mediation again.
    if (hasAds) return;
    hasAds = true;
    MaxMediation::Front().TurnOnAds();
}

void GameApplication::RegisterPN(int levelId) {
    if (hasRegisteredPN || levelId < PushNotificationMinLevel) return;
    // Set before the event is raised, so a listener that calls back in here cannot raise it twice.
    // With a threshold of 10, level 9 does nothing and level 10 raises it.
    hasRegisteredPN = true;
    if (InitFireBaseEvent) InitFireBaseEvent->Raise();
}

bool GameApplication::HasScene(const std::string& name) const {
    return !scenesInBuild || std::find(scenesInBuild->begin(), scenesInBuild->end(), name) != scenesInBuild->end();
}

void GameApplication::ShowTerminal() {
    // The reference is filled by EnableDebugMode; before that this does nothing.
    if (auto* console = terminal.Get()) console->ShowSmall();
}

std::string GameApplication::LocalizedTextPreprocess(std::string s) {
    // Replaces the two characters backslash and n with one line feed. The search resumes one
    // position on, just past the inserted character.
    for (size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 1)) s.replace(at, 2, "\n");
    return s;
}

// Resumes once a list has been stored by GenerateLevelList; an empty list also ends the wait.
Engine::Routine GameApplication::WaitForData() {
    while (!levelList) co_await Engine::NextFrame();
}

void GameApplication::EnableDebugMode() {
    // The commands and the terminal object are made once; a second call must not add another
    // console.
    if (isDebugMode) return;
    isDebugMode = true;
    MaxMediation::Front().TurnOffAds();
    isAtTestLevel = false;
    testLevelName.clear();
    testLevelNumber = -1;
    Engine::GameObject* object = Engine::GameObject::Create("Terminal");
    // As a child of the persistent application object, the terminal stays with it across scene
    // changes.
    object->transform().SetParent(&transform(), false);
    auto* console = object->AddComponent<Engine::DeveloperConsole>();
    console->showButtons = true;
    console->buttonsRightAligned = true;
    terminal = console;
    RegisterCommands(*console);
}

void GameApplication::RegisterCommands(Engine::DeveloperConsole& console) {
    using Args = Engine::DeveloperConsole::Arguments;
    console.RegisterCommand("goto", 1, 2, "Go to level", [this](const Args& a) {
        // The number is parsed before any field changes, so a bad argument leaves the current test
        // level as it was. Without a second argument the number stays -1.
        int number = -1;
        if (a.size() > 1) {
            try {
                number = std::stoi(a[1]);
            } catch (const std::exception&) {
                throw std::invalid_argument("the level number must be an integer, not '" + a[1] + "'");
            }
        }
        testLevelName = a[0];
        // Marks the test level as requested but not yet entered; the following NextLevel call sets
        // the flag, and the one after that drops the test level.
        isAtTestLevel = false;
        testLevelNumber = number;
    });
    console.RegisterCommand("next", 0, 0, "Go to next level", [](const Args&) {});
    console.RegisterCommand("prev", 0, 0, "Go to previous level", [this](const Args&) {
        // NextLevel adds one again, so stepping back takes two: from 3 the cursor goes to 1 and
        // the next call lands on 2. From 1 it goes to -1, which NextLevel turns into 0 without
        // marking anything.
        if (levelIndexPos > 0) levelIndexPos -= 2;
    });
    console.RegisterCommand("reset", 0, 0, "Reset game", [this](const Args&) {
        isAtTestLevel = false;
        testLevelName.clear();
        testLevelNumber = -1;
        // From -1 the next NextLevel call enters the first level without marking it as played.
        levelIndexPos = -1;
        savedLevelHashes.clear();
        SaveData();
        UpdateLevelList();
    });
    console.RegisterCommand("clear_save", 0, 0, "Clear save", [this](const Args&) {
        if (levelIndexPos < 0 || levelIndexPos >= static_cast<int>(levelIndices.size())) {
            throw std::out_of_range("the level cursor " + std::to_string(levelIndexPos) + " is outside the " +
                                    std::to_string(levelIndices.size()) + " unplayed levels");
        }
        // Turns the cursor into a position in the full list before the marks go, since clearing
        // them makes every level unplayed. With levelIndices {2, 4, 5} and the cursor at 1 it
        // becomes 4, which is the same level again as long as the spreading of families leaves the
        // order alone.
        levelIndexPos = levelIndices[static_cast<size_t>(levelIndexPos)];
        savedLevelHashes.clear();
        SaveData();
        UpdateLevelList();
    });
    console.RegisterCommand("whoami", 0, 0, "Get current level's name",
                            [this, &console](const Args&) { console.Print(GetLevelName()); });
    // The player's log says once that the backend is away; the console keeps every failure.
    console.RegisterCommand("network", 0, 0, "Requests that could not reach the backend", [&console](const Args&) {
        const auto& failures = Reachability::RecentFailures();
        if (failures.empty()) console.Print("Every request reached the backend");
        for (const std::string& line : failures) console.Print(line);
    });
    // The desktop ad network's faults, so every ad flow can be tried by hand.
    console.RegisterCommand(
        "ad_fault", 2, 2, "Make the ad network fail: banner|interstitial|rewarded none|failload|faildisplay|silent|closeearly|noreward",
        [&console](const Args& a) {
            // The cast gives null when another network is current, and faults can be set on the
            // desktop one alone.
            auto* network = dynamic_cast<Engine::DesktopAdNetwork*>(&Engine::AdMediationSdk::Current());
            Engine::AdKind kind;
            Engine::AdFault fault;
            if (!network) throw std::runtime_error("the ads come from a real network here");
            // Both words are checked before SetFault, so a wrong one changes nothing.
            if (!Engine::ParseAdKind(a[0], kind)) throw std::runtime_error("no ad kind '" + a[0] + "'");
            if (!Engine::ParseAdFault(a[1], fault)) throw std::runtime_error("no fault '" + a[1] + "'");
            network->SetFault(kind, fault);
            console.Print(std::string(Engine::AdKindName(kind)) + ": " + Engine::AdFaultName(fault));
        });
    console.RegisterCommand("ads", 0, 0, "Ad state and the revenue so far", [&console](const Args&) {
        MaxMediation& ads = MaxMediation::Front();
        auto yes = [](bool b) { return b ? "yes" : "no"; };
        console.Print(std::string("initialised ") + yes(ads.IsInitialized()) + ", ads off " + yes(ads.isAdsTurnedOff) +
                      ", interstitial loaded " + yes(ads.isInterstitialLoaded) + ", rewarded ready " +
                      yes(ads.isRewardedVideoReady));
        console.Print("revenue so far " + std::to_string(MaxMediation::GetMaxLTV()) + " USD");
    });
}

void GameApplication::GenerateLevelList(std::vector<std::string> levels) {
    levelList = std::move(levels);
    // The cursor is left where it was; BeginLevel puts it at the first unplayed level.
    UpdateLevelList();
}

namespace {
// "cat_2" and "cat_7" both give "cat"; a name without an underscore is its own family.
std::string BaseName(const std::string& s) {
    const auto at = s.rfind('_');
    return at == std::string::npos ? s : s.substr(0, at);
}
}  // namespace

void GameApplication::UpdateLevelList() {
    if (!levelList) {
        levelHashList.clear();
        return;
    }
    levelIndices.clear();
    numPlayedLevels = 0;
    const auto& names = *levelList;
    levelHashList.assign(names.size(), {});
    for (size_t i = 0; i < names.size(); ++i) {
        levelHashList[i] = LevelHash::Of(names[i]);
        // Marks belong to the hash of a name, not to a position, so they survive a reordered list,
        // while a renamed level counts as unplayed.
        if (savedLevelHashes.count(levelHashList[i])) {
            ++numPlayedLevels;
        } else {
            levelIndices.push_back(static_cast<int>(i));
        }
    }
    // Levels of one family (equal names up to the last "_") are spread apart.
    for (int k = static_cast<int>(levelIndices.size()) - 1; k >= 0; --k) {
        const std::string prev = k + 1 < static_cast<int>(levelIndices.size())
                                     ? BaseName(names[static_cast<size_t>(levelIndices[static_cast<size_t>(k + 1)])])
                                     : std::string();
        for (int j = k; j >= 0; --j) {
            if (BaseName(names[static_cast<size_t>(levelIndices[static_cast<size_t>(j)])]) == prev) continue;
            if (j < k) {
                const int moved = levelIndices[static_cast<size_t>(j)];
                levelIndices.erase(levelIndices.begin() + j);
                // The erase shifted the levels between j and k one place down, so inserting at k
                // puts the moved level exactly in that slot.
                levelIndices.insert(levelIndices.begin() + k, moved);
            }
            break;
        }
    }
    // One more than the levels already played: 10 names with 7 unplayed give 4.
    startLevelNumber = static_cast<int>(names.size()) - static_cast<int>(levelIndices.size()) + 1;
}

// Returns whether the cursor stands on an unplayed level afterwards. levelIndices is not rebuilt
// while levels are being finished, so the cursor stays meaningful. With three unplayed levels,
// calls from 0 and 1 return true; from 2 the last level is marked, the cursor becomes 3 and the
// answer is false.
bool GameApplication::NextLevel() {
    const int unplayed = static_cast<int>(levelIndices.size());
    if (isDebugMode) {
        if (isAtTestLevel) {
            isAtTestLevel = false;
            testLevelName.clear();
            testLevelNumber = -1;
        } else if (!testLevelName.empty()) {
            isAtTestLevel = true;
        }
        // In debug mode the list never runs out: leaving the last unplayed level clears all marks
        // and starts again from the top.
        if (levelIndexPos >= unplayed - 1) {
            levelIndexPos = 0;
            savedLevelHashes.clear();
            SaveData();
            UpdateLevelList();
            return true;
        }
    }
    if (levelIndexPos >= unplayed) return false;
    // Nothing has been played at a negative cursor, so no mark is made.
    if (levelIndexPos < 0) {
        ++levelIndexPos;
    } else {
        savedLevelHashes.insert(levelHashList[static_cast<size_t>(levelIndices[static_cast<size_t>(levelIndexPos)])]);
        ++levelIndexPos;
        SaveData();
    }
    return levelIndexPos < static_cast<int>(levelIndices.size());
}

std::string GameApplication::GetLevelName() const {
    if (isDebugMode && !testLevelName.empty()) return testLevelName;
    if (levelIndexPos < 0) return "";
    if (levelIndexPos >= static_cast<int>(levelIndices.size())) {
        if (!levelList || levelList->empty()) throw std::out_of_range("the level list is empty");
        // Past the end, the last name of the full list stands in, whatever order the levels were
        // played in.
        return levelList->back();
    }
    return (*levelList)[static_cast<size_t>(levelIndices[static_cast<size_t>(levelIndexPos)])];
}

int GameApplication::GetLevelNumber() const {
    if (isDebugMode && !testLevelName.empty()) return testLevelNumber;
    // Counts on from the played levels: with a start of 4 and the cursor at 2 this is level 6.
    if (levelIndexPos < static_cast<int>(levelIndices.size())) return startLevelNumber + levelIndexPos;
    return levelList ? static_cast<int>(levelList->size()) : 0;
}

int GameApplication::GetLevelIndex() const {
    if (isDebugMode && !testLevelName.empty()) return -1;
    if (levelIndexPos < 0) return -1;
    if (levelIndexPos >= static_cast<int>(levelIndices.size())) return levelList ? static_cast<int>(levelList->size()) : 0;
    // The one-based place in the full list, which can differ from the level number: levelIndices
    // {4, 7} with the cursor at 1 give 8.
    return levelIndices[static_cast<size_t>(levelIndexPos)] + 1;
}

namespace {
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint64_t GetLittleEndian(const std::vector<std::uint8_t>& in, size_t at, int bytes) {
    std::uint64_t v = 0;
    // The caller must have checked that all the bytes from `at` on exist.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[at + static_cast<size_t>(i)];
    return v;
}
}  // namespace

void GameApplication::SaveData() {
    std::vector<std::uint8_t> bytes;
    // The layout is a two-byte version, a two-byte count and 16 bytes per hash, so three marks
    // make 4 + 48 = 52 bytes. LoadSavedLevels reads the same offsets, and both have to change
    // together.
    PutLittleEndian(bytes, DATA_VERSION, 2);
    PutLittleEndian(bytes, savedLevelHashes.size() & 0xFFFF, 2);
    for (const LevelHash& h : savedLevelHashes) {
        PutLittleEndian(bytes, h.low, 8);
        PutLittleEndian(bytes, h.high, 8);
    }
    // Written whole or not at all: a kill mid-write keeps the previous file.
    const auto file = Engine::Paths::PersistentDataFolder() / SAVED_FILE_NAME;
    auto written = Engine::WriteFileAtomic(file, bytes);
    if (!written) Engine::Log::Error("[Exception Catched]" + written.Error());
}

void GameApplication::LoadSavedLevels() {
    savedLevelHashes.clear();
    const auto file = Engine::Paths::PersistentDataFolder() / SAVED_FILE_NAME;
    std::error_code ec;
    // No file is the normal state before the first save and leaves the marks empty without an
    // error.
    if (!std::filesystem::exists(file, ec)) return;
    auto read = Engine::ReadFileBytes(file);
    if (!read) {
        Engine::Log::Error("[Exception Catched]" + read.Error());
        return;
    }
    const std::vector<std::uint8_t> bytes(read.Value().begin(), read.Value().end());
    auto truncated = [&] {
        Engine::Log::Error("[Exception Catched]" + file.string() + " ends early: " + std::to_string(savedLevelHashes.size()) +
                           " played levels read");
    };
    if (bytes.size() < 2) return truncated();
    // Version 0 is taken as nothing saved; other versions are read with the one layout.
    if (GetLittleEndian(bytes, 0, 2) == 0) return;
    if (bytes.size() < 4) return truncated();
    const auto count = static_cast<size_t>(GetLittleEndian(bytes, 2, 2));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 4 + 16 * i;
        // Hashes read before the cut are kept. A count of 3 in a file of 40 bytes gives two,
        // because the third would end at byte 52.
        if (at + 16 > bytes.size()) return truncated();
        savedLevelHashes.insert({GetLittleEndian(bytes, at, 8), GetLittleEndian(bytes, at + 8, 8)});
    }
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::GameApplication, "GameApplication") {
    using Korvane::GameApplication;
    // Settings and entry points are registered by name; running state such as isDebugMode and the
    // level cursor is left out.
    type.Field("PushNotificationMinLevel", &GameApplication::PushNotificationMinLevel)
        .Field("RateMinLevel", &GameApplication::RateMinLevel)
        .Field("DisableNativeAds", &GameApplication::DisableNativeAds)
        .Field("skipEndLevelAds", &GameApplication::skipEndLevelAds)
        .Field("debugCode", &GameApplication::debugCode)
        .Field("InitFireBaseEvent", &GameApplication::InitFireBaseEvent)
        .Operation("Init", &GameApplication::Init)
        .Operation("SetupAdNetworks", &GameApplication::SetupAdNetworks)
        .Operation("EnableDebugMode", &GameApplication::EnableDebugMode)
        .Operation("TurnOnAds", &GameApplication::TurnOnAds)
        .Operation("ShowTerminal", &GameApplication::ShowTerminal)
        .Operation("RegisterPN", &GameApplication::RegisterPN);
}
