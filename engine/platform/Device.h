#pragma once
// Facts about the device the game runs on. On desktop the system language comes from the
// locale environment (LC_ALL, then LC_MESSAGES, then LANG, as POSIX ranks them); a phone port
// asks its OS here instead. Tests pin the answer with SetSystemLanguageForTesting.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The platform's system-language numbers; stored in preferences, so the values never change.
enum class SystemLanguage : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// "Spanish", "ChineseSimplified", ...; a number outside the list is written as that number
// ("57"), so a tampered stored value still reads as something.
std::string SystemLanguageName(int language);
inline std::string SystemLanguageName(SystemLanguage language) {
    return SystemLanguageName(static_cast<int>(language));
}

// The language of a POSIX locale name such as "es_ES.UTF-8", "pt_BR", "zh_TW" or "sr@latin".
// "C", "POSIX", empty and unlisted languages give Unknown.
SystemLanguage LanguageOfLocale(std::string_view locale);

class Device {
public:
    // The override when set, else the language of the first non-empty locale variable.
    static SystemLanguage GetSystemLanguage();
    // Pins GetSystemLanguage (nullopt returns to the environment). Process-wide, main thread.
    static void SetSystemLanguageForTesting(std::optional<SystemLanguage> language);
};

}  // namespace Engine
