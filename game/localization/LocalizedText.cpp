/*
 * Keeps a label showing text in the current language. Awake finds the label and takes hold of the
 * injected manager, Start writes the first text and subscribes to language changes, and OnDestroy
 * unsubscribes. Each change runs UpdateText, which asks the derived class for its string, so the
 * three label kinds differ only in what they look up.
 */
#include "game/localization/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"
#include "game/story/ProgressionManager.h"

namespace Localization {

void LocalizedLabel::Awake() {
    manager_ = localizationManager;
    label_ = GetComponent<Engine::UI::Text>();
    // Looked for only when there is no UI text, so at most one of the two references is set.
    if (!label_) worldLabel_ = GetComponent<Engine::TextLabel>();
    if (!label_ && !worldLabel_) {
        Engine::Log::Error(TypeName() + " on '" + gameObject().name +
                           "' has no Text or TextLabel on its object; it shows nothing.");
    }
}

void LocalizedLabel::Start() {
    // A missing manager was already reported by the injector.
    auto* manager = Manager();
    if (!manager) return;
    UpdateText();
    manager->OnLocalizationChanged.Add(this, &LocalizedLabel::UpdateText);
    // Records that the listener was really added, so OnDestroy does not try to remove one when
    // Start never ran or returned early.
    listening_ = true;
}

void LocalizedLabel::OnDestroy() {
    auto* manager = Manager();
    if (manager && listening_)
        manager->OnLocalizationChanged.Remove(this, &LocalizedLabel::UpdateText);
    listening_ = false;
}

void LocalizedLabel::UpdateText() {
    if (!Manager()) return;
    // The string is fetched only inside a branch with a live label; without one no lookup is made,
    // and so no missing-text error is logged.
    if (auto* label = label_.Get()) {
        label->text = CurrentText();
    } else if (auto* worldLabel = worldLabel_.Get()) {
        worldLabel->SetText(CurrentText());
    }
}

std::string LocalizedText::CurrentText() const {
    return Manager()->GetLocalizedTextWithId(textId);
}

std::string LocalizaedLevelText::CurrentText() const {
    // Without a progression manager (reported by the injector) there is no level to name.
    if (!progressionManager) return {};
    // The level is read anew on each update, but nothing here listens for level changes: after
    // Start, a new level shows only once UpdateText runs again.
    return Manager()->GetLevelLocalizationText(progressionManager->CurrentLevelIndex(), textType);
}

std::string CurrentLanguageText::CurrentText() const {
    return LocalizationManager::GetLanguageShownName(Manager()->CurrentLanguage());
}

}  // namespace Localization

using namespace Localization;

INKSTORY_COMPONENT(LocalizedText, "LocalizedText") {
    type.Field("textId", &LocalizedText::textId)
        .Inject("localizationManager", &LocalizedText::localizationManager)
        .Operation("UpdateText", &LocalizedText::UpdateText);
}
INKSTORY_COMPONENT(LocalizaedLevelText, "LocalizaedLevelText") {
    type.Field("textType", &LocalizaedLevelText::textType)
        .Inject("localizationManager", &LocalizaedLevelText::localizationManager)
        .Inject("progressionManager", &LocalizaedLevelText::progressionManager)
        .Operation("UpdateText", &LocalizaedLevelText::UpdateText);
}
INKSTORY_COMPONENT(CurrentLanguageText, "CurrentLanguageText") {
    type.Inject("localizationManager", &CurrentLanguageText::localizationManager)
        .Operation("UpdateText", &CurrentLanguageText::UpdateText);
}
