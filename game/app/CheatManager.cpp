/*
 * Turns dots and dashes into letters and compares them with the debug code held by
 * GameApplication. AddCheatSignal collects the signals of one letter, and Update decodes them
 * after a pause, so matching happens on a frame and not inside the toggle's call. A full match
 * enables debug mode and then shows the terminal, in that order, because the terminal is created
 * by the first step. The live component is kept in one shared reference, which Awake sets and
 * OnDestroy clears.
 */
#include "game/app/CheatManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Vibration.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"
#include "game/app/GameApplication.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/Korvane.h"

namespace Korvane {

namespace {
Engine::Ref<CheatManager>& LiveInstance() {
    static Engine::Ref<CheatManager> instance;
    return instance;
}
}  // namespace

CheatManager* CheatManager::Instance() { return LiveInstance().Get(); }

const std::map<std::string, char>& CheatManager::morseCodeMap() {
    static const std::map<std::string, char> map = {
        {"01", 'a'},    {"1000", 'b'},  {"1010", 'c'},  {"100", 'd'},   {"0", 'e'},     {"0010", 'f'},
        {"110", 'g'},   {"0000", 'h'},  {"00", 'i'},    {"0111", 'j'},  {"101", 'k'},   {"0100", 'l'},
        {"11", 'm'},    {"10", 'n'},    {"111", 'o'},   {"0110", 'p'},  {"1101", 'q'},  {"010", 'r'},
        {"000", 's'},   {"1", 't'},     {"001", 'u'},   {"0001", 'v'},  {"011", 'w'},   {"1001", 'x'},
        {"1011", 'y'},  {"1100", 'z'},  {"11111", '0'}, {"01111", '1'}, {"00111", '2'}, {"00011", '3'},
        {"00001", '4'}, {"00000", '5'}, {"10000", '6'}, {"11000", '7'}, {"11100", '8'}, {"11110", '9'}};
    return map;
}

void CheatManager::Awake() {
    LiveInstance() = this;
    // Builds the table now, so that the first decoded letter does not pay for it.
    morseCodeMap();
    currentCheatSignal.clear();
    currentCheatWord.clear();
    cheatSignalTimer = 0;
    if (gameInfo) SetVersionText("v" + gameInfo->buildVersion + "(" + gameInfo->buildNumber + ")");
}

void CheatManager::OnDestroy() {
    // A newer component may already have taken the reference in its Awake; clearing it then would
    // lose the live one.
    if (LiveInstance().Get() == this) LiveInstance() = Engine::Ref<CheatManager>();
}

void CheatManager::OnEnable() {
    CrossPromo* promo = CrossPromo::Instance();
    if (auto* button = crossPromoButton.Get(); button && promo) promo->UpdateButton(*button, false);
}

void CheatManager::SetVersionText(const std::string& text) {
    if (auto* label = txtVersion.Get()) label->text = text;
}

void CheatManager::OnChat() {
    // An empty link goes straight to the warning without reaching the platform.
    if (chatURL.empty() || !Engine::NativeBridge::Current().OpenURL(chatURL)) {
        Engine::Log::Warning("The community chat link could not be opened: '" + chatURL + "'");
    }
}

void CheatManager::AddCheatSignal(char ch) {
    currentCheatSignal.push_back(ch);
    // The longest pattern in the table has five signals, so a sixth cannot belong to a letter and
    // the word so far is dropped too.
    if (currentCheatSignal.size() > 5) {
        currentCheatSignal.clear();
        currentCheatWord.clear();
    }
    // The pause is measured from the latest signal, so each tap gives the letter another half
    // second.
    cheatSignalTimer = 0;
}

void CheatManager::Update() {
    // Unscaled time keeps the pauses real when the game's time scale is changed or zero.
    const float dt = Engine::Time::unscaledDeltaTime();
    if (!currentCheatSignal.empty()) {
        cheatSignalTimer += dt;
        if (cheatSignalTimer < CHEAT_LETTER_TIME) return;
        cheatSignalTimer = 0;
        resetTimer_ = 0;
        const auto& map = morseCodeMap();
        auto found = map.find(currentCheatSignal);
        if (found == map.end()) {
            currentCheatWord.clear();
        } else {
            currentCheatWord.push_back(found->second);
            GameApplication* app = GameApplication::Instance();
            const std::string code = app ? app->GetDebugCode() : std::string();
            const size_t n = currentCheatWord.size();
            // Earlier letters matched when they were added, so comparing the newest is enough.
            // With the code "ab", "01" gives 'a' at n = 1 and "1000" gives 'b' at n = 2, which
            // completes it. Without an application the code is empty, n = 1 fails the test, and
            // app is not dereferenced.
            if (n <= code.size() && code[n - 1] == found->second) {
                if (n == code.size()) {
                    app->EnableDebugMode();
                    app->ShowTerminal();
                    currentCheatWord.clear();
                    SetVersionText("CHEAT ENABLE");
                    Engine::Vibration::Vibrate();  // the heavy-impact pulse
                }
            } else {
                currentCheatWord.clear();
            }
        }
        currentCheatSignal.clear();
    } else if (!currentCheatWord.empty()) {
        // A partly entered code waits for its next letter; the count only restarts.
        resetTimer_ += dt;
        if (resetTimer_ >= CHEAT_RESET_TIME) resetTimer_ = 0;
    }
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::CheatManager, "CheatManager") {
    using Korvane::CheatManager;
    type.Field("crossPromoButton", &CheatManager::crossPromoButton)
        .Field("txtVersion", &CheatManager::txtVersion)
        .Field("gameInfo", &CheatManager::gameInfo)
        .Field("chatURL", &CheatManager::chatURL)
        .Operation("OnChat", &CheatManager::OnChat);
}
