/*
 * Turns a locale name such as "pt_BR.UTF-8" into a SystemLanguage and a language number into its
 * name. GetSystemLanguage answers with the pinned override if there is one. Otherwise it hands the
 * first non-empty locale variable to LanguageOfLocale, which cuts out the language code and looks
 * it up in CODES, with Chinese handled apart because its script or territory matters.
 * SystemLanguageName goes through NAMES, which depends on the enum's numbering. The override is
 * the one piece of mutable state here, and it has no lock.
 */
#include "engine/platform/Device.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace Engine {

namespace {

// Indexed directly by the SystemLanguage number, so the order must match the enum exactly: slot 0
// is Afrikaans, 34 is Spanish, 42 is Unknown. A new language needs its name at the same position
// as its enum value, and the array size raised with it. An entry left out at the end would be a
// null pointer, not a compile error.
constexpr std::array<const char*, 43> NAMES = {"Afrikaans",
                                               "Arabic",
                                               "Basque",
                                               "Belarusian",
                                               "Bulgarian",
                                               "Catalan",
                                               "Chinese",
                                               "Czech",
                                               "Danish",
                                               "Dutch",
                                               "English",
                                               "Estonian",
                                               "Faroese",
                                               "Finnish",
                                               "French",
                                               "German",
                                               "Greek",
                                               "Hebrew",
                                               "Hungarian",
                                               "Icelandic",
                                               "Indonesian",
                                               "Italian",
                                               "Japanese",
                                               "Korean",
                                               "Latvian",
                                               "Lithuanian",
                                               "Norwegian",
                                               "Polish",
                                               "Portuguese",
                                               "Romanian",
                                               "Russian",
                                               "SerboCroatian",
                                               "Slovak",
                                               "Slovenian",
                                               "Spanish",
                                               "Swedish",
                                               "Thai",
                                               "Turkish",
                                               "Ukrainian",
                                               "Vietnamese",
                                               "ChineseSimplified",
                                               "ChineseTraditional",
                                               "Unknown"};

// ISO 639 codes (with the old he/id/yi aliases Java still reports) to the platform's numbers.
constexpr std::pair<std::string_view, SystemLanguage> CODES[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

// Holds the override inside a function, so it is built on first use and does not depend on the
// order in which other globals are initialised. An empty optional means that nothing is pinned.
std::optional<SystemLanguage>& Override() {
    static std::optional<SystemLanguage> language;
    return language;
}

// Handles ASCII letters only and passes every other byte through unchanged. Unlike std::tolower it
// does not depend on the C locale, so codes compare the same way on any machine.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Both bounds are checked before indexing, since callers may pass any int: 34 gives "Spanish",
// while -3 gives "-3".
std::string SystemLanguageName(int language) {
    if (language >= 0 && language < static_cast<int>(NAMES.size())) return NAMES[language];
    return std::to_string(language);
}

// Splits at the first separator and compares in lower case. For "pt_BR.UTF-8" the separator is at
// index 2, so the code is "pt" and the answer Portuguese; the territory plays no part except for
// Chinese.
SystemLanguage LanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    size_t end = locale.find_first_of("_-.@");
    std::string language;
    // With no separator, end is npos and substr takes the whole text. "C" therefore becomes "c",
    // which matches no code and ends as Unknown.
    for (char c : locale.substr(0, end)) language += Lower(c);
    if (language == "zh") {
        std::string rest;
        // substr throws when its start lies past the end, so npos is replaced by the size, which
        // gives an empty rest for a bare "zh". Otherwise the rest keeps its separator:
        // "zh_TW.UTF-8" leaves "_tw.utf-8".
        for (char c : locale.substr(end == std::string_view::npos ? locale.size() : end))
            rest += Lower(c);
        // A territory counts only directly after the language, while a script name counts anywhere
        // in the rest. "zh-Hant-SG" is thus traditional, and "zh-Hans-HK" falls through to the
        // simplified test, because its rest "-hans-hk" does not start with "-hk".
        if (rest.starts_with("_tw") || rest.starts_with("-tw") || rest.starts_with("_hk") ||
            rest.starts_with("-hk") || rest.starts_with("_mo") || rest.starts_with("-mo") ||
            rest.find("hant") != std::string::npos) {
            return SystemLanguage::ChineseTraditional;
        }
        if (rest.starts_with("_cn") || rest.starts_with("-cn") || rest.starts_with("_sg") ||
            rest.starts_with("-sg") || rest.find("hans") != std::string::npos) {
            return SystemLanguage::ChineseSimplified;
        }
        // A bare "zh", or one with a territory or script not listed above, stays the general
        // Chinese value.
        return SystemLanguage::Chinese;
    }
    // The whole code must match, so the three-letter "eng" does not find "en". Several codes may
    // share one language, as "nb", "nn" and "no" do for Norwegian.
    for (auto [code, value] : CODES) {
        if (code == language) return value;
    }
    return SystemLanguage::Unknown;
}

SystemLanguage Device::GetSystemLanguage() {
    // The optional is tested, not the language in it, so pinning Unknown also takes effect and
    // keeps the environment from being read.
    if (Override()) return *Override();
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable settles the answer even when its language is Unknown:
        // LC_ALL=C with LANG=es_ES gives Unknown, not Spanish. An empty variable counts as unset
        // and the next one is tried.
        if (value && *value) return LanguageOfLocale(value);
    }
    return SystemLanguage::Unknown;
}

void Device::SetSystemLanguageForTesting(std::optional<SystemLanguage> language) {
    Override() = language;
}

}  // namespace Engine
