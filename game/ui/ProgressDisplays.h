#pragma once
// Labels and bars of the minigame overlays and the win screen: a bar and a counter that follow
// the minigame manager's progress, a random word of praise and a fixed title.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI
namespace InGame {
class MiniGameManager;
}
namespace Localization {
class LocalizationManager;
}

namespace UI {

// Progress over target clamped to [0, 1]; 0 for a target that is not positive.
float ProgressFraction(float progress, int target);
// "2/5", "1.5/3": the progress with up to 7 significant digits, no trailing zeros.
std::string FormatProgress(float progress, int target);
// The same progress counted in whole steps, `steps` to each unit of the target: a minigame whose
// one answer takes three hits reads "2/3" after two, not "0.6666667/1". Rounded to the nearest
// step, since partial progress is a float quotient of the hits.
std::string FormatProgressInSteps(float progress, int target, int steps);

class ProgressBar : public Engine::Component {
public:
    static constexpr float FILL_DURATION = 0.5f;

    Engine::Ref<Engine::UI::Image> barFill;
    bool showOnlyOnProgressed = false;
    InGame::MiniGameManager* miniGameManager = nullptr;  // injected
    float lastProgress = 0;

    void OnProgressUpdated();
    // Jumps to the previously shown progress, then tweens to the manager's current one.
    void SetFill();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<InGame::MiniGameManager> manager_;
};

class ProgressText : public Engine::Component {
public:
    static constexpr float FADE_DURATION = 0.5f;

    Engine::Ref<Engine::UI::Text> progressText;
    InGame::MiniGameManager* miniGameManager = nullptr;  // injected
    // 0: the manager's progress as it is. Above 0: counted in that many steps per answer.
    int stepsPerAnswer = 0;

    // Shows the text and flashes the label: fade in, then out.
    void OnProgressUpdated();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowText();
    Engine::Ref<InGame::MiniGameManager> manager_;
};

class PositiveText : public Engine::Component {
public:
    Localization::LocalizationManager* localizationManager = nullptr;  // injected
    Engine::Ref<Engine::UI::Text> text;
    bool mustUpdate = false;

    void UpdateText();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Localization::LocalizationManager> subscribed_;
};

class LevelText : public Engine::Component {
public:
    static constexpr const char* DEFAULT_TITLE = "Inkstory";

    Engine::Ref<Engine::UI::Text> levelText;
    std::string title = DEFAULT_TITLE;  // configuration

protected:
    void Start() override;
};

}  // namespace UI
