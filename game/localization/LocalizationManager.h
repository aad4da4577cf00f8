#pragma once
// All player-visible texts of the current language, in one table from text id to text. The
// language is the one the run was started in (the host's --language), else the saved choice,
// else the device's system language; switching rebuilds the whole table before
// OnLocalizationChanged, so listeners that re-read see the new language.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Device.h"
#include "game/localization/TextAsset.h"
#include "game/localization/TextTable.h"
#include "game/story/StoryProgressionScript.h"

namespace Engine {
class PreferenceStore;
}

namespace Localization {

enum class LocalizationTextType : int { objective = 0, secondaryObjective = 1, punchLine = 2 };

class LocalizationManager : public Engine::Component {
public:
    static constexpr const char* LANGUAGE_KEY = "language";
    static constexpr const char* DrawAnswerPrefix = "DRAW_ANSWER_ ";
    static constexpr const char* POSITIVE_TEXT_PREFIX = "ENDING_PHRASE_";

    // Read in this order; an id keeps the text of the first table that defines it.
    std::vector<std::shared_ptr<TextAsset>> localizationFile;
    // Ids ENDING_PHRASE_1 to ENDING_PHRASE_<positiveTextCount> exist.
    int positiveTextCount = 68;
    TextMap localizationTexts;
    Engine::Event<> OnLocalizationChanged;

    // The language in use: English until Awake picks one.
    Engine::SystemLanguage CurrentLanguage() const { return currentLanguage; }

    // Stores the choice under "language", rebuilds the table, then raises OnLocalizationChanged.
    void SetLanguage(Engine::SystemLanguage targetLanguage);
    // The text of `id` with `generics` as {0}, {1}, ...; on a missing id or placeholders that do
    // not fit, one error line and a readable "Missing localization ..." text instead.
    std::string GetLocalizedTextWithId(const std::string& id,
                                       std::span<const std::string> generics = {}) const;
    // Whether the current language's table has the id (asked before a lookup that may miss).
    bool HasText(const std::string& id) const { return localizationTexts.count(id) > 0; }
    // The objective, secondary objective or punch line of a level, unformatted; a readable
    // "Missing ..." text, without a log line, when the table has none.
    std::string GetLevelLocalizationText(Data::LevelId levelId,
                                         LocalizationTextType localizationTextType) const;
    std::string GetRandomPositiveReinforcementText();
    void ConstructLocalizationDict(Engine::SystemLanguage language);

    static std::string GetDrawAnswerID(std::string_view obj) {
        return DrawAnswerPrefix + std::string(obj);
    }
    // The column id of the text tables ("EN", "SP", ...); EN for languages without their own.
    static std::string GetLanguageId(Engine::SystemLanguage language);
    // The language's own name ("Español"), or the platform name for languages without one.
    static std::string GetLanguageShownName(Engine::SystemLanguage language);
    // The BCP 47 tag of the texts shown for the language ("fr", "zh-cn"; "en" for those shown
    // in English).
    static std::string GetLanguageTag(Engine::SystemLanguage language);
    // The languages with a column of their own in the text tables, in the list's order
    // (Arabic, Chinese, English, French, Japanese, Korean, Portuguese, Spanish, Vietnamese).
    static const std::vector<Engine::SystemLanguage>& TableLanguages();
    // The table language named by its column id or its tag, in any case ("FR", "fr", "zh-CN",
    // "SP", "es"); nothing for a name of no column.
    static std::optional<Engine::SystemLanguage> LanguageNamed(std::string_view name);
    // The language every manager starts in from now on, over the saved choice and the device,
    // without storing it; the player's own choice (SetLanguage) ends it. Process-wide.
    static void SetStartLanguage(std::optional<Engine::SystemLanguage> language);

    // The store used; the process-wide store unless a test sets another before Awake.
    Engine::PreferenceStore* preferences = nullptr;

protected:
    void Awake() override;

private:
    Engine::PreferenceStore& Store() const;

    Engine::SystemLanguage currentLanguage = Engine::SystemLanguage::English;
};

}  // namespace Localization
