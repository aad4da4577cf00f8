#pragma once
// Components that keep a text label in the current language: they read their text when they
// start and again on every language switch, and stop listening when destroyed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/localization/LocalizationManager.h"

namespace Engine {
class TextLabel;
}
namespace Engine::UI {
class Text;
}
namespace Data {
class ProgressionManager;
}

namespace Localization {

// The shared life cycle: label found in Awake, text shown and change listener added in Start.
// The label is the object's UI Text, or else its world TextLabel.
class LocalizedLabel : public Engine::Component {
public:
    LocalizationManager* localizationManager = nullptr;  // injected

    // Writes the current text into the label.
    void UpdateText();

protected:
    // Called only while Manager() is live.
    virtual std::string CurrentText() const = 0;
    LocalizationManager* Manager() const { return manager_.Get(); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::UI::Text> label_;
    Engine::Ref<Engine::TextLabel> worldLabel_;
    // The injected manager, held from Awake by a reference that empties if the manager is
    // destroyed first, so neither an update nor the removal in OnDestroy touches a dead one.
    Engine::Ref<LocalizationManager> manager_;
    bool listening_ = false;
};

// The text of `textId`, without format arguments.
class LocalizedText : public LocalizedLabel {
public:
    std::string textId;

protected:
    std::string CurrentText() const override;
};

// The objective, secondary objective or punch line of the player's current level.
class LocalizaedLevelText : public LocalizedLabel {
public:
    LocalizationTextType textType = LocalizationTextType::objective;
    Data::ProgressionManager* progressionManager = nullptr;  // injected

protected:
    std::string CurrentText() const override;
};

// The current language's own name ("Español").
class CurrentLanguageText : public LocalizedLabel {
protected:
    std::string CurrentText() const override;
};

}  // namespace Localization
