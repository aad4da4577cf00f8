#pragma once
// The hidden debug code: the effects toggle sends a dot, the music toggle a dash, and the taps
// spell the configured debug code in Morse (a letter ends at a pause of CHEAT_LETTER_TIME).
// The whole code switches debug mode on. The component also shows the build's version on its
// screen, refreshes the screen's cross-promotion tile and opens the community chat link.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Text;
}

namespace Korvane {

struct GameInfo;
class CrossPromoButton;

class CheatManager : public Engine::Component {
public:
    static constexpr float CHEAT_LETTER_TIME = 0.5f;
    static constexpr float CHEAT_RESET_TIME = 3.0f;

    Engine::Ref<CrossPromoButton> crossPromoButton;
    Engine::Ref<Engine::UI::Text> txtVersion;
    std::shared_ptr<GameInfo> gameInfo;
    std::string chatURL;  // the community chat; configuration

    float cheatSignalTimer = 0;
    std::string currentCheatSignal;
    std::string currentCheatWord;

    static CheatManager* Instance();
    // "0" dots and "1" dashes to a–z and 0–9.
    static const std::map<std::string, char>& morseCodeMap();

    // '0' from the effects toggle, '1' from the music toggle.
    void AddCheatSignal(char ch);
    void OnChat();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetVersionText(const std::string& text);
    float resetTimer_ = 0;
};

}  // namespace Korvane
