/*
 * Turns the table files into one id-to-text map for a single language and answers lookups from it.
 * Awake picks the language and builds the map; SetLanguage stores a new choice, builds the map
 * again and then raises the change event. The static language helpers share one column list, which
 * ties a language to its table column, layout tag and shown name. A lookup that fails returns a
 * readable message, so a label shows what is missing instead of going blank. The registrations at
 * the end make the text loader, the enums and the component known to the scene code.
 */
#include "game/localization/LocalizationManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Text.h"
#include "engine/scene/Registry.h"
#include "game/util/GameRandom.h"

namespace Localization {

using Engine::SystemLanguage;

namespace {

struct LanguageColumn {
    SystemLanguage language;
    // AddTextTable compares this with the header cells exactly, case included, so it has to be
    // spelled as in the tables: Spanish is "SP" here although its tag is "es".
    const char* columnId;
    const char* shownName;
    // Picks the glyph forms and line-break rules of the text layout.
    const char* tag;
};

// The first nine are the languages with a column of their own, in the order of the list.
constexpr LanguageColumn COLUMNS[] = {
    {SystemLanguage::Arabic, "AR", "عربى", "ar"},
    {SystemLanguage::Chinese, "ZH", "中文", "zh-cn"},
    {SystemLanguage::English, "EN", "English", "en"},
    {SystemLanguage::French, "FR", "Français", "fr"},
    {SystemLanguage::Japanese, "JA", "日本語", "ja"},
    {SystemLanguage::Korean, "KO", "한국어", "ko"},
    {SystemLanguage::Portuguese, "PT", "Português", "pt"},
    {SystemLanguage::Spanish, "SP", "Español", "es"},
    {SystemLanguage::Vietnamese, "VI", "Tiếng Việt", "vi"},
    // The table has one Chinese column, written in simplified characters, so it keeps their
    // glyph forms whatever the device asks for.
    {SystemLanguage::ChineseSimplified, "ZH", "中文", "zh-cn"},
    {SystemLanguage::ChineseTraditional, "ZH", "中文", "zh-cn"},
};
// The two Chinese variants lie beyond this count, so TableLanguages and LanguageNamed pass over
// them while Find still maps both to the ZH column. A new language with its own column has to go
// before them and raise this count.
constexpr size_t TABLE_LANGUAGE_COUNT = 9;

// Null means the language has no row; each caller then applies its own fallback.
const LanguageColumn* Find(SystemLanguage language) {
    for (const auto& c : COLUMNS) {
        if (c.language == language) return &c;
    }
    return nullptr;
}

// Being local to the function, the value is constructed on first use, so it can be set before a
// manager exists and whatever the order of static initialization.
std::optional<SystemLanguage>& StartLanguage() {
    static std::optional<SystemLanguage> language;
    return language;
}

// Joins the three numbers into the front part of a level's text ids: chapter 2, hub 1, level 3
// gives "2_1_3", and with the objective suffix "2_1_3_MG_0".
std::string LevelIdText(Data::LevelId id) {
    return std::to_string(id.chapter) + "_" + std::to_string(id.hub) + "_" +
           std::to_string(id.level);
}

}  // namespace

std::string LocalizationManager::GetLanguageId(SystemLanguage language) {
    const LanguageColumn* c = Find(language);
    return c ? c->columnId : "EN";
}

std::string LocalizationManager::GetLanguageTag(SystemLanguage language) {
    const LanguageColumn* c = Find(language);
    return c ? c->tag : "en";
}

const std::vector<SystemLanguage>& LocalizationManager::TableLanguages() {
    static const std::vector<SystemLanguage> languages = [] {
        std::vector<SystemLanguage> list;
        for (size_t i = 0; i < TABLE_LANGUAGE_COUNT; ++i) list.push_back(COLUMNS[i].language);
        return list;
    }();
    return languages;
}

std::optional<SystemLanguage> LocalizationManager::LanguageNamed(std::string_view name) {
    // With both end iterators given, std::equal also requires equal lengths, so "f" does not match
    // "FR".
    const auto same = [name](std::string_view known) {
        return std::equal(known.begin(), known.end(), name.begin(), name.end(), [](char a, char b) {
            // Folds ASCII letters only, which is enough for the column ids and tags and does not
            // depend on the C locale.
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            return lower(a) == lower(b);
        });
    };
    // Stopping at the table languages makes "zh-cn" yield Chinese and not one of its two variants,
    // which share that tag.
    for (size_t i = 0; i < TABLE_LANGUAGE_COUNT; ++i) {
        if (same(COLUMNS[i].columnId) || same(COLUMNS[i].tag)) return COLUMNS[i].language;
    }
    return std::nullopt;
}

void LocalizationManager::SetStartLanguage(std::optional<SystemLanguage> language) {
    StartLanguage() = language;
}

std::string LocalizationManager::GetLanguageShownName(SystemLanguage language) {
    const LanguageColumn* c = Find(language);
    return c ? c->shownName : Engine::SystemLanguageName(language);
}

Engine::PreferenceStore& LocalizationManager::Store() const {
    return preferences ? *preferences : Engine::PreferenceStore::Shared();
}

void LocalizationManager::Awake() {
    // -1 stands for no saved choice; the language numbers registered below start at 0, so the two
    // cannot be confused. A saved number without a row in the column list still gives English
    // texts through the fallbacks of GetLanguageId and GetLanguageTag.
    int stored = Store().GetInt(LANGUAGE_KEY, -1);
    // The device's language is only a guess, and the start language a run's, so neither is
    // written back as a choice.
    if (StartLanguage()) currentLanguage = *StartLanguage();
    else currentLanguage =
        stored == -1 ? Engine::Device::GetSystemLanguage() : static_cast<SystemLanguage>(stored);
    // No change event is raised here; labels fetch their first text themselves in Start.
    ConstructLocalizationDict(currentLanguage);
}

void LocalizationManager::SetLanguage(SystemLanguage targetLanguage) {
    // A manager made later (another scene's) keeps the player's choice, not the run's start.
    StartLanguage().reset();
    // Has to be set before the event, because listeners such as CurrentLanguageText read the
    // language itself and not only the table. Choosing the language already in use still stores,
    // rebuilds and raises.
    currentLanguage = targetLanguage;
    Store().SetInt(LANGUAGE_KEY, static_cast<int>(targetLanguage));
    ConstructLocalizationDict(currentLanguage);
    OnLocalizationChanged.Raise();
}

void LocalizationManager::ConstructLocalizationDict(SystemLanguage language) {
    // The map must be emptied first: AddTextTable keeps the text an id already has, so leftovers
    // of the previous language would win over the new ones and be logged as duplicates.
    localizationTexts = TextMap{};
    std::string id = GetLanguageId(language);
    // Every label then lays its text out with the glyph forms and line breaks of the language.
    Engine::SetTextLanguage(GetLanguageTag(language));
    // Shared by all files, as AddTextTable changes it only when a header names the language. If
    // the first file has the language in column 3 and the second file's header lacks it, the
    // second is read at column 3 too; a first file without it is read at column 1.
    size_t column = 1;
    for (size_t i = 0; i < localizationFile.size(); ++i) {
        if (!localizationFile[i]) {
            Engine::Log::Error("LocalizationManager on '" + gameObject().name +
                               "' has no text file at localizationFile[" + std::to_string(i) +
                               "]; it is skipped.");
            continue;
        }
        AddTextTable(localizationFile[i]->text, id, column, localizationTexts);
    }
}

std::string LocalizationManager::GetLocalizedTextWithId(
    const std::string& id, std::span<const std::string> generics) const {
    std::string failure;
    auto found = localizationTexts.find(id);
    if (found == localizationTexts.end()) {
        failure = "No text has this id in the current language";
    } else {
        std::string text;
        // Runs even without generics, so a text that should show a literal brace has to double it.
        // On false, FormatText has filled in the failure and the partly built text is dropped, so
        // both kinds of failure leave through the same log line below.
        if (FormatText(found->second, generics, text, failure)) return text;
    }
    Engine::Log::Error(failure + " , " + id);
    return "Missing localization for text with id: " + id +
           " , current language: " + Engine::SystemLanguageName(currentLanguage);
}

std::string LocalizationManager::GetLevelLocalizationText(
    Data::LevelId levelId, LocalizationTextType localizationTextType) const {
    const char* suffix = nullptr;
    const char* missing = nullptr;
    switch (localizationTextType) {
        case LocalizationTextType::objective:
            suffix = "_MG_0";
            missing = "Missing Objective text for ";
            break;
        case LocalizationTextType::secondaryObjective:
            suffix = "_MG_1";
            missing = "Missing Secondary Objective text for ";
            break;
        case LocalizationTextType::punchLine:
            suffix = "_WIN_0";
            missing = "Missing Punch Line text for ";
            break;
        default:
            // Returning here keeps the null suffix and message from reaching the lookup below when
            // the value is none of the three known types.
            return "Unhandled localization text type " +
                   std::to_string(static_cast<int>(localizationTextType)) +
                   " for level localization texts";
    }
    // Skips FormatText, so braces in a level text appear exactly as written in the table, unlike
    // those in texts fetched through GetLocalizedTextWithId.
    auto found = localizationTexts.find(LevelIdText(levelId) + suffix);
    if (found != localizationTexts.end()) return found->second;
    return missing + levelId.ToString() + Engine::SystemLanguageName(currentLanguage);
}

std::string LocalizationManager::GetRandomPositiveReinforcementText() {
    // A range from 1 to less than 1 has nothing to draw from (and is undefined for the
    // distribution), so a misconfigured count is reported instead.
    if (positiveTextCount < 1) {
        Engine::Log::Error("LocalizationManager on '" + gameObject().name +
                           "' has positiveTextCount " + std::to_string(positiveTextCount) +
                           "; it needs at least 1 ENDING_PHRASE_ text.");
        // The prefix alone carries no number, so unless a table defines that very id, this logs a
        // second error and returns the missing-text message.
        return GetLocalizedTextWithId(POSITIVE_TEXT_PREFIX);
    }
    return GetLocalizedTextWithId(POSITIVE_TEXT_PREFIX + std::to_string(Utility::GameRandom::Range(1, positiveTextCount)));
}

}  // namespace Localization

