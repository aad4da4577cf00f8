/*
 * Checks how the user's language is found and named. Locale names are mapped to language values,
 * values to printable names, and the language lookup is run against environment variables that the
 * fixture clears first and restores afterwards. An override for tests takes precedence over the
 * environment until it is cleared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Device.h"

using Engine::Device;
using Engine::SystemLanguage;

TEST(DeviceTest, LocaleNamesMapToTheirLanguage) {
    // The rows vary the separator (underscore or hyphen), letter case, encoding and modifier, none
    // of which may change the language. Chinese alone depends on what follows: region or script
    // picks the simplified or traditional form, and bare "zh" stays general.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"es_ES.UTF-8", SystemLanguage::Spanish},
        {"es_MX", SystemLanguage::Spanish},
        {"de_DE@euro", SystemLanguage::German},
        {"en_US.UTF-8", SystemLanguage::English},
        {"EN_gb", SystemLanguage::English},
        {"pt-BR", SystemLanguage::Portuguese},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ar_EG.UTF-8", SystemLanguage::Arabic},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"sr@latin", SystemLanguage::SerboCroatian},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"tlh_KL", SystemLanguage::Unknown},
    };
    for (auto [locale, language] : cases) {
        EXPECT_EQ(Engine::LanguageOfLocale(locale), language) << locale;
    }
}

TEST(DeviceTest, NamesFollowThePlatformNumbers) {
    EXPECT_EQ(Engine::SystemLanguageName(SystemLanguage::Afrikaans), "Afrikaans");
    EXPECT_EQ(Engine::SystemLanguageName(SystemLanguage::Spanish), "Spanish");
    EXPECT_EQ(Engine::SystemLanguageName(34), "Spanish");
    EXPECT_EQ(Engine::SystemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(Engine::SystemLanguageName(SystemLanguage::Unknown), "Unknown");
    // Numbers without a name come out as their digits, negative ones included.
    EXPECT_EQ(Engine::SystemLanguageName(43), "43");
    EXPECT_EQ(Engine::SystemLanguageName(-1), "-1");
}

// The environment is process-wide: each case restores what it changed.
class DeviceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : VARS) {
            const char* value = std::getenv(v);
            // An unset variable is kept apart from one set to an empty text, so TearDown can bring
            // back either state. Entries follow the order of VARS, and TearDown pairs them by
            // index.
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(VARS); ++i) {
            if (saved_[i])
                setenv(VARS[i], saved_[i]->c_str(), 1);
            else
                unsetenv(VARS[i]);
        }
        // The override is shared by the whole process and would carry over into later tests.
        Device::SetSystemLanguageForTesting(std::nullopt);
    }
    static constexpr const char* VARS[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DeviceLanguageTest, LcAllOutranksLangAndEmptyValuesAreSkipped) {
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Unknown);
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::French);
    setenv("LC_MESSAGES", "it_IT", 1);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Italian);
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Korean);
    // An empty value counts as not set, so the lookup goes on to LC_MESSAGES and not straight to
    // LANG. The language is worked out anew on each call, as the changing results show.
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Italian);
}

TEST_F(DeviceLanguageTest, TheTestOverrideWinsUntilCleared) {
    // A different language in the environment shows which source gave the answer.
    setenv("LANG", "fr_FR.UTF-8", 1);
    Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Spanish);
    Device::SetSystemLanguageForTesting(std::nullopt);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::French);
}