using namespace Localization;

namespace {

// A failed read comes back as a null pointer with the reason in error.
std::shared_ptr<TextAsset> LoadTextAsset(const std::string& path, std::string& error) {
    auto text = Engine::ReadAssetText(path);
    if (!text) {
        error = text.Error();
        return nullptr;
    }
    return std::make_shared<TextAsset>(TextAsset{std::move(text).Value()});
}

// Initializing this constant is what registers the loader; its value is not read, hence the
// attribute.
[[maybe_unused]] const bool textLoaderRegistered =
    Engine::RegisterAssetLoader<TextAsset>("text", LoadTextAsset);

}  // namespace

// The platform's language numbers by their platform names, for scene fields and the
// SetLanguage operation of language buttons.
[[maybe_unused]] static const bool systemLanguageRegistered =
    Engine::RegisterEnum(typeid(Engine::SystemLanguage), [] {
        Engine::EnumInfo info{"SystemLanguage", {}};
        // Relies on the language numbers running from 0 up to Unknown without passing it; a
        // language numbered above Unknown would be left out of the enum's members.
        for (int i = 0; i <= static_cast<int>(Engine::SystemLanguage::Unknown); ++i) {
            info.members.emplace_back(Engine::SystemLanguageName(i), i);
        }
        return info;
    }());

INKSTORY_ENUM(LocalizationTextType, "LocalizationTextType",
              {"objective", LocalizationTextType::objective},
              {"secondaryObjective", LocalizationTextType::secondaryObjective},
              {"punchLine", LocalizationTextType::punchLine});

INKSTORY_COMPONENT(LocalizationManager, "LocalizationManager") {
    type.Field("localizationFile", &LocalizationManager::localizationFile)
        .Field("positiveTextCount", &LocalizationManager::positiveTextCount)
        .Operation("SetLanguage", &LocalizationManager::SetLanguage);
}
